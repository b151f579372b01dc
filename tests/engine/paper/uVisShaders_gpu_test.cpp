// The display handlers and programs on llvmpipe: every display program compiles; the moisture view
// is brighter where the paper is wet; the texture inspector shows the chosen channel; the debug
// display shows the chosen map; the lite display shows lite ink; the paper display darkens wet
// paint and leaves bare paper white; the oil display lights its relief. One PNG per display mode
// goes to vis_png/ beside the test program. The pure parts of the groups are checked by table.
#include <gtest/gtest.h>

#include <cstdint>

#include <png.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uCacheCompositing.h"
#include "uGLUtils.h"
#include "uPaper.h"
#include "uVisShaders.h"

namespace lw {
namespace {

using test::ReadTexels;

constexpr TDim2D kPaint{96, 64};

std::filesystem::path PngDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "vis_png";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// Writes the texels as a PNG, three times enlarged (nearest) so the small test pictures can be seen.
void WritePNG(const std::string& name, const std::vector<glm::vec4>& t, int w, int h) {
    constexpr int kZoom = 3;
    const int W = w * kZoom, H = h * kZoom;
    std::vector<uint8_t> rgba(static_cast<size_t>(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int k = 0; k < 4; ++k) {
                const glm::vec4 c = t[static_cast<size_t>(y / kZoom) * w + x / kZoom];
                const float v = k == 3 ? 1.0f : std::clamp(c[k], 0.0f, 1.0f);
                // Row 0 of the texture is the bottom of the picture.
                rgba[(static_cast<size_t>(H - 1 - y) * W + x) * 4 + k] =
                    static_cast<uint8_t>(std::lround(v * 255.0f));
            }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(W);
    img.height = static_cast<png_uint_32>(H);
    img.format = PNG_FORMAT_RGBA;
    const std::string file = (PngDir() / (name + ".png")).string();
    EXPECT_NE(png_image_write_to_file(&img, file.c_str(), 0, rgba.data(), 0, nullptr), 0) << file;
}

float Luma(glm::vec4 c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

class VisShadersTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
        ASSERT_TRUE(sim->SetPaintSimDimensons(kPaint.Width, kPaint.Height, 1, 1, 1, 4.0f));
        Paper->LayerManager->SetLayerCount(3);
        artwork.TextureDegree = 0.0f;
        artwork.Granulation = {0.0f, 0.5f, 0.5f, 0.000001f};
        artwork.LayerBlend = {1.0f, 0.0f, 0.0f};
        CacheDisplayHost.Artwork = [this] { return artwork; };
        CreateGlobalViewCaches();
        BindCacheDisplay(*sim);
        BindVisShaders(*sim);
        target.SetFormat(tfRGBAFloat32);
        target.SetBlankSize(kPaint.Width, kPaint.Height);
    }
    void TearDown() override {
        FreeGlobalViewCaches();
        CacheDisplayHost = {};
        VisDisplayHost = {};
        ViewCacheServices = {};
        SimModuleTest::TearDown();
    }
    TLayerManager& lm() { return *Paper->LayerManager; }
    TGLTexture& Ping(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }
    template <class F> static void Fill(TGLTexture& t, F f) {
        test::FillTexture(t, t.Width(), t.Height(), t.Format(),
                          [&](int x, int y) { return f((x + 0.5f) / t.Width(), (y + 0.5f) / t.Height()); });
    }
    // Renders the component over the whole target and reads it back.
    std::vector<glm::vec4> Render(const char* component) {
        TexOp->ProcessTexture(target, sim->Sh(component), false);
        return ReadTexels(target);
    }
    glm::vec4 At(const std::vector<glm::vec4>& t, float u, float v) {
        const int x = std::min(kPaint.Width - 1, static_cast<int>(u * kPaint.Width));
        const int y = std::min(kPaint.Height - 1, static_cast<int>(v * kPaint.Height));
        return t[static_cast<size_t>(y) * kPaint.Width + x];
    }
    void Set(const char* name, double v) { settings.SetValue(settings.Resolve(name), v); }
    // A small painting: a wet alizarin band on the left (in its water), a dry ultramarine dab on the
    // right, an ochre stroke on the layer below.
    void PaintScene() {
        const TActiveLayerMLPPSet set = lm().ActiveMLPPSet();
        Fill(Ping(set.PaintMap, "PaintMap"), [](float u, float v) {
            return u < 0.45f && v > 0.2f && v < 0.8f ? glm::vec4(0.85f, 0.1f, 0.2f, 0.8f) : glm::vec4(0.0f);
        });
        Fill(Ping(set.WetMask, "MaskMap"),
             [](float u, float) { return glm::vec4(u < 0.5f ? 1.0f : 0.0f, 0, 0, 0); });
        Fill(Ping(set.LBM, "Dist0Map"),
             [](float u, float) { return glm::vec4(u < 0.5f ? 0.6f : 0.0f, 0, 0, 0); });
        Fill(Ping(set.DryPaint, "DryPaintMap"), [](float u, float v) {
            const float d = std::hypot(u - 0.72f, v - 0.5f);
            return d < 0.2f ? glm::vec4(0.15f, 0.25f, 0.8f, 0.9f) : glm::vec4(0.0f);
        });
        TCustomPaintLayer* below = lm().FirstInactiveLayer();
        ASSERT_NE(below, nullptr);
        Fill(*below->BufferTex(LyDryPaintMap), [](float u, float v) {
            return std::abs(v - (0.3f + 0.4f * u)) < 0.08f ? glm::vec4(0.85f, 0.65f, 0.2f, 0.9f)
                                                           : glm::vec4(0.0f);
        });
    }

    TArtworkDisplayValues artwork;
    TGLTexture target;
};

TEST_F(VisShadersTest, EveryDisplayProgramCompiles) {
    sim->LoadShadersForLiteMode();
    BindVisShaders(*sim);
    for (const char* n : {"ShPaintVis",       "ShPaintVis_Debug",   "ShPaintVisS",
                          "ShPaintVisOil",    "ShPaintVisCacheS",   "ShLayerThumb",
                          "ShSuminagashi",    "ShNewStrokeRender",  "ShNewStrokeRenderS",
                          "ShCompNewStroke",  "ShThumbMoisture",    "ShSFXVis",
                          "ShTexVis",         "ShTuftVis",          "ShTuftShadow",
                          "ShTuftSimple",     "ShTuftLoadingColor", "ShTuftLoadingWater",
                          "ShHandleWaterVis", "ShEyedropperSample", "ShCacheCompositeS",
                          "ShLayerRender",    "ShPaintVisCache",    "ShPaintVisCacheSP",
                          "ShCacheComposite", "ShCacheCompositeEx", "ShCacheCompositeExport",
                          "ShMainThumb"}) {
        TGLSLShader& s = sim->Sh(n);
        EXPECT_FALSE(s.VertexProgram().empty()) << n;
        EXPECT_TRUE(s.Enabled) << n;
        EXPECT_NO_THROW(s.Compile()) << n;
    }
    // The variants bound by switches.
    for (auto [vp, fp] :
         {std::pair{"LayerRender.vp", "PaintVisO.fp"}, std::pair{"CacheComposite.vp", "CacheCompositeS.fp"},
          std::pair{"CacheComposite.vp", "CacheCompositeS2.fp"}}) {
        TGLSLShader s(fp);
        BindShaderResources(s, vp, fp);
        EXPECT_NO_THROW(s.Compile()) << fp;
    }
}

TEST_F(VisShadersTest, MoistureIsBrighterWhereWet) {
    const TActiveLayerMLPPSet set = lm().ActiveMLPPSet();
    Fill(Ping(set.WetMask, "MaskMap"),
         [](float u, float) { return glm::vec4(u > 0.5f ? 1.0f : 0.0f, 0, 0, 0); });
    Fill(Ping(set.LBM, "Dist0Map"),
         [](float u, float) { return glm::vec4(u > 0.75f ? 1.0f : 0.0f, 0, 0, 0); });
    const auto t = Render("ShThumbMoisture");
    const float dry = Luma(At(t, 0.2f, 0.5f)), damp = Luma(At(t, 0.6f, 0.5f)),
                water = Luma(At(t, 0.9f, 0.5f));
    EXPECT_LT(dry + 0.15f, damp);
    EXPECT_LT(damp + 0.15f, water);
    EXPECT_GT(At(t, 0.6f, 0.5f).b, At(t, 0.6f, 0.5f).r); // damp paper reads blue
    WritePNG("moisture", t, kPaint.Width, kPaint.Height);
}

TEST_F(VisShadersTest, TextureInspectorShowsTheChosenChannel) {
    TGLTexture inspected;
    test::FillTexture(inspected, 8, 8, tfRGBAFloat32,
                      [](int, int) { return glm::vec4(0.2f, 0.5f, 0.8f, 0.4f); });
    inspected.SetMagFilter(maLinear);
    VisDisplayHost.InspectedTexture = [&] { return &inspected; };
    struct Case {
        int channel;
        glm::vec3 want;
    };
    for (const Case& c : {Case{0, {0.2f, 0.5f, 0.8f}}, Case{1, glm::vec3(0.2f)}, Case{2, glm::vec3(0.5f)},
                          Case{3, glm::vec3(0.8f)}, Case{4, glm::vec3(0.4f)}, Case{5, {0.2f, 0.5f, 0.8f}}}) {
        Set("ComboBox_Debug_Texture_Show_Channel", c.channel);
        const glm::vec4 got = At(Render("ShTexVis"), 0.5f, 0.5f);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], c.want[k], 1e-3f) << "channel " << c.channel << " k " << k;
        EXPECT_EQ(inspected.MagFilter(), maLinear); // nearest only while drawn
    }
    // Scale and bias apply when switched on; values out of range show as special colours.
    Set("ComboBox_Debug_Texture_Show_Channel", 2);
    Set("CheckBox_useBiasScale", 1);
    Set("SpinEdit_vis_scale", 2.0);
    Set("SpinEdit_vis_bias", -0.1);
    EXPECT_NEAR(At(Render("ShTexVis"), 0.5f, 0.5f).g, 0.9f, 1e-3f);
    Set("SpinEdit_vis_bias", -1.5);
    const glm::vec4 neg = At(Render("ShTexVis"), 0.5f, 0.5f);
    EXPECT_GT(neg.r, 0.15f);
    EXPECT_EQ(neg.g, 0.0f);
    // Auto switch shows alpha where the colour is black.
    test::FillTexture(inspected, 8, 8, tfRGBAFloat32,
                      [](int, int) { return glm::vec4(0.0f, 0.0f, 0.0f, 0.7f); });
    Set("CheckBox_useBiasScale", 0);
    Set("ComboBox_Debug_Texture_Show_Channel", 5);
    EXPECT_NEAR(At(Render("ShTexVis"), 0.5f, 0.5f).g, 0.7f, 1e-3f);
}

