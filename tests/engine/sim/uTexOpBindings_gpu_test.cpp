// The texture-operation, layer-merge and repair programs through the module's components on
// llvmpipe: each program's texels against what its handler hands it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uPaper.h"
#include "uTexOpBindings.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;

// Runs the texture-operation, layer-merge and paper-preparation programs with known uniform or
// spiked inputs and compares the texels read back with values worked out on the CPU. The fixture
// starts the simulation module and binds the shaders before each test, which then writes settings,
// fills source textures, triggers a draw or a module call, and reads the target. Ping-pong maps
// are filled on the ping side and their results read from the pong side. Tolerances follow the
// storage: about one byte step for 8-bit targets, a small absolute error for float maps.
class TexOpBindingsTest : public test::SimModuleTest {
protected:
    // The shaders are bound last because they need the running module; if the start fails, the
    // assertion leaves before sim is dereferenced. The error flag is cleared first so that a value
    // left by an earlier test cannot carry over.
    void SetUp() override {
        GLTest::SetUp();
        FatalGPUError = false;
        ASSERT_TRUE(StartModule());
        BindTexOpShaders(*sim);
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    static TGLTexture& Ping(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }
    static TGLTexture& Pong(TGLMatLibPingPong* p, const char* n) { return *p->PongTex(p->IndexOf(n)); }
    // Refills the texture at its own size and format, so the values are rounded to whatever
    // precision the module gave that map.
    template <class F> static void Fill(TGLTexture& t, F f) {
        FillTexture(t, t.Width(), t.Height(), t.Format(), f);
    }
    // Reads back the whole texture to return one texel, indexed row by row; the cast keeps the
    // index product in size_t.
    static glm::vec4 At(TGLTexture& t, int x, int y) { return ReadTexels(t)[size_t(y) * t.Width() + x]; }
    static void ExpectNear(glm::vec4 got, glm::vec4 want, float tol) {
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], want[k], tol) << "channel " << k;
    }
    // Shares its name with the layer accessor above; the arguments pick the overload. Check boxes
    // take 0 or 1 as a double.
    void Set(TSettingId id, double v) { settings.SetValue(id, v); }
};

TEST_F(TexOpBindingsTest, LightBoxLightensTowardWhiteAndRepaints) {
    TGLTexture img, lit;
    FillTexture(img, 8, 4, tfRGBA, [](int, int) { return glm::vec4(0.2f, 0.4f, 0.6f, 0.5f); });
    int repaints = 0;
    sim->TexOpHost.RepaintMainViewer = [&] { ++repaints; };
    ApplyLightBoxing(*sim, img, lit, 0.5f);
    EXPECT_EQ(lit.Dim(), img.Dim());
    // Each colour channel moves halfway to 1, for example 0.2 + (1 - 0.2) x 0.5 = 0.6, while alpha
    // keeps its 0.5.
    ExpectNear(At(lit, 7, 3), {0.6f, 0.7f, 0.8f, 0.5f}, 1.01f / 255.0f);
    ExpectNear(At(img, 7, 3), {0.2f, 0.4f, 0.6f, 0.5f}, 1.01f / 255.0f); // the source stays
    EXPECT_EQ(repaints, 1);
    // At strength 0 the result must equal the source byte for byte, hence the exact comparison
    // instead of a tolerance.
    ApplyLightBoxing(*sim, img, lit, 0.0f);
    EXPECT_EQ(lit.ToPixels32().Pixels, img.ToPixels32().Pixels);
    // Source and target must be different textures; passing one as both has to throw.
    EXPECT_THROW(ApplyLightBoxing(*sim, img, img, 0.5f), std::exception);
}

