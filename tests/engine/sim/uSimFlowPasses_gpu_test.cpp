// The fluid passes on llvmpipe: drops spread symmetrically, water is conserved without evaporation
// (3000 frames, and on a lattice coarser than the wet mask) and falls with it, random deposits stay finite and non-negative, pigment collects at
// a drying drop's rim and drifts down the distance field, water and pigment poured along an edge stay on the
// paper and off the opposite edge, the paper's outer ring never wets, the water flow gives the same
// bits whether it reads its neighbours from FlowNbr or from the maps, and the value groups the handlers hand over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uFlowProbe.h"
#include "uPaper.h"
#include "uSimFlowPasses.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;

class FlowTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
    }
    void TearDown() override {
        passes.reset();
        SimModuleTest::TearDown();
    }
    // Sizes the simulation (the lattice 1 / lbmRatio of the paint map, the dry mask dryMaskRatio
    // times it), clears the active layer's maps and binds the passes.
    void Start(int size, int lbmRatio = 1, int dryMaskRatio = 1) {
        ASSERT_TRUE(sim->SetPaintSimDimensons(size, size, lbmRatio, dryMaskRatio, 1, 1.0f));
        FillTexture(sim->Tex("MLInput", "DisorderMap"), size, size, tfRGBA, [](int, int) { return glm::vec4(0.5f); });
        const TActiveLayerMLPPSet s = Set();
        for (TGLMatLibPingPong* p : {s.LBM, s.WetMask, s.PaintMap, s.DryPaint}) p->ClearAllTextures();
        for (const char* n : {"SupPaintMap", "PaintMapBar"}) TexOp->ClearTexture(sim->Tex("MLPaintMap2", n));
        TexOp->ClearTexture(sim->Tex("MLWetMask2", "SeepMap"));
        Paper->Evaporation = {0.0f, 0.0f};
        passes = std::make_unique<TSimFlowPasses>(*sim);
        passes->Host.FrameCount = [this] { return frame; };
        passes->Bind();
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    void Deposit(const TFlowDeposit& d) { FlowDeposit(Set(), sim->Tex("MLPaintMap2", "SupPaintMap"), d); }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i, ++frame) passes->RenderFluidPasses();
    }
    std::vector<glm::vec4> Ping(TGLMatLibPingPong* p, const char* name) {
        return ReadTexels(*p->PingTex(p->IndexOf(name)));
    }

    std::unique_ptr<TSimFlowPasses> passes;
    int frame = 0;
};

TEST_F(FlowTest, DropSpreadsSymmetrically) {
    const int n = 64;
    Start(n);
    TFlowDeposit d;
    d.CenterX = d.CenterY = n / 2.0f; // between texels 31 and 32: the grid's own mirror lines
    d.RadiusX = d.RadiusY = 6.0f;
    d.Water = 1.2f; // deeper than dry paper holds back (0.4 at the factory pinning)
    Deposit(d);
    Step(150);
    const std::vector<glm::vec4> water = Ping(Set().LBM, "Dist0Map");
    const std::vector<glm::vec4> mask = Ping(Set().WetMask, "MaskMap");
    auto at = [n](const std::vector<glm::vec4>& v, int x, int y) { return v[static_cast<size_t>(y) * n + x]; };
    float peak = 0.0f;
    for (const glm::vec4& v : water) peak = std::max(peak, v.r);
    ASSERT_GT(peak, 0.0f);
    float worst = 0.0f;
    int wet = 0, maskMismatch = 0, farthest = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float w = at(water, x, y).r;
            for (glm::ivec2 m : {glm::ivec2(n - 1 - x, y), glm::ivec2(x, n - 1 - y), glm::ivec2(y, x)}) {
                worst = std::max(worst, std::fabs(w - at(water, m.x, m.y).r));
                if ((at(mask, x, y).r >= 0.5f) != (at(mask, m.x, m.y).r >= 0.5f)) ++maskMismatch;
            }
            if (at(mask, x, y).r >= 0.5f) {
                ++wet;
                farthest = std::max(farthest, std::abs(2 * x + 1 - n) / 2);
            }
        }
    EXPECT_LT(worst, 0.01f * peak) << "water is not mirror-symmetric";
    EXPECT_LE(maskMismatch, wet / 100) << "wet area is not mirror-symmetric";
    EXPECT_GT(farthest, 6) << "the drop did not spread";
    EXPECT_LT(farthest, n / 2 - 1) << "the drop ran to the paper's edge";
}

