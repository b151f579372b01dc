// The paper and its layers on the real GL path: layer switches, swaps, moves and merges read back
// and compared, the compact layer form's round trip, and the paper's clear, dry, flip, translate and
// crop/expand operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GLMatLibPingPong.h"
#include "GLTestContext.h"
#include "uPaper.h"
#include "uPaperTestWorld.h"
#include "uSimBase.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;

constexpr int W = 96, H = 64;         // paint map (and LBM, ratio 1)
constexpr int DW = 2 * W, DH = 2 * H; // dry mask (ratio 2), flow mask (x 2)
constexpr float S0 = 0.25f;           // the pack range of both aggregate velocity channels (+-)

float Grid(int n) {
    return static_cast<float>(n % 256) / 255.0f;
}
float AggreValue(int code, float s) {
    return static_cast<float>(code - 128) / 127.0f * s;
}

// The simulation module's libraries, passes and paper plane at W x H, with the paper's helpers.
struct SimWorld : test::PaperWorld {
    explicit SimWorld(int lbmRatio = 1) : PaperWorld(lw::W, lw::H, lbmRatio) {}

    // Writes f into both copies of a shared texture.
    template <class F> void FillShared(TGLMatLibPingPong* pp, const char* n, F f) {
        TGLTexture& ping = Ping(pp, n);
        FillTexture(ping, ping.Width(), ping.Height(), ping.Format(), f);
        pp->CopyPingToPong(pp->IndexOf(n));
    }

    // The paint map texel (x, y) of layer i, wherever its content lives.
    glm::vec4 PaintOf(int i, int x = 0, int y = 0) {
        TCustomPaintLayer& l = LM().Layer(i);
        TGLTexture* t =
            l.Activity() == ltActive ? &Ping(Set().PaintMap, "PaintMap") : l.BufferTex(LyPaintMap);
        return ReadTexels(*t)[size_t(y) * t->Width() + x];
    }
};

class PaperGpu : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (!TexOp) InitTextureOps();
    }
};

void ExpectTexelsEqual(const std::vector<glm::vec4>& a, const std::vector<glm::vec4>& b, float tol = 1e-6f) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 4; ++k)
            ASSERT_NEAR(a[i][k], b[i][k], tol) << "texel " << i << " channel " << k;
}

// Equal up to the last bit of an 8-bit value read back as a float.
void ExpectNear(glm::vec4 a, glm::vec4 b) {
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-6f) << "channel " << k;
}

void ExpectAll(TGLTexture& t, glm::vec4 v, float tol = 0.5f / 255.0f) {
    for (const glm::vec4& c : ReadTexels(t))
        for (int k = 0; k < 4; ++k)
            ASSERT_NEAR(c[k], v[k], tol) << "channel " << k;
}

// ---------------------------------------------------------------------------------------------------

TEST_F(PaperGpu, InitMakesThreeClearedLayers) {
    SimWorld w;
    TLayerManager& lm = w.LM();
    ASSERT_EQ(lm.Count(), 3);
    EXPECT_EQ(lm.Layer(0).PaintLayerInfo.LayerName, "Layer 1");
    EXPECT_EQ(lm.Layer(2).PaintLayerInfo.LayerName, "Layer 3");
    EXPECT_EQ(lm.Layer(0).Activity(), ltActive);
    EXPECT_EQ(lm.Layer(1).Activity(), ltInactive);
    TCustomPaintLayer& l = lm.Layer(2);
    EXPECT_EQ(l.BufferTex(LyFlowMap)->Format(), tfRGBA);
    EXPECT_EQ(l.BufferTex(LyPaintMap)->Dim(), (TDim2D{W, H}));
    EXPECT_EQ(l.BufferTex(LyDryMaskMap)->Dim(), (TDim2D{DW, DH}));
    EXPECT_EQ(l.BufferTex(LyDryPaintMap)->Format(), tfRGBA);
    ExpectAll(*l.BufferTex(LyFlowMap), {0.0f, 0.5f, 0.5f, 0.0f}, 1.0f / 255.0f);
    ExpectAll(*l.BufferTex(LyPaintMap), {0, 0, 0, 0});
    ExpectAll(*l.BufferTex(LyDryMaskMap), {0.5f, 0.0f, 0.5f, 0.0f}, 1.0f / 255.0f);
    EXPECT_TRUE(l.ContentFlags.Empty());
    EXPECT_EQ(l.PaintLayerInfo.LayerAlpha, 1.0f);
    EXPECT_TRUE(l.PaintLayerInfo.LayerVisible);
}

