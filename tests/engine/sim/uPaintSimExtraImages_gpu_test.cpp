// Overlay, underlay and reference images on the real GL path: loading and fitting, the light box
// (levels in any order against fresh loads, and every writer of the picture), what the screen cache
// shows of them, snap-down into the underlay with its undo, and the images' part of crop/expand and
// the flips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uExtraImage.h"
#include "uImageCodecs.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uSimStartup.h"
#include "uUndoManager.h"

namespace lw {
namespace {

using test::ReadTexels;

constexpr TDim2D kPaint{128, 96};
constexpr int Corner = 16;
const glm::vec4 C[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

TBitmap32 Solid(int w, int h, uint32_t argb) {
    TBitmap32 b;
    b.SetSize(w, h, argb);
    b.DrawMode = dmBlend;
    return b;
}

uint8_t Ch(uint32_t p, int shift) {
    return static_cast<uint8_t>((p >> shift) & 0xFF);
}

class ExtraImagesTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup(kPaint));
        TScreenCacheSetup setup;
        setup.PaperPlane = &startup->Display().Root;
        setup.ViewerSize = kPaint;
        setup.LayerCount = LM().Count();
        InitScreenCaching(*sim, *ScreenCaching, 20, false, false, setup);
        InitThumbnailCache(*sim, *Thumbnailing, true, setup);
        Thumbnailing->SetEnabled(true);
        Thumbnailing->SetFrameDim(kPaint.Width, kPaint.Height);
        Thumbnailing->Ready = true;
        ASSERT_NE(Underlay, nullptr);
        ASSERT_NE(Overlay, nullptr);
        ExtraImageHost.ErrorMessage = [this](const std::string& m) { errors.push_back(m); };
        // A flat, untinted paper: colours show as they are.
        TGLTexture& hf = sim->Tex("MLInput", "PaperHeightField");
        test::FillTexture(hf, hf.Width(), hf.Height(), hf.Format(),
                          [](int, int) { return glm::vec4(0.5f, 0, 0, 0); });
    }
    TLayerManager& LM() { return *Paper->LayerManager; }
    TActiveLayerMLPPSet Set() { return LM().ActiveMLPPSet(); }
    static TGLTexture& PingOf(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }
    static TGLTexture& PongOf(TGLMatLibPingPong* p, const char* n) { return *p->PongTex(p->IndexOf(n)); }

    // Layer k: settled paint C[k] in the top-left corner block.
    void Fixture() {
        sim->UserSetLayerCount(3);
        for (int k = 2; k >= 0; --k) {
            LM().SetActiveLayerIndex(k);
            for (TGLTexture* t :
                 {&PingOf(Set().DryPaint, "DryPaintMap"), &PongOf(Set().DryPaint, "DryPaintMap")})
                test::FillTexture(*t, t->Width(), t->Height(), t->Format(), [&](int x, int y) {
                    return x < Corner && y < Corner ? C[k] : glm::vec4(0.0f);
                });
        }
        ASSERT_EQ(LM().ActiveLayerIndex(), 0);
    }
    TGLTexture& DryOf(int k) {
        if (k == LM().ActiveLayerIndex()) return PingOf(Set().DryPaint, "DryPaintMap");
        return *LM().Layer(k).BufferTex(LyDryPaintMap);
    }
    // The fixture colour layer k holds in its corner (-1: none).
    int ColourOf(int k) {
        TGLTexture& t = DryOf(k);
        const glm::vec4 v = ReadTexels(t)[size_t(1) * t.Width() + 1];
        for (int c = 0; c < 3; ++c)
            if (glm::all(glm::lessThan(glm::abs(v - C[c]), glm::vec4(0.01f)))) return c;
        return -1;
    }
    std::vector<int> Order() { return {ColourOf(0), ColourOf(1), ColourOf(2)}; }
    TPixels32 Export(bool withAlpha = false) {
        TPixels32 p;
        EXPECT_TRUE(ScreenCaching->RenderToBitmap(kPaint.Width, kPaint.Height, p, withAlpha, false, false))
            << ScreenCaching->LastRenderError;
        return p;
    }
    uint32_t Centre(const TPixels32& p) { return p.At(p.Width / 2, p.Height / 2); }

