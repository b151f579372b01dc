// The stepper's wet area on llvmpipe: a stroke and its flow painted with the fluid passes scissored
// to the wet area agree with the same run over the whole map; a drop left alone grows its box frame
// by frame with nothing outside it changing, and the box shrinks to nothing once the paper is dry;
// dry paper runs no fluid pass. The box arithmetic is checked on its own first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uFlowProbe.h"
#include "uPaintSim.h"
#include "uPaper.h"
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
    b.Set({}, dim);
    EXPECT_TRUE(b.Empty());
    b.MarkWhole(dim);
    EXPECT_EQ(b.Box(), (TMyRect{0, 0, 100, 80}));
}

constexpr int N = 96;

struct TMapRef {
    const char* Lib;
    const char* Name;
};
// The maps the fluid passes write.
const TMapRef kMaps[] = {{"LBM", "Dist0Map"}, {"LBM", "Dist1Map"},    {"LBM", "Dist2Map"},
                         {"LBM", "AggreMap"}, {"WetMask", "MaskMap"}, {"PaintMap", "PaintMap"}};

class WetAreaTest : public test::SimModuleTest {
protected:
    void SetUp() override { GLTest::SetUp(); }
    void Start(bool wetArea) {
        ASSERT_TRUE(StartThroughStartup({N, N}));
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
    for (size_t m = 0; m < std::size(kMaps); ++m) {
        int worse = 0;
        for (size_t i = 0; i < whole[m].size(); ++i)
            for (int c = 0; c < 4; ++c) {
                const float a = whole[m][i][c], b = scissored[m][i][c];
                // One half-float step of the larger value (2^-10 relative), or a subnormal's.
                if (std::abs(a - b) > std::max(std::abs(a), std::abs(b)) * (1.0f / 1024.0f) + 1e-7f) ++worse;
            }
        EXPECT_EQ(worse, 0) << kMaps[m].Name;
    }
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