// Save the active layer into its compact form, load another, load it back: what the painting shows
// comes back exactly; the wet state to the packing's precision.
TEST_F(PaperGpu, LayerContentSurvivesItsInactiveForm) {
    for (int version : {-1, 28, 14}) {
        SCOPED_TRACE(version);
        SimWorld w;
        w.LM().Services.ArtworkFileVersion = [version] { return version; };
        const bool packed = version != 14;
        auto s = w.Set();
        w.FillShared(s.PaintMap, "PaintMap", [](int x, int y) {
            return glm::vec4(Grid(x * 7), Grid(y * 11), Grid((x + y) * 5), Grid(x * 3 + y));
        });
        w.FillShared(s.WetMask, "MaskMap",
                     [](int x, int y) { return glm::vec4(Grid(x * 9 + y), Grid(y * 13), 0, 0); });
        w.FillShared(s.LBM, "AggreMap", [](int x, int y) {
            return glm::vec4(AggreValue(1 + (x * 5 + y) % 255, S0), AggreValue(1 + (y * 3 + x) % 255, S0), 0,
                             0);
        });
        // Water stands everywhere, so the wet mask is kept whole.
        w.FillShared(s.LBM, "Dist0Map", [](int, int) { return glm::vec4(0.01f, 0, 0, 0); });
        w.FillShared(s.DryPaint, "DryPaintMap",
                     [](int x, int y) { return glm::vec4(Grid(x), Grid(y), Grid(x ^ y), Grid(x + 2 * y)); });
        w.FillShared(s.DryPaint, "DryMaskMap",
                     [](int x, int y) { return glm::vec4(Grid(x * y), Grid(x + y), 0, 0); });
        w.FillShared(s.DryPaint, "DryAttribMap",
                     [](int x, int y) { return glm::vec4(Grid(3 * x), Grid(5 * y), 0, 0); });
        auto before = [&](TGLMatLibPingPong* pp, const char* n) { return ReadTexels(w.Ping(pp, n)); };
        const auto paint = before(s.PaintMap, "PaintMap"), mask = before(s.WetMask, "MaskMap"),
                   aggre = before(s.LBM, "AggreMap"), dryPaint = before(s.DryPaint, "DryPaintMap"),
                   dryMask = before(s.DryPaint, "DryMaskMap"), dryAttrib = before(s.DryPaint, "DryAttribMap");

        std::vector<int> events;
        w.LM().OnActiveLayerIndexChange = [&](int i) { events.push_back(i); };
        w.LM().SetActiveLayerIndex(1);
        EXPECT_EQ(events, std::vector<int>{1});
        // A fresh layer comes in empty.
        ExpectAll(w.Ping(s.PaintMap, "PaintMap"), {0, 0, 0, 0}, 1e-6f);
        ExpectAll(w.Ping(s.LBM, "AggreMap"), {0, 0, 0, 0}, 1e-6f);
        ExpectAll(w.Ping(s.WetMask, "MaskMap"), {0, 0, 0, 0}, 1e-6f);
        if (packed) ExpectAll(w.Ping(s.DryPaint, "DryAttribMap"), {0.5f, 0, 0, 0}, 1.0f / 255.0f);
        const glm::vec4 otherAttrib(Grid(77), Grid(33), 0, 0);
        w.FillShared(s.DryPaint, "DryAttribMap", [&](int, int) { return otherAttrib; });

        w.LM().SetActiveLayerIndex(0);
        ExpectTexelsEqual(ReadTexels(w.Ping(s.PaintMap, "PaintMap")), paint);
        ExpectTexelsEqual(ReadTexels(w.Ping(s.WetMask, "MaskMap")), mask);
        ExpectTexelsEqual(ReadTexels(w.Ping(s.LBM, "AggreMap")), aggre);
        ExpectTexelsEqual(ReadTexels(w.Ping(s.DryPaint, "DryPaintMap")), dryPaint);
        ExpectTexelsEqual(ReadTexels(w.Ping(s.DryPaint, "DryMaskMap")), dryMask);
        // Pong matches ping after a load.
        ExpectTexelsEqual(ReadTexels(w.Pong(s.PaintMap, "PaintMap")), paint);
        if (packed) {
            ExpectTexelsEqual(ReadTexels(w.Ping(s.DryPaint, "DryAttribMap")), dryAttrib);
        } else {
            // The plain form keeps no attributes: the shared ones of the layer before stay.
            ExpectAll(w.Ping(s.DryPaint, "DryAttribMap"), otherAttrib, 1e-6f);
        }
        // Surface water comes back from the wet mask.
        const auto dist0 = ReadTexels(w.Ping(s.LBM, "Dist0Map"));
        for (size_t i = 0; i < dist0.size(); ++i)
            ASSERT_EQ(dist0[i], glm::vec4(0, 0, mask[i].r, 0));
    }
}

