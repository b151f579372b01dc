// The image importer on llvmpipe: a small picture imported into the active layer's settled maps,
// over and replace, undo, growth of the paper, a failed render, and the headless file import.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uCacheManager.h"
#include "uErrors.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uImageImporter.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimStartup.h"
#include "uTexOpShaders.h"
#include "uUndoManager.h"

namespace lw {
namespace {

using test::ReadTexels;

constexpr float kTol = 3.0f / 255.0f;

std::filesystem::path ArtifactFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = self.parent_path().parent_path() / "artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// A 4 x 4 picture in four colour quadrants whose top-left texel (0, 0) is transparent.
TPixels32 FourColours() {
    TPixels32 p;
    p.SetSize(4, 4);
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u}; // ARGB
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p.At(x, y) = colours[(y / 2) * 2 + x / 2];
    p.At(0, 0) = 0x00000000u;
    p.DrawMode = dmBlend;
    return p;
}
glm::vec4 Expected(int x, int y) {
    if (x == 0 && y == 0) return glm::vec4(0.0f);
    const glm::vec4 c[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    return c[(y / 2) * 2 + x / 2];
}

class ImageImporterTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        FatalGPUError = false;
        ASSERT_TRUE(StartModule());
        sim->SetPaperDim(256, 256); // paint 64 x 64, dry mask 256 x 256
        importer = sim->ImageImporter();
        ASSERT_NE(importer, nullptr);
        picture.SetMinFilter(miNearest);
        picture.SetMagFilter(maNearest);
        picture.SetPicture(FourColours());
    }
    TGLMatLibPingPong& Dry() { return *Paper->LayerManager->ActiveMLPPSet().DryPaint; }
    TGLTexture& Ping(const char* n) { return *Dry().PingTex(Dry().IndexOf(n)); }
    std::vector<glm::vec4> Read(const char* n) { return ReadTexels(Ping(n)); }
    glm::vec4 At(const std::vector<glm::vec4>& t, int x, int y) {
        return t[static_cast<size_t>(y) * Ping("DryPaintMap").Width() + x];
    }
    // Fills the settled paint with one colour.
    void Fill(glm::vec4 c) { Dry().ClearTexture("DryPaintMap", c); }
    static void ExpectNear(glm::vec4 got, glm::vec4 want, const char* what) {
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], want[k], kTol) << what << " channel " << k;
    }

    TImageImporter* importer = nullptr;
    TGLTexture picture;
};

TEST_F(ImageImporterTest, ReplaceLaysThePictureCentredAndClearsUnderTransparentTexels) {
    Fill({0.2f, 0.4f, 0.6f, 1.0f});
    importer->ImportMode = imReplace;
    importer->ImportImage(picture, 0, true, laStraightRGBA);
    const auto t = Read("DryPaintMap");
    // The picture's top row (y = 0) lies on the rectangle's top texel row (the paper shows texel
    // row 0 at its bottom).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const glm::vec4 got = At(t, 126 + x, 129 - y);
            if (x == 0 && y == 0)
                EXPECT_NEAR(got.a, 0.0f, kTol) << "the transparent texel clears the paint";
            else
                ExpectNear(got, Expected(x, y), "picture");
        }
    ExpectNear(At(t, 125, 126), {0.2f, 0.4f, 0.6f, 1.0f}, "left of the picture");
    ExpectNear(At(t, 130, 129), {0.2f, 0.4f, 0.6f, 1.0f}, "right of the picture");
    EXPECT_EQ(importer->ProcessStage(), 4);
    EXPECT_TRUE(Paper->HasContent());
}