TEST_F(VisShadersTest, DebugDisplayShowsTheChosenMap) {
    PaintScene();
    const TActiveLayerMLPPSet set = lm().ActiveMLPPSet();
    Fill(Ping(set.DryPaint, "DryMaskMap"), [](float, float) { return glm::vec4(0.25f, 0.5f, 0.75f, 1.0f); });
    // Cycling from "Normal" reaches each map in turn and wraps backwards.
    CycleDebugVisMode(*sim, true);
    EXPECT_EQ(sim->FDebugVisMode, 9);
    CycleDebugVisMode(*sim, false);
    EXPECT_EQ(sim->FDebugVisMode, 0);
    for (int i = 0; i < 4; ++i)
        CycleDebugVisMode(*sim, false);
    ASSERT_EQ(sim->FDebugVisMode, 4); // PaintMap
    auto t = Render("ShPaintVis_Debug");
    const glm::vec4 paint = At(t, 0.2f, 0.5f);
    EXPECT_NEAR(paint.r, 1.0f - 0.8f * 0.15f, 2e-3f);
    EXPECT_NEAR(paint.g, 1.0f - 0.8f * 0.9f, 2e-3f);
    EXPECT_NEAR(Luma(At(t, 0.9f, 0.05f)), 1.0f, 1e-3f);
    CycleDebugVisMode(*sim, false);
    ASSERT_EQ(sim->FDebugVisMode, 5); // DryMask
    t = Render("ShPaintVis_Debug");
    EXPECT_NEAR(At(t, 0.5f, 0.5f).r, 0.25f, 3e-3f);
    EXPECT_NEAR(At(t, 0.5f, 0.5f).b, 0.75f, 3e-3f);
    for (int m = 1; m <= 9; ++m) {
        sim->SetDebugVisMode(m);
        WritePNG("debug_" + std::to_string(m), Render("ShPaintVis_Debug"), kPaint.Width, kPaint.Height);
    }
}

