// The distance maps on llvmpipe: distances against a CPU Euclidean transform (disc, ring, 1-texel
// line; the live mask and a stored layer mask at lattice ratios 1 and 2), the frame end's view-cache
// rule, the maps following the layer list, and the edge drift the map drives in a drying drop.
#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uCacheManager.h"
#include "uFlowProbe.h"
#include "uPaper.h"
#include "uSDFGenerator.h"
#include "uSimFlowPasses.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;
using TShape = std::function<bool(int x, int y)>;

// Distance from each texel's centre to the nearest texel centre of the other kind (brute force over
// a window a little wider than the encoded range); a large value where there is none in it.
std::vector<float> CpuDistances(int w, int h, const TShape& wet) {
    const int reach = static_cast<int>(TSDFGenerator::kRange) + 2;
    std::vector<char> in(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) in[static_cast<size_t>(y) * w + x] = wet(x, y);
    std::vector<float> d(static_cast<size_t>(w) * h, 1e9f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char kind = in[static_cast<size_t>(y) * w + x];
            float best = 1e9f;
            for (int v = std::max(0, y - reach); v < std::min(h, y + reach + 1); ++v)
                for (int u = std::max(0, x - reach); u < std::min(w, x + reach + 1); ++u)
                    if (in[static_cast<size_t>(v) * w + u] != kind)
                        best = std::min(best, std::hypot(float(u - x), float(v - y)));
            d[static_cast<size_t>(y) * w + x] = best;
        }
    return d;
}

class SDFTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
        SDFGenerator.Bind(*sim);
    }
    void TearDown() override {
        SDFGenerator.Unbind();
        passes.reset();
        SimModuleTest::TearDown();
    }
    void Start(int w, int h, int lbmRatio) {
        ASSERT_TRUE(sim->SetPaintSimDimensons(w, h, lbmRatio, 1, 1, 1.0f));
        W = w;
        H = h;
        SDFGenerator.SetDimensions({w, h});
        SDFGenerator.MatchLayerCount(Paper->LayerManager->Count());
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    TGLTexture& MaskPing() { return *Set().WetMask->PingTex(Set().WetMask->IndexOf("MaskMap")); }
    void FillMask(TGLTexture& t, int w, int h, TGLTextureFormat f, const TShape& wet) {
        FillTexture(t, w, h, f, [&](int x, int y) { return glm::vec4(wet(x, y) ? 0.8f : 0.1f, 0, 0, 0); });
    }
    // Every texel's decoded distance within one texel of the CPU transform, up to the range.
    void ExpectDistances(int layer, const TShape& wet) {
        const std::vector<glm::vec4> map = ReadTexels(*SDFGenerator.GetMap(layer));
        const std::vector<float> cpu = CpuDistances(W, H, wet);
        const float R = TSDFGenerator::kRange;
        int bad = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const size_t i = static_cast<size_t>(y) * W + x;
                const bool in = wet(x, y);
                const glm::vec4 t = map[i];
                const float mine = in ? t.r : t.g, other = in ? t.g : t.r;
                const float want = cpu[i] - 0.5f;
                const bool ok = (t.b > 0.5f) == in && other == 0.0f &&
                                (want <= R ? std::fabs(mine * R - want) <= 1.0f : mine * R >= R - 1.0f);
                if (!ok && ++bad <= 5)
                    ADD_FAILURE() << "texel " << x << "," << y << (in ? " wet" : " dry") << ": map " << t.r << ","
                                  << t.g << "," << t.b << " want distance " << want;
            }
        EXPECT_EQ(bad, 0);
    }

    int W = 0, H = 0;
    std::unique_ptr<TSimFlowPasses> passes;
};