// Every map keeps what lies outside the picture texel for texel (the base plane's copy), and the
// import scene is hidden again after the import.
TEST_F(ImageImporterTest, MapsOutsideThePictureAreKeptTexelForTexel) {
    auto gradient = [](uint32_t salt) {
        TPixels32 p;
        p.SetSize(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                p.At(x, y) =
                    0xFF000000u | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) | salt;
        return p;
    };
    const char* maps[3] = {"DryPaintMap", "DryMaskMap", "DryAttribMap"};
    std::vector<glm::vec4> before[3];
    for (int i = 0; i < 3; ++i) {
        Ping(maps[i]).SetPicture(gradient(40u * static_cast<uint32_t>(i)));
        before[i] = Read(maps[i]);
    }
    importer->ImportImage(picture, 0, true, laStraightRGBA);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(maps[i]);
        const auto after = Read(maps[i]);
        int differ = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const bool inside = x >= 126 && x < 130 && y >= 126 && y < 130;
                const size_t k = static_cast<size_t>(y) * 256 + x;
                if (!inside &&
                    glm::any(glm::greaterThan(glm::abs(after[k] - before[i][k]), glm::vec4(0.5f / 255))))
                    ++differ;
            }
        EXPECT_EQ(differ, 0);
    }
    const TModPaintSim::TImportScene scene = sim->ImportScene();
    EXPECT_FALSE(scene.DCImport->Visible);
    EXPECT_FALSE(scene.DCImportTarget->Visible);
    EXPECT_EQ(importer->FBORenderer().Name, "ImageImporter_FBORenderer");
    ASSERT_EQ(importer->FBORenderer().LastTargets().size(), 3u);
    EXPECT_EQ(importer->FBORenderer().LastTargets()[1], Dry().PongTex(Dry().IndexOf("DryMaskMap")));
}

// An odd leftover: the picture starts at (D - P) / 2 rounded down, the odd texel right of and above
// it; a picture as large as the map covers it exactly.
TEST_F(ImageImporterTest, PlacementOfOddAndFullPictures) {
    struct Row {
        int w, h, x0, y0;
    };
    for (const Row& r : {Row{3, 5, 126, 125}, Row{256, 256, 0, 0}, Row{1, 1, 127, 127}}) {
        SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
        Fill({0.0f, 0.0f, 0.0f, 0.0f});
        TPixels32 p;
        p.SetSize(r.w, r.h, 0xFF00FF00u);
        picture.SetPicture(p);
        importer->ImportImage(picture, 0, false, laStraightRGBA);
        const auto t = Read("DryPaintMap");
        int covered = 0, wrong = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const bool in = x >= r.x0 && x < r.x0 + r.w && y >= r.y0 && y < r.y0 + r.h;
                const bool green = At(t, x, y).g > 0.5f && At(t, x, y).a > 0.5f;
                covered += green;
                wrong += in != green;
            }
        EXPECT_EQ(covered, r.w * r.h);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ImageImporterTest, OverKeepsThePaintUnderTransparentTexels) {
    Fill({0.2f, 0.4f, 0.6f, 1.0f});
    importer->ImportMode = imOver;
    importer->ImportImage(picture, 0, false, laStraightRGBA);
    const auto t = Read("DryPaintMap");
    ExpectNear(At(t, 126, 129), {0.2f, 0.4f, 0.6f, 1.0f}, "under the transparent texel");
    ExpectNear(At(t, 129, 126), Expected(3, 3), "opaque picture texel");
}

TEST_F(ImageImporterTest, PremultipliedArtworkGetsPremultipliedPaint) {
    // Existing premultiplied paint outside the picture is not multiplied twice.
    Fill({0.25f, 0.25f, 0.0f, 0.5f});
    TPixels32 p;
    p.SetSize(2, 2, 0x80FF0000u); // red at half coverage
    p.DrawMode = dmBlend;
    picture.SetPicture(p);
    importer->ImportMode = imReplace;
    importer->ImportImage(picture, 0, false, laPreMultipliedRGBA);
    const auto t = Read("DryPaintMap");
    ExpectNear(At(t, 127, 127), {0.5f, 0.0f, 0.0f, 0.5f}, "picture");
    ExpectNear(At(t, 10, 10), {0.25f, 0.25f, 0.0f, 0.5f}, "paint outside");
}

TEST_F(ImageImporterTest, UndoRestoresTheSettledMaps) {
    Fill({0.2f, 0.4f, 0.6f, 1.0f});
    importer->ImportImage(picture, 0, true, laStraightRGBA);
    ASSERT_EQ(UndoManager->UndoStack.Count(), 1);
    EXPECT_EQ(UndoManager->UndoStack[0].Operation().ActionType, uaSettledPaintOnly);
    ASSERT_TRUE(UndoManager->UserUndo());
    ExpectNear(At(Read("DryPaintMap"), 128, 128), {0.2f, 0.4f, 0.6f, 1.0f}, "after undo");
}