TEST_F(TexOpBindingsTest, SoftenAveragesVelocitiesOnlyInShallowWater) {
    Set(TSettingsCtl::FrBarSpinEdit_AggreSoften_Thres, 0.5);
    TGLMatLibPingPong* lbm = Set().LBM;
    TGLTexture& aggre = Ping(lbm, "AggreMap");
    // Spikes at (4, 4) in shallow water (b 0.1) and at (20, 4) in deep water (b 0.9).
    Fill(aggre, [](int x, int y) {
        // Both spikes lie well away from the depth change at x = 12, so neither one's 3 x 3
        // neighbourhood mixes shallow and deep water.
        const bool spike = y == 4 && (x == 4 || x == 20);
        return glm::vec4(spike ? 0.009f : 0.0f, spike ? -0.009f : 0.0f, x < 12 ? 0.1f : 0.9f, 0.0f);
    });
    TexOp->ProcessTexture(Pong(lbm, "AggreMap"), sim->Sh("ShOpSoften"), false);
    TGLTexture& out = Pong(lbm, "AggreMap");
    // The filter is a 3 x 3 mean: a lone 0.009 spreads as 0.009 / 9 = 0.001 to itself and to its
    // diagonal neighbour (5, 5). Blue, compared with the 0.5 threshold, passes through unchanged.
    ExpectNear(At(out, 4, 4), {0.001f, -0.001f, 0.1f, 0.0f}, 2e-4f);
    ExpectNear(At(out, 5, 5), {0.001f, -0.001f, 0.1f, 0.0f}, 2e-4f);
    ExpectNear(At(out, 20, 4), {0.009f, -0.009f, 0.9f, 0.0f}, 2e-4f);
    ExpectNear(At(out, 21, 4), {0.0f, 0.0f, 0.9f, 0.0f}, 2e-4f);
}

TEST_F(TexOpBindingsTest, DisorderMapTakesPinningFromThePinningMap) {
    Fill(sim->Tex("MLInput", "DisorderMap"), [](int, int) { return glm::vec4(0.1f, 0.2f, 0.3f, 0.4f); });
    // One texel is enough, since every lookup then returns the same pinning value whatever the
    // output's size.
    FillTexture(sim->Tex("MLInput", "PinningMap"), 1, 1, tfRGBA,
                [](int, int) { return glm::vec4(0.8f, 0, 0, 1); });
    TGLTexture out;
    FillTexture(out, 16, 16, tfRGBA, [](int, int) { return glm::vec4(0.0f); });
    TexOp2->ProcessTexture(out, sim->Sh("ShOpDisorderMap"), false);
    // Only blue is replaced, 0.3 by the pinning map's red 0.8; the other channels come from the
    // disorder map.
    ExpectNear(At(out, 3, 9), {0.1f, 0.2f, 0.8f, 0.4f}, 1.01f / 255.0f);
}

TEST_F(TexOpBindingsTest, PaperTexturePreparationWritesHighlightAndFibreMasks) {
    Set(TPaperMatCtl::FrameSlider_Hightlight_Threshold, 0.5);
    Set(TPaperMatCtl::CheckBox_boundaryTrimming, 1);
    Set(TPaperMatCtl::FrameSlider_Boundary_Threshold, 0.3);
    // Zero softness makes the fibre mask a hard step at 0.3: height 0.1 gives 0, the other three
    // give 1.
    Set(TPaperMatCtl::FrameSlider_Boundary_Softness, 0.0);
    Set(TPaperMatCtl::CheckBox_Fibrous_Edge, 0);
    sim->TexOpHost.TextureHighlightModulation = [] { return 1.0f; }; // band 0.1
    TGLTexture& hf = sim->Tex("MLInput", "PaperHeightField");
    FillTexture(hf, 4, 1, tfRGBA, [](int x, int) {
        const float h[4] = {0.1f, 0.45f, 0.5f, 0.9f};
        return glm::vec4(h[x], 0.0f, 0.0f, 1.0f);
    });
    sim->PrepPaperTextureMap();
    const auto t = ReadTexels(hf);
    const float tol = 1.01f / 255.0f;
    // Heights as stored (bytes); the highlight is smoothstep(0.4, 0.6, h).
    auto highlight = [](float h) {
        // The expected value starts from the rounded byte, as the shader does: 0.45 is stored as
        // 115/255 = 0.451, so x is about 0.255 and the highlight about 0.162.
        const float b = std::round(h * 255.0f) / 255.0f, x = std::clamp((b - 0.4f) / 0.2f, 0.0f, 1.0f);
        return x * x * (3 - 2 * x);
    };
    ExpectNear(t[0], {0.1f, 0.0f, 0.0f, 1.0f}, tol);
    ExpectNear(t[1], {0.45f, highlight(0.45f), 1.0f, 1.0f}, tol);
    ExpectNear(t[2], {0.5f, highlight(0.5f), 1.0f, 1.0f}, tol);
    ExpectNear(t[3], {0.9f, 1.0f, 1.0f, 1.0f}, tol);
}