// Off-grid paint values come back within half an 8-bit step.
TEST_F(PaperGpu, OffGridPaintComesBackWithinHalfAStep) {
    SimWorld w;
    auto s = w.Set();
    auto f = [](int x, int y) {
        return glm::vec4(x / 95.3f, y / 63.7f, 0.123456f, std::fmod(x * 0.0137f, 1.0f));
    };
    w.FillShared(s.PaintMap, "PaintMap", f);
    w.LM().SetActiveLayerIndex(2);
    w.LM().SetActiveLayerIndex(0);
    const auto got = ReadTexels(w.Ping(s.PaintMap, "PaintMap"));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(got[size_t(y) * W + x][k], f(x, y)[k], 0.5f / 255.0f + 1e-6f);
}

TEST_F(PaperGpu, ThreeLayersSwitchSwapMoveAndMerge) {
    SimWorld w;
    TLayerManager& lm = w.LM();
    const glm::vec4 C[3] = {{Grid(200), Grid(10), Grid(20), 1.0f},
                            {Grid(30), Grid(180), Grid(40), Grid(128)},
                            {Grid(50), Grid(60), Grid(250), Grid(200)}};
    for (int i = 0; i < 3; ++i) {
        lm.SetActiveLayerIndex(i);
        w.FillShared(w.Set().PaintMap, "PaintMap",
                     [&](int x, int) { return x < W / 2 ? C[i] : glm::vec4(0); });
    }
    ASSERT_EQ(lm.ActiveLayerIndex(), 2);
    for (int i = 0; i < 3; ++i)
        ExpectNear(w.PaintOf(i), C[i]);

    // Two inactive layers: the layer objects change places.
    TCustomPaintLayer* l0 = &lm.Layer(0);
    w.ThePaper.SwapLayers(0, 1);
    EXPECT_EQ(&lm.Layer(1), l0);
    ExpectNear(w.PaintOf(0), C[1]);
    ExpectNear(w.PaintOf(1), C[0]);

    // With the active layer: the contents change places, the objects and the active index stay.
    w.ThePaper.SwapLayers(1, 2);
    EXPECT_EQ(lm.ActiveLayerIndex(), 2);
    EXPECT_EQ(&lm.Layer(1), l0);
    ExpectNear(w.PaintOf(1), C[2]);
    ExpectNear(w.PaintOf(2), C[0]);

    // Move the top layer to the bottom; the active index stays and shows the layer now there.
    w.ThePaper.MoveLayer(0, 2);
    EXPECT_EQ(lm.ActiveLayerIndex(), 2);
    ExpectNear(w.PaintOf(0), C[2]);
    ExpectNear(w.PaintOf(1), C[0]);
    ExpectNear(w.PaintOf(2), C[1]);
    int active = 0;
    for (int i = 0; i < 3; ++i)
        active += lm.Layer(i).Activity() == ltActive;
    EXPECT_EQ(active, 1);

    // Every layer still holds its content after visiting each as the active one.
    for (int i : {0, 1, 2, 0}) {
        lm.SetActiveLayerIndex(i);
        ExpectNear(w.PaintOf(0), C[2]);
        ExpectNear(w.PaintOf(1), C[0]);
        ExpectNear(w.PaintOf(2), C[1]);
    }
    // The right half stayed empty throughout.
    ExpectNear(w.PaintOf(1, W - 1, H - 1), glm::vec4(0));

    // Merge layer 0 (C2, alpha 200/255) over layer 1 (C0, opaque).
    ASSERT_EQ(lm.ActiveLayerIndex(), 0);
    lm.MergeLayers(&TexOp->MemViewer());
    // Without a module the merge takes the controls' defaults: layer alpha 1, overall blend 0.5, so
    // the top's body (0.25 x its amount) hides that share of the lower density.
    const glm::vec4 top = C[2], bottom = C[0];
    const float a = top.a + bottom.a * (1 - top.a);
    const float body = 0.25f * top.a;
    glm::vec3 rgb;
    for (int k = 0; k < 3; ++k)
        rgb[k] = std::exp(-(-std::log(std::max(top[k], 1.0f / 1024)) * top.a +
                            -std::log(std::max(bottom[k], 1.0f / 1024)) * bottom.a * (1 - body)) /
                          a);
    const glm::vec4 merged = w.PaintOf(1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(merged[k], rgb[k], 0.6f / 255.0f + 1e-6f) << k;
    EXPECT_NEAR(merged.a, a, 0.5f / 255.0f + 1e-6f);
    ExpectNear(w.PaintOf(1, W - 1, 0), glm::vec4(0)); // nothing over nothing
    EXPECT_TRUE(lm.Layer(1).ContentFlags.FWetLayer && lm.Layer(1).ContentFlags.FDryLayer);
    EXPECT_TRUE(lm.Layer(0).ContentFlags.Empty());
    ExpectNear(w.PaintOf(2), C[1]); // untouched
}

// Select-active-layer mode: moving a layer that was not the active one brings its own paint into
// the shared set; the layer that was active keeps its paint in its own textures.
TEST_F(PaperGpu, MoveInSelectModeLoadsTheMovedLayersPaint) {
    SimWorld w;
    TLayerManager& lm = w.LM();
    const glm::vec4 C[3] = {{Grid(200), Grid(10), Grid(20), 1.0f},
                            {Grid(30), Grid(180), Grid(40), Grid(128)},
                            {Grid(50), Grid(60), Grid(250), Grid(200)}};
    for (int i = 0; i < 3; ++i) {
        lm.SetActiveLayerIndex(i);
        w.FillShared(w.Set().PaintMap, "PaintMap", [&](int, int) { return C[i]; });
    }
    lm.SetSelectActiveLayerMode(true); // layer 0 active
    ASSERT_EQ(lm.ActiveLayerIndex(), 0);
    auto shared = [&] { return ReadTexels(w.Ping(w.Set().PaintMap, "PaintMap"))[0]; };
    ExpectNear(shared(), C[0]);

    w.ThePaper.MoveLayer(2, 0); // an inactive layer to the top
    ASSERT_EQ(lm.ActiveLayerIndex(), 0);
    ExpectNear(shared(), C[2]);
    ExpectNear(ReadTexels(w.Pong(w.Set().PaintMap, "PaintMap"))[0], C[2]);
    ExpectNear(w.PaintOf(1), C[0]);
    ExpectNear(w.PaintOf(2), C[1]);

    w.ThePaper.MoveLayer(0, 2); // the active layer itself: its paint stays in the shared set
    ASSERT_EQ(lm.ActiveLayerIndex(), 2);
    ExpectNear(shared(), C[2]);
    ExpectNear(w.PaintOf(0), C[0]);
    ExpectNear(w.PaintOf(1), C[1]);
}

// The bottom layer has nothing below it: a merge with it active changes no texture and no flag.
TEST_F(PaperGpu, MergeWithTheBottomLayerActiveChangesNothing) {
    SimWorld w;
    TLayerManager& lm = w.LM();
    auto s = w.Set();
    const glm::vec4 A(Grid(40), Grid(90), Grid(140), 1.0f), B(Grid(220), Grid(30), Grid(70), Grid(160));
    lm.SetActiveLayerIndex(1);
    w.FillShared(s.PaintMap, "PaintMap", [&](int, int) { return A; });
    lm.SetActiveLayerIndex(2);
    w.FillShared(s.PaintMap, "PaintMap", [&](int, int) { return A; });
    lm.SetActiveLayerIndex(0);
    lm.SetActiveLayerIndex(2); // its own textures now hold A; the shared set gets B
    w.FillShared(s.PaintMap, "PaintMap", [&](int, int) { return B; });
    lm.Layer(2).ContentFlags.SetWetLayer(true);

    auto snapshot = [&] {
        std::vector<std::vector<glm::vec4>> t;
        for (TGLMatLibPingPong* pp : {s.PaintMap, s.WetMask, s.LBM, s.DryPaint})
            for (int i = 0; i < pp->TextureCount(); ++i) {
                t.push_back(ReadTexels(*pp->PingTex(i)));
                t.push_back(ReadTexels(*pp->PongTex(i)));
            }
        for (int i = 0; i < lm.Count(); ++i)
            for (const char* n : {LyPaintMap, LyFlowMap, LyDryMaskMap, LyDryPaintMap})
                t.push_back(ReadTexels(*lm.Layer(i).BufferTex(n)));
        return t;
    };
    const auto before = snapshot();
    lm.MergeLayers(&TexOp->MemViewer());
    const auto after = snapshot();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectTexelsEqual(after[i], before[i], 0.0f);
    }
    EXPECT_TRUE(lm.Layer(2).ContentFlags.FWetLayer);
    ExpectNear(w.PaintOf(2), B);
}