TEST_F(VisShadersTest, LiteDisplayShowsLiteInk) {
    sim->LoadShadersForLiteMode();
    BindVisShaders(*sim);
    const TActiveLayerMLPPSet set = lm().ActiveMLPPSet();
    // Lite ink: CMY density. Cyan-free magenta-free yellow-free "red-absorbing" ink on the left.
    Fill(Ping(set.PaintMap, "PaintMap"), [](float u, float) {
        return u < 0.5f ? glm::vec4(0.8f, 0.0f, 0.0f, 0.0f) : glm::vec4(0.0f, 0.4f, 0.4f, 0.0f);
    });
    Fill(Ping(set.WetMask, "MaskMap"), [](float, float) { return glm::vec4(0.0f); });
    const auto t = Render("ShPaintVisS");
    const glm::vec4 cyanInk = At(t, 0.25f, 0.5f), redInk = At(t, 0.75f, 0.5f);
    EXPECT_LT(cyanInk.r, 0.05f); // full cyan density removes red
    EXPECT_GT(cyanInk.g, 0.95f);
    EXPECT_GT(cyanInk.b, 0.95f);
    EXPECT_GT(redInk.r, 0.95f);
    EXPECT_NEAR(redInk.g, std::pow(1.0f / 255.0f, 0.4f), 0.01f); // Beer-Lambert at density 0.4
    EXPECT_NEAR(redInk.g, redInk.b, 1e-3f);
    WritePNG("lite", t, kPaint.Width, kPaint.Height);
    // The lite layer program in the cache shows the same film.
    const auto c = Render("ShLayerThumb");
    EXPECT_NEAR(At(c, 0.25f, 0.5f).r, cyanInk.r, 1e-3f);
}