    std::vector<std::string> errors;
};

TEST_F(ExtraImagesTest, FittingSizes) {
    struct TCase {
        TDim2D Tex, Target, Expected;
    };
    const TCase cases[] = {
        {{1000, 600}, {2048, 2048}, {2048, 2048}}, // 1024 x 1024 first, then scaled into the target
        {{1000, 600}, {512, 512}, {512, 512}},
        {{600, 1000}, {400, 200}, {400, 200}},
        {{20, 10}, {256, 256}, {256, 256}}, // a tiny picture no longer becomes 0 x 0
    };
    for (const TCase& c : cases) {
        const TDim2D d = TExtraImage::FitDim(c.Tex, c.Target);
        EXPECT_EQ(d.Width, c.Expected.Width) << c.Tex.Width << "x" << c.Tex.Height;
        EXPECT_EQ(d.Height, c.Expected.Height) << c.Tex.Width << "x" << c.Tex.Height;
    }
    // Before scaling, the 64-texel rounding keeps the target's aspect: 1000 x 600 to a square.
    EXPECT_EQ(TExtraImage::FitDim({1000, 600}, {1, 1}).Width, 1);

    // A real fit: 40 x 20 into a square target keeps the picture centred, white at alpha 0 around it.
    Underlay->TargetDim = {64, 64};
    ASSERT_TRUE(Underlay->LoadGLTexture(Solid(40, 20, 0xFF0000FFu), true));
    EXPECT_EQ(Underlay->Dim(), (TDim2D{64, 64}));
    const std::vector<glm::vec4> t = ReadTexels(*Underlay->Texture);
    EXPECT_NEAR(t[32 * 64 + 32].b, 1.0f, 0.02f);
    EXPECT_NEAR(t[32 * 64 + 32].a, 1.0f, 0.02f);
    EXPECT_NEAR(t[2 * 64 + 32].a, 0.0f, 0.02f); // above the picture
    EXPECT_NEAR(t[2 * 64 + 32].r, 1.0f, 0.02f);
}

TEST_F(ExtraImagesTest, SamplingClearAndBadInput) {
    // Alpha 0: loaded but not sampled.
    ASSERT_TRUE(Overlay->LoadGLTexture(Solid(32, 32, 0xFFFF0000u), false));
    EXPECT_TRUE(Overlay->Loaded);
    Overlay->SetAlpha(0.0f);
    EXPECT_EQ(Overlay->GetSampledTexture(), nullptr);
    Overlay->SetAlpha(0.5f);
    EXPECT_EQ(Overlay->GetSampledTexture(), Overlay->Texture);

    // Clear before Init does nothing.
    TExtraImage loose(itOverlay);
    loose.Loaded = true;
    loose.Clear();
    EXPECT_TRUE(loose.Loaded);

    // Missing, corrupt and empty pictures: the error path, Loaded false, the texture as it was.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lw_extraimage_test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "corrupt.png") << "\x89PNG\r\n\x1a\n not really";
    std::ofstream(dir / "text.jpg") << "hello";
    const TDim2D before = Overlay->Dim();
    for (const std::filesystem::path& f : {dir / "missing.png", dir / "corrupt.png", dir / "text.jpg"}) {
        errors.clear();
        Overlay->Loaded = true;
        EXPECT_FALSE(Overlay->LoadGLTexture(f, false)) << f;
        EXPECT_FALSE(Overlay->Loaded) << f;
        ASSERT_EQ(errors.size(), 1u) << f;
        EXPECT_EQ(errors[0], "Error loading Overlay");
        EXPECT_EQ(Overlay->Dim(), before) << f;
    }
    errors.clear();
    EXPECT_FALSE(Overlay->LoadGLTexture(TBitmap32{}, false));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Overlay->Dim(), before);
    std::filesystem::remove_all(dir);

    // The light box lightens toward white and keeps alpha; degree 0 is not light-boxed.
    ASSERT_TRUE(Overlay->LoadGLTexture(Solid(8, 8, 0x80204080u), false));
    Overlay->ApplyLightBoxing(0.5f);
    EXPECT_TRUE(Overlay->LightBoxed());
    const glm::vec4 lit = ReadTexels(*Overlay->Texture)[9];
    EXPECT_NEAR(lit.r, (0x20 / 255.0f + 1.0f) / 2, 0.02f);
    EXPECT_NEAR(lit.b, (0x80 / 255.0f + 1.0f) / 2, 0.02f);
    EXPECT_NEAR(lit.a, 0x80 / 255.0f, 0.02f);
    Overlay->ApplyLightBoxing(0.0f);
    EXPECT_FALSE(Overlay->LightBoxed());

    Overlay->Clear();
    EXPECT_FALSE(Overlay->Loaded);
    EXPECT_EQ(Overlay->Dim(), (TDim2D{0, 0}));
}

