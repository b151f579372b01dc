// The settler's degree curve and the lifter's interval levels.
#include <gtest/gtest.h>

#include "uPaintSettler.h"

namespace lw {
namespace {

// Expected values double the degree up to 0.5, then climb 18.02 per unit: 0.75 gives 1 + 0.25 *
// 18.02 = 5.505. The 0.499 and 0.5 cases pin the joint from both sides.
TEST(PaintSettlerCurves, DegreeCurveIsLinearToOneThenRisesToTenPointZeroOne) {
    const struct {
        float degree, proportion;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.5f},   {0.499f, 0.998f},
                 {0.5f, 1.0f}, {0.75f, 5.505f}, {1.0f, 10.01f}};
    for (const auto& c : cases)
        EXPECT_NEAR(DegreeProportion(c.degree), c.proportion, 1e-5f) << "degree " << c.degree;
}

// Levels 5, -1 and 100 check that out-of-range input yields 0 frames, on either side of 0..4.
TEST(PaintSettlerCurves, LiftIntervalLevelsAndEveryOtherLevelTurnsItOff) {
    const struct {
        int32_t level, frames;
    } cases[] = {{0, 5}, {1, 10}, {2, 20}, {3, 50}, {4, 100}, {5, 0}, {-1, 0}, {100, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LiftIntervalOfLevel(c.level), c.frames) << "level " << c.level;
}

} // namespace
} // namespace lw