TEST_F(SDFTest, ActiveLayerDistancesMatchAEuclideanTransform) {
    const struct {
        const char* Name;
        int W, H;
        TShape Wet;
    } shapes[] = {
        {"disc", 96, 72, [](int x, int y) { return std::hypot(x - 40.3f, y - 35.1f) < 21.0f; }},
        {"ring", 96, 72,
         [](int x, int y) {
             const float r = std::hypot(x - 48.0f, y - 36.0f);
             return r >= 12.0f && r < 30.0f;
         }},
        {"1-texel line", 96, 72, [](int x, int y) { return y == 30 && x >= 10 && x < 80; }},
        // Wet and dry areas wider than the range (where no search is made), a lone wet texel and a
        // dry one, wet paper along the map's edges, a size that is no multiple of the block size.
        {"wide areas", 203, 157,
         [](int x, int y) {
             if (x == 170 && y == 30) return true;
             if (x == 60 && y == 70) return false;
             return std::hypot(x - 61.7f, y - 70.2f) < 52.0f || x >= 190 || y >= 150 ||
                    (x >= 120 && x < 139 && y >= 90 && y < 135);
         }},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.Name);
        Start(s.W, s.H, 1);
        FillMask(MaskPing(), W, H, tfRGBAFloat16, s.Wet);
        SDFGenerator.GenerateForLayer(Paper->LayerManager->ActiveLayerIndex());
        EXPECT_EQ(SDFGenerator.SourceIsStored, 0);
        EXPECT_EQ(SDFGenerator.SourceMask, &MaskPing());
        ExpectDistances(Paper->LayerManager->ActiveLayerIndex(), s.Wet);
    }
}

TEST_F(SDFTest, TheFrameEndRedrawsOnlyAroundTheMaskTexelsWritten) {
    // A mask twice the lattice's size each way, so that a written box maps onto more map texels.
    Start(203, 157, 1);
    const int active = Paper->LayerManager->ActiveLayerIndex();
    TGLTexture& mask = MaskPing();
    TGLTexture& map = *SDFGenerator.GetMap(active);
    FillMask(mask, mask.Width(), mask.Height(), mask.Format(),
             [](int x, int y) { return std::hypot(x - 90.0f, y - 70.0f) < 40.0f; });
    SDFGenerator.UpdateActiveLayer(nullptr);
    EXPECT_EQ(SDFGenerator.LastActiveMade, TSDFGenerator::mdWhole);
    std::mt19937 rng(7);
    // Boxes written wet or dry: near an edge, far inside, at the map's borders, a texel, a strip.
    const TMyRect boxes[] = {{60, 60, 70, 68}, {85, 65, 95, 75}, {0, 0, 12, 9}, {190, 150, 203, 157},
                             {130, 20, 131, 21}, {20, 100, 180, 103}, {120, 60, 140, 80}};
    int parts = 0;
    for (std::size_t k = 0; k < std::size(boxes); ++k) {
        SCOPED_TRACE(k);
        const TMyRect& b = boxes[k];
        std::vector<float> texels(static_cast<std::size_t>(b.Width() * b.Height()) * 4, 0.0f);
        for (std::size_t i = 0; i < texels.size(); i += 4)
            texels[i] = rng() % 3 == 0 ? 0.1f : 0.8f;
        mask.WriteRegion(b.Left, b.Top, b.Width(), b.Height(), ttFloat, texels.data());
        SDFGenerator.UpdateActiveLayer(nullptr);
        parts += SDFGenerator.LastActiveMade == TSDFGenerator::mdPart;
        const std::vector<glm::vec4> part = ReadTexels(map);
        SDFGenerator.GenerateForLayer(active);
        EXPECT_EQ(part, ReadTexels(map)) << "the part differs from a whole generation";
        // The whole generation wrote the map: the next frame end makes it whole again, and after it
        // a part.
        SDFGenerator.UpdateActiveLayer(nullptr);
        EXPECT_EQ(SDFGenerator.LastActiveMade, TSDFGenerator::mdWhole);
    }
    EXPECT_GE(parts, 5);
    // Nothing written: nothing made.
    SDFGenerator.UpdateActiveLayer(nullptr);
    EXPECT_EQ(SDFGenerator.LastActiveMade, TSDFGenerator::mdNone);
}

