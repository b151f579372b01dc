// Paint stays on the side of the paper where it was painted: a stroke run off one edge (or a corner)
// leaves nothing near the opposite edges, however long the water then flows, in full and lite mode,
// on square and oblong papers. The brush is played through the bristle head as the program plays it.
// Magnified, the display draws an edge that ends within a texel as a smooth line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "BrushPlayer.h"
#include "GLMatLibPingPong.h"
#include "GLTestContext.h"
#include "uFlowProbe.h"
#include "uCacheManager.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimLayers.h"

namespace lw {
namespace {

// Every map of the active layer that a stroke or the flow writes, as read back.
struct TLayerMaps {
    struct TMap {
        std::string Name;
        glm::vec4 Channels; // 1 where a channel counts: the wet mask's pinning threshold and
                            // hindrance follow the paper everywhere as it dries
        std::vector<glm::vec4> Texels;
        int W = 0, H = 0;
    };
    std::vector<TMap> Maps;
};

TLayerMaps ReadMaps() {
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    TLayerMaps r;
    auto add = [&](TGLMatLibPingPong* pp, const char* name, glm::vec4 channels = glm::vec4(1)) {
        TGLTexture& t = *pp->PingTex(pp->IndexOf(name));
        r.Maps.push_back({name, channels, FlowReadTexels(t), t.Width(), t.Height()});
    };
    add(set.PaintMap, "PaintMap");
    add(set.WetMask, "MaskMap", {1, 1, 0, 0});
    add(set.LBM, "Dist0Map");
    add(set.DryPaint, "DryPaintMap");
    add(set.DryPaint, "DryMaskMap");
    return r;
}

// A stroke from the paper's centre in direction (dx, dz) to 30 % of the paper beyond its edge.
std::vector<TPoseSample> StrokeOffTheEdge(glm::vec2 scene, float dx, float dz) {
    std::vector<TPoseSample> s;
    const glm::vec2 to(dx * scene.x * 0.8f, dz * scene.y * 0.8f);
    auto add = [&](glm::vec2 at, float pressure) {
        TPoseSample q;
        q.X = at.x;
        q.Z = at.y;
        q.Pitch = 25;
        q.Turn = dz != 0 && dx == 0 ? 90.0f : 0.0f;
        q.Pressure = pressure;
        s.push_back(q);
    };
    for (int i = 0; i < 3; ++i)
        add({0, 0}, 0);
    for (int i = 1; i <= 5; ++i)
        add({0, 0}, 0.8f * float(i) / 5);
    const int drag = 40;
    for (int i = 1; i <= drag; ++i)
        add(to * (float(i) / float(drag)), 0.8f);
    for (int i = 3; i >= 0; --i)
        add(to, 0.8f * float(i) / 4);
    return s;
}

struct TEdgeCase {
    TDim2D Size;
    bool Lite;
    float Dx, Dz; // where the stroke runs off: +x right, +z the far edge
};

std::string Describe(const TEdgeCase& c) {
    std::ostringstream o;
    o << c.Size.Width << "x" << c.Size.Height << (c.Lite ? " lite" : " full") << " toward (" << c.Dx << ", "
      << c.Dz << ")";
    return o.str();
}

class PaperEdges : public test::GLTest, public ::testing::WithParamInterface<TEdgeCase> {};

// Within 8 texels of each edge the stroke did not reach, every map still holds what blank paper
// holds; and the stroke did paint up to the edge it ran off.
TEST_P(PaperEdges, AStrokeRunOffOneEdgeLeavesNothingNearTheOppositeEdges) {
    const TEdgeCase c = GetParam();
    SCOPED_TRACE(Describe(c));
    TBrushPlayer player(c.Size, TDim2D{1024, 768});
    if (c.Lite) player.Sim().SetSystemMode(smLite);
    const TLayerMaps blank = ReadMaps();
    // The painting as the screen shows it, larger than the paper (so the display filters between
    // texels).
    auto shown = [&] {
        TPixels32 pic;
        EXPECT_TRUE(ScreenCaching->RenderToBitmap(c.Size.Width * 3 / 2, c.Size.Height * 3 / 2, pic, false, false, false))
            << ScreenCaching->LastRenderError;
        return pic;
    };
    const TPixels32 blankShown = shown();
    const TVector2f scene = player.Sim().GLPaperSize();
    for (const TPoseSample& p : StrokeOffTheEdge({scene.x, scene.y}, c.Dx, c.Dz))
        player.Play(p);
    player.Steps(200);
    const TLayerMaps after = ReadMaps();
    const TPixels32 afterShown = shown();
    {
        // The picture: nothing shows along the opposite edges (a paint map sampled with repeat
        // blends its far column into the near one wherever it is filtered).
        int opposite = 0, near = 0;
        const int w = afterShown.Width, h = afterShown.Height;
        ASSERT_EQ(w, blankShown.Width);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (afterShown.At(x, y) == blankShown.At(x, y)) continue;
                // The picture's rows run along +z.
                opposite += (c.Dx > 0 && x < 8) || (c.Dx < 0 && x >= w - 8) || (c.Dz > 0 && y < 8) ||
                            (c.Dz < 0 && y >= h - 8);
                near += (c.Dx > 0 && x >= w - 8) || (c.Dx < 0 && x < 8) || (c.Dz > 0 && y >= h - 8) ||
                        (c.Dz < 0 && y < 8);
            }
        EXPECT_EQ(opposite, 0) << "the picture shows paint near the opposite edge";
        EXPECT_GT(near, 0) << "the picture shows no paint at the edge the stroke ran off";
    }