// A picture whose every texel differs in colour and alpha (top row first).
TBitmap32 Varied(int w, int h, int seed = 0) {
    TBitmap32 b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = 0x40u + static_cast<uint32_t>((x * 13 + y * 5 + seed) % 0xC0);
            const uint32_t r = static_cast<uint32_t>((x * 8 + seed) & 0xFF), g = static_cast<uint32_t>(y * 16 & 0xFF),
                           bl = static_cast<uint32_t>((x * y + 3 * seed) & 0xFF);
            b.At(x, y) = a << 24 | r << 16 | g << 8 | bl;
        }
    return b;
}

// The degrees of the panel's levels, -1 for "Disabled".
float DegreeOf(int level) {
    static const float d[] = {0.0f, 0.15f, 0.25f, 0.5f, 0.75f, 1.0f};
    return level >= 0 && level <= 5 ? d[level] : -1.0f;
}

class LightBoxTest : public ExtraImagesTest {
protected:
    // The overlay's texels after a fresh load of the picture at the level.
    TPixels32 Fresh(const TBitmap32& picture, int level) {
        Overlay->Clear();
        Overlay->ApplyLightBoxing(DegreeOf(level));
        EXPECT_TRUE(Overlay->LoadGLTexture(picture, false));
        return Overlay->Texture->ToPixels32();
    }
    static std::string Text(const std::vector<int>& levels) {
        std::string t;
        for (int l : levels) t += (t.empty() ? "" : " -> ") + std::to_string(l);
        return t;
    }
};

TEST_F(LightBoxTest, AnyLevelInAnyOrderShowsWhatAFreshLoadAtItShows) {
    const TBitmap32 picture = Varied(24, 12);
    const TPixels32 asLoaded = Fresh(picture, -1);
    // The texture keeps the paper's order (bottom row first), texel for texel.
    ASSERT_EQ(asLoaded.Width, 24);
    EXPECT_EQ(asLoaded.At(3, 11), picture.At(3, 0));
    EXPECT_EQ(asLoaded.At(20, 0), picture.At(20, 11));
    TPixels32 fresh[7];
    for (int level = -1; level <= 5; ++level) fresh[level + 1] = Fresh(picture, level);
    EXPECT_EQ(fresh[0 + 1].Pixels, asLoaded.Pixels); // level 0 lightens nothing
    EXPECT_NE(fresh[5 + 1].Pixels, fresh[1 + 1].Pixels);

    const std::vector<std::vector<int>> sequences = {
        {0, 5, 1}, {3, 0}, {5, 5}, {5, 4, 3, 2, 1, 0}, {1, 5, -1}, {-1, 3, 3, 2}, {4, 1, 5}, {2, -1, 0, 4},
    };
    for (const std::vector<int>& seq : sequences) {
        Fresh(picture, -1);
        for (int level : seq) Overlay->ApplyLightBoxing(DegreeOf(level));
        const int last = seq.back();
        EXPECT_EQ(Overlay->Texture->ToPixels32().Pixels, fresh[last + 1].Pixels) << Text(seq);
        // Whatever came before, levels 0 and "Disabled" give back the picture as loaded.
        Overlay->ApplyLightBoxing(DegreeOf(0));
        EXPECT_EQ(Overlay->Texture->ToPixels32().Pixels, asLoaded.Pixels) << Text(seq) << " -> 0";
    }

    // A flip (the display mirrors; the planes notify the change) and then another level.
    Fresh(picture, 4);
    sim->FlipArtworkHorizontal(true);
    ASSERT_TRUE(Overlay->FlipH);
    Overlay->NotifyChange();
    EXPECT_EQ(Overlay->Texture->ToPixels32().Pixels, fresh[4 + 1].Pixels);
    Overlay->ApplyLightBoxing(DegreeOf(2));
    EXPECT_EQ(Overlay->Texture->ToPixels32().Pixels, fresh[2 + 1].Pixels);
    Overlay->ApplyLightBoxing(DegreeOf(-1));
    EXPECT_EQ(Overlay->Texture->ToPixels32().Pixels, asLoaded.Pixels);
}