TEST_F(FlowTest, WaterIsConservedWithoutEvaporation) {
    Start(64);
    for (auto [x, y, r] : {std::tuple{20.0f, 22.0f, 7.0f}, {44.0f, 40.0f, 9.0f}, {30.0f, 45.0f, 4.0f}}) {
        TFlowDeposit d;
        d.CenterX = x;
        d.CenterY = y;
        d.RadiusX = r;
        d.RadiusY = r * 0.7f;
        Deposit(d);
    }
    const double start = FlowTotals(Set()).Water();
    ASSERT_GT(start, 10.0);
    // Long enough for thin films to dry out of the wet mask while the wet area keeps creeping out:
    // rounding the depths to half floats used to make water from there on (+3 % by 1500 frames).
    for (int k = 1; k <= 3; ++k) {
        Step(1000);
        const double now = FlowTotals(Set()).Water();
        EXPECT_NEAR(now, start, 0.01 * start) << "after " << k * 1000 << " frames";
        if (k == 1) {
            EXPECT_LT(FlowTotals(Set()).SurfaceWater, 1e-3 * start) << "the surface water joins the flow";
        }
    }
    EXPECT_NEAR(FlowTotals(Set()).Water(), start, 1e-4 * start) << "the rounding residual keeps the water exact";
}

// A lattice coarser than the wet mask (LBM ratio 2) reads each texel's mask through the size
// ratio; both sides of every link must read the same mask texel, or the bounce-back makes or loses
// water.
TEST_F(FlowTest, WaterIsConservedOnALatticeCoarserThanTheMask) {
    Start(128, 2);
    ASSERT_EQ(Paper->PaintSimDimensons.GetLBMDim().Width, 64);
    TFlowDeposit d;
    d.CenterX = 30.0f;
    d.CenterY = 34.0f;
    d.RadiusX = d.RadiusY = 8.0f;
    d.Water = 1.2f; // deeper than dry paper holds back, so that it spreads
    Deposit(d);
    const double start = FlowTotals(Set()).Water();
    ASSERT_GT(start, 10.0);
    auto wetTexels = [&] {
        int wet = 0;
        for (const glm::vec4& v : Ping(Set().LBM, "Dist0Map")) wet += v.r + v.b > 0.002f;
        return wet;
    };
    const int before = wetTexels();
    Step(400);
    EXPECT_NEAR(FlowTotals(Set()).Water(), start, 1e-4 * start);
    EXPECT_GT(wetTexels(), 3 * before / 2) << "the drop spread";
}

TEST_F(FlowTest, WaterFallsMonotonicallyWithEvaporation) {
    Start(64);
    Paper->Evaporation = {0.0002f, 0.005f};
    TFlowDeposit d;
    d.CenterX = d.CenterY = 32.0f;
    d.RadiusX = 10.0f;
    d.RadiusY = 7.0f;
    Deposit(d);
    Step(); // the surface water starts to drain into the flow
    double last = FlowTotals(Set()).Water();
    const double start = last;
    for (int i = 0; i < 300; ++i) {
        Step();
        const double now = FlowTotals(Set()).Water();
        if (last > 0.0) {
            ASSERT_LT(now, last) << "frame " << i;
        }
        last = now;
    }
    EXPECT_LT(last, 0.9 * start);
}

TEST_F(FlowTest, RandomDepositsStayFiniteAndNonNegative) {
    for (uint8_t scheme : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(static_cast<int>(scheme));
        Start(64); // the smallest paper
        passes->Host.AdvectionScheme = [scheme] { return scheme; };
        Paper->Evaporation = {0.0001f, 0.005f};
        std::mt19937 rng(7 + scheme);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (int i = 0; i < 2500; ++i) {
            if (i % 20 == 0) {
                TFlowDeposit d;
                d.CenterX = u(rng) * 64.0f;
                d.CenterY = u(rng) * 64.0f;
                d.RadiusX = 1.0f + u(rng) * 6.0f;
                d.RadiusY = 1.0f + u(rng) * 6.0f;
                d.Water = u(rng) * 0.8f;
                d.Color = {u(rng), u(rng), u(rng)};
                d.Concentration = u(rng);
                Deposit(d);
            }
            Step();
            if (i % 500 == 499) {
                const TFlowTotals t = FlowTotals(Set());
                ASSERT_EQ(t.NonFinite, 0) << "frame " << i;
                ASSERT_GE(t.MinPigment, 0.0f) << "frame " << i;
                ASSERT_GE(t.MinWater, -1e-3f) << "frame " << i;
            }
        }
    }
}

TEST_F(FlowTest, PigmentCollectsAtADryingDropsRim) {
    Start(64);
    Paper->Evaporation = {0.0f, 0.005f};
    TFlowDeposit d;
    d.CenterX = d.CenterY = 32.0f;
    d.RadiusX = d.RadiusY = 12.0f;
    d.Water = 0.3f;
    d.Concentration = 0.5f;
    Deposit(d);
    Step(200);
    const std::vector<glm::vec4> paint = Ping(Set().PaintMap, "PaintMap");
    auto ring = [&](float r0, float r1) {
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float r = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f);
                if (r >= r0 && r < r1) {
                    sum += paint[static_cast<size_t>(y) * 64 + x].a;
                    ++count;
                }
            }
        return sum / std::max(count, 1);
    };
    double outer = 0.0;
    for (float r = 6.0f; r < 20.0f; r += 1.0f) outer = std::max(outer, ring(r, r + 1.5f));
    EXPECT_GT(outer, 1.3 * ring(0.0f, 4.0f)) << "no darkened edge";
}