    constexpr int kBand = 8;
    for (size_t m = 0; m < after.Maps.size(); ++m) {
        const TLayerMaps::TMap& a = after.Maps[m];
        const TLayerMaps::TMap& b = blank.Maps[m];
        ASSERT_EQ(a.Texels.size(), b.Texels.size());
        // The band scales with the map (the dry masks are larger than the paint map).
        const int bx = std::max(1, kBand * a.W / c.Size.Width), by = std::max(1, kBand * a.H / c.Size.Height);
        int changedOpposite = 0, changedNear = 0;
        for (int y = 0; y < a.H; ++y)
            for (int x = 0; x < a.W; ++x) {
                const size_t i = size_t(y) * size_t(a.W) + size_t(x);
                const bool changed = glm::any(glm::greaterThan(a.Channels * glm::abs(a.Texels[i] - b.Texels[i]), glm::vec4(1e-4f)));
                if (!changed) continue;
                // Texel rows run against +z: the read-back's first row is the paper's edge at z = +h/2.
                const bool opposite = (c.Dx > 0 && x < bx) || (c.Dx < 0 && x >= a.W - bx) ||
                                      (c.Dz > 0 && y >= a.H - by) || (c.Dz < 0 && y < by);
                const bool near = (c.Dx > 0 && x >= a.W - bx) || (c.Dx < 0 && x < bx) ||
                                  (c.Dz > 0 && y < by) || (c.Dz < 0 && y >= a.H - by);
                changedOpposite += opposite;
                changedNear += near;
            }
        EXPECT_EQ(changedOpposite, 0) << a.Name << ": texels changed near the opposite edge";
        // Lite mode keeps the water in the wet mask and runs no colour flow.
        if (a.Name == (c.Lite ? "MaskMap" : "PaintMap")) {
            EXPECT_GT(changedNear, 0) << "the stroke did not reach the edge it ran off";
        }
    }
}

// Paint that ends within a texel along a diagonal staircase of texels, shown at four screen pixels
// per texel: the edge is a straight smooth line, not the staircase (a bilinear read of each map
// draws the steps, rounded at their corners).
class PaperEdgesDisplay : public test::GLTest {};

TEST_F(PaperEdgesDisplay, AMagnifiedEdgeIsSmoothNotAStaircaseOfTexels) {
    constexpr int n = 64, k = 4;
    TBrushPlayer player(TDim2D{n, n}, TDim2D{1024, 768});
    TGLTexture& pm = *Paper->LayerManager->ActiveMLPPSet().PaintMap->PingTex(0);
    test::FillTexture(pm, n, n, pm.Format(), [](int x, int y) {
        return x + y < n ? glm::vec4(0.1f, 0.2f, 0.6f, 1.0f) : glm::vec4(0.0f);
    });
    Paper->LayerManager->ActiveLayer()->ContentFlags.SetWetLayer(true);
    CacheManager->UpdateAllCache();
    TPixels32 pic;
    ASSERT_TRUE(ScreenCaching->RenderToBitmap(n * k, n * k, pic, false, false, false)) << ScreenCaching->LastRenderError;
    auto luma = [&](int x, int y) {
        const uint32_t c = pic.At(x, y);
        return 0.2126 * ((c >> 16) & 255) + 0.7152 * ((c >> 8) & 255) + 0.0722 * (c & 255);
    };
    // Each row's crossing of the mid-level between paint and paper, to a fraction of a pixel; the
    // crossings of a straight edge lie on a line of slope -1.
    const int e = n * k - 1;
    const double paper = std::max({luma(0, 0), luma(e, 0), luma(0, e), luma(e, e)});
    const double paint = std::min({luma(0, 0), luma(e, 0), luma(0, e), luma(e, e)});
    ASSERT_GT(paper - paint, 60.0);
    const double mid = (paper + paint) / 2;
    std::vector<double> off;
    for (int y = 2 * k; y < (n - 2) * k; ++y) {
        int x = 0;
        while (x + 1 < n * k && luma(x + 1, y) < mid) ++x;
        const double a = luma(x, y), b = luma(x + 1, y);
        const double cross = x + (b != a ? (mid - a) / (b - a) : 0.5);
        off.push_back(cross + y); // the rows of the picture may run either way: take both slopes
    }
    double mean = 0.0;
    for (double v : off) mean += v;
    mean /= double(off.size());
    double worst = 0.0;
    for (double v : off) worst = std::max(worst, std::fabs(v - mean));
    if (worst > double(n * k) / 4) {
        // The picture's rows run the other way: the edge rises with y.
        off.clear();
        for (int y = 2 * k; y < (n - 2) * k; ++y) {
            int x = 0;
            while (x + 1 < n * k && luma(x + 1, y) < mid) ++x;
            const double a = luma(x, y), b = luma(x + 1, y);
            off.push_back(x + (b != a ? (mid - a) / (b - a) : 0.5) - y);
        }
        mean = 0.0;
        for (double v : off) mean += v;
        mean /= double(off.size());
        worst = 0.0;
        for (double v : off) worst = std::max(worst, std::fabs(v - mean));
    }
    std::printf("the edge strays %.2f pixels from a straight line at %d pixels per texel\n", worst, k);
    EXPECT_LT(worst, 0.4) << "the edge shows the texels' staircase";
}

std::vector<TEdgeCase> EdgeCases() {
    std::vector<TEdgeCase> v;
    const float dirs[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}};
    for (bool lite : {false, true})
        for (const auto& d : dirs)
            v.push_back({{256, 256}, lite, d[0], d[1]});
    for (const auto& d : dirs)
        v.push_back({{384, 256}, false, d[0], d[1]});
    v.push_back({{1024, 768}, false, 1, 0});
    v.push_back({{1024, 768}, false, 0, 1});
    v.push_back({{384, 256}, true, -1, -1});
    return v;
}

INSTANTIATE_TEST_SUITE_P(EveryEdge, PaperEdges, ::testing::ValuesIn(EdgeCases()));

} // namespace
} // namespace lw