TEST_F(VisShadersTest, PaperDisplayDarkensWetPaintAndLeavesBarePaperWhite) {
    PaintScene();
    Set("FrameSlider_wetDarkening", 0.5);
    auto t = Render("ShPaintVis");
    EXPECT_NEAR(Luma(At(t, 0.55f, 0.05f)), 1.0f, 2e-3f); // bare dry paper
    const float wetPaper = Luma(At(t, 0.05f, 0.05f));
    EXPECT_NEAR(wetPaper, 1.0f - 0.12f * 1.0f, 0.01f); // water darkens bare paper a little (k = 1 at 0.5)
    // The same paint wet is darker than dry.
    const glm::vec4 wet = At(t, 0.2f, 0.5f);
    Fill(Ping(lm().ActiveMLPPSet().WetMask, "MaskMap"), [](float, float) { return glm::vec4(0.0f); });
    Fill(Ping(lm().ActiveMLPPSet().LBM, "Dist0Map"), [](float, float) { return glm::vec4(0.0f); });
    const glm::vec4 dry = At(Render("ShPaintVis"), 0.2f, 0.5f);
    EXPECT_LT(Luma(wet) + 0.01f, Luma(dry));
    // The layer below shows under the active layer's glaze (multiplied).
    PaintScene();
    t = Render("ShPaintVis");
    WritePNG("paper_display", t, kPaint.Width, kPaint.Height);
    const glm::vec4 ochre = At(t, 0.05f, 0.32f);
    EXPECT_GT(ochre.r, ochre.b + 0.2f);
}

TEST_F(VisShadersTest, DryTouchShowsWetPaintUnderTheMarksOnlyOnCrests) {
    // A noisy paper, the wet alizarin band under dry-brush marks, the paper dry (no water to soak).
    auto hash = [](float u, float v) {
        uint32_t h = uint32_t(u * 4096.0f) * 374761393u + uint32_t(v * 4096.0f) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
    };
    Fill(sim->Tex("MLInput", "PaperHeightField"), [&](float u, float v) { return glm::vec4(hash(u, v)); });
    const TActiveLayerMLPPSet set = lm().ActiveMLPPSet();
    auto bareShare = [&](const char* component, float wetness) {
        PaintScene();
        Fill(Ping(set.DryPaint, "DryMaskMap"), [](float, float) { return glm::vec4(0.0f, 1.0f, 1.0f, 0.0f); });
        Fill(Ping(set.WetMask, "MaskMap"), [&](float, float) { return glm::vec4(wetness, 0, 0, 0); });
        Fill(Ping(set.LBM, "Dist0Map"), [](float, float) { return glm::vec4(0.0f); });
        const auto t = Render(component);
        int bare = 0, n = 0;
        for (float u = 0.05f; u < 0.4f; u += 0.01f)
            for (float v = 0.3f; v < 0.7f; v += 0.02f, ++n)
                bare += Luma(At(t, u, v)) > 0.9f;
        return float(bare) / float(n);
    };
    for (const char* c : {"ShPaintVis", "ShPaintVisCacheSP"}) {
        SCOPED_TRACE(c);
        settings.SetFloat(TPaperMatCtl::FrameSlider_Graininess, 0.7f);
        const float marked = bareShare(c, 0.0f);
        EXPECT_GT(marked, 0.2f) << "valleys stay bare";
        EXPECT_LT(marked, 0.95f) << "crests take the paint";
        EXPECT_LT(bareShare(c, 1.0f), 0.05f) << "on wet paper the paint soaks into the gaps";
        settings.SetFloat(TPaperMatCtl::FrameSlider_Graininess, 0.0f);
        EXPECT_LT(bareShare(c, 0.0f), 0.05f) << "no graininess: the marks hide nothing";
    }
}