TEST_F(LightBoxTest, EveryWriterOfThePictureKeepsThePictureAsLoaded) {
    const TBitmap32 first = Varied(kPaint.Width, kPaint.Height, 1), second = Varied(kPaint.Width, kPaint.Height, 7);
    const size_t bytes = size_t(kPaint.Width) * kPaint.Height * 4;

    // Clear, then load: the new picture at the level; the kept copy is freed with the clear.
    Fresh(first, 5);
    EXPECT_EQ(Overlay->KeptBytes(), bytes);
    Overlay->Clear();
    EXPECT_EQ(Overlay->KeptBytes(), 0u);
    EXPECT_EQ(Overlay->Dim(), (TDim2D{0, 0}));
    ASSERT_TRUE(Overlay->LoadGLTexture(second, false));
    const TPixels32 secondAt5 = Overlay->Texture->ToPixels32();
    EXPECT_EQ(secondAt5.Pixels, Fresh(second, 5).Pixels);
    Fresh(second, -1);
    EXPECT_EQ(Overlay->KeptBytes(), 0u); // nothing kept while not light-boxed

    // Crop/expand works on the picture as loaded.
    TMargin4i crop;
    crop.Left = 8;
    crop.Bottom = -4;
    Fresh(second, -1);
    Overlay->CropExpand(crop);
    const TPixels32 croppedLoaded = Overlay->Texture->ToPixels32();
    Fresh(second, 3);
    Overlay->CropExpand(crop);
    EXPECT_EQ(Overlay->Dim(), (TDim2D{croppedLoaded.Width, croppedLoaded.Height}));
    Overlay->ApplyLightBoxing(DegreeOf(0));
    EXPECT_EQ(Overlay->Texture->ToPixels32().Pixels, croppedLoaded.Pixels);

    // Moving all layers moves the picture as loaded.
    const TVector2f g = sim->GLPaperSize();
    auto move = [&] {
        Paper->TranslateBegin(true);
        Paper->Translate(TVector2f(g.x * 0.25f, 0.0f), g.x, g.y);
        Paper->TranslateEnd();
    };
    Fresh(second, -1);
    move();
    const TPixels32 movedLoaded = Overlay->Texture->ToPixels32();
    Fresh(second, 4);
    move();
    Overlay->ApplyLightBoxing(DegreeOf(0));
    EXPECT_EQ(Overlay->Texture->ToPixels32().Pixels, movedLoaded.Pixels);

    // Undo keeps (and puts back) the picture as loaded: at level 5, a step, another picture, undo.
    Fresh(first, 5);
    TUndoOperation op;
    op.ActionType = uaOverlayOnly;
    UndoManager->SaveToUndo(true, op, true);
    ASSERT_TRUE(Overlay->LoadGLTexture(second, false));
    EXPECT_EQ(Overlay->Texture->ToPixels32().Pixels, secondAt5.Pixels);
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Overlay->Texture->ToPixels32().Pixels, Fresh(first, 5).Pixels);
    Fresh(first, 5);
    UndoManager->SaveToUndo(true, op, true);
    ASSERT_TRUE(Overlay->LoadGLTexture(second, false));
    ASSERT_TRUE(UndoManager->UserUndo());
    Overlay->ApplyLightBoxing(DegreeOf(-1));
    EXPECT_EQ(Overlay->Texture->ToPixels32().Pixels, Fresh(first, -1).Pixels);
}