TEST_F(FlowTest, PigmentDriftsDownTheDistanceFieldWhileTheRimEvaporatesInProportionToTheWater) {
    // A still wet pool of even pigment; the distance field falls from the centre to 0 at radius 20.
    // The rim gathers pigment only while it evaporates, and more (deeper and wider) the more water
    // stands at the front.
    struct TCase {
        float RimEvaporation, Depth;
    };
    double gain[3] = {0, 0, 0};
    int k = 0;
    for (const TCase c : {TCase{0.0f, 0.4f}, TCase{0.005f, 0.08f}, TCase{0.005f, 0.4f}}) {
        SCOPED_TRACE(testing::Message() << c.RimEvaporation << " " << c.Depth);
        Start(64);
        Paper->Evaporation = {0.0f, c.RimEvaporation};
        auto fill = [](TGLTexture& t, auto f) { FillTexture(t, 64, 64, t.Format(), f); };
        fill(*Set().LBM->PingTex(Set().LBM->IndexOf("Dist0Map")), [&](int, int) { return glm::vec4(c.Depth, 0, 0, 0); });
        fill(*Set().WetMask->PingTex(Set().WetMask->IndexOf("MaskMap")), [](int, int) { return glm::vec4(1, 0, 0, 0); });
        fill(*Set().PaintMap->PingTex(Set().PaintMap->IndexOf("PaintMap")),
             [](int, int) { return glm::vec4(0.3f, 0.4f, 0.5f, 0.5f); });
        fill(sim->Tex("MLTempSDF", "SDFMap00"), [](int x, int y) {
            return glm::vec4(std::clamp((20.0f - std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f)) / 20.0f, 0.0f, 1.0f));
        });
        const double start = FlowTotals(Set()).Pigment;
        for (int i = 0; i < 100; ++i) passes->RenderColorAdvection();
        const std::vector<glm::vec4> paint = Ping(Set().PaintMap, "PaintMap");
        auto ring = [&](float r0, float r1) {
            double sum = 0.0;
            int count = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (const float r = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f); r >= r0 && r < r1) {
                        sum += paint[static_cast<size_t>(y) * 64 + x].a;
                        ++count;
                    }
            return sum / count;
        };
        EXPECT_NEAR(FlowTotals(Set()).Pigment, start, 1e-4 * start) << "the drift moves pigment, it makes none";
        gain[k++] = ring(18.0f, 20.0f) / ring(0.0f, 8.0f); // the outermost two texels
    }
    EXPECT_NEAR(gain[0], 1.0, 2e-3) << "no rim evaporation, no drift";
    EXPECT_GT(gain[1], 1.005) << "a thin pool still gathers a faint rim";
    EXPECT_GT(gain[2], 1.2) << "a deep pool gathers a dark rim";
    EXPECT_GT(gain[2], gain[1] + 0.1) << "the rim grows with the water at the front";
}

// Water and pigment poured along each edge of the paper (and into a corner), deep enough to run:
// none leaves the map (the sums stay) and none turns up at the opposite edges.
TEST_F(FlowTest, WaterAndPigmentPouredAlongAnEdgeStayOnThePaperAndOffTheOppositeEdge) {
    constexpr int n = 64, kBand = 8;
    struct TEdge {
        const char* Name;
        float X, Y, Rx, Ry; // the pour
        int Side;           // opposite band: 0 right, 1 left, 2 top, 3 bottom (texture rows), 4 right and top
    };
    for (const TEdge e : {TEdge{"left", 1.5f, 32.0f, 4.0f, 26.0f, 0}, TEdge{"right", 62.5f, 32.0f, 4.0f, 26.0f, 1},
                          TEdge{"bottom", 32.0f, 1.5f, 26.0f, 4.0f, 2}, TEdge{"top", 32.0f, 62.5f, 26.0f, 4.0f, 3},
                          TEdge{"corner", 2.0f, 2.0f, 9.0f, 9.0f, 4}}) {
        SCOPED_TRACE(e.Name);
        Start(n);
        TFlowDeposit d;
        d.CenterX = e.X;
        d.CenterY = e.Y;
        d.RadiusX = e.Rx;
        d.RadiusY = e.Ry;
        d.Water = 1.5f;
        Deposit(d);
        Step(60); // the poured water joins the flow and brings its pigment
        const TFlowTotals a = FlowTotals(Set());
        ASSERT_GT(a.Pigment, 1.0);
        Step(400);
        const TFlowTotals b = FlowTotals(Set());
        EXPECT_NEAR(b.Water(), a.Water(), 1e-3 * a.Water());
        EXPECT_NEAR(b.Pigment, a.Pigment, 1e-3 * a.Pigment);
        const std::vector<glm::vec4> water = Ping(Set().LBM, "Dist0Map"), paint = Ping(Set().PaintMap, "PaintMap");
        int across = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const bool far = e.Side == 0 ? x >= n - kBand
                                 : e.Side == 1 ? x < kBand
                                 : e.Side == 2 ? y >= n - kBand
                                 : e.Side == 3 ? y < kBand
                                               : x >= n - kBand || y >= n - kBand;
                const size_t i = size_t(y) * n + size_t(x);
                if (far && (water[i].r != 0.0f || water[i].b != 0.0f || paint[i].a != 0.0f)) ++across;
            }
        EXPECT_EQ(across, 0) << "water or pigment at the opposite edge";
    }
}