TEST_F(VisShadersTest, OilFloatingInkAndNewStrokeDisplays) {
    PaintScene();
    // Oil: a round dab lit from the upper left: its upper-left flank is brighter than the lower right.
    const TActiveLayerMLPPSet set = lm().ActiveMLPPSet();
    Fill(Ping(set.PaintMap, "PaintMap"), [](float u, float v) {
        const float d = std::hypot((u - 0.5f) * 1.5f, v - 0.5f);
        // Brush ridges across the dab.
        const float ridges = 0.8f + 0.2f * std::sin(u * 60.0f);
        return glm::vec4(0.75f, 0.35f, 0.15f, std::clamp(1.0f - d * 3.0f, 0.0f, 1.0f) * ridges);
    });
    Fill(Ping(set.DryPaint, "DryPaintMap"), [](float, float) { return glm::vec4(0.0f); });
    // The light from the upper left (the panel's own default comes straight from above).
    const auto oil = VisDisplayHost.OilPaint;
    VisDisplayHost.OilPaint = [] {
        TOilPaintValues o;
        o.Light = TVector3f(-0.45f, 0.55f, 1.0f);
        o.Diffuse = 0.85f;
        o.Specular = 0.35f;
        o.Shininess = 24.0f;
        return o;
    };
    auto t = Render("ShPaintVisOil");
    WritePNG("oil", t, kPaint.Width, kPaint.Height);
    EXPECT_GT(Luma(At(t, 0.4f, 0.62f)), Luma(At(t, 0.6f, 0.38f)) + 0.05f);
    // The panel's display choices: every sampling lights the same flank; the raw colours ignore the
    // light; the raw height field is grey and highest in the middle; in the oil ridge mode the
    // bristle gaps (dry-mask marks, here over the left half) lower the paint.
    Fill(Ping(set.DryPaint, "DryMaskMap"),
         [](float u, float) { return glm::vec4(0.0f, u < 0.5f ? 1.0f : 0.0f, 0.0f, 0.0f); });
    TOilPaintValues o = VisDisplayHost.OilPaint();
    for (int sampling : {1, 2, 3}) {
        SCOPED_TRACE(sampling);
        VisDisplayHost.OilPaint = [o, sampling] {
            TOilPaintValues v = o;
            v.OilDebugMode = sampling;
            v.SampleCenterWeight = 2.0f;
            return v;
        };
        t = Render("ShPaintVisOil");
        EXPECT_GT(Luma(At(t, 0.4f, 0.62f)), Luma(At(t, 0.6f, 0.38f)) + 0.05f);
    }
    auto show = [&](int mode, int ridge) {
        VisDisplayHost.OilPaint = [o, mode, ridge] {
            TOilPaintValues v = o;
            v.OilMode = mode;
            v.RidgeMode = ridge;
            return v;
        };
        return Render("ShPaintVisOil");
    };
    t = show(2, 0);
    o.Light = TVector3f(0.6f, -0.5f, 0.4f);
    const auto otherLight = show(2, 0);
    for (float u : {0.4f, 0.5f, 0.6f}) {
        EXPECT_GT(At(t, u, 0.5f).r, At(t, u, 0.5f).b + 0.2f) << u;
        EXPECT_NEAR(Luma(At(t, u, 0.5f)), Luma(At(otherLight, u, 0.5f)), 1e-3f) << u;
    }
    t = show(1, 0);
    const glm::vec4 mid = At(t, 0.51f, 0.5f);
    EXPECT_NEAR(mid.r, mid.b, 1e-3f);
    EXPECT_GT(mid.r, At(t, 0.62f, 0.5f).r);
    const float leftFlat = Luma(At(t, 0.45f, 0.5f)), rightFlat = Luma(At(t, 0.55f, 0.5f));
    t = show(1, 1);
    WritePNG("oil_ridges", t, kPaint.Width, kPaint.Height);
    EXPECT_LT(Luma(At(t, 0.45f, 0.5f)), leftFlat - 0.05f) << "the marks lower the paint";
    EXPECT_NEAR(Luma(At(t, 0.55f, 0.5f)), rightFlat, 0.01f);
    VisDisplayHost.OilPaint = oil;
    // Floating ink: the ink shows in its own colour without a palette.
    PaintScene();
    t = Render("ShSuminagashi");
    WritePNG("floating_ink", t, kPaint.Width, kPaint.Height);
    EXPECT_GT(At(t, 0.2f, 0.5f).r, At(t, 0.2f, 0.5f).g + 0.2f);
    // New stroke: the colour the brush laid where it laid water.
    Fill(sim->Tex("MLPaintMap2", "SupPaintMap"),
         [](float u, float) { return u < 0.5f ? glm::vec4(0.1f, 0.3f, 0.8f, 1.0f) : glm::vec4(0.0f); });
    t = Render("ShNewStrokeRender");
    WritePNG("new_stroke", t, kPaint.Width, kPaint.Height);
    EXPECT_LT(At(t, 0.2f, 0.5f).r, 0.5f);
    EXPECT_NEAR(Luma(At(t, 0.8f, 0.5f)), 1.0f, 1e-3f);
}