TEST_F(PaperGpu, ClearDryAndSurfaceWetness) {
    SimWorld w;
    auto s = w.Set();
    const glm::vec4 paint(0.2f, 0.4f, 0.6f, 1.0f), dry(Grid(10), Grid(20), Grid(30), 1.0f);
    w.FillShared(s.PaintMap, "PaintMap", [&](int, int) { return paint; });
    w.FillShared(s.DryPaint, "DryPaintMap", [&](int, int) { return dry; });
    w.FillShared(s.LBM, "Dist0Map", [](int, int) { return glm::vec4(0.25f, 0.5f, 0.75f, 1.0f); });
    w.LM().SetActiveLayerIndex(1);
    w.FillShared(w.Set().PaintMap, "PaintMap", [&](int, int) { return paint; });
    w.LM().SetActiveLayerIndex(0);
    FillTexture(*w.ThePaper.SupPaintMap(), W, H, tfRGBA, [](int, int) { return glm::vec4(1.0f); });
    w.ThePaper.SetHasContent(true);

    w.ThePaper.ClearContent(true, pcWetPaint);
    ExpectAll(w.Ping(s.PaintMap, "PaintMap"), {0, 0, 0, 0}, 1e-6f);
    ExpectAll(w.Ping(s.DryPaint, "DryPaintMap"), dry, 1e-6f); // settled paint stays
    ExpectNear(w.PaintOf(1), paint);                            // other layers too
    ExpectAll(*w.ThePaper.SupPaintMap(), {0, 0, 0, 0}, 1e-6f);
    EXPECT_TRUE(w.ThePaper.HasContent());

    w.FillShared(s.LBM, "Dist0Map", [](int, int) { return glm::vec4(0.25f, 0.5f, 0.75f, 1.0f); });
    w.ThePaper.ClearSurfaceWetness();
    ExpectAll(w.Ping(s.LBM, "Dist0Map"), {0.25f, 0.5f, 0.0f, 1.0f}, 1e-6f);
    ExpectAll(w.Pong(s.LBM, "Dist0Map"), {0.25f, 0.5f, 0.0f, 1.0f}, 1e-6f);

    FillTexture(*w.ThePaper.SupPaintMap(), W, H, tfRGBA, [](int, int) { return glm::vec4(1.0f); });
    w.ThePaper.SomePartIsWet = true;
    w.ThePaper.DryAll();
    ExpectAll(w.Ping(s.LBM, "Dist0Map"), {0, 0, 0, 0}, 1e-6f);
    ExpectAll(w.Pong(s.LBM, "Dist0Map"), {0, 0, 0, 0}, 1e-6f);
    ExpectAll(*w.ThePaper.SupPaintMap(), {0, 0, 0, 0}, 1e-6f);
    EXPECT_FALSE(w.ThePaper.SomePartIsWet);

    w.ThePaper.ClearContent(false, pcWetPaint | pcSettledPaint);
    ExpectAll(w.Ping(s.DryPaint, "DryPaintMap"), {0, 0, 0, 0}, 1e-6f);
    ExpectAll(w.Ping(s.DryPaint, "DryMaskMap"), {0.5f, 0, 0, 0}, 1.0f / 255.0f);
    ExpectNear(w.PaintOf(1), glm::vec4(0));
    EXPECT_FALSE(w.ThePaper.HasContent());
}

