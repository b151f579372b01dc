// The colour blur on llvmpipe: passes keep the total pigment and leave dry paper as it was, a
// scissored pass changes nothing outside its box, and an unforced pass waits for a drier brush.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uBlurPassMan.h"
#include "uPaper.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;

// Runs blur passes over a 64 x 64 sheet and compares the maps read back before and after. Setup
// lays random paint everywhere and a wet disc in the mask, then builds the blur object on the
// running simulation. The tests steer it through its host callbacks for the stroke box, brush
// wetness and wet-area lock, or through the shared pass counter. Texels that must not change are
// compared exactly, while the pigment sum gets a small relative tolerance.
class BlurTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
        ASSERT_TRUE(sim->SetPaintSimDimensons(N, N, 1, 1, 1, 1.0f));
        blur = std::make_unique<TColorBlurPasses>(*sim);
        // Speckled paint everywhere; the paper is wet inside a disc only.
        std::mt19937 rng(7);
        // The fixed seed gives the same speckle on each run, so the softening and change-count
        // limits do not vary by chance.
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        FillTexture(Ping(Set().PaintMap, "PaintMap"), N, N, tfRGBAFloat32,
                    [&](int, int) { return glm::vec4(u(rng), u(rng), u(rng), u(rng)); });
        FillTexture(Ping(Set().WetMask, "MaskMap"), N, N, tfRGBAFloat16,
                    [](int x, int y) { return glm::vec4(Wet(x, y) ? 0.9f : 0.2f, 0.3f, 0.0f, 0.0f); });
    }
    void TearDown() override {
        // The blur object was built on the simulation, so it goes before the base class's
        // teardown. After a failed setup it may still be null, which reset accepts.
        blur.reset();
        SimModuleTest::TearDown();
    }
    // The disc spans columns 11 to 50 and rows 14 to 53, so dry paper surrounds it and wet paint
    // does not reach the sheet's border.
    static bool Wet(int x, int y) { return std::hypot(x - 30.5f, y - 33.5f) < 20.0f; }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    // Looked up by name at each call, because a texture kept from before a flip would no longer be
    // the ping copy.
    static TGLTexture& Ping(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }
    std::vector<glm::vec4> Paint() { return ReadTexels(Ping(Set().PaintMap, "PaintMap")); }

    static constexpr int N = 64;
    std::unique_ptr<TColorBlurPasses> blur;
};

TEST_F(BlurTest, KeepsThePigmentAndLeavesDryPaperDry) {
    const std::vector<glm::vec4> before = Paint();
    const std::vector<glm::vec4> maskBefore = ReadTexels(Ping(Set().WetMask, "MaskMap"));
    blur->BlurPaint(6, false, true);
    const std::vector<glm::vec4> after = Paint();
    // Summed in double, so that rounding over 4096 texels stays far below the tolerance of 1e-4 of
    // the total.
    glm::dvec4 sum0(0.0), sum1(0.0);
    double rough0 = 0.0, rough1 = 0.0;
    int dryChanged = 0;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const size_t i = static_cast<size_t>(y) * N + x;
            sum0 += glm::dvec4(before[i]);
            sum1 += glm::dvec4(after[i]);
            if (!Wet(x, y)) dryChanged += before[i] != after[i];
            // Only pairs with both texels wet count, since the step at the disc's edge borders
            // paint that must not move.
            if (x + 1 < N && Wet(x, y) && Wet(x + 1, y)) {
                rough0 += std::fabs(before[i + 1].a - before[i].a);
                rough1 += std::fabs(after[i + 1].a - after[i].a);
            }
        }
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(sum1[c], sum0[c], 1e-4 * sum0[c]) << "channel " << c;
    EXPECT_EQ(dryChanged, 0);
    EXPECT_LT(rough1, 0.5 * rough0) << "the wet paint did not soften";
    EXPECT_EQ(ReadTexels(Ping(Set().WetMask, "MaskMap")), maskBefore) << "the wet mask passes through";
}

TEST_F(BlurTest, AScissoredPassChangesOnlyItsBox) {
    // The box is 20 x 24 = 480 texels with exclusive right and bottom edges, and lies wholly
    // inside the wet disc, so more than 300 of them can be expected to change.
    blur->Host.StrokeRect = [](TDim2D) { return TMyRect{20, 20, 40, 44}; };
    const std::vector<glm::vec4> before = Paint();
    blur->BlurPaint(2, true, true);
    const std::vector<glm::vec4> after = Paint();
    int outside = 0, inside = 0;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const size_t i = static_cast<size_t>(y) * N + x;
            const bool in = x >= 20 && x < 40 && y >= 20 && y < 44;
            (in ? inside : outside) += before[i] != after[i];
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 300);
}

TEST_F(BlurTest, AWetBrushHoldsUnforcedPassesUnlessTheWetAreaIsLocked) {
    float wetness = 0.9f; // above the 0.65 threshold
    int lock = 0;
    blur->Host.BrushSimWetness = [&] { return wetness; };
    blur->Host.WetAreaLock = [&] { return lock; };
    const std::vector<glm::vec4> before = Paint();
    blur->BlurPaint(1, false, false);
    EXPECT_EQ(Paint(), before);
    lock = 1;
    blur->BlurPaint(1, false, false);
    EXPECT_NE(Paint(), before);
    lock = 0;
    wetness = 0.3f;
    // Taken afresh, because the pass under the lock has already changed the paint.
    const std::vector<glm::vec4> mid = Paint();
    blur->BlurPaint(1, false, false);
    EXPECT_NE(Paint(), mid);
}

TEST_F(BlurTest, PeriodicPassesRunOnDueFramesUntilTheCountIsUsed) {
    BlurPassMan = TBlurPassMan{};
    BlurPassMan.SetComboItem(2); // "3 fr"
    BlurPassMan.RemainingPasses = 2;
    // Frames 3, 6, 9 and 12 are due, but the two remaining passes are used up at 6, so 9 and 12
    // render nothing.
    for (int f = 1; f <= 12; ++f) blur->BlurPassAsNeeded(f, false);
    EXPECT_EQ(blur->RenderedPasses(), 2); // frames 3 and 6
    EXPECT_EQ(BlurPassMan.RemainingPasses, 0);
    blur->BlurPassAsNeeded(13, true); // forced: runs, and counts below 0
    EXPECT_EQ(blur->RenderedPasses(), 3);
    EXPECT_EQ(BlurPassMan.RemainingPasses, -1);
    // The counter is shared beyond this fixture, so it is put back to its defaults for whatever
    // test runs next.
    BlurPassMan = TBlurPassMan{};
}

} // namespace
} // namespace lw
