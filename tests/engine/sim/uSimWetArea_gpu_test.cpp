// The stepper's wet area on llvmpipe: a stroke and its flow painted with the fluid passes scissored
// to the wet area agree with the same run over the whole map; a drop left alone grows its box frame
// by frame with nothing outside it changing, and the box shrinks to nothing once the paper is dry;
// dry paper runs no fluid pass; two drops far apart run in a rectangle each. The box arithmetic is
// checked on its own first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uFlowProbe.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingDefs.h"
#include "uSimFlowPasses.h"
#include "uSimStepper.h"
#include "uSimWetArea.h"

namespace lw {
namespace {

TEST(WetAreaBox, GrowSpreadAndClip) {
    const TDim2D dim{100, 80};
    TWetAreaBox b;
    EXPECT_TRUE(b.Empty());
    b.Spread(3, 1, dim); // nothing wet spreads nowhere
    EXPECT_TRUE(b.Empty());
    b.Grow({10, 10, 20, 30}, dim);
    b.Grow({-5, 25, 8, 90}, dim); // clipped to the map
    EXPECT_EQ(b.Box(), (TMyRect{0, 10, 20, 80}));
    b.Spread(2, 1, dim);
    EXPECT_EQ(b.Box(), (TMyRect{0, 7, 23, 80}));
    // Frames add the water's reach; the edge beyond it is added once, not once a frame.
    b.Spread(2, 1, dim);
    EXPECT_EQ(b.Box(), (TMyRect{0, 5, 25, 80}));
    b.Grow({200, 200, 300, 300}, dim); // wholly outside: no change
    EXPECT_EQ(b.Box(), (TMyRect{0, 5, 25, 80}));
    b.Set(TMyRect{}, dim);
    EXPECT_TRUE(b.Empty());
    b.MarkWhole(dim);
    EXPECT_EQ(b.Box(), (TMyRect{0, 0, 100, 80}));
}

TEST(WetAreaBox, MeasuredBlocksGroupIntoFewRectanglesThatCoverThem) {
    const TDim2D dim{1024, 768};
    struct TCase {
        const char* Name;
        std::vector<TMyRect> Blocks;
        size_t MaxRects;
        double MaxShare; // of the box around the blocks
    };
    std::vector<TMyRect> diagonal, spots;
    for (int i = 0; i < 90; ++i) // 32-texel blocks holding a band from corner to corner
        diagonal.push_back({i * 11, i * 8, i * 11 + 24, i * 8 + 20});
    spots = {{10, 10, 30, 30}, {900, 700, 930, 740}, {500, 20, 520, 40}};
    const TCase cases[] = {{"diagonal", diagonal, TWetAreaBox::kMaxRects, 0.25},
                           {"three spots", spots, 3, 0.01},
                           {"one", {{100, 100, 110, 104}}, 1, 1.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRectRegion g = GroupWetBlocks(c.Blocks, dim);
        TMyRect box;
        for (const TMyRect& b : c.Blocks) {
            EXPECT_TRUE(g.Covers(b)) << b.Left << "," << b.Top;
            box = UnionOf(box, b);
        }
        EXPECT_LE(g.Rects().size(), c.MaxRects);
        EXPECT_LE(static_cast<double>(g.Area()), c.MaxShare * box.Width() * box.Height());
    }
    EXPECT_TRUE(GroupWetBlocks({}, dim).Empty());
}

constexpr int N = 96;

struct TMapRef {
    const char* Lib;
    const char* Name;
};
// The maps the fluid passes write.
const TMapRef kMaps[] = {{"LBM", "Dist0Map"}, {"LBM", "Dist1Map"},    {"LBM", "Dist2Map"},
                         {"LBM", "AggreMap"}, {"WetMask", "MaskMap"}, {"PaintMap", "PaintMap"}};

// Every map of two runs agrees texel for texel within one half-float step of the larger value
// (2^-10 relative), or a subnormal's.
void ExpectAgreeWithinHalfFloatRounding(const std::vector<std::vector<glm::vec4>>& whole,
                                        const std::vector<std::vector<glm::vec4>>& other) {
    for (size_t m = 0; m < std::size(kMaps); ++m) {
        int worse = 0;
        for (size_t i = 0; i < whole[m].size(); ++i)
            for (int c = 0; c < 4; ++c) {
                const float a = whole[m][i][c], b = other[m][i][c];
                if (std::abs(a - b) > std::max(std::abs(a), std::abs(b)) * (1.0f / 1024.0f) + 1e-7f) ++worse;
            }
        EXPECT_EQ(worse, 0) << kMaps[m].Name;
    }
}

class WetAreaTest : public test::SimModuleTest {
protected:
    void SetUp() override { GLTest::SetUp(); }
    void Start(bool wetArea, int32_t lbmRatio = 1) {
        ASSERT_TRUE(StartThroughStartup({N, N}, lbmRatio));
        SimStepper.WetAreaScissor = wetArea;
    }
    void TearDown() override {
        SimStepper.WetAreaScissor = true;
        SimModuleTest::TearDown();
    }
    TGLTexture& Map(const TMapRef& m) {
        const TActiveLayerMLPPSet s = Paper->LayerManager->ActiveMLPPSet();
        TGLMatLibPingPong* p = std::string_view(m.Lib) == "LBM"       ? s.LBM
                               : std::string_view(m.Lib) == "WetMask" ? s.WetMask
                                                                      : s.PaintMap;
        return *p->PingTex(p->IndexOf(m.Name));
    }
    std::vector<std::vector<glm::vec4>> ReadAll() {
        std::vector<std::vector<glm::vec4>> out;
        for (const TMapRef& m : kMaps)
            out.push_back(test::ReadTexels(Map(m)));
        return out;
    }
    TWetAreaBox& Box() { return SimStepper.WetArea.For(Paper->LayerManager->ActiveMLPPSet().LBM, {N, N}); }
    void Drop(float x, float y, float r) {
        TFlowDeposit d;
        d.CenterX = x;
        d.CenterY = y;
        d.RadiusX = d.RadiusY = r;
        FlowDeposit(Paper->LayerManager->ActiveMLPPSet(), sim->Tex("MLPaintMap2", "SupPaintMap"), d);
    }
    // A short stroke across the left half, then flow.
    std::vector<std::vector<glm::vec4>> PaintFixture() {
        bool down = false;
        for (int i = 0; i <= 20; ++i)
            test::PoseBrush(*sim, down, -1.5f + 0.05f * i, 0.3f, 25, 10, 0.6f);
        for (int i = 0; i < 4; ++i)
            test::PoseBrush(*sim, down, -0.5f, 0.3f, 25, 10, 0.0f);
        Drop(70.0f, 70.0f, 6.0f);
        sim->SkipEarlyExit = true; // the drop was written behind the stepper's back
        for (int i = 0; i < 60; ++i)
            SimStepper.Step(0.0, true);
        return ReadAll();
    }
};

TEST_F(WetAreaTest, ScissoredRunAgreesWithTheWholeMapWithinHalfFloatRounding) {
    Start(false);
    const auto whole = PaintFixture();
    Start(true);
    const auto scissored = PaintFixture();
    double water = 0;
    for (const glm::vec4& t : whole[0])
        water += t.r;
    ASSERT_GT(water, 1.0) << "the fixture holds water";
    ExpectAgreeWithinHalfFloatRounding(whole, scissored);
}

TEST_F(WetAreaTest, ADropGrowsItsBoxWithNothingOutsideChangingAndTheBoxEmptiesAsItDries) {
    Start(true);
    SimStepper.WetArea.MeasureInterval = 8;
    // The start-up's clear runs the whole map for a few frames, then the dry page is measured.
    for (int f = 0; f < 14; ++f)
        SimStepper.Step(0.0, true);
    EXPECT_TRUE(Box().Empty());
    Drop(30.0f, 40.0f, 5.0f);
    sim->SkipEarlyExit = true;
    int grew = 0;
    for (int f = 0; f < 24; ++f) {
        const TMyRect before = Box().Box();
        const auto maps = ReadAll();
        SimStepper.Step(0.0, true);
        const TMyRect box = Box().Box();
        if (f > 12) { // past the whole-map frames that follow a write behind the stepper's back
            const bool measured = (box.Right - box.Left) < (before.Right - before.Left);
            if (!measured) {
                EXPECT_TRUE(box.Left <= before.Left && box.Top <= before.Top && box.Right >= before.Right &&
                            box.Bottom >= before.Bottom);
                grew += box.Right - box.Left > before.Right - before.Left;
            }
            const auto now = ReadAll();
            for (size_t m = 0; m < std::size(kMaps); ++m) {
                int changed = 0;
                for (int y = 0; y < N; ++y)
                    for (int x = 0; x < N; ++x) {
                        const bool inside = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
                        if (!inside && now[m][y * N + x] != maps[m][y * N + x]) ++changed;
                    }
                EXPECT_EQ(changed, 0) << kMaps[m].Name << " frame " << f;
            }
        }
    }
    EXPECT_GT(grew, 3);
    const TMyRect wet = Box().Box();
    EXPECT_LT(wet.Right - wet.Left, N / 2) << "the box follows the drop, not the page";
    // Strong evaporation dries the paper: the box shrinks to nothing.
    Paper->Evaporation = {0.05f, 0.05f};
    int f = 0;
    while (!Box().Empty() && f < 600)
        SimStepper.Step(0.0, true), ++f;
    EXPECT_TRUE(Box().Empty()) << "still " << Box().Box().Right - Box().Box().Left << " wide after " << f;
}

TEST_F(WetAreaTest, TwoDropsFarApartRunInRectanglesOfTheirOwnAndAgreeWithTheWholeMap) {
    // Each frame checks that nothing outside the region the passes ran over changed. The lattice is
    // the paint map's size or half of it (the water's passes then run over the region scaled down).
    int32_t ratio = 1;
    auto run = [this, &ratio](bool wetArea, size_t& mostRects, int64_t& leastArea) {
        Start(wetArea, ratio);
        for (int f = 0; f < 14; ++f)
            SimStepper.Step(0.0, true);
        Drop(14.0f, 14.0f, 4.0f);
        Drop(80.0f, 78.0f, 4.0f);
        sim->SkipEarlyExit = true;
        mostRects = 0;
        leastArea = N * N;
        for (int f = 0; f < 40; ++f) {
            const auto before = ReadAll();
            SimStepper.Step(0.0, true);
            if (!wetArea || f <= 12) continue;
            const TRectRegion& g = Box().Region();
            mostRects = std::max(mostRects, g.Rects().size());
            leastArea = std::min(leastArea, g.Area());
            const auto now = ReadAll();
            for (size_t m = 0; m < std::size(kMaps); ++m) {
                // A texel of a smaller map (the lattice) covers several paint texels.
                const int w = Map(kMaps[m]).Width(), h = Map(kMaps[m]).Height(), sx = N / w, sy = N / h;
                int changed = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const TMyRect paint{x * sx, y * sy, (x + 1) * sx, (y + 1) * sy};
                        const bool outside = std::none_of(g.Rects().begin(), g.Rects().end(), [&](const TMyRect& r) {
                            return !(r * paint).IsEmpty();
                        });
                        if (outside && now[m][y * w + x] != before[m][y * w + x]) ++changed;
                    }
                EXPECT_EQ(changed, 0) << kMaps[m].Name << " frame " << f;
            }
        }
        return ReadAll();
    };
    for (ratio = 1; ratio <= 2; ++ratio) {
        SCOPED_TRACE(testing::Message() << "lattice ratio " << ratio);
        size_t rects = 0;
        int64_t area = 0;
        const auto whole = run(false, rects, area);
        const auto parts = run(true, rects, area);
        EXPECT_GE(rects, 2u) << "one rectangle around each drop";
        EXPECT_LT(area, N * N / 4) << "not the box around both";
        ExpectAgreeWithinHalfFloatRounding(whole, parts);
    }
}

TEST_F(WetAreaTest, StainsTakeFromSettledPaintUnderTheRectanglesWhatTheWholeMapTakes) {
    auto settled = [](int x, int y) {
        return glm::vec4(0.2f, 0.5f, 0.8f, 0.3f + 0.4f * static_cast<float>((x * 7 + y * 3) % 11) / 11.0f);
    };
    int width = 0;
    auto run = [&](bool wetArea) {
        Start(wetArea);
        settings.SetFloat(TLayersCtl::FrameImageSlider_Stain_fr_Bottom, 1.0f);
        TGLMatLibPingPong& dry = *Paper->LayerManager->ActiveMLPPSet().DryPaint;
        const int i = dry.IndexOf("DryPaintMap");
        width = dry.PingTex(i)->Width();
        for (int f = 0; f < 14; ++f) // the start-up's clear
            SimStepper.Step(0.0, true);
        const int m = dry.IndexOf("DryMaskMap");
        for (TGLTexture* t : {dry.PingTex(i), dry.PongTex(i)})
            test::FillTexture(*t, t->Width(), t->Height(), t->Format(), settled);
        for (TGLTexture* t : {dry.PingTex(m), dry.PongTex(m)}) // no mask holds the paint
            test::FillTexture(*t, t->Width(), t->Height(), t->Format(), [](int, int) { return glm::vec4(0.0f); });
        Drop(14.0f, 14.0f, 5.0f);
        Drop(80.0f, 78.0f, 5.0f);
        sim->SkipEarlyExit = true;
        size_t rects = 0;
        for (int f = 0; f < 30; ++f) {
            SimStepper.Step(0.0, true);
            rects = std::max(rects, Box().Region().Rects().size());
        }
        settings.SetFloat(TLayersCtl::FrameImageSlider_Stain_fr_Bottom, 0.0f);
        if (wetArea) {
            EXPECT_GE(rects, 2u);
        }
        return std::pair{test::ReadTexels(*dry.PingTex(i)), test::ReadTexels(*dry.PongTex(i))};
    };
    const auto whole = run(false).first;
    const auto [parts, partsPong] = run(true);
    ASSERT_EQ(whole.size(), parts.size());
    int taken = 0, differ = 0, lagging = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        taken += whole[i].a < settled(x, y).a - 0.5f / 255.0f;
        differ += whole[i] != parts[i];
        lagging += parts[i] != partsPong[i];
    }
    EXPECT_GT(taken, 0) << "the water took no stain";
    EXPECT_EQ(differ, 0) << "settled texels unlike the whole map's run";
    EXPECT_EQ(lagging, 0) << "settled texels where pong is not ping";
}

TEST_F(WetAreaTest, ADryPageIsNeverMeasuredYetWaterWrittenBehindTheSteppersBackIsFound) {
    Start(true);
    for (int f = 0; f < 14; ++f)
        SimStepper.Step(0.0, true);
    ASSERT_TRUE(Box().Empty());
    const int64_t rounds = sim->FlowPasses()->MeasureRounds();
    for (int f = 0; f < 40; ++f)
        SimStepper.Step(0.0, true);
    EXPECT_EQ(sim->FlowPasses()->MeasureRounds(), rounds) << "a dry page costs no measurement";
    // As an undo, a layer change or an import would: the maps change, the module is not told.
    Drop(30.0f, 40.0f, 5.0f);
    SimStepper.Step(0.0, true);
    const TMyRect b = Box().Box();
    ASSERT_FALSE(Box().Empty());
    EXPECT_TRUE(b.Left <= 25 && b.Right >= 35 && b.Top <= 35 && b.Bottom >= 45)
        << b.Left << "," << b.Top << " - " << b.Right << "," << b.Bottom;
    EXPECT_LT(b.Right - b.Left, N / 2) << "measured, not the whole page";
}

} // namespace
} // namespace lw