TEST_F(ImageImporterTest, GrowthAsksAndUndoRestoresTheSize) {
    // Undo resizes through the paper's dimension event, which the module's layer operations bind
    // to the same crop-expand of the textures.
    if (!Paper->OnUpdateSimDimensons)
        Paper->OnUpdateSimDimensons = [this](const TPaintSimDimensons& d, const TCropExpandOp& op) {
            sim->InitTextures(d, true, false, op);
        };
    TPixels32 wide;
    wide.SetSize(266, 8, 0xFF00FF00u);
    picture.SetPicture(wide);

    prompter.PushResult(mrNo);
    importer->ImportImage(picture, -1, true, laStraightRGBA);
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{64, 64}))
        << "No imports at the present size";
    EXPECT_EQ(UndoManager->UndoStack[0].Operation().ActionType, uaSettledPaintOnly);
    ExpectNear(At(Read("DryPaintMap"), 0, 128), {0, 1, 0, 1}, "the picture is cut at the edge");

    prompter.PushResult(mrYes);
    importer->ImportImage(picture, -1, true, laStraightRGBA);
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{67, 64}));
    EXPECT_EQ(Ping("DryPaintMap").Width(), 268);
    const TUndoOperation& op = UndoManager->UndoStack[UndoManager->UndoStack.Count() - 1].Operation();
    EXPECT_EQ(op.ActionType, uaCropExpand);
    EXPECT_EQ(op.Delta.Reversed(), (TMargin4i{1, 0, 2, 0})) << "the slot keeps the margins that undo it";
    const auto t = Read("DryPaintMap");
    ExpectNear(At(t, 1, 128), {0, 1, 0, 1}, "the whole picture is on the paper");
    ExpectNear(At(t, 266, 128), {0, 1, 0, 1}, "right end");

    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{64, 64}));
    EXPECT_EQ(Ping("DryPaintMap").Width(), 256);
}

TEST_F(ImageImporterTest, AFailedRenderLeavesTheSettledPaintAndReports) {
    Fill({0.2f, 0.4f, 0.6f, 1.0f});
    // Pong holds something else: a failed stage must not copy it.
    TexOp->ClearTexture(*Dry().PongTex(Dry().IndexOf("DryPaintMap")), glm::vec4(0.9f, 0.0f, 0.0f, 1.0f));
    importer->OnBeforeRender = [] { throw ELumiwash("injected"); };
    EXPECT_FALSE(importer->RenderToTexture(256, 256));
    EXPECT_THROW(importer->ImportImage(picture, 0, false, laStraightRGBA), ELumiwash);
    ExpectNear(At(Read("DryPaintMap"), 128, 128), {0.2f, 0.4f, 0.6f, 1.0f}, "unchanged");
    EXPECT_FALSE(sim->ImportScene().DCImport->Visible) << "hidden on the failure's way out";
    EXPECT_FALSE(sim->ImportScene().DCImportTarget->Visible);
}

TEST_F(ImageImporterTest, FileImportRefusesBadFilesAndChangesNothing) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lw_import_test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "empty.png").close();
    std::ofstream(dir / "text.png") << "not a picture";
    for (const char* name : {"empty.png", "text.png", "missing.png"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(ImportImageFile(*sim, dir / name, true), ELumiwash);
        EXPECT_FALSE(UndoManager->CanUndo());
    }
    // A good file goes the whole way.
    ASSERT_TRUE(SaveBitmap32AsPNG(FourColours(), dir / "four.png"));
    ImportImageFile(*sim, dir / "four.png", true);
    EXPECT_TRUE(UndoManager->CanUndo());
    ExpectNear(At(Read("DryPaintMap"), 129, 126), Expected(3, 3), "from the file");
    std::filesystem::remove_all(dir);
}

