// Where a stroke's water goes, played through the bristle head on llvmpipe as the program plays it,
// on each factory paper (its height field and a disorder map filled as the paper data fills them):
// on dry paper the wet front stops at the paper's grain, so the stroke dries about as wide as it
// was painted; on paper wetted whole it spreads; water and pigment are conserved while nothing
// evaporates; a wash's edge follows the paper's relief.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BrushPlayer.h"
#include "GLMatLibPingPong.h"
#include "FactoryPaper.h"
#include "GLTestContext.h"
#include "uFlowProbe.h"
#include "uPaper.h"
#include "uPaintSim.h"
#include "uSimDeposition.h"
#include "uSimMisc.h"
#include "uSimStepper.h"

namespace lw {
namespace {

using test::TFactoryPaper;

constexpr int kW = 448, kH = 192, kStroke = 300;

// Water and pigment of the active layer: the flow's water with its rounding residual and the surface
// water; the wet pigment and the settled pigment (at the paint map's scale).
struct TSums {
    double Water = 0, Pigment = 0;
};

// The wet area's (or pigment's) perimeter over the perimeter of its outline smoothed by a 7 x 7 box.
double Roughness(const std::vector<bool>& on, int w, int h) {
    auto at = [&](const std::vector<bool>& m, int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && m[size_t(y) * size_t(w) + size_t(x)];
    };
    std::vector<bool> smooth(on.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int n = 0;
            for (int j = -3; j <= 3; ++j)
                for (int i = -3; i <= 3; ++i)
                    n += at(on, x + i, y + j);
            smooth[size_t(y) * size_t(w) + size_t(x)] = n >= 25;
        }
    auto perimeter = [&](const std::vector<bool>& m) {
        int p = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(m, x, y)) p += !at(m, x + 1, y) + !at(m, x - 1, y) + !at(m, x, y + 1) + !at(m, x, y - 1);
        return double(p);
    };
    return perimeter(on) / std::max(perimeter(smooth), 1.0);
}

class WetFrontTest : public test::GLTest {
protected:
    void TearDown() override {
        player.reset();
        GLTest::TearDown();
    }
    // A new start-up of the program on the given paper data.
    void Start(const std::function<void(TGLTexture& height, TGLTexture& disorder)>& fill) {
        player.reset();
        player = std::make_unique<TBrushPlayer>(TDim2D{kW, kH}, TDim2D{kW, kH});
        fill(player->Sim().Tex("MLInput", "PaperHeightField"), player->Sim().Tex("MLInput", "DisorderMap"));
    }
    void Start(const TFactoryPaper& paper) {
        Start([&](TGLTexture& h, TGLTexture& d) { test::FillFactoryPaper(h, d, paper, kW, kH); });
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    std::vector<glm::vec4> Read(TGLMatLibPingPong* pp, const char* name) {
        return FlowReadTexels(*pp->PingTex(pp->IndexOf(name)));
    }
    // Mean over the stroke's middle third of the texels per column that hold pigment.
    double PigmentWidth() {
        const std::vector<glm::vec4> m = Read(Set().PaintMap, "PaintMap");
        const int x0 = kW / 2 - kStroke / 6, x1 = kW / 2 + kStroke / 6;
        double n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < kH; ++y)
                n += m[size_t(y) * kW + size_t(x)].a > 0.02f ? 1 : 0;
        return n / double(x1 - x0);
    }
    TSums Sums() {
        TSums s;
        const auto d0 = Read(Set().LBM, "Dist0Map"), ag = Read(Set().LBM, "AggreMap");
        for (size_t i = 0; i < d0.size(); ++i)
            s.Water += double(d0[i].r) + double(d0[i].b) + double(ag[i].a) / 1024.0;
        for (const glm::vec4& p : Read(Set().PaintMap, "PaintMap"))
            s.Pigment += p.a;
        const auto dry = Read(Set().DryPaint, "DryPaintMap");
        double settled = 0;
        for (const glm::vec4& p : dry)
            settled += p.a;
        s.Pigment += settled * double(kW * kH) / double(dry.size());
        return s;
    }
    // The scripted stroke of the brush tool: 300 texels along the paper's middle in 60 frames.
    void Stroke() {
        for (const TPoseSample& p : ScriptedStroke(player->PaperScene(), kW, kStroke, 60))
            player->Play(p);
    }
    void DryCompletely() {
        PaperDryer->SetDryingState(dsDryCompletely);
        player->Steps(20);
        PaperDryer->SetDryingState(dsNone);
    }
    std::unique_ptr<TBrushPlayer> player;
};

// For each factory paper, the factory brush's stroke with nothing evaporating meanwhile: on dry paper
// it dries about as wide as it was at release; on paper wetted whole it runs out to at least twice
// that; water and pigment stay what they were (nothing reaches the paper's edges).
TEST_F(WetFrontTest, AStrokeStaysOnDryPaperAndSpreadsOnWetPaperConservingWaterAndPigment) {
    for (const TFactoryPaper& paper : test::kFactoryPapers)
        for (const bool wetted : {false, true}) {
            SCOPED_TRACE(std::string(paper.Name) + (wetted ? ", wetted" : ", dry"));
            Start(paper);
            Paper->Evaporation = {0.0f, 0.0f};
            if (wetted) {
                SimStepper.StepEnabled = true;
                PaperDryer->WetWholePaper();
            }
            Stroke();
            const double atRelease = PigmentWidth();
            ASSERT_GT(atRelease, 3.0) << "the stroke painted";
            player->Steps(40); // the brush's surface water drains into the flow
            const TSums a = Sums();
            player->Steps(500);
            const TSums b = Sums();
            EXPECT_NEAR(b.Water, a.Water, 1e-3 * a.Water);
            EXPECT_NEAR(b.Pigment, a.Pigment, 1e-3 * a.Pigment);
            DryCompletely();
            const double dried = PigmentWidth();
            if (wetted)
                EXPECT_GE(dried, 2.0 * atRelease);
            else
                EXPECT_LE(dried, 1.4 * atRelease);
        }
}

// A wash left to settle on "Rough": its edge follows the paper (ragged against its own smoothed
// outline) and, with granulation on, its pigment gathers in the paper's valleys.
TEST_F(WetFrontTest, AWashOnRoughPaperHasARaggedEdgeAndGranulates) {
    const TFactoryPaper& rough = test::kFactoryPapers[2];
    ASSERT_STREQ(rough.Name, "Rough");
    Start(rough);
    player->Sim().Settings.SetFloat(TPaperMatCtl::FrameImageSlider_Granulation, 1.0f);
    TFlowDeposit d;
    d.CenterX = kW / 2.0f;
    d.CenterY = kH / 2.0f;
    d.RadiusX = d.RadiusY = 60.0f;
    d.Water = 0.5f;
    FlowDeposit(Set(), player->Sim().Tex("MLPaintMap2", "SupPaintMap"), d);
    player->Sim().SkipEarlyExit = true; // laid behind the stepper's back
    player->Steps(300);
    DryCompletely();
    const auto paint = Read(Set().PaintMap, "PaintMap");
    std::vector<bool> on(paint.size());
    for (size_t i = 0; i < paint.size(); ++i)
        on[i] = paint[i].a > 0.02f;
    EXPECT_GE(Roughness(on, kW, kH), 1.03);
    // Correlation of the pigment with the valleys' depth inside the wash.
    double sa = 0, sv = 0, saa = 0, svv = 0, sav = 0;
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float dx = float(x) + 0.5f - d.CenterX, dy = float(y) + 0.5f - d.CenterY;
            if (dx * dx + dy * dy > 40.0f * 40.0f) continue;
            const double a = paint[size_t(y) * kW + size_t(x)].a, v = 1.0 - test::FactoryPaperHeight(rough, x, y);
            sa += a, sv += v, saa += a * a, svv += v * v, sav += a * v;
            ++n;
        }
    const double cov = sav / n - sa / n * sv / n;
    const double va = saa / n - sa / n * sa / n, vv = svv / n - sv / n * sv / n;
    ASSERT_GT(va * vv, 0.0);
    EXPECT_GE(cov / std::sqrt(va * vv), 0.2);
}

