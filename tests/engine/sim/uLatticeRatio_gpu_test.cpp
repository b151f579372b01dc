// The flow's lattice at a coarser size than the paint map (LBMRatio 2, 3, 4, as the paper-size
// dialog offers them): the factory brush's stroke, played through the bristle head on llvmpipe,
// wets the paper, lays its pigment where it wets, and dries with a darker edge as at ratio 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BrushPlayer.h"
#include "GLMatLibPingPong.h"
#include "GLTestContext.h"
#include "uCacheManager.h"
#include "uFlowProbe.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPaperTextures.h"
#include "uSimStepper.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
constexpr int kSize = 128, kStroke = 84;

fs::path FactoryPaperFolder(const char* name) {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Default" / "Data" /
           "Paper" / name;
}

double Density(const glm::vec4& c) {
    double s = 0;
    for (int i = 0; i < 3; ++i)
        s += -std::log(std::max(double(c[i]), 1.0 / 255.0)) * double(std::max(c.a, 0.0f));
    return s / 3.0;
}

class LatticeRatioTest : public test::GLTest {
protected:
    void TearDown() override {
        player.reset();
        GLTest::TearDown();
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    std::vector<glm::vec4> Read(TGLMatLibPingPong* pp, const char* name) {
        return FlowReadTexels(*pp->PingTex(pp->IndexOf(name)));
    }
    void Step() {
        if (ScreenCaching) ScreenCaching->SetRenderFlag(true);
        player->Steps(1);
    }
    // What the stroke left, read as the colour passes and the flow hold it.
    struct TLook {
        double Water = 0;      // the lattice's depth and surface water, in paint texels
        int Wet = 0;           // wet-mask texels at least half wet
        int Painted = 0;       // paint texels with wet or settled pigment
        double Inner = 0, Rim = 0, Width = 0;
        std::vector<double> Density;
    };
    TLook Look(int ratio) {
        TLook l;
        for (const glm::vec4& d : Read(Set().LBM, "Dist0Map"))
            l.Water += (double(std::max(0.0f, d.r)) + double(std::max(0.0f, d.b))) * ratio * ratio;
        for (const glm::vec4& m : Read(Set().WetMask, "MaskMap"))
            l.Wet += m.r >= 0.5f;
        const std::vector<glm::vec4> wet = Read(Set().PaintMap, "PaintMap");
        const std::vector<glm::vec4> dry = Read(Set().DryPaint, "DryPaintMap");
        const TDim2D dm = Paper->PaintSimDimensons.GetDryMaskDim();
        const int r = dm.Width / kSize;
        l.Density.assign(wet.size(), 0.0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double s = 0;
                for (int j = 0; j < r; ++j)
                    for (int i = 0; i < r; ++i)
                        s += Density(dry[size_t(y * r + j) * size_t(dm.Width) + size_t(x * r + i)]);
                const double d = Density(wet[size_t(y) * kSize + size_t(x)]) + s / double(r * r);
                l.Density[size_t(y) * kSize + size_t(x)] = d;
                l.Painted += d > 0.02;
            }
        // Across the stroke over its middle third: the inner half's mean and the rims' peaks.
        int n = 0, nInner = 0;
        for (int x = kSize / 2 - kStroke / 6; x < kSize / 2 + kStroke / 6; ++x) {
            double peak = 0;
            for (int y = 0; y < kSize; ++y)
                peak = std::max(peak, l.Density[size_t(y) * kSize + size_t(x)]);
            int y0 = -1, y1 = -1;
            for (int y = 0; y < kSize; ++y)
                if (peak > 0 && l.Density[size_t(y) * kSize + size_t(x)] > 0.1 * peak) {
                    if (y0 < 0) y0 = y;
                    y1 = y;
                }
            if (y0 < 0 || y1 - y0 < 3) continue;
            const double mid = 0.5 * double(y0 + y1 + 1), half = 0.5 * double(y1 - y0 + 1);
            double lo = 0, hi = 0;
            for (int y = y0; y <= y1; ++y) {
                const double v = l.Density[size_t(y) * kSize + size_t(x)];
                if (std::fabs(double(y) + 0.5 - mid) < 0.5 * half) l.Inner += v, ++nInner;
                else if (double(y) + 0.5 < mid) lo = std::max(lo, v);
                else hi = std::max(hi, v);
            }
            l.Rim += lo + hi;
            l.Width += 2 * half;
            ++n;
        }
        l.Inner = nInner ? l.Inner / nInner : 0;
        l.Rim = n ? l.Rim / (2 * n) : 0;
        l.Width = n ? l.Width / n : 0;
        return l;
    }
    std::unique_ptr<TBrushPlayer> player;
};

// Each ratio against ratio 1: the stroke lays about as much water, wets and paints about as much
// paper, dries in about as many frames (before, ratio 2 laid no pigment and a stroke at 3 or 4 never
// dried), its pigment moves while wet (the dried densities are not the ones laid) and it dries with
// colour across its width.
TEST_F(LatticeRatioTest, EachRatioPaintsAndDriesAsRatioOneDoes) {
    const bool factory = fs::is_regular_file(FactoryPaperFolder("Xuan") / "PaperData1.qim");
    struct TResult {
        TLook Painted, Dried;
        int Frames = 0;
        double Moved = 0; // the share of the laid density that moved
        double Mass = 0;  // the dried density summed over the paper
    } one;
    for (const int ratio : {1, 2, 3, 4}) {
        SCOPED_TRACE("LBMRatio " + std::to_string(ratio));
        player.reset();
        player = std::make_unique<TBrushPlayer>(TDim2D{kSize, kSize}, TDim2D{kSize, kSize});
        if (factory) player->Startup().Composition().PaperTextures.LoadPaperTextures(FactoryPaperFolder("Xuan"), 2);
        ASSERT_TRUE(player->Sim().SetPaintSimDimensons(kSize, kSize, ratio, 2, 1, 1.0f));
        ASSERT_EQ(Paper->PaintSimDimensons.GetLBMDim().Width, int(std::lround(double(kSize) / ratio)));
        for (TPoseSample p : ScriptedStroke(player->PaperScene(), kSize, kStroke, 50)) {
            if (ScreenCaching) ScreenCaching->SetRenderFlag(true);
            player->Play(p);
        }
        TResult r;
        r.Painted = Look(ratio);
        while (r.Frames < 2000 && Look(ratio).Water > 1e-2) {
            for (int i = 0; i < 50; ++i)
                Step();
            r.Frames += 50;
        }
        r.Dried = Look(ratio);
        double laid = 0, moved = 0;
        for (size_t i = 0; i < r.Dried.Density.size(); ++i) {
            laid += r.Painted.Density[i];
            moved += std::fabs(r.Dried.Density[i] - r.Painted.Density[i]);
            r.Mass += r.Dried.Density[i];
        }
        r.Moved = laid > 0 ? moved / laid : 0;
        std::printf("ratio %d at release: water %.1f, %d texels wet, %d painted; dried after %d frames: %d painted, "
                    "%.1f wide, inner %.3f, rim %.3f, density %.1f, %.0f %% of it moved\n",
                    ratio, r.Painted.Water, r.Painted.Wet, r.Painted.Painted, r.Frames, r.Dried.Painted,
                    r.Dried.Width, r.Dried.Inner, r.Dried.Rim, r.Mass, 100 * r.Moved);
        EXPECT_LT(r.Dried.Water, 1e-2) << "dried within the frames";
        if (ratio == 1) {
            one = r;
            ASSERT_GT(one.Painted.Wet, 100);
            ASSERT_GT(one.Dried.Painted, 100);
            continue;
        }
        auto within = [](double v, double ref, double lo, double hi) { return v >= lo * ref && v <= hi * ref; };
        EXPECT_PRED4(within, r.Painted.Water, one.Painted.Water, 0.6, 1.4);
        EXPECT_PRED4(within, r.Painted.Wet, one.Painted.Wet, 0.7, 1.6);
        EXPECT_PRED4(within, r.Dried.Painted, one.Dried.Painted, 0.7, 1.5);
        EXPECT_PRED4(within, r.Dried.Width, one.Dried.Width, 0.7, 1.4);
        EXPECT_PRED4(within, r.Mass, one.Mass, 0.4, 1.5);
        EXPECT_LE(r.Frames, 2 * one.Frames + 100);
        EXPECT_GE(r.Moved, 0.3 * one.Moved) << "the pigment moves while wet";
        EXPECT_GE(r.Dried.Inner, 0.4 * one.Dried.Inner);
        EXPECT_GE(r.Dried.Rim, 0.5 * r.Dried.Inner) << "colour across the width, out to the edge";
    }
}

} // namespace
} // namespace lw