TEST_F(ImageImporterTest, APaperBeyondTheTextureLimitIsRefusedBeforeAnything) {
    // A GPU whose textures end at 1024 texels: the module takes the limit from its context when it
    // starts (every module start takes its own context's).
    sim.reset();
    NewModule();
    sim->Host.ReadGLContextInfo = [] {
        const TGLInfo gl = QueryGLInfo();
        TGLContextInfo i;
        i.Version = gl.Version;
        i.Renderer = gl.Renderer;
        i.Vendor = gl.Vendor;
        i.GLSLVersion = gl.ShadingLanguage;
        i.MaxTextureSize = 1024;
        return i;
    };
    sim->CreateSimulationObjects();
    ASSERT_TRUE(sim->Init());
    ASSERT_EQ(TPaintSimDimensons::MaxTextureSize(), 1024);
    sim->SetPaperDim(256, 256); // paint 64 x 64, dry mask 256 x 256
    importer = sim->ImageImporter();
    // A picture 1200 pixels wide would grow the paint map to 300 texels and the dry mask to 1200.
    TPixels32 big;
    big.SetSize(1200, 8, 0xFF00FF00u);
    picture.SetPicture(big);
    EXPECT_THROW(importer->ImportImage(picture, 1, true, laStraightRGBA), ELumiwash);
    EXPECT_FALSE(sim->ImportScene().DCImportTarget->Visible);
    EXPECT_FALSE(UndoManager->CanUndo());
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{64, 64}));
}

TEST_F(ImageImporterTest, FlattenClearsColourWithoutCoverage) {
    Fill({0.3f, 0.6f, 0.9f, 0.0f});
    importer->ImportImage(picture, 0, false, laStraightRGBA);
    importer->FlattenSettledPaint();
    const auto t = Read("DryPaintMap");
    ExpectNear(At(t, 10, 10), glm::vec4(0.0f), "no coverage, no colour");
    ExpectNear(At(t, 129, 128), Expected(3, 1), "paint kept");
}

// The wet mask after a dry stroke map loaded: dry and unseen water under the loaded strokes (any
// touched dry-mask texel of the paint texel's block), everything else kept.
TEST_F(ImageImporterTest, ImportedDryMaskDriesTheWetMaskUnderTheStrokes) {
    TGLMatLibPingPong& wet = *Paper->LayerManager->ActiveMLPPSet().WetMask;
    TGLTexture& mask = *wet.PingTex(wet.IndexOf("MaskMap"));
    ASSERT_EQ(mask.Width(), 64);
    TexOp->ClearTexture(mask, glm::vec4(0.75f, 0.5f, 0.25f, 0.125f));
    TPixels32 dry;
    dry.SetSize(256, 256, 0x80800000u); // ARGB: apart 0.5 (r, a), untouched
    dry.At(41, 82) = 0x808000FFu;       // one touched texel in the block of paint texel (10, 20)
    Ping("DryMaskMap").SetPicture(dry);
    ApplyImportedDryMask(*sim);
    const auto t = ReadTexels(mask);
    auto at = [&](int x, int y) { return t[static_cast<size_t>(y) * 64 + x]; };
    ExpectNear(at(10, 20), {0.0f, 0.0f, 0.25f, 0.125f}, "under the stroke");
    ExpectNear(at(11, 20), {0.75f, 0.5f, 0.25f, 0.125f}, "beside it");
    ExpectNear(at(10, 21), {0.75f, 0.5f, 0.25f, 0.125f}, "above it");
}

// Through the program's start-up: the settings' import group drives the importer, and a picture
// imported from a file shows its colours on the screen cache.
class ImageImporterStartupTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({256, 256}));
        importer = sim->ImageImporter();
        ASSERT_NE(importer, nullptr);
    }
    TImageImporter* importer = nullptr;
};