// The paper's outermost ring never wets, in full and lite mode: water poured just inside an edge (or a
// corner) runs up to the ring and no further; water poured across the edge stays where it was laid or
// runs inwards, the ring's paper stays dry, and water and pigment are conserved.
TEST_F(FlowTest, ThePapersOuterRingNeverWets) {
    constexpr int n = 64;
    struct TPour {
        const char* Name;
        float X, Y, Rx, Ry;
    };
    const TPour across[] = {{"left", 1.5f, 32, 4, 20},  {"right", 62.5f, 32, 4, 20}, {"bottom", 32, 1.5f, 20, 4},
                            {"top", 32, 62.5f, 20, 4},  {"corner", 2, 2, 8, 8}};
    const TPour inside[] = {{"left", 8, 32, 5, 12},   {"right", 56, 32, 5, 12}, {"bottom", 32, 8, 12, 5},
                            {"top", 32, 56, 12, 5},   {"corner", 8, 8, 5, 5}};
    auto onRing = [](int x, int y) { return x == 0 || y == 0 || x == n - 1 || y == n - 1; };
    auto nextToRing = [](int x, int y) {
        return (x == 1 || y == 1 || x == n - 2 || y == n - 2) && x > 0 && y > 0 && x < n - 1 && y < n - 1;
    };
    for (const bool lite : {false, true})
        for (const bool isAcross : {true, false})
            for (int k = 0; k < 5; ++k) {
                const TPour& e = isAcross ? across[k] : inside[k];
                SCOPED_TRACE(std::string(lite ? "lite " : "full ") + (isAcross ? "across the " : "inside the ") + e.Name);
                Start(n);
                if (lite) {
                    sim->SetSystemMode(smLite);
                    // Lite content: the mask carries the water.
                    FillTexture(*Set().WetMask->PingTex(0), n, n, tfRGBAFloat16, [&](int x, int y) {
                        const float dx = (x + 0.5f - e.X) / e.Rx, dy = (y + 0.5f - e.Y) / e.Ry;
                        return glm::vec4(dx * dx + dy * dy < 1.0f ? 1.5f : 0.0f, 0, 0, 0);
                    });
                } else {
                    TFlowDeposit d;
                    d.CenterX = e.X;
                    d.CenterY = e.Y;
                    d.RadiusX = e.Rx;
                    d.RadiusY = e.Ry;
                    d.Water = 1.5f; // deep enough to run over dry paper
                    Deposit(d);
                }
                auto water = [&] {
                    std::vector<float> w;
                    if (lite) {
                        for (const glm::vec4& v : Ping(Set().WetMask, "MaskMap")) w.push_back(v.r);
                    } else {
                        for (const glm::vec4& v : Ping(Set().LBM, "Dist0Map")) w.push_back(v.r + v.b);
                    }
                    return w;
                };
                auto total = [](const std::vector<float>& w) {
                    double t = 0.0;
                    for (float v : w) t += v;
                    return t;
                };
                Step(lite ? 2 : 60); // full: the poured water joins the flow and brings its pigment
                const std::vector<float> w0 = water();
                const double pigment0 = lite ? 0.0 : FlowTotals(Set()).Pigment;
                Step(200);
                const std::vector<float> w1 = water();
                // Lite water is stored as half floats without a rounding residual: it drifts by a few
                // parts in ten thousand where it stands still.
                EXPECT_NEAR(total(w1), total(w0), (lite ? 3e-3 : 1e-3) * total(w0)) << "water is conserved";
                if (!lite) {
                    EXPECT_NEAR(FlowTotals(Set()).Pigment, pigment0, 1e-3 * pigment0) << "pigment is conserved";
                }
                const std::vector<glm::vec4> mask = Ping(Set().WetMask, "MaskMap");
                int wetRing = 0, grewOnRing = 0, besideRing = 0;
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x) {
                        const size_t i = size_t(y) * n + size_t(x);
                        if (onRing(x, y)) {
                            wetRing += !lite && mask[i].r >= 0.5f;
                            grewOnRing += w1[i] > w0[i] + 1e-3f || (!isAcross && w1[i] != 0.0f);
                        }
                        besideRing += nextToRing(x, y) && w1[i] > 0.0f;
                    }
                EXPECT_EQ(wetRing, 0) << "the ring's paper got wet";
                EXPECT_EQ(grewOnRing, 0) << "water ran into the ring";
                EXPECT_GT(besideRing, 0) << "the water did not reach the ring";
            }
}