TEST_F(PaperGpu, FlipAllLayersMirrorsEachOnce) {
    SimWorld w;
    TLayerManager& lm = w.LM();
    const glm::vec4 c(Grid(100), Grid(150), Grid(200), 1.0f);
    for (int i = 0; i < 3; ++i) {
        lm.SetActiveLayerIndex(i);
        w.FillShared(w.Set().PaintMap, "PaintMap",
                     [&](int x, int y) { return x == 0 && y == 5 ? c : glm::vec4(0); });
    }
    ASSERT_EQ(lm.ActiveLayerIndex(), 2);
    std::vector<int> regenerated;
    lm.Services.RegenerateDistanceMap = [&](int i) { regenerated.push_back(i); };
    w.ThePaper.FlipHorizontal(true);
    for (int i = 0; i < 3; ++i) {
        ExpectNear(w.PaintOf(i, W - 1, 5), c);
        ExpectNear(w.PaintOf(i, 0, 5), glm::vec4(0));
    }
    EXPECT_EQ(regenerated, (std::vector<int>{2, 0, 1}));
    w.ThePaper.FlipVertical(false); // the active layer only
    ExpectNear(w.PaintOf(2, W - 1, 5), glm::vec4(0));
    ExpectNear(w.PaintOf(2, W - 1, H - 6), c);
    ExpectNear(w.PaintOf(1, W - 1, 5), c);
}

TEST_F(PaperGpu, TranslateMovesActiveAndInactiveLayers) {
    SimWorld w;
    TLayerManager& lm = w.LM();
    const glm::vec4 c(Grid(40), Grid(80), Grid(120), 1.0f);
    auto column = [&](int x, int) { return x == 10 ? c : glm::vec4(0); };
    lm.SetActiveLayerIndex(1);
    w.FillShared(w.Set().PaintMap, "PaintMap", column);
    lm.SetActiveLayerIndex(0);
    w.FillShared(w.Set().PaintMap, "PaintMap", column);

    std::vector<char> letters;
    w.ThePaper.OnRecordCommand = [&](char l, const std::vector<float>&) { letters.push_back(l); };
    // The paper is 15 x 10 scene units over 96 x 64 texels: 3 texels are 15 / 96 x 3 units.
    const float paperW = 15.0f, paperH = 10.0f;
    w.ThePaper.TranslateBegin(true);
    w.ThePaper.Translate({paperW / W * 1.0f, 0.0f}, paperW, paperH);
    w.ThePaper.Translate({paperW / W * 3.2f, 0.0f}, paperW, paperH); // snaps to 3 texels
    EXPECT_NEAR(w.ThePaper.TexSpaceDelta().x, 3.0f / W, 1e-6f);
    ExpectNear(w.PaintOf(0, 13, 0), c); // the active layer follows every step
    ExpectNear(w.PaintOf(1, 10, 0), c); // inactive layers move at the end
    w.ThePaper.TranslateEnd();
    ExpectNear(w.PaintOf(0, 13, 0), c);
    ExpectNear(w.PaintOf(0, 10, 0), glm::vec4(0));
    ExpectNear(w.PaintOf(1, 13, 0), c);
    ExpectNear(w.PaintOf(1, 10, 0), glm::vec4(0));
    // Pong holds the moved image too.
    EXPECT_EQ(ReadTexels(w.Pong(w.Set().PaintMap, "PaintMap"))[13], c);
    EXPECT_EQ(letters, (std::vector<char>{'P', 'p', 'p', 'P'}));
}