TEST_F(VisShadersTest, WaterIndicatorsAndSFXMapFollowTheirInputs) {
    float water = 0.75f;
    VisDisplayHost.BrushWaterLevel = [&] { return water; };
    // The water drop is filled up to the level (texture v runs up the sprite).
    auto t = Render("ShTuftLoadingWater");
    EXPECT_GT(At(t, 0.5f, 0.5f).b, 0.9f);
    EXPECT_LT(At(t, 0.5f, 0.9f).a, 0.6f);
    WritePNG("loading_water", t, kPaint.Width, kPaint.Height);
    // The handle: water-coloured above the level 1 - w.
    t = Render("ShHandleWaterVis");
    EXPECT_GT(At(t, 0.5f, 0.9f).b, At(t, 0.5f, 0.1f).b + 0.05f);
    WritePNG("handle_water", t, kPaint.Width, kPaint.Height);
    // The effects map shows nothing until a control map is loaded.
    Set("FrSFX.ComboBox_SFX_debugMode", 1);
    Fill(sim->Tex("MLSFX", "SFXMap"), [](float, float) { return glm::vec4(1.0f, 0.0f, 0.0f, 1.0f); });
    EXPECT_EQ(At(Render("ShSFXVis"), 0.5f, 0.5f), glm::vec4(0.0f));
    VisDisplayHost.SFXMapLoaded = [] { return true; };
    EXPECT_NEAR(At(Render("ShSFXVis"), 0.5f, 0.5f).r, 1.0f, 1e-3f);
}

TEST_F(VisShadersTest, TuftsCarryTheirPaintAndShowWetnessAndModes) {
    TGLTexture hair;
    test::FillTexture(hair, 4, 4, tfRGBAFloat32, [](int, int) { return glm::vec4(0.8f, 0.2f, 0.2f, 1.0f); });
    VisDisplayHost.TuftVisRGBA = [&] { return &hair; };
    float water = 0.0f;
    VisDisplayHost.BrushWaterLevel = [&] { return water; };
    VisDisplayHost.BrushOpacity = [] { return 0.6f; };
    const glm::vec4 dry = At(Render("ShTuftVis"), 0.5f, 0.5f);
    EXPECT_GT(dry.r, dry.g + 0.2f); // the carried colour
    EXPECT_NEAR(dry.a, 0.6f, 1e-3f);
    WritePNG("tuft_dry", Render("ShTuftVis"), kPaint.Width, kPaint.Height);
    water = 1.0f;
    const glm::vec4 wet = At(Render("ShTuftVis"), 0.5f, 0.5f);
    EXPECT_LT(wet.r, dry.r - 0.05f); // wet hair is darker
    VisDisplayHost.BrushOutline = [] { return true; };
    EXPECT_NEAR(At(Render("ShTuftVis"), 0.5f, 0.5f).a, 1.0f, 1e-3f);
    // Eraser and pusher tints replace the carried colour.
    VisDisplayHost.EraserControl = [] { return 1; };
    const glm::vec4 eraser = At(Render("ShTuftVis"), 0.5f, 0.5f);
    VisDisplayHost.PusherMode = [] { return true; };
    const glm::vec4 pusher = At(Render("ShTuftVis"), 0.5f, 0.5f);
    EXPECT_GT(eraser.b, wet.b + 0.05f);
    EXPECT_NEAR(pusher.r, pusher.b, 1e-3f);
    // The simple display: one flat colour; the shadow: the plane's colour.
    VisDisplayHost = {};
    VisDisplayHost.TuftVisRGBA = [&] { return &hair; };
    Set("CheckBox_Brush_Vis_Checker", 0);
    const glm::vec4 flat = At(Render("ShTuftSimple"), 0.5f, 0.5f);
    EXPECT_GT(flat.r, flat.g + 0.3f); // the carried colour, in flat light
    EXPECT_NEAR(flat.r / 0.8f, flat.g / 0.2f, 1e-2f);
    VisDisplayHost.ShadowPlaneColor = [] { return TVector4f(0.1f, 0.1f, 0.2f, 0.4f); };
    EXPECT_NEAR(At(Render("ShTuftShadow"), 0.5f, 0.5f).a, 0.4f, 1e-3f);
}