TEST_F(FlowTest, LiteModeWritesOnlyTheMask) {
    Start(64);
    sim->SetSystemMode(smLite);
    TGLTexture& seep = sim->Tex("MLWetMask2", "SeepMap");
    FillTexture(seep, 64, 64, tfRGBA, [](int, int) { return glm::vec4(0.2f, 0.4f, 0.6f, 0.8f); });
    const std::vector<glm::vec4> before = ReadTexels(seep);
    // Lite content: the mask carries the water.
    FillTexture(*Set().WetMask->PingTex(0), 64, 64, tfRGBAFloat16,
                [](int x, int y) { return glm::vec4(std::hypot(x - 32.0f, y - 32.0f) < 5.0f ? 0.5f : 0.0f, 0, 0, 0); });
    double start = 0.0;
    for (const glm::vec4& v : Ping(Set().WetMask, "MaskMap")) start += v.r;
    passes->RenderWetMaskUpdate();
    passes->RenderWetMaskUpdate();
    EXPECT_EQ(ReadTexels(seep), before);
    double now = 0.0;
    int wet = 0;
    for (const glm::vec4& v : Ping(Set().WetMask, "MaskMap")) {
        now += v.r;
        wet += v.r > 0.0f;
    }
    EXPECT_NEAR(now, start, 1e-3 * start) << "lite water without evaporation is conserved";
    EXPECT_GT(wet, 81) << "lite water spreads";
}

// A scissored frame (the stepper's "scissor flow") changes nothing outside its box: everything
// there must stay as it was, not fall back to the older state left in the pong textures.
TEST_F(FlowTest, ScissoredPassesKeepEverythingOutsideTheirBox) {
    Start(64);
    TFlowDeposit d;
    d.CenterX = d.CenterY = 20.0f;
    d.RadiusX = d.RadiusY = 6.0f;
    Deposit(d);
    Step(20); // the drop is spreading: ping and pong differ
    const TActiveLayerMLPPSet s = Set();
    struct TMap {
        TGLMatLibPingPong* Set;
        const char* Name;
        std::vector<glm::vec4> Before;
    };
    std::vector<TMap> maps = {{s.LBM, "Dist0Map", {}}, {s.LBM, "AggreMap", {}}, {s.WetMask, "MaskMap", {}},
                              {s.PaintMap, "PaintMap", {}}};
    for (TMap& m : maps) m.Before = Ping(m.Set, m.Name);
    // A box on dry paper, away from the drop.
    passes->Host.ApplyScissorBox = [](TGLFBORenderer& r) { r.SetScissorBox({44, 44, 16, 16}); };
    Step(1);
    for (const TMap& m : maps) {
        const std::vector<glm::vec4> after = Ping(m.Set, m.Name);
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) changed += after[i] != m.Before[i];
        EXPECT_EQ(changed, 0) << m.Name;
    }
    // Without the box the drop goes on spreading.
    passes->Host.ApplyScissorBox = nullptr;
    Step(1);
    EXPECT_NE(Ping(s.LBM, "Dist0Map"), maps[0].Before);
}