TEST_F(PaperGpu, CropExpandOfInactiveLayers) {
    SimWorld w;
    TLayerManager& lm = w.LM();
    const glm::vec4 c(Grid(90), Grid(60), Grid(30), 1.0f);
    lm.SetActiveLayerIndex(1);
    w.FillShared(w.Set().PaintMap, "PaintMap", [&](int, int) { return c; });
    lm.SetActiveLayerIndex(0);

    TMargin4i d;
    d.Assign(4, 0, -8, 2);
    lm.CropExpand(d, 2);
    TCustomPaintLayer& l = lm.Layer(1);
    TGLTexture& paint = *l.BufferTex(LyPaintMap);
    EXPECT_EQ(paint.Dim(), (TDim2D{W + 4 - 8, H + 2}));
    EXPECT_EQ(l.BufferTex(LyFlowMap)->Dim(), (TDim2D{W + 4 - 8, H + 2}));
    EXPECT_EQ(l.BufferTex(LyDryMaskMap)->Dim(), (TDim2D{DW + 8 - 16, DH + 4}));
    EXPECT_EQ(l.BufferTex(LyDryPaintMap)->Dim(), (TDim2D{DW + 8 - 16, DH + 4}));
    const auto px = ReadTexels(paint);
    const int pw = paint.Width();
    EXPECT_EQ(px[0], glm::vec4(0));                       // new left margin: clear colour
    ExpectNear(px[4], c);                                 // the old content starts here
    EXPECT_EQ(px[size_t(H + 1) * pw + 10], glm::vec4(0)); // new bottom rows
    const auto flow = ReadTexels(*l.BufferTex(LyFlowMap));
    EXPECT_NEAR(flow[0].g, 0.5f, 1.0f / 255.0f);
    const auto dm = ReadTexels(*l.BufferTex(LyDryMaskMap));
    EXPECT_NEAR(dm[0].r, 0.5f, 1.0f / 255.0f);
    // The active layer's own textures are the module's business.
    EXPECT_EQ(lm.Layer(0).BufferTex(LyPaintMap)->Dim(), (TDim2D{W, H}));
}

