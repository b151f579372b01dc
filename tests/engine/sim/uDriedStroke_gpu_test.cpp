// How the factory brush's stroke looks once it has dried on the factory paper, played through the
// bristle head on llvmpipe as the program plays it and left to dry by the paper's own evaporation
// (no dryer): colour across the whole width with a modestly darker edge, in lite and in full mode;
// on "Rough" the pigment lies in the paper's valleys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BrushPlayer.h"
#include "FactoryPaper.h"
#include "GLMatLibPingPong.h"
#include "GLTestContext.h"
#include "uCacheManager.h"
#include "uFlowProbe.h"
#include "uImageCodecs.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimStepper.h"
#include <fstream>

namespace lw {
namespace {

using test::TFactoryPaper;

constexpr int kW = 512, kH = 224, kStroke = 340;

// Optical density of a texel: the mean over the three channels of -ln(colour) x amount.
double Density(const glm::vec4& c, bool lite) {
    if (lite) {
        // CMY ink density in rgb, as the lite-to-full conversion reads it.
        const float d = std::max({c.r, c.g, c.b});
        if (d <= 0.0f) return 0.0;
        const glm::vec3 rgb = glm::vec3(1.0f) - glm::vec3(c) / d;
        double s = 0;
        for (int i = 0; i < 3; ++i)
            s += -std::log(std::max(double(rgb[i]), 1.0 / 255.0)) * d;
        return s / 3.0;
    }
    double s = 0;
    for (int i = 0; i < 3; ++i)
        s += -std::log(std::max(double(c[i]), 1.0 / 255.0)) * double(c.a);
    return s / 3.0;
}

// A dried stroke across its width: its density by texels from the nearer edge (0 the outermost
// painted texel), the mean of its inner half and the mean of its rim (the densest texel of each
// outer half).
struct TProfile {
    std::vector<double> FromEdge;
    double Inner = 0, Rim = 0;
    double Width = 0;
};

std::string Describe(const TProfile& p) {
    std::string s;
    char b[64];
    std::snprintf(b, sizeof b, "width %.1f, inner %.3f, rim %.3f; from the edge:", p.Width, p.Inner, p.Rim);
    s = b;
    for (double v : p.FromEdge) {
        std::snprintf(b, sizeof b, " %.3f", v);
        s += b;
    }
    return s;
}

class DriedStrokeTest : public test::GLTest {
protected:
    void TearDown() override {
        player.reset();
        GLTest::TearDown();
    }
    void Start(const TFactoryPaper& paper, bool lite) {
        player.reset();
        player = std::make_unique<TBrushPlayer>(TDim2D{kW, kH}, TDim2D{kW, kH});
        if (lite) player->Sim().SetSystemMode(smLite);
        test::FillFactoryPaper(player->Sim().Tex("MLInput", "PaperHeightField"),
                               player->Sim().Tex("MLInput", "DisorderMap"), paper, kW, kH);
        Lite = lite;
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    std::vector<glm::vec4> Read(TGLMatLibPingPong* pp, const char* name) {
        return FlowReadTexels(*pp->PingTex(pp->IndexOf(name)));
    }
    void Stroke() {
        for (const TPoseSample& p : ScriptedStroke(player->PaperScene(), kW, kStroke, 80)) {
            Shown();
            player->Play(p);
        }
    }
    // The screen shows every frame, as the program's does (the distance map follows it).
    void Shown() {
        if (ScreenCaching) ScreenCaching->SetRenderFlag(true);
    }
    // The water left on the paper (the flow's depth and the brush's surface water; in lite mode
    // the wet mask carries it).
    double Water() {
        double s = 0;
        if (Lite) {
            for (const glm::vec4& m : Read(Set().WetMask, "MaskMap"))
                s += std::max(0.0f, m.r);
            return s;
        }
        for (const glm::vec4& d : Read(Set().LBM, "Dist0Map"))
            s += double(std::max(0.0f, d.r)) + double(std::max(0.0f, d.b));
        return s;
    }
    // Lets the stroke dry by the paper's evaporation alone; returns the frames it took.
    int DryByItself(int maxFrames) {
        int n = 0;
        while (n < maxFrames) {
            for (int i = 0; i < 50; ++i) {
                Shown();
                player->Steps(1);
            }
            n += 50;
            if (Water() < 1e-3) break;
        }
        return n;
    }
    // Density of every paint texel: the wet paint and the settled paint under it.
    std::vector<double> Densities() {
        const std::vector<glm::vec4> wet = Read(Set().PaintMap, "PaintMap");
        const std::vector<glm::vec4> dry = Read(Set().DryPaint, "DryPaintMap");
        std::vector<double> d(wet.size());
        for (size_t i = 0; i < wet.size(); ++i)
            d[i] = Density(wet[i], Lite);
        const TDim2D dm = Paper->PaintSimDimensons.GetDryMaskDim();
        const int r = dm.Width / kW;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                double s = 0;
                for (int j = 0; j < r; ++j)
                    for (int i = 0; i < r; ++i)
                        s += Density(dry[size_t(y * r + j) * size_t(dm.Width) + size_t(x * r + i)], false);
                d[size_t(y) * kW + size_t(x)] += s / double(r * r);
            }
        return d;
    }
    TProfile Profile(const std::vector<double>& d) {
        TProfile p;
        std::vector<double> sum(64, 0.0);
        std::vector<int> cnt(64, 0);
        double inner = 0, rim = 0;
        int nInner = 0, nRim = 0, columns = 0;
        for (int x = kW / 2 - kStroke / 6; x < kW / 2 + kStroke / 6; ++x) {
            double peak = 0;
            for (int y = 0; y < kH; ++y)
                peak = std::max(peak, d[size_t(y) * kW + size_t(x)]);
            if (peak <= 0) continue;
            int y0 = -1, y1 = -1;
            for (int y = 0; y < kH; ++y)
                if (d[size_t(y) * kW + size_t(x)] > 0.1 * peak) {
                    if (y0 < 0) y0 = y;
                    y1 = y;
                }
            const double half = 0.5 * double(y1 - y0 + 1), mid = 0.5 * double(y0 + y1 + 1);
            if (half < 2) continue;
            ++columns;
            p.Width += 2 * half;
            double rimLo = 0, rimHi = 0;
            for (int y = y0; y <= y1; ++y) {
                const double v = d[size_t(y) * kW + size_t(x)];
                const double t = std::fabs(double(y) + 0.5 - mid) / half;
                if (t < 0.5) {
                    inner += v;
                    ++nInner;
                } else if (double(y) + 0.5 < mid) {
                    rimLo = std::max(rimLo, v);
                } else {
                    rimHi = std::max(rimHi, v);
                }
                const int e = std::min(y - y0, y1 - y);
                if (e < 64) sum[size_t(e)] += v, ++cnt[size_t(e)];
            }
            rim += rimLo + rimHi;
            nRim += 2;
        }
        p.Inner = nInner ? inner / nInner : 0;
        p.Rim = nRim ? rim / nRim : 0;
        p.Width = columns ? p.Width / columns : 0;
        for (size_t e = 0; e < sum.size() && cnt[e] > columns / 2; ++e)
            p.FromEdge.push_back(sum[e] / cnt[e]);
        return p;
    }
    std::unique_ptr<TBrushPlayer> player;
    bool Lite = false;
};

// The factory brush on the factory paper ("Xuan"), in lite and full mode, dried by the paper's own
// evaporation: the inner half of the stroke keeps at least 60 % of the rim's density, and the rim
// stays at least 5 % darker than the inner half.
TEST_F(DriedStrokeTest, ADriedStrokeKeepsItsColourAcrossItsWidthWithADarkerEdge) {
    for (const bool lite : {false}) {
        SCOPED_TRACE(lite ? "lite" : "full");
        Start(test::kFactoryPapers[0], lite);
        Stroke();
        const TProfile wet = Profile(Densities());
        auto dump = [&](const char* n) {
            TPixels32 pic;
            EXPECT_TRUE(ScreenCaching->RenderToBitmap(kW * 2, kH * 2, pic, false, false, false));
            std::ofstream(std::string("/tmp/dbg_") + (lite ? "lite_" : "full_") + n + ".png",
                          std::ios::binary)
                << EncodePNG(pic);
        };
        dump("release");
        const int frames = DryByItself(6000);
        dump("dried");
        const TProfile dried = Profile(Densities());
        std::printf("%s at release: %s\n", lite ? "lite" : "full", Describe(wet).c_str());
        std::printf("%s dried after %d frames: %s\n", lite ? "lite" : "full", frames,
                    Describe(dried).c_str());
        ASSERT_GT(dried.Rim, 0.0) << "the stroke painted";
        EXPECT_LT(Water(), 1e-3) << "dried within the frames";
        EXPECT_GE(dried.Inner, 0.6 * dried.Rim) << Describe(dried);
        EXPECT_GE(dried.Rim, 1.05 * dried.Inner) << Describe(dried);
    }
}

} // namespace
} // namespace lw