TEST_F(ExtraImagesTest, ScreenCacheShowsUnderlayBelowAndOverlayAbove) {
    // Empty layers on white paper: the underlay is what shows.
    ASSERT_TRUE(Underlay->LoadGLTexture(Solid(kPaint.Width, kPaint.Height, 0xFF2040C0u), false));
    Underlay->SetAlpha(1.0f);
    uint32_t c = Centre(Export());
    EXPECT_NEAR(Ch(c, 16), 0x20, 4);
    EXPECT_NEAR(Ch(c, 8), 0x40, 4);
    EXPECT_NEAR(Ch(c, 0), 0xC0, 4);
    // Over transparent paper it is a glaze: its colour's distance from white becomes coverage.
    c = Centre(Export(true));
    EXPECT_NEAR(Ch(c, 24), 0xDF, 4);
    EXPECT_LT(Ch(c, 16), 0x08);
    // The toggle hides it, and alpha 0 does too.
    sim->UnderlayToggle.Push(0.0f);
    EXPECT_LT(Ch(Centre(Export(true)), 24), 0x08);
    sim->UnderlayToggle.Pop();
    Underlay->SetAlpha(0.0f);
    EXPECT_LT(Ch(Centre(Export(true)), 24), 0x08);
    Underlay->SetAlpha(1.0f);

    // The overlay lies over everything (half alpha: half way to its colour), but not in exports.
    ASSERT_TRUE(Overlay->LoadGLTexture(Solid(kPaint.Width, kPaint.Height, 0xFFFF0000u), false));
    Overlay->SetAlpha(0.5f);
    Thumbnailing->RenderNow(true);
    const TPixels32 whole = sim->Tex("MLThumbnails", "MainThumb").ToPixels32();
    c = Centre(whole);
    EXPECT_NEAR(Ch(c, 16), (0x20 + 0xFF) / 2, 4);
    EXPECT_NEAR(Ch(c, 0), 0xC0 / 2, 4);
    c = Centre(Export());
    EXPECT_NEAR(Ch(c, 16), 0x20, 4); // exports leave the overlay out
    sim->OverlayToggle.Push(2.0f);   // forced on (as the overlay's own thumbnail does)
    EXPECT_EQ(sim->GetRefImageAlpha(itOverlay), 1.0f);
    sim->OverlayToggle.Pop();
    EXPECT_FLOAT_EQ(sim->GetRefImageAlpha(itOverlay), 0.5f);
    EXPECT_FLOAT_EQ(sim->GetRefImageAlpha(itOthers), 0.0f);

    // PushAlpha of the big reference goes to the underlay's alpha.
    sim->PushAlpha(itBigRef, 0.25f);
    EXPECT_FLOAT_EQ(Underlay->Alpha(), 0.25f);
    sim->PopAlpha(itBigRef);
    EXPECT_FLOAT_EQ(Underlay->Alpha(), 1.0f);
}