TEST_F(TexOpBindingsTest, UndoDistributionPutsTheRestoredWaterBackInEquilibrium) {
    Set(TPaperMatCtl::FrameSlider_AdvectMod, 0.5);
    Set(TPaperMatCtl::FrameSlider_Omega, 0.5);
    TGLMatLibPingPong* lbm = Set().LBM;
    Fill(Ping(lbm, "Dist0Map"), [](int, int) { return glm::vec4(0.8f, 0.1f, 0.0f, -0.05f); });
    TexOp->ProcessTexture(TGLTextureArray{&Pong(lbm, "Dist1Map"), &Pong(lbm, "Dist2Map")},
                          sim->Sh("ShUndoDist"));
    // Green and alpha of Dist0Map hold the velocity, halved here to (0.05, -0.025); red holds the
    // water amount 0.8.
    const glm::vec2 u = glm::vec2(0.1f, -0.05f) * 0.5f;
    // The usual nine-direction lattice equilibrium, with weights 1/9 along the axes and 1/36 on
    // the diagonals, scaled by 0.5. For direction (1, 0) it gives 0.0444 x 1.1566 = 0.0514, and
    // for (-1, 0) 0.0381.
    auto feq = [&](float w, glm::vec2 e) {
        const float eu = glm::dot(e, u);
        return 0.5f * w * 0.8f * (1 + 3 * eu + 4.5f * eu * eu - 1.5f * glm::dot(u, u));
    };
    const float tol = 2e-4f; // half floats
    ExpectNear(At(Pong(lbm, "Dist1Map"), 2, 2),
               {feq(1.f / 9, {1, 0}), feq(1.f / 9, {0, 1}), feq(1.f / 9, {-1, 0}), feq(1.f / 9, {0, -1})},
               tol);
    ExpectNear(
        At(Pong(lbm, "Dist2Map"), 2, 2),
        {feq(1.f / 36, {1, 1}), feq(1.f / 36, {-1, 1}), feq(1.f / 36, {-1, -1}), feq(1.f / 36, {1, -1})},
        tol);
}

// The merge through the module's component: the active paint is laid over the lower layer's with
// the layers panel's blend and the active layer's alpha.
TEST_F(TexOpBindingsTest, LayerMergeComposesWithAndWithoutBody) {
    TLayerManager& lm = *Paper->LayerManager;
    // Checks that the layer manager merges with the very shader object the module holds, so the
    // draws below exercise that program.
    ASSERT_EQ(&lm.LayerShader(lsMerge), &sim->Sh("ShLayerMerge"));
    const glm::vec4 top(0.8f, 0.4f, 0.2f, 1.0f), bottom(0.2f, 0.6f, 0.9f, 1.0f);
    struct Case {
        const char* name;
        float overall, gouache, alpha;
    };
    for (const Case& c : {Case{"glaze", 1.0f, 0.0f, 1.0f}, Case{"opaque body", 0.0f, 0.5f, 1.0f},
                          Case{"glaze at half alpha", 1.0f, 0.0f, 0.5f}}) {
        SCOPED_TRACE(c.name);
        Set(TLayersCtl::FrameImageSlider_Layer_Overall_Blend, c.overall);
        Set(TLayersCtl::FrameImageSlider_Layer_Pale_Transparency, c.gouache);
        lm.Layer(0).PaintLayerInfo.LayerAlpha = c.alpha;
        TGLMatLibPingPong* pm = Set().PaintMap;
        Fill(Ping(pm, "PaintMap"), [&](int, int) { return top; });
        // Must be refilled for each case, because the merge writes its result into this same
        // texture.
        Fill(*lm.Layer(1).BufferTex(LyPaintMap), [&](int, int) { return bottom; });
        lm.MergeLayers(sim->GetMemViewer());
        const glm::vec4 got = At(*lm.Layer(1).BufferTex(LyPaintMap), 5, 5);
        const float at = c.alpha;
        // Body is the share of the lower paint that gets hidden. The glaze cases give 0, so
        // densities add; the opaque case gives 1 x clamp(0.5 + 0.5) x 1 = 1, and the lower layer
        // vanishes.
        const float body = (1 - c.overall) * std::clamp(0.5f + c.gouache, 0.0f, 1.0f) * at;
        for (int k = 0; k < 3; ++k) {
            // Adding logarithms multiplies the colours: red is 0.8 x 0.2 = 0.16 for the full
            // glaze, 0.8 for the opaque body, and sqrt(0.8) x 0.2 = 0.179 at half alpha.
            const float d = -std::log(top[k]) * at + -std::log(bottom[k]) * (1 - body);
            EXPECT_NEAR(got[k], std::exp(-d), 1.01f / 255.0f) << k;
        }
        EXPECT_NEAR(got.a, 1.0f, 1e-6f);
    }
}