TEST_F(SDFTest, InactiveLayerMapComesFromItsStoredMask) {
    for (int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        Start(96, 64, ratio);
        const int lw = W / ratio, lh = H / ratio;
        // The stored mask is at the lattice size; a paint texel reads the lattice texel under it.
        auto storedWet = [](int u, int v) { return std::hypot(u - 20.0f, v - 15.0f) < 11.0f; };
        TGLTexture& stored = sim->GetLyMaskMap(1);
        FillMask(stored, lw, lh, tfRGBA, storedWet);
        // The live mask is all wet: a map made from it would hold no dry texel.
        FillMask(MaskPing(), W, H, tfRGBAFloat16, [](int, int) { return true; });
        ASSERT_NE(Paper->LayerManager->ActiveLayerIndex(), 1);
        SDFGenerator.GenerateForLayer(1);
        EXPECT_EQ(SDFGenerator.SourceIsStored, 1);
        EXPECT_EQ(SDFGenerator.SourceMask, &stored);
        ExpectDistances(1, [&](int x, int y) { return storedWet(x * lw / W, y * lh / H); });
    }
}

TEST_F(SDFTest, MapsFollowTheLayerListAndKeepTheirContentWhenOneGoes) {
    Start(64, 64, 1);
    TLayerManager& lm = *Paper->LayerManager;
    SDFGenerator.MatchLayerCount(lm.Count());
    ASSERT_EQ(SDFGenerator.MapCount(), lm.Count());
    SDFGenerator.AddMap();
    ASSERT_EQ(SDFGenerator.MapCount(), lm.Count() + 1);
    EXPECT_EQ(sim->MLTempSDF[lm.Count()].Name(), TSDFGenerator::MapName(lm.Count()));
    // Removing map 1: map 2's content becomes map 1's, and the names stay those of the indices.
    FillTexture(*SDFGenerator.GetMap(2), 64, 64, tfRGBA, [](int, int) { return glm::vec4(0.2f, 0.4f, 0.6f, 1.0f); });
    SDFGenerator.DeleteMap(1);
    EXPECT_EQ(SDFGenerator.MapCount(), lm.Count());
    EXPECT_NEAR(ReadTexels(*SDFGenerator.GetMap(1))[100].g, 0.4f, 1.0f / 255.0f);
    for (int i = 0; i < SDFGenerator.MapCount(); ++i) EXPECT_EQ(sim->MLTempSDF[i].Name(), TSDFGenerator::MapName(i));
    // Adding a new map after that does not clash with a name in use.
    SDFGenerator.AddMap();
    EXPECT_EQ(SDFGenerator.MapCount(), lm.Count() + 1);
}

TEST_F(SDFTest, ExpandGrowsTheWetAreaByTheSampleDelta) {
    Start(64, 64, 1);
    auto disc = [](float r) { return [r](int x, int y) { return std::hypot(x - 31.5f, y - 31.5f) < r; }; };
    FillMask(MaskPing(), W, H, tfRGBAFloat16, disc(10.0f));
    SDFGenerator.GenerateForLayer(0);
    settings.SetFloat(TPaperMatCtl::FrameSlider_SDF_Gen_sample_delta, 2.0f);
    settings.SetBool(TPaperMatCtl::CheckBox_GSampleDelta_Diagonal, false);
    SDFGenerator.Expand(1, false);
    const std::vector<glm::vec4> map = ReadTexels(*SDFGenerator.GetMap(0));
    int wet = 0, want = 0, stillDry = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            wet += map[static_cast<size_t>(y) * 64 + x].b > 0.5f;
            want += disc(12.0f)(x, y);
            stillDry += !disc(13.5f)(x, y) && map[static_cast<size_t>(y) * 64 + x].b <= 0.5f;
        }
    EXPECT_NEAR(wet, want, want * 0.08) << "the disc grew by about two texels";
    EXPECT_EQ(stillDry, 64 * 64 - [&] {
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) n += disc(13.5f)(x, y);
        return n;
    }());
}