// A picture file loaded into the overlay or the underlay stands upright in what the screen cache
// renders: its first rows (a red band) at the top, the rest (blue) below. The overlay shows in an
// export that applies it and stays out of one that does not.
TEST_F(ExtraImagesTest, LoadedPicturesStandUprightInTheRender) {
    TBitmap32 pic = Solid(kPaint.Width, kPaint.Height, 0xFF0000FFu);
    for (int y = 0; y < kPaint.Height / 4; ++y)
        for (int x = 0; x < kPaint.Width; ++x)
            pic.Pixels[static_cast<size_t>(y) * pic.Width + x] = 0xFFFF0000u;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("lw_upright_" + std::to_string(::getpid()) + ".png");
    std::ofstream(file, std::ios::binary) << EncodePNG(pic);
    struct TCase {
        TExtraImage* Image;
        const char* Name;
    };
    auto red = [](uint32_t p) { return Ch(p, 16) > 0xC0 && Ch(p, 0) < 0x40; };
    auto blue = [](uint32_t p) { return Ch(p, 0) > 0xC0 && Ch(p, 16) < 0x40; };
    for (const TCase& c : {TCase{Overlay, "overlay"}, TCase{Underlay, "underlay"}}) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Image->LoadGLTexture(file, false));
        c.Image->SetAlpha(1.0f);
        TPixels32 p;
        ASSERT_TRUE(ScreenCaching->RenderToBitmap(kPaint.Width, kPaint.Height, p, false, true, false))
            << ScreenCaching->LastRenderError;
        EXPECT_TRUE(red(p.At(p.Width / 2, 2))) << std::hex << p.At(p.Width / 2, 2);
        EXPECT_TRUE(blue(p.At(p.Width / 2, p.Height - 3))) << std::hex << p.At(p.Width / 2, p.Height - 3);
        if (c.Image == Overlay) {
            // Not applied: the overlay stays out.
            const uint32_t top = Centre(Export());
            EXPECT_FALSE(red(top) || blue(top)) << std::hex << top;
            Overlay->Clear();
        }
    }
    std::filesystem::remove(file);
}

TEST_F(ExtraImagesTest, SnapDownOfOneLayerIsUndoneAndRedone) {
    Fixture();
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
    for (TUndoAction a : {uaSnapDown, uaSnapDownRev}) {
        TUndoOperation op;
        op.ActionType = a;
        ASSERT_TRUE(UndoManager->CanRestore(op));
    }
    Underlay->TargetDim = kPaint;
    EXPECT_FALSE(Underlay->Loaded);
    sim->UserSnapDown(false);

    // C (blue) is in the underlay's corner, nothing else; the layers are C (cleared), A, B.
    ASSERT_TRUE(Underlay->Loaded);
    ASSERT_EQ(Underlay->Dim(), kPaint);
    std::vector<glm::vec4> u = ReadTexels(*Underlay->Texture);
    const glm::vec4 corner = u[2 * kPaint.Width + 2], centre = u[48 * kPaint.Width + 64];
    EXPECT_GT(corner.a, 0.5f);
    EXPECT_GT(corner.b, corner.r + 0.2f);
    EXPECT_LT(centre.a, 0.05f);
    EXPECT_EQ(Order(), (std::vector<int>{-1, 0, 1}));
    EXPECT_FALSE(sim->SnapDownActive());

    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(Underlay->Loaded);
    ASSERT_TRUE(UndoManager->UserRedo());
    EXPECT_EQ(Order(), (std::vector<int>{-1, 0, 1}));
    EXPECT_TRUE(Underlay->Loaded);
    u = ReadTexels(*Underlay->Texture);
    EXPECT_GT(u[2 * kPaint.Width + 2].b, 0.5f);
}