// The tip-split group is (split width, split count). An unsplit brush (count 1, at any width: the
// brush panel's default is 5) shows its whole tuft and casts its whole shadow; a split one opens gaps
// between its strands toward the tip (texture x 0) and none at the root (x 1). Texture y runs around
// the tuft; a gap of a four-strand split lies at y 0.5, a strand's middle at 0.25.
TEST_F(VisShadersTest, OnlyASplitTipOpensGapsInTheTuftsAndTheirShadow) {
    TGLTexture hair;
    test::FillTexture(hair, 4, 4, tfRGBAFloat32, [](int, int) { return glm::vec4(0.8f, 0.2f, 0.2f, 1.0f); });
    VisDisplayHost.TuftVisRGBA = [&] { return &hair; };
    VisDisplayHost.BrushOpacity = [] { return 0.6f; };
    VisDisplayHost.ShadowPlaneColor = [] { return TVector4f(0.0f, 0.0f, 0.0f, 0.03f); };
    TVector2f split(0.0f);
    VisDisplayHost.TipSplit = [&] { return split; };
    for (const char* program : {"ShTuftVis", "ShTuftSimple", "ShTuftShadow"}) {
        SCOPED_TRACE(program);
        split = TVector2f(0.0f);
        const auto whole = Render(program);
        const float full = At(whole, 0.02f, 0.5f).a;
        ASSERT_GT(full, 0.0f);
        struct TCase {
            TVector2f Split;
            float U, V;
            bool Gap;
        };
        const TCase cases[] = {
            {{5.0f, 1.0f}, 0.02f, 0.5f, false},  {{10.0f, 1.0f}, 0.02f, 0.25f, false},
            {{10.0f, 4.0f}, 0.02f, 0.5f, true},  {{10.0f, 4.0f}, 0.02f, 0.25f, false},
            {{10.0f, 4.0f}, 0.8f, 0.5f, false}, {{0.0f, 4.0f}, 0.02f, 0.5f, false},
        };
        for (const TCase& c : cases) {
            split = c.Split;
            const float a = At(Render(program), c.U, c.V).a;
            if (c.Gap)
                EXPECT_LT(a, full * 0.05f) << c.Split.x << ", " << c.Split.y << " at " << c.U << ", " << c.V;
            else
                EXPECT_NEAR(a, At(whole, c.U, c.V).a, 1e-3f) << c.Split.x << ", " << c.Split.y << " at " << c.U << ", " << c.V;
        }
    }
}

TEST_F(VisShadersTest, FloatingInkModeSwitchesTheRendering) {
    bool wetted = false;
    VisDisplayHost.WetWholePaper = [&] { wetted = true; };
    Set("FrSFX.CheckBox_Suminagashi_AutoWetPaper", 1);
    SetSuminagashiMode(*sim, true);
    EXPECT_TRUE(sim->FSuminagashiMode);
    EXPECT_EQ(settings.Index(settings.Resolve("ComboBox_CachedRendering")), 3);
    EXPECT_EQ(sim->RenderMode(), rmNagashi);
    EXPECT_EQ(sim->FCurrentPaintVisCacheShader, &sim->Sh("ShSuminagashi"));
    EXPECT_TRUE(wetted);
    SetSuminagashiMode(*sim, false);
    EXPECT_EQ(settings.Index(settings.Resolve("ComboBox_CachedRendering")), 0);
    EXPECT_EQ(sim->RenderMode(), rmCache);
}