// With a lattice half the paint map's size every target of the save, load and merge is written at its
// own size: the paint map and the wet mask texel for texel (the flow map is at the paint map's size),
// the lattice (aggregates, surface water from the block's mean wetness) to its last row and column.
TEST_F(PaperGpu, LayerRoundTripAndMergeAtLatticeRatioTwo) {
    SimWorld w(2);
    TLayerManager& lm = w.LM();
    auto s = w.Set();
    const int LW = W / 2, LH = H / 2;
    ASSERT_EQ(w.Ping(s.LBM, "AggreMap").Width(), LW);
    ASSERT_EQ(lm.Layer(1).BufferTex(LyFlowMap)->Dim(), (TDim2D{W, H}));
    w.FillShared(s.PaintMap, "PaintMap", [](int x, int y) {
        return glm::vec4(Grid(x * 7), Grid(y * 11), Grid(x + y), Grid(x * 3 + y));
    });
    // A wet mask that varies inside every 2 x 2 block comes back texel for texel.
    w.FillShared(s.WetMask, "MaskMap",
                 [](int x, int y) { return glm::vec4(Grid(x * 9 + y * 5 + 3), Grid(y * 13 + x), 0, 0); });
    w.FillShared(s.LBM, "AggreMap", [](int x, int y) {
        return glm::vec4(AggreValue(1 + (x * 5 + y) % 255, S0), AggreValue(1 + (y * 3 + x) % 255, S0), 0, 0);
    });
    w.FillShared(s.LBM, "Dist0Map", [](int, int) { return glm::vec4(0.01f, 0, 0, 0); });
    const auto paint = ReadTexels(w.Ping(s.PaintMap, "PaintMap"));
    const auto mask = ReadTexels(w.Ping(s.WetMask, "MaskMap"));
    const auto aggre = ReadTexels(w.Ping(s.LBM, "AggreMap"));
    auto maskAt = [&](int x, int y) { return mask[size_t(y) * W + x]; };

    lm.SetActiveLayerIndex(1);
    lm.SetActiveLayerIndex(0);
    ExpectTexelsEqual(ReadTexels(w.Ping(s.PaintMap, "PaintMap")), paint);
    ExpectTexelsEqual(ReadTexels(w.Ping(s.WetMask, "MaskMap")), mask);
    ExpectTexelsEqual(ReadTexels(w.Ping(s.LBM, "AggreMap")), aggre);
    const auto dist0 = ReadTexels(w.Ping(s.LBM, "Dist0Map"));
    ASSERT_EQ(dist0.size(), size_t(LW) * LH);
    for (int y = 0; y < LH; ++y)
        for (int x = 0; x < LW; ++x) {
            const float mean = (maskAt(2 * x, 2 * y).r + maskAt(2 * x + 1, 2 * y).r +
                                maskAt(2 * x, 2 * y + 1).r + maskAt(2 * x + 1, 2 * y + 1).r) /
                               4;
            const glm::vec4 d = dist0[size_t(y) * LW + x];
            ASSERT_EQ(glm::vec3(d.r, d.g, d.a), glm::vec3(0)) << x << "," << y;
            ASSERT_NEAR(d.b, mean, 1e-3f) << x << "," << y; // Dist0Map holds half floats
        }

    // Merge into the empty layer below: the flow map is written to its last paint texel.
    lm.MergeLayers(&TexOp->MemViewer());
    const auto flow = ReadTexels(*lm.Layer(1).BufferTex(LyFlowMap));
    ASSERT_EQ(flow.size(), size_t(W) * H);
    for (int y : {0, 1, H - 2, H - 1})
        for (int x : {0, 1, W - 2, W - 1}) {
            const size_t i = size_t(y) * W + x;
            // Half-float values against their byte codes.
            EXPECT_NEAR(flow[i].r, maskAt(x, y).r, 0.5f / 255.0f) << x << "," << y;
            EXPECT_NEAR(flow[i].a, maskAt(x, y).g, 0.5f / 255.0f) << x << "," << y;
            // (AggreMap holds half floats: 1.5e-4 covers their rounding at 0.25.)
            EXPECT_NEAR((std::round(flow[i].g * 255) - 128) / 127 * S0, aggre[size_t(y / 2) * LW + x / 2].r,
                        1.5e-4f)
                << x << "," << y;
        }
    const auto merged = ReadTexels(*lm.Layer(1).BufferTex(LyPaintMap));
    ExpectTexelsEqual({merged.back()}, {paint.back()}, 0.6f / 255.0f);
}

// A layer's flow map kept per lattice texel (as artworks saved before hold it) is brought to the
// paint size: the wet mask bilinearly between the lattice texels' centres, the aggregate codes of the
// lattice texel under each paint texel, which a load gives back exactly.
TEST_F(PaperGpu, ALatticeSizedFlowMapIsUpsampledSmoothly) {
    SimWorld w(2);
    TLayerManager& lm = w.LM();
    auto s = w.Set();
    const int LW = W / 2, LH = H / 2;
    TGLTexture lattice;
    auto wet = [](int x, int y) { return Grid(x * 17 + y * 29); };
    auto code = [](int x, int y) { return 1 + (x * 7 + y * 3) % 255; };
    FillTexture(lattice, LW, LH, tfRGBA, [&](int x, int y) {
        return glm::vec4(wet(x, y), code(x, y) / 255.0f, code(y, x) / 255.0f, wet(y, x));
    });
    TCustomPaintLayer& l = lm.Layer(1);
    lm.StoreFlowMap(l, lattice);
    const auto flow = ReadTexels(*l.BufferTex(LyFlowMap));
    ASSERT_EQ(flow.size(), size_t(W) * H);
    // Paint texel p's centre lies at p / 2 - 0.25 in lattice texels (clamped at the borders).
    auto bilinear = [&](int px, int py, bool second) {
        const float fx = std::clamp(px / 2.0f - 0.25f, 0.0f, float(LW - 1));
        const float fy = std::clamp(py / 2.0f - 0.25f, 0.0f, float(LH - 1));
        const int x0 = int(fx), y0 = int(fy), x1 = std::min(x0 + 1, LW - 1), y1 = std::min(y0 + 1, LH - 1);
        const float ax = fx - x0, ay = fy - y0;
        auto v = [&](int x, int y) { return second ? wet(y, x) : wet(x, y); };
        return (v(x0, y0) * (1 - ax) + v(x1, y0) * ax) * (1 - ay) +
               (v(x0, y1) * (1 - ax) + v(x1, y1) * ax) * ay;
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const glm::vec4 f = flow[size_t(y) * W + x];
            ASSERT_NEAR(f.r, bilinear(x, y, false), 0.6f / 255.0f) << x << "," << y;
            ASSERT_NEAR(f.a, bilinear(x, y, true), 0.6f / 255.0f) << x << "," << y;
            ASSERT_EQ(std::lround(f.g * 255), code(x / 2, y / 2)) << x << "," << y;
            ASSERT_EQ(std::lround(f.b * 255), code(y / 2, x / 2)) << x << "," << y;
        }
    // Loaded, each lattice texel gets its own velocity back.
    lm.SetActiveLayerIndex(1);
    const auto aggre = ReadTexels(w.Ping(s.LBM, "AggreMap"));
    for (int y = 0; y < LH; ++y)
        for (int x = 0; x < LW; ++x) {
            ASSERT_NEAR(aggre[size_t(y) * LW + x].r, AggreValue(code(x, y), S0), 1.5e-4f) << x << "," << y;
            ASSERT_NEAR(aggre[size_t(y) * LW + x].g, AggreValue(code(y, x), S0), 1.5e-4f) << x << "," << y;
        }
    // A flow map of the layer's own size is copied as it is.
    TGLTexture same;
    FillTexture(same, W, H, tfRGBA,
                [&](int x, int y) { return glm::vec4(Grid(x ^ y), Grid(x), Grid(y), Grid(x + y)); });
    lm.StoreFlowMap(lm.Layer(2), same);
    ExpectTexelsEqual(ReadTexels(*lm.Layer(2).BufferTex(LyFlowMap)), ReadTexels(same));
}

