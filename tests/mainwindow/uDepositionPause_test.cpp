// The deposition pause: refused pressure for 500 ms, then the visuals come back at alpha 1.
#include <gtest/gtest.h>

#include <vector>

#include "uClock.h"
#include "uDepositionPause.h"

using namespace lw;

TEST(DepositionPause, HidesTheBrushForHalfASecondThenEndsByItself) {
    TManualClock clock;
    TScopedClock scoped(clock);
    bool flag = false;
    std::vector<float> alphas;
    TDepositionPause p(flag, [&](float a) { alphas.push_back(a); });
    p.Set(true);
    EXPECT_TRUE(flag);
    EXPECT_EQ(alphas, (std::vector<float>{0.0f}));
    clock.Advance(499);
    EXPECT_TRUE(flag) << "the pause ended early";
    clock.Advance(1);
    EXPECT_FALSE(flag);
    EXPECT_EQ(alphas, (std::vector<float>{0.0f, 1.0f}));
    clock.Advance(2000);
    EXPECT_EQ(alphas.size(), 2u) << "the timer fired again";
    // A second pause while one runs does not restart it; ending it by hand leaves the alpha alone.
    p.Set(true);
    clock.Advance(300);
    p.Set(true);
    clock.Advance(200);
    EXPECT_FALSE(flag);
    p.Set(true);
    p.Set(false);
    EXPECT_FALSE(flag);
    EXPECT_EQ(alphas.back(), 0.0f);
}