// Scissored passes end with a flip, so pong must match ping outside each new box. A run whose box
// grows, holds, shrinks, drops away and comes back, with a flip made elsewhere in between, gives bit
// for bit the run that copies every map whole from ping to pong before each frame.
TEST_F(FlowTest, ScissoredFlipsGiveWhatWholeCopiesGive) {
    // What someone else does to the wet-mask set before a frame: nothing, a flip, or a pass pair that
    // overwrites pong and flips twice (ping is the same texture again, pong holds something else).
    enum TForeign { fNone, fFlip, fPassPair };
    struct TFrame {
        TGLScissorBox Box; // zero width: unscissored
        TForeign Foreign;
    };
    const TFrame frames[] = {
        {{10, 10, 20, 20}, fNone}, {{10, 10, 20, 20}, fNone},     {{6, 6, 28, 28}, fNone}, // grows
        {{12, 12, 12, 12}, fNone}, {{12, 12, 12, 12}, fNone},                              // shrinks
        {{0, 0, 0, 0}, fNone},     {{8, 8, 24, 24}, fNone},                                // whole map, back
        {{8, 8, 24, 24}, fFlip},   {{8, 8, 24, 24}, fPassPair},   {{4, 4, 30, 30}, fNone},
        {{14, 14, 8, 8}, fNone}};
    auto run = [&](bool copyWhole) {
        passes.reset();
        frame = 0;
        Start(64);
        TFlowDeposit d;
        d.CenterX = d.CenterY = 20.0f;
        d.RadiusX = d.RadiusY = 7.0f;
        Deposit(d);
        Step(6); // spreading: ping and pong differ everywhere the drop is
        const TActiveLayerMLPPSet s = Set();
        for (const TFrame& f : frames) {
            if (f.Foreign == fPassPair) TexOp->ClearTexture(*s.WetMask->PongTex(0), glm::vec4(0.3f));
            if (f.Foreign != fNone) s.WetMask->Flip();
            if (f.Foreign == fPassPair) s.WetMask->Flip();
            if (copyWhole)
                for (TGLMatLibPingPong* p : {s.LBM, s.WetMask, s.PaintMap}) p->CopyPingToPong();
            if (f.Box.Width > 0)
                passes->Host.ApplyScissorBox = [b = f.Box](TGLFBORenderer& r) { r.SetScissorBox(b); };
            else
                passes->Host.ApplyScissorBox = nullptr;
            Step(1);
        }
        std::vector<std::vector<glm::vec4>> out;
        for (const char* n : {"Dist0Map", "Dist1Map", "Dist2Map", "AggreMap"}) out.push_back(Ping(s.LBM, n));
        out.push_back(Ping(s.WetMask, "MaskMap"));
        out.push_back(Ping(s.PaintMap, "PaintMap"));
        return out;
    };
    const auto flipped = run(false);
    const auto copied = run(true);
    for (size_t m = 0; m < flipped.size(); ++m) {
        int differ = 0;
        for (size_t i = 0; i < flipped[m].size(); ++i) differ += flipped[m][i] != copied[m][i];
        EXPECT_EQ(differ, 0) << "map " << m;
    }
}

// The water flow reads its neighbours' depth and wet mask from FlowNbr when the wet-mask pass of the
// same frame gathered it over the whole map, and reads the two maps itself otherwise: bit for bit the
// same water either way (a drop wetting dry paper with uneven pinning, evaporation and the outer ring,
// in the plain and the restore-water program). FlowNbr is not read when the lattice is coarser than
// the mask, the wet-mask pass was scissored or did not run, or a map was written after it; a lattice
// of the mask's size then reads the mask at its own texels.
TEST_F(FlowTest, TheWaterFlowReadsItsNeighboursFromFlowNbrOnlyWhenItHoldsTheMaps) {
    auto program = [&] { return sim->Textures().OwnPaperLib.Find("PaperSim")->Shader; };
    auto start = [&](int lbmRatio) {
        passes.reset();
        frame = 0;
        Start(64, lbmRatio);
        FillTexture(sim->Tex("MLInput", "DisorderMap"), 64, 64, tfRGBA, [](int x, int y) {
            const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            return glm::vec4(static_cast<float>(h & 255u) / 255.0f);
        });
        Paper->Evaporation = {0.0004f, 0.003f};
        // Pinning low enough that the drop's front opens part way at many texels.
        settings.SetValueSilently(settings.Resolve("FrameSlider_Pinning_Base"), 0.04);
        TFlowDeposit d;
        d.CenterX = 6.0f; // over the outer ring
        d.CenterY = 20.0f;
        d.RadiusX = d.RadiusY = 9.0f;
        d.Water = 0.4f;
        Deposit(d);
    };
    auto run = [&](bool restore, bool viaNbr) {
        start(1);
        sim->FRestoreWater = restore;
        const char* want = restore ? (viaNbr ? "ShLBMFlowExN" : "ShLBMFlowExS") : (viaNbr ? "ShLBMFlowN" : "ShLBMFlowS");
        const TActiveLayerMLPPSet s = Set();
        for (int i = 0; i < 40; ++i, ++frame) {
            passes->RenderWetMaskUpdate();
            passes->RenderColorAdvection();
            // Counted as a write of the depth: the texels FlowNbr holds are no longer known to be its.
            if (!viaNbr) s.LBM->PingTex(s.LBM->IndexOf("Dist0Map"))->CountWrite();
            passes->RenderLBMUpdate();
            EXPECT_EQ(program(), &sim->Sh(want)) << "frame " << i;
        }
        sim->FRestoreWater = false;
        std::vector<std::vector<glm::vec4>> out;
        for (const char* n : {"Dist0Map", "Dist1Map", "Dist2Map", "AggreMap"}) out.push_back(Ping(s.LBM, n));
        out.push_back(Ping(s.WetMask, "MaskMap"));
        return out;
    };
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore water" : "plain");
        const auto nbr = run(restore, true);
        const auto own = run(restore, false);
        double water = 0.0;
        for (const glm::vec4& t : nbr[0]) water += t.r;
        EXPECT_GT(water, 1.0); // the drop is still there, and has been moving
        EXPECT_NE(nbr[1], std::vector<glm::vec4>(nbr[1].size(), glm::vec4(0.0f)));
        for (size_t m = 0; m < nbr.size(); ++m) {
            int differ = 0;
            for (size_t i = 0; i < nbr[m].size(); ++i) differ += std::memcmp(&nbr[m][i], &own[m][i], sizeof(glm::vec4)) != 0;
            EXPECT_EQ(differ, 0) << "map " << m;
        }
    }

    // A lattice coarser than the mask; a scissored wet-mask pass; a frame without one.
    start(2);
    Step(1);
    EXPECT_EQ(program(), &sim->Sh("ShLBMFlow"));
    start(1);
    passes->Host.ApplyScissorBox = [](TGLFBORenderer& r) { r.SetScissorBox({0, 0, 56, 64}); };
    Step(1);
    EXPECT_EQ(program(), &sim->Sh("ShLBMFlowS"));
    passes->Host.ApplyScissorBox = nullptr;
    Step(1);
    EXPECT_EQ(program(), &sim->Sh("ShLBMFlowN"));
    passes->RenderLBMUpdate();
    EXPECT_EQ(program(), &sim->Sh("ShLBMFlowS"));
}