// Paper data that is flat (one grey level, all black, all white) or a disorder map of pure noise:
// a stroke and a long flow stay finite in every map, and on dry paper nothing spreads without bound.
TEST_F(WetFrontTest, DegeneratePaperDataKeepsEveryMapFiniteAndTheStrokeBounded) {
    struct TCase {
        const char* Name;
        float Height;       // < 0: noise
        float Disorder;     // < 0: noise
    };
    for (const TCase c : {TCase{"grey", 0.5f, 0.5f}, TCase{"black", 0.0f, 0.0f}, TCase{"white", 1.0f, 1.0f},
                          TCase{"noise", -1.0f, -1.0f}}) {
        SCOPED_TRACE(c.Name);
        uint32_t seed = 99;
        auto value = [&](float v) {
            if (v >= 0.0f) return v;
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / 16777216.0f;
        };
        Start([&](TGLTexture& h, TGLTexture& d) {
            test::FillPaperTexture(h, kW, kH, tfRGBAFloat16, [&](int, int) { return glm::vec4(value(c.Height)); });
            test::FillPaperTexture(d, 256, 256, tfRGBA, [&](int, int) { return glm::vec4(value(c.Disorder)); });
        });
        Stroke();
        const double atRelease = PigmentWidth();
        player->Steps(600);
        for (TGLMatLibPingPong* pp : {Set().LBM, Set().WetMask, Set().PaintMap})
            for (int i = 0; i < pp->TextureCount(); ++i) {
                int bad = 0;
                for (const glm::vec4& t : FlowReadTexels(*pp->PingTex(i)))
                    bad += !std::isfinite(t.r) || !std::isfinite(t.g) || !std::isfinite(t.b) || !std::isfinite(t.a);
                EXPECT_EQ(bad, 0) << "texture " << i;
            }
        EXPECT_LE(PigmentWidth(), 1.4 * atRelease + 1.0);
    }
}

} // namespace
} // namespace lw