TEST_F(ExtraImagesTest, PushedValuesComeBackWhenTheSnapDownRenderFails) {
    Fixture();
    const float layer2 = sim->GetLayerAlpha(2);
    // A target no texture can have: the render fails and the operation reports it.
    EXPECT_THROW(sim->ShiftLayersToUnderlay({1 << 20, 4}, false), std::exception);
    EXPECT_FLOAT_EQ(sim->OverlayToggle.FValue, 1.0f);
    EXPECT_FLOAT_EQ(sim->BigRefToggle.FValue, 1.0f);
    EXPECT_FLOAT_EQ(sim->GetLayerAlpha(0), 1.0f);
    EXPECT_FLOAT_EQ(sim->GetLayerAlpha(2), layer2);
    EXPECT_FALSE(sim->SnapDownActive());
    EXPECT_FALSE(Underlay->Loaded);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ExtraImagesTest, CropExpandFlipsAndFill) {
    ASSERT_TRUE(Underlay->LoadGLTexture(Solid(kPaint.Width * 2, kPaint.Height * 2, 0xFFFF0000u), false));
    ASSERT_TRUE(Overlay->LoadGLTexture(Solid(kPaint.Width, kPaint.Height, 0xFF00FF00u), false));
    // A user crop/expand refreshes the scale factors first: 2 for the underlay, 1 for the overlay.
    sim->UserCropExpand(8, 0, 0, -4);
    EXPECT_EQ(Underlay->ScaleFactor, 2);
    EXPECT_EQ(Overlay->ScaleFactor, 1);
    EXPECT_EQ(Underlay->Dim(), (TDim2D{kPaint.Width * 2 + 16, kPaint.Height * 2 - 8}));
    EXPECT_EQ(Overlay->Dim(), (TDim2D{kPaint.Width + 8, kPaint.Height - 4}));
    const std::vector<glm::vec4> t = ReadTexels(*Underlay->Texture);
    const int w = Underlay->Dim().Width;
    EXPECT_NEAR(t[size_t(10) * w + 2].r, 1.0f, 0.02f); // new area: white at alpha 0
    EXPECT_NEAR(t[size_t(10) * w + 2].g, 1.0f, 0.02f);
    EXPECT_NEAR(t[size_t(10) * w + 2].a, 0.0f, 0.02f);
    EXPECT_NEAR(t[size_t(10) * w + 40].g, 0.0f, 0.02f); // the picture, moved right
    EXPECT_NEAR(t[size_t(10) * w + 40].a, 1.0f, 0.02f);
    // Undo puts the pictures back at their size.
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Underlay->Dim(), (TDim2D{kPaint.Width * 2, kPaint.Height * 2}));

    // Flips of all layers mirror the loaded pictures; the active layer alone leaves them.
    sim->FlipArtworkHorizontal(true);
    EXPECT_TRUE(Underlay->FlipH);
    EXPECT_TRUE(Overlay->FlipH);
    EXPECT_FALSE(BigRef->FlipH); // not loaded
    sim->FlipArtworkVertical(false);
    EXPECT_FALSE(Underlay->FlipV);
    sim->FlipArtworkVertical(true);
    EXPECT_TRUE(Underlay->FlipV);

    // Moving all layers moves the pictures with them; white fills the uncovered edge.
    const TVector2f g = sim->GLPaperSize();
    Paper->TranslateBegin(true);
    Paper->Translate(TVector2f(g.x * 0.25f, 0.0f), g.x, g.y);
    Paper->TranslateEnd();
    {
        const std::vector<glm::vec4> o = ReadTexels(*Overlay->Texture);
        const int ow = Overlay->Dim().Width, row = Overlay->Dim().Height / 2;
        const glm::vec4 first = o[size_t(row) * ow + 1], last = o[size_t(row) * ow + ow - 2],
                        mid = o[size_t(row) * ow + ow / 2];
        EXPECT_NEAR(mid.g, 1.0f, 0.02f);
        EXPECT_NEAR(mid.r, 0.0f, 0.02f);
        EXPECT_NEAR(std::max(first.r, last.r), 1.0f, 0.02f) << "one edge turned white";
        EXPECT_NEAR(std::min(first.r, last.r), 0.0f, 0.02f);
    }

    // Fill: the paint-map size, the colour at alpha 0.
    sim->UnderlayFillColor(0x00FF8000u); // $00BBGGRR: blue 255, green 128, red 0
    EXPECT_EQ(Underlay->Dim(), Paper->PaintSimDimensons.GetPaintMapDim());
    const glm::vec4 f = ReadTexels(*Underlay->Texture)[5];
    EXPECT_NEAR(f.r, 0.0f, 0.02f);
    EXPECT_NEAR(f.g, 0.5f, 0.02f);
    EXPECT_NEAR(f.b, 1.0f, 0.02f);
    EXPECT_NEAR(f.a, 0.0f, 0.02f);
}

} // namespace
} // namespace lw