TEST(VisGroups, PureParts) {
    EXPECT_EQ(TuftMode(0, false, false), 0);
    EXPECT_EQ(TuftMode(0, true, false), 3);
    EXPECT_EQ(TuftMode(1, true, false), 1);
    EXPECT_EQ(TuftMode(2, false, true), 4);
    EXPECT_EQ(StripeTone(true, true), TVector2f(0.7f, 0.2f));
    EXPECT_EQ(StripeTone(true, false), TVector2f(0.3f, 0.8f));
    EXPECT_EQ(StripeTone(false, true), TVector2f(0.0f, 0.2f));
    EXPECT_EQ(StripeTone(false, false), TVector2f(1.0f, 0.8f));
    EXPECT_FLOAT_EQ(HandleWaterLevelValue(0.5f, false, false), 0.5f);
    EXPECT_FLOAT_EQ(HandleWaterLevelValue(0.5f, true, false), 1.0f - 0.95f / 1.45f);
    EXPECT_FLOAT_EQ(HandleWaterLevelValue(0.5f, true, true), 0.5f);
    EXPECT_EQ(HandleWaterColor(false, false), TVector3f(0.2f, 0.4f, 0.7f));
    EXPECT_EQ(HandleWaterColor(false, true), TVector3f(0.6f, 0.6f, 0.7f));
    EXPECT_EQ(NewStrokeWetness(-0.1f, 0.01f), TVector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(NewStrokeWetness(-0.0001f, 0.01f), TVector3f(0.0f));
    EXPECT_EQ(NewStrokeWetness(0.7f, 0.01f), TVector3f(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(VisualisationBias(false, 3, 1, 2), TVector3f(1.0f, 0.0f, 0.5f));
    EXPECT_EQ(VisualisationBias(true, 3, 1, 2), TVector3f(3.0f, 1.0f, 0.5f));
    EXPECT_EQ(HiddenLayerTest(false, false), 1.0f);
    EXPECT_EQ(HiddenLayerTest(true, false), 0.0f);
    // Settled-paint render mode: 1 while panning fast or zoomed out, the combo when exporting.
    EXPECT_EQ(SettledPaintRenderModeIndex(true, true, true, 4.0f, 3), 1);
    EXPECT_EQ(SettledPaintRenderModeIndex(false, false, false, 1.5f, 3), 1);
    EXPECT_EQ(SettledPaintRenderModeIndex(false, false, true, 1.5f, 3), 3);
    EXPECT_EQ(SettledPaintRenderModeIndex(false, false, false, 2.0f, 3), 3);
}

TEST_F(VisShadersTest, UnderlayAndOverlayGroups) {
    TGLTexture img;
    img.SetFormat(tfRGBA);
    img.SetBlankSize(1000, 1000);
    TExtraImageView none;
    EXPECT_EQ(UnderlayImageGroup(false, none, {2000, 1000}, false, nullptr, false).Mode, TVector4f(0.0f));
    EXPECT_EQ(UnderlayImageGroup(false, none, {2000, 1000}, true, nullptr, false).Mode,
              TVector4f(1, 0, 0, 0));
    TExtraImageView u;
    u.Texture = &img;
    u.Alpha = 0.6f;
    u.BlendMultiply = true;
    TExtraImageGroup g = UnderlayImageGroup(false, u, {2000, 1000}, false, nullptr, false);
    EXPECT_EQ(g.Mode, TVector4f(0.6f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(g.Scale, TVector2f(2.0f, 1.0f));
    EXPECT_EQ(UnderlayImageGroup(false, u, {1000, 2000}, false, nullptr, false).Scale, TVector2f(1.0f, 2.0f));
    EXPECT_EQ(UnderlayImageGroup(true, u, {1000, 2000}, false, nullptr, false).Mode,
              TVector4f(0.0f)); // smLite
    EXPECT_EQ(UnderlayImageGroup(false, u, {1000, 2000}, false, nullptr, true).Mode,
              TVector4f(0.0f)); // top stack
    g = UnderlayImageGroup(false, none, {1000, 2000}, true, &target, false);
    EXPECT_EQ(g.Mode, TVector4f(2, 0, 0, 0)); // a stack texture wins over the snapped flag
    EXPECT_EQ(g.Texture, &target);
    EXPECT_EQ(OverlayImageGroup(false, u, {2000, 1000}, true, false).Mode, TVector4f(0.0f, 1.0f, 0.0f, 0.0f));
    u.Alpha = 0.0f;
    EXPECT_EQ(OverlayImageGroup(false, u, {2000, 1000}, false, false).Texture, nullptr);
}

} // namespace
} // namespace lw