TEST_F(SDFTest, ADryingDropsRimGathersMorePigmentWithTheField) {
    // The same drying drop twice: with its map made every frame, and with the map left empty.
    double ratio[2] = {0, 0};
    for (int withField = 0; withField < 2; ++withField) {
        SCOPED_TRACE(withField);
        Start(64, 64, 1);
        FillTexture(sim->Tex("MLInput", "DisorderMap"), 64, 64, tfRGBA, [](int, int) { return glm::vec4(0.5f); });
        const TActiveLayerMLPPSet s = Set();
        for (TGLMatLibPingPong* p : {s.LBM, s.WetMask, s.PaintMap, s.DryPaint}) p->ClearAllTextures();
        for (const char* n : {"SupPaintMap", "PaintMapBar"}) TexOp->ClearTexture(sim->Tex("MLPaintMap2", n));
        TexOp->ClearTexture(sim->Tex("MLWetMask2", "SeepMap"));
        TexOp->ClearTexture(*SDFGenerator.GetMap(0));
        Paper->Evaporation = {0.0f, 0.005f};
        passes = std::make_unique<TSimFlowPasses>(*sim);
        int frame = 0;
        passes->Host.FrameCount = [&frame] { return frame; };
        passes->Bind();
        TFlowDeposit d;
        d.CenterX = d.CenterY = 32.0f;
        d.RadiusX = d.RadiusY = 12.0f;
        d.Water = 0.3f;
        d.Concentration = 0.5f;
        FlowDeposit(s, sim->Tex("MLPaintMap2", "SupPaintMap"), d);
        for (; frame < 200; ++frame) {
            passes->RenderFluidPasses();
            if (withField) SDFGenerator.GenerateForLayer(0);
        }
        const std::vector<glm::vec4> paint = ReadTexels(*s.PaintMap->PingTex(s.PaintMap->IndexOf("PaintMap")));
        auto ring = [&](float r0, float r1) {
            double sum = 0.0;
            int count = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (const float r = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f); r >= r0 && r < r1) {
                        sum += paint[static_cast<size_t>(y) * 64 + x].a;
                        ++count;
                    }
            return sum / std::max(count, 1);
        };
        double outer = 0.0;
        for (float r = 6.0f; r < 20.0f; r += 1.0f) outer = std::max(outer, ring(r, r + 1.5f));
        ratio[withField] = outer / ring(0.0f, 4.0f);
        passes.reset();
    }
    EXPECT_GT(ratio[1], ratio[0] * 1.05) << "rim/centre without the field " << ratio[0] << ", with " << ratio[1];
}

class SDFStartupTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({96, 72}));
    }
};

