// The frame clock on a manual clock, and the scene nodes' angles.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <vector>

#include "uClock.h"
#include "uGLCadencer.h"
#include "uGLScene.h"

namespace lw {
namespace {

struct CadencerTest : ::testing::Test {
    TManualClock clock;
    TScopedClock scoped{clock};
    TGLCadencer cad;
    std::vector<std::pair<double, double>> ticks;
    CadencerTest() {
        cad.OnProgress = [this](double dt, double t) { ticks.emplace_back(dt, t); };
    }
};

TEST_F(CadencerTest, TicksNoSoonerThanTheMinimumStep) {
    cad.SetMinDeltaTime(0.005);
    EXPECT_FALSE(cad.Progress()); // disabled
    cad.SetEnabled(true);
    clock.Advance(4);
    EXPECT_FALSE(cad.Progress());
    EXPECT_NEAR(cad.TimeToNextTick(), 0.001, 1e-9);
    // A driver that wants its ticks further apart waits the longer time, never the shorter.
    EXPECT_NEAR(cad.TimeToNextTick(0.016), 0.012, 1e-9);
    EXPECT_NEAR(cad.TimeToNextTick(0.002), 0.001, 1e-9);
    clock.Advance(1);
    EXPECT_TRUE(cad.Progress());
    EXPECT_FALSE(cad.Progress());
    clock.Advance(12);
    EXPECT_TRUE(cad.Progress());
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_DOUBLE_EQ(ticks[0].first, 0.005);
    EXPECT_DOUBLE_EQ(ticks[1].first, 0.012);
    EXPECT_DOUBLE_EQ(ticks[1].second, 0.017);
}

TEST_F(CadencerTest, ManualModeParksAndResetRestartsTheTime) {
    int changes = 0;
    cad.OnStateChange = [&] { ++changes; };
    cad.SetEnabled(true);
    cad.SetMode(cmManual);
    EXPECT_FALSE(cad.Ticking());
    clock.Advance(1000);
    EXPECT_FALSE(cad.Progress());
    // A forced step runs in any mode.
    cad.ForceProgress(0.01);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_DOUBLE_EQ(ticks[0].first, 0.01);
    // Waking: the parked time is no frame's time.
    cad.SetMode(cmApplicationIdle);
    cad.Reset();
    clock.Advance(3);
    EXPECT_TRUE(cad.Progress());
    EXPECT_DOUBLE_EQ(ticks[1].first, 0.003);
    EXPECT_DOUBLE_EQ(ticks[1].second, 0.003);
    EXPECT_EQ(changes, 3);
}

TEST_F(CadencerTest, ATickNeverStartsInsideATick) {
    cad.SetEnabled(true);
    int inner = 0;
    cad.OnProgress = [&](double, double) {
        clock.Advance(10);
        if (cad.Progress()) ++inner;
    };
    clock.Advance(1);
    EXPECT_TRUE(cad.Progress());
    EXPECT_EQ(inner, 0);
}

void ExpectVec(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-5f) << a.x << "," << a.y << "," << a.z;
}

TEST(NodeAngles, PitchTurnAndRollTurnTheirAxesAndSettingAppliesTheDifference) {
    TGLDummyCube n;
    n.SetTurnAngle(90); // about +y: +z goes to +x
    ExpectVec(n.Direction, {1, 0, 0});
    ExpectVec(n.Up, {0, 1, 0});
    n.SetTurnAngle(90); // unchanged: nothing applied
    ExpectVec(n.Direction, {1, 0, 0});
    n.SetTurnAngle(0);
    ExpectVec(n.Direction, {0, 0, 1});

    n.SetPitchAngle(90); // about the local x axis (+x): +z goes to -y, +y to +z
    ExpectVec(n.Direction, {0, -1, 0});
    ExpectVec(n.Up, {0, 0, 1});
    EXPECT_FLOAT_EQ(n.PitchAngle(), 90);
    n.SetPitchAngle(0);

    n.SetRollAngle(90); // about Direction (+z): +y goes to -x
    ExpectVec(n.Up, {-1, 0, 0});
    ExpectVec(n.Direction, {0, 0, 1});
    n.ResetRotations();
    EXPECT_FLOAT_EQ(n.RollAngle(), 0);
    ExpectVec(n.Up, {0, 1, 0});
}

} // namespace
} // namespace lw