TEST_F(FlowTest, HandlerValueGroups) {
    Start(64);
    // The patch index runs 1, 1, 2, 2, ..., 8, 8, 1, 1 with the spin edit at 0.
    for (frame = 0; frame < 18; ++frame)
        EXPECT_FLOAT_EQ(passes->PatchVector().y, ((frame / 2) % 8 + 1) * 0.001f) << frame;
    settings.SetInt(settings.Resolve("SpinEdit_PatchIndex"), 3);
    EXPECT_FLOAT_EQ(passes->PatchVector().y, 0.003f);

    int lock = 0;
    bool ctrl = false;
    passes->Host.WetAreaLock = [&] { return lock; };
    passes->Host.CtrlPressed = [&] { return ctrl; };
    EXPECT_EQ(passes->LockState(), 0.0f);
    EXPECT_GE(passes->SeepDegreeDryStroke(), 0.0f);
    lock = 1;
    EXPECT_EQ(passes->LockState(), 2.0f);
    EXPECT_EQ(passes->SeepDegreeDryStroke(), -1.0f);
    ctrl = true;
    EXPECT_EQ(passes->LockState(), 1.0f);
    EXPECT_EQ(passes->SeepDegreeDryStroke(), -1.0f) << "Ctrl lifts the lock on flow, never on seeping";
    EXPECT_TRUE(passes->UseMaskEvolveEx()) << "a lock needs the extended mask program";
    EXPECT_TRUE(passes->UseColorFlow2Ex());

    // Slow frames sync the mask once: the flag is used up by the pass.
    bool slow = true;
    int cleared = 0;
    passes->Host.SlowFrame = [&] { return slow; };
    passes->Host.ClearSlowFrame = [&] {
        slow = false;
        ++cleared;
    };
    passes->RenderWetMaskUpdate();
    passes->RenderWetMaskUpdate();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(passes->SlowFramePair(false).x, 10.0f);

    // The aggregate frequency below 1 counts as 1.
    settings.SetValueSilently(settings.Resolve("FrameSlider_Aggre_Update_Frequency"), 3.0);
    frame = 6;
    EXPECT_EQ(passes->AggregateUpdateFlag(), 1);
    frame = 7;
    EXPECT_EQ(passes->AggregateUpdateFlag(), 0);

    // Evaporation: the dryer's value for the surface, the paper's boundary value plus the addend.
    Paper->Evaporation = {0.002f, 0.005f};
    passes->Host.FramesPerSecond = [] { return 100.0f; };
    EXPECT_FLOAT_EQ(passes->Evaporation(0.5f).x, 0.004f);
    EXPECT_FLOAT_EQ(passes->Evaporation(0.5f).y, 0.505f);
    passes->Host.DryingState = [] { return dsWetWholePaper; };
    EXPECT_FLOAT_EQ(passes->Evaporation(0.0f).x, -0.05f);

    EXPECT_EQ(passes->Gravity(), glm::vec3(0.0f, 0.0f, 0.15f));
    sim->FlowGravity.SetViewRotateAngle(90.0f);
    sim->FlowGravity.SetVector({1.0f, 0.0f});
    EXPECT_NEAR(passes->Gravity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(passes->Gravity().y, -1.0f, 1e-6f);
}

// Water over settled paint stains: the pigment it takes leaves the settled paint (8-bit steps),
// so wet and settled pigment together stay what they were.
TEST_F(FlowTest, ColourPassesReadEveryMapTexelByTexel) {
    // The maps are filtered linearly for display; the colour passes must still read each texel alone.
    // Without water a field of unrelated colours keeps every texel's own colour and amount; on still
    // water a single texel's pigment reaches its four face neighbours only (diffusion, 0.04 a face).
    for (const int size : {64, 96}) {
        SCOPED_TRACE(size);
        Start(size);
        auto fill = [&](TGLTexture& t, auto f) { FillTexture(t, t.Width(), t.Height(), t.Format(), f); };
        auto at = [&](int x, int y) { return static_cast<size_t>(y) * size + x; };
        TGLTexture& paint = *Set().PaintMap->PingTex(Set().PaintMap->IndexOf("PaintMap"));
        fill(sim->Tex("MLInput", "PaperHeightField"), [](int, int) { return glm::vec4(0.5f); });
        fill(sim->Tex("MLTempSDF", "SDFMap00"), [](int, int) { return glm::vec4(0.0f); });
        auto colour = [](int x, int y) {
            const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            return glm::vec4(0.1f + 0.8f * static_cast<float>(h & 255u) / 255.0f,
                             0.1f + 0.8f * static_cast<float>((h >> 8) & 255u) / 255.0f,
                             0.1f + 0.8f * static_cast<float>((h >> 16) & 255u) / 255.0f,
                             0.2f + 0.6f * static_cast<float>((h >> 24) & 255u) / 255.0f);
        };
        fill(paint, colour);
        passes->RenderColorAdvection();
        std::vector<glm::vec4> out = Ping(Set().PaintMap, "PaintMap");
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const glm::vec4 c = colour(x, y), o = out[at(x, y)];
                ASSERT_NEAR(o.a, c.a, 1e-6f) << x << "," << y;
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(o[k], c[k], 2e-5f) << x << "," << y << " channel " << k;
            }

        fill(*Set().LBM->PingTex(Set().LBM->IndexOf("Dist0Map")), [](int, int) { return glm::vec4(0.2f, 0, 0, 0); });
        fill(*Set().WetMask->PingTex(Set().WetMask->IndexOf("MaskMap")), [](int, int) { return glm::vec4(1, 0, 0, 0); });
        const int cx = size / 2, cy = size / 3;
        fill(*Set().PaintMap->PingTex(Set().PaintMap->IndexOf("PaintMap")), [&](int x, int y) {
            return x == cx && y == cy ? glm::vec4(0.3f, 0.4f, 0.5f, 0.5f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
        });
        passes->RenderColorAdvection();
        out = Ping(Set().PaintMap, "PaintMap");
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int d = std::abs(x - cx) + std::abs(y - cy);
                const float want = d == 0 ? 0.5f * (1.0f - 4.0f * 0.04f) : d == 1 ? 0.5f * 0.04f : 0.0f;
                const glm::vec4 o = out[at(x, y)];
                ASSERT_NEAR(o.a, want, 1e-6f) << x << "," << y;
                if (want > 0.0f) {
                    EXPECT_NEAR(glm::distance(glm::vec3(o), glm::vec3(0.3f, 0.4f, 0.5f)), 0.0f, 1e-4f) << x << "," << y;
                }
            }
    }
}