TEST_F(TexOpBindingsTest, FormatConversionWithOneSourceSwapsChannels) {
    TGLTexture src, dst;
    FillTexture(src, 4, 4, tfRGBA, [](int, int) { return glm::vec4(0.1f, 0.2f, 0.3f, 0.4f); });
    FillTexture(dst, 4, 4, tfRGBA, [](int, int) { return glm::vec4(0.0f); });
    TFormatConverter in;
    in.FConvertFormatMode = 1;
    in.FConvertFormatSource = {&src};
    TexOp->ProcessTexture(dst, sim->Sh("ShConvertFormat"), false, in);
    // Green and alpha trade places; red and blue stay.
    ExpectNear(At(dst, 1, 1), {0.1f, 0.4f, 0.3f, 0.2f}, 1.01f / 255.0f);
    // The record went with the draw.
    EXPECT_EQ(TexOp->PassInput<TFormatConverter>(), nullptr);
}

TEST_F(TexOpBindingsTest, FlowMapConversionPacksInTheLayerFormsRange) {
    // Wet mask (r, g) and aggregates (r, g) into the flow-map layout; without a range given the
    // aggregates are packed in the layer form's +-FlowPackScale, so the layer load reads them back.
    TGLTexture mask, aggre, dst;
    FillTexture(mask, 4, 4, tfRGBAFloat32, [](int, int) { return glm::vec4(0.7f, 0.3f, 0, 0); });
    const float k = TLayerManager::FlowPackScale();
    ASSERT_FLOAT_EQ(k, 0.25f);
    struct Case {
        float Param, R, G;
    };
    // The cases cover a value inside the default range, one beyond it at both ends, and an
    // explicit range of 0.012 that replaces the default.
    for (const Case c : {Case{0, 0.1f, -0.2f}, Case{0, 0.3f, -0.3f}, Case{0.012f, 0.006f, -0.1f}}) {
        SCOPED_TRACE(testing::Message() << c.Param << " " << c.R << " " << c.G);
        FillTexture(aggre, 4, 4, tfRGBAFloat32, [&](int, int) { return glm::vec4(c.R, c.G, 0, 0); });
        FillTexture(dst, 4, 4, tfRGBA, [](int, int) { return glm::vec4(0.0f); });
        TFormatConverter in;
        in.FConvertFormatMode = 1;
        in.FConvertFormatParam = {c.Param, 0, 0, 0};
        in.FConvertFormatSource = {&mask, &aggre};
        TexOp->ProcessTexture(dst, sim->Sh("ShConvertFormat"), false, in);
        const float s = c.Param > 0 ? c.Param : k;
        auto pack = [s](float x) {
            // Zero maps to code 128 and the range's ends to 1 and 255, so code 0 is never
            // produced. With s = 0.25, 0.1 becomes 128 + 51 = 179, while 0.3 and -0.3 clamp to 255
            // and 1.
            return std::clamp(128.0f + std::nearbyint(x / s * 127.0f), 1.0f, 255.0f) / 255.0f;
        };
        ExpectNear(At(dst, 2, 2), {0.7f, pack(c.R), pack(c.G), 0.3f}, 0.5f / 255.0f);
        // What the layer load unpacks in our form comes back within half a step.
        if (c.Param == 0 && std::fabs(c.R) <= k) {
            // Clamped values and explicit ranges are left out, as they cannot return through the
            // default scale. Code 179 unpacks to 51 / 127 x 0.25 = 0.1004, within the half step of
            // about 0.001.
            EXPECT_NEAR((At(dst, 2, 2).g * 255.0f - 128.0f) / 127.0f * k, c.R, 0.5f * k / 127.0f + 1e-6f);
        }
    }
}

TEST_F(TexOpBindingsTest, ScissoringTestAndBlurPassCount) {
    Set(TSettingsCtl::CheckBox_Scissoring, 1);
    EXPECT_TRUE(sim->FootprintScissoringEnabled());
    // Sprayer mode scissors too (to its drops' rectangle).
    sim->Host.BrushInSprayerMode = [] { return true; };
    EXPECT_TRUE(sim->FootprintScissoringEnabled());
    Set(TSettingsCtl::CheckBox_Scissoring, 0);
    // The sprayer callback is still installed and returns true, so this shows that the check box
    // alone switches scissoring off.
    EXPECT_FALSE(sim->FootprintScissoringEnabled());
    Set(TSettingsCtl::SpinEdit_Blur_Pass_Count, 5);
    EXPECT_EQ(BlurPassCount(*sim), 5);
}

} // namespace
} // namespace lw