TEST_F(SDFStartupTest, FrameEndFollowsTheViewCachesRenderFlag) {
    ASSERT_EQ(SDFGenerator.Module(), sim.get());
    ASSERT_NE(ScreenCaching, nullptr);
    const int active = Paper->LayerManager->ActiveLayerIndex();
    TGLTexture& map = *SDFGenerator.GetMap(active);
    TGLMatLibPingPong& wet = *Paper->LayerManager->ActiveMLPPSet().WetMask;
    FillTexture(*wet.PingTex(wet.IndexOf("MaskMap")), 96, 72, tfRGBAFloat16,
                [](int x, int) { return glm::vec4(x < 40 ? 0.9f : 0.0f, 0, 0, 0); });
    auto marked = [&] {
        FillTexture(map, 96, 72, tfRGBA, [](int, int) { return glm::vec4(0.0f, 0.0f, 0.0f, 0.5f); });
    };
    // Enabled cache, flag clear: the frame end leaves the map as it is.
    marked();
    ScreenCaching->SetEnabled(true);
    ScreenCaching->SetRenderFlag(false);
    SDFGenerator.UpdateActiveLayer(ScreenCaching);
    EXPECT_NEAR(ReadTexels(map)[10].a, 0.5f, 0.01f);
    // Flag set: the map is made and the flag cleared.
    ScreenCaching->SetRenderFlag(true);
    SDFGenerator.UpdateActiveLayer(ScreenCaching);
    EXPECT_FALSE(ScreenCaching->RenderFlag());
    EXPECT_EQ(ReadTexels(map)[10].b, 1.0f);
    // No enabled cache: every frame end makes it.
    marked();
    ScreenCaching->SetEnabled(false);
    SDFGenerator.UpdateActiveLayer(ScreenCaching);
    EXPECT_EQ(ReadTexels(map)[10].b, 1.0f);
    ScreenCaching->SetEnabled(true);
}

TEST_F(SDFStartupTest, TheFrameEndMakesTheMapAgainOnlyWhenWhatItIsMadeFromChanged) {
    const int active = Paper->LayerManager->ActiveLayerIndex();
    TGLTexture& map = *SDFGenerator.GetMap(active);
    TGLMatLibPingPong& wet = *Paper->LayerManager->ActiveMLPPSet().WetMask;
    TGLTexture& mask = *wet.PingTex(wet.IndexOf("MaskMap"));
    auto wetLeftOf = [&](int edge) {
        FillTexture(mask, 96, 72, tfRGBAFloat16, [edge](int x, int) { return glm::vec4(x < edge ? 0.9f : 0.0f, 0, 0, 0); });
    };
    auto frameEnd = [&] {
        ScreenCaching->SetRenderFlag(true);
        const uint64_t before = map.WriteCount();
        SDFGenerator.UpdateActiveLayer(ScreenCaching);
        return map.WriteCount() != before;
    };
    ScreenCaching->SetEnabled(true);
    wetLeftOf(40);
    EXPECT_TRUE(frameEnd());
    const std::vector<glm::vec4> made = ReadTexels(map);
    EXPECT_FALSE(frameEnd()) << "nothing changed";
    EXPECT_EQ(ReadTexels(map), made);
    wetLeftOf(50);
    EXPECT_TRUE(frameEnd()) << "the wet mask changed";
    EXPECT_NE(ReadTexels(map), made);
    EXPECT_FALSE(frameEnd());
    FillTexture(map, 96, 72, tfRGBA, [](int, int) { return glm::vec4(0.5f); });
    EXPECT_TRUE(frameEnd()) << "the map was written by someone else";
    sim->Settings.SetFloat(TPaperMatCtl::FrameSlider_SDF_Gen_sample_delta,
                           sim->Settings.Float(TPaperMatCtl::FrameSlider_SDF_Gen_sample_delta) + 1.0f);
    EXPECT_TRUE(frameEnd()) << "a setting the programs read changed";
    EXPECT_FALSE(ScreenCaching->RenderFlag());
}

TEST_F(SDFStartupTest, ALayerAddedOrRemovedAddsOrRemovesItsMap) {
    TLayerManager& lm = *Paper->LayerManager;
    EXPECT_EQ(SDFGenerator.MapCount(), lm.Count());
    lm.AppendNewLayer();
    EXPECT_EQ(SDFGenerator.MapCount(), lm.Count());
    EXPECT_NE(SDFGenerator.GetMap(lm.Count() - 1), nullptr);
    lm.DeleteLayerFromTail();
    lm.DeleteLayerFromTail();
    EXPECT_EQ(SDFGenerator.MapCount(), lm.Count());
    EXPECT_EQ(SDFGenerator.GetMap(lm.Count()), nullptr);
}

} // namespace
} // namespace lw