TEST_F(FlowTest, StainsMoveSettledPigmentIntoTheWaterWithoutMakingAny) {
    // The settled maps as large as the paint map and four times larger (the default).
    for (const int dryMaskRatio : {1, 4}) {
        SCOPED_TRACE(dryMaskRatio);
        Start(64, 1, dryMaskRatio);
        TGLMatLibPingPong* dryPaint = Set().DryPaint;
        TGLTexture& dry = *dryPaint->PingTex(dryPaint->IndexOf("DryPaintMap"));
        FillTexture(dry, dry.Width(), dry.Height(), dry.Format(),
                    [](int, int) { return glm::vec4(0.2f, 0.5f, 0.8f, 0.6f); });
        TFlowDeposit d;
        d.CenterX = d.CenterY = 32.0f;
        d.RadiusX = d.RadiusY = 12.0f;
        d.Concentration = 0.0f; // clear water: only the stain brings pigment
        Deposit(d);
        settings.SetFloat(TLayersCtl::FrameImageSlider_Stain_fr_Bottom, 1.0f);
        auto drySum = [&] {
            double sum = 0;
            for (const glm::vec4& t : Ping(Set().DryPaint, "DryPaintMap"))
                sum += t.a;
            return sum * 64.0 * 64.0 / (double(dry.Width()) * dry.Height()); // in paint texels
        };
        const double dry0 = drySum(), wet0 = FlowTotals(Set()).Pigment;
        Step(30);
        const double dry1 = drySum(), wet1 = FlowTotals(Set()).Pigment;
        EXPECT_GT(wet1 - wet0, 5.0) << "no stain";
        EXPECT_NEAR(dry0 - dry1, wet1 - wet0, 1e-3 * (dry0 + wet0));
        settings.SetFloat(TLayersCtl::FrameImageSlider_Stain_fr_Bottom, 0.0f);
    }
}

} // namespace
} // namespace lw