TEST_F(ImageImporterStartupTest, SettingsChooseTheModeAndStageAndRunOneStage) {
    EXPECT_EQ(importer->ImportMode, imReplace) << "\"Paste SP Replace\" starts checked";
    settings.SetBool(TSettingsCtl::CheckBox_Paste_Replace, false);
    EXPECT_EQ(importer->ImportMode, imOver);
    settings.SetBool(TSettingsCtl::CheckBox_Paste_Replace, true);
    EXPECT_EQ(importer->ImportMode, imReplace);
    settings.SetInt(TSettingsCtl::FrBarSpinEdit_Import_Stage, 3);
    EXPECT_EQ(importer->ProcessStage(), 3);

    // "Run" at stage 0 lays the picture of the material "ImportImage", without an undo entry.
    TPixels32 p;
    p.SetSize(8, 8, 0xFFFF0000u);
    sim->ImportImageTexture().SetPicture(p);
    settings.SetInt(TSettingsCtl::FrBarSpinEdit_Import_Stage, 0);
    settings.SetBool(TSettingsCtl::Button_ImportRunStage, true);
    EXPECT_FALSE(settings.Bool(TSettingsCtl::Button_ImportRunStage)) << "the button springs back";
    EXPECT_EQ(importer->ProcessStage(), 0);
    EXPECT_FALSE(UndoManager->CanUndo());
    TGLMatLibPingPong& dry = *Paper->LayerManager->ActiveMLPPSet().DryPaint;
    const auto t = ReadTexels(*dry.PingTex(dry.IndexOf("DryPaintMap")));
    const TDim2D d = Paper->PaintSimDimensons.GetDryMaskDim();
    const glm::vec4 c = t[static_cast<size_t>(d.Height / 2) * d.Width + d.Width / 2];
    EXPECT_NEAR(c.r, 1.0f, kTol);
    EXPECT_NEAR(c.a, 1.0f, kTol);
}

TEST_F(ImageImporterStartupTest, AFourColourPictureShowsItsColoursOnTheScreenCache) {
    // Flat paper, empty layers: the colours show as they are.
    TGLTexture& hf = sim->Tex("MLInput", "PaperHeightField");
    std::vector<float> flat(static_cast<size_t>(hf.Width()) * hf.Height() * 4, 0.0f);
    for (size_t i = 0; i < flat.size(); i += 4)
        flat[i] = 0.5f;
    hf.WriteRegion(0, 0, hf.Width(), hf.Height(), ttFloat, flat.data());
    // 64 x 64 in four quadrants (top-left red, top-right green, bottom-left blue, bottom-right
    // yellow as the file shows them), its top-left 16 x 16 corner transparent.
    TPixels32 pic;
    pic.SetSize(64, 64);
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pic.At(x, y) = (x < 16 && y < 16) ? 0u : colours[(y / 32) * 2 + x / 32];
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lw_import_cache_test";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(SaveBitmap32AsPNG(pic, dir / "four.png"));
    TPixels32 blank;
    ASSERT_TRUE(ScreenCaching->RenderToBitmap(256, 256, blank, false, false, false));
    ImportImageFile(*sim, dir / "four.png", false);
    std::filesystem::remove_all(dir);
    TPixels32 shown;
    ASSERT_TRUE(ScreenCaching->RenderToBitmap(256, 256, shown, false, false, false))
        << ScreenCaching->LastRenderError;
    SaveBitmap32AsPNG(shown, ArtifactFolder() / "import_four_colours.png");
    // The picture lies centred, s x 64 pixels a side at s bitmap pixels per dry-mask texel, and
    // upright: the cache's bitmap starts with the top of the paper as the canvas shows it.
    const float sc = 256.0f / static_cast<float>(Paper->PaintSimDimensons.GetDryMaskDim().Width);
    auto px = [sc](int picturePixel) { return static_cast<int>(128.0f + (picturePixel - 32 + 0.5f) * sc); };
    auto py = [sc](int pictureRow) { return 255 - static_cast<int>(128.0f + (31 - pictureRow + 0.5f) * sc); };
    auto near = [](uint32_t got, uint32_t want) {
        for (int s : {0, 8, 16})
            if (std::abs(static_cast<int>((got >> s) & 255) - static_cast<int>((want >> s) & 255)) > 3)
                return false;
        return true;
    };
    const struct {
        int x, y;
        uint32_t want;
    } probes[] = {{px(48), py(16), colours[1]}, {px(16), py(48), colours[2]}, {px(48), py(48), colours[3]},
                  {px(24), py(24), colours[0]}, {px(2), py(30), colours[0]},  {px(30), py(2), colours[0]}};
    for (const auto& p : probes)
        EXPECT_TRUE(near(shown.At(p.x, p.y), p.want))
            << p.x << ", " << p.y << ": " << std::hex << shown.At(p.x, p.y) << " want " << p.want;
    EXPECT_TRUE(near(shown.At(px(4), py(4)), blank.At(px(4), py(4))))
        << "the transparent corner shows the paper";
    EXPECT_TRUE(near(shown.At(20, 20), blank.At(20, 20))) << "the paper outside";
}

} // namespace
} // namespace lw