TEST_F(PaperGpu, AggregateVelocitiesSurviveWithinAStepAndTheOlderFormLoads) {
    SimWorld w;
    TLayerManager& lm = w.LM();
    auto s = w.Set();
    // Velocities anywhere in +-0.25 come back within half a pack step (0.25 / 254); beyond the cap
    // they are held to it.
    auto velocity = [](int x, int y) {
        const float u = (static_cast<float>((x * 37 + y * 11) % 1001) / 500.0f - 1.0f) * 0.25f;
        const float v = (static_cast<float>((x * 13 + y * 29) % 997) / 498.0f - 1.0f) * 0.25f;
        return glm::vec4(x == 0 ? 0.3f : u, x == 1 ? -0.4f : v, 0, 0);
    };
    w.FillShared(s.LBM, "AggreMap", velocity);
    const auto aggre = ReadTexels(w.Ping(s.LBM, "AggreMap"));
    lm.SetActiveLayerIndex(1);
    lm.SetActiveLayerIndex(0);
    const auto back = ReadTexels(w.Ping(s.LBM, "AggreMap"));
    ASSERT_EQ(back.size(), aggre.size());
    const float tol = S0 / 254.0f + 1.5e-4f;
    for (size_t i = 0; i < back.size(); ++i) {
        ASSERT_NEAR(back[i].r, std::clamp(aggre[i].r, -S0, S0), tol) << i;
        ASSERT_NEAR(back[i].g, std::clamp(aggre[i].g, -S0, S0), tol) << i;
    }

    // A layer stored in the older form (+-0.012 and +-0.004) loads while the services ask for the
    // conversion, and reads as our form otherwise.
    TGLTexture& flow = *lm.Layer(1).BufferTex(LyFlowMap);
    auto code = [](int x, int y) { return 1 + (x * 7 + y * 3) % 255; };
    FillTexture(flow, flow.Width(), flow.Height(), flow.Format(), [&](int x, int y) {
        return glm::vec4(0, code(x, y) / 255.0f, code(y, x) / 255.0f, 0);
    });
    const int fw = flow.Width();
    for (bool convert : {true, false}) {
        SCOPED_TRACE(convert);
        lm.Services.ConvertLayerFormat = [convert] { return convert; };
        lm.SetActiveLayerIndex(1);
        const auto loaded = ReadTexels(w.Ping(s.LBM, "AggreMap"));
        const glm::vec2 k = convert ? glm::vec2(0.012f, 0.004f) : glm::vec2(S0);
        for (size_t i = 0; i < loaded.size(); i += 41) {
            const int x = int(i) % fw, y = int(i) / fw;
            ASSERT_NEAR(loaded[i].r, AggreValue(code(x, y), k.x), 1.5e-4f * k.x / S0) << x << "," << y;
            ASSERT_NEAR(loaded[i].g, AggreValue(code(y, x), k.y), 1.5e-4f * k.y / S0) << x << "," << y;
        }
        lm.Services.ConvertLayerFormat = nullptr;
        lm.SetActiveLayerIndex(0); // stores layer 1 again, in our form
        FillTexture(flow, flow.Width(), flow.Height(), flow.Format(), [&](int x, int y) {
            return glm::vec4(0, code(x, y) / 255.0f, code(y, x) / 255.0f, 0);
        });
    }
}

} // namespace
} // namespace lw
