/*
 * Checks how wet a brush is, in three layers: a master value tied to a table of twelve levels, the
 * one-step commands of a brush loading that change it, and a second level that a stroke uses up by
 * distance. The loading owns the master value and gets the second level by pointer; a query
 * callback decides which of the two a step moves. Expected numbers are written out by hand, so a
 * change to a table value, step size or rounding shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "uBrushAssert.h"
#include "uBrushLoading.h"
#include "uMasterWetness.h"
#include "uVeryEasyWetness.h"

using namespace lw;

namespace {

struct Recorded {
    char cmd;
    std::vector<float> params;
};

// A loading bound to two gradients, recording every "w".
struct LoadingFixture {
    // Declared before the loading that is given their addresses, so they are built earlier and
    // destroyed later than it.
    TGradientRamp work, base;
    TBrushLoading loading;
    std::vector<Recorded> recorded;
    LoadingFixture() {
        loading.Init(&work, &base);
        // The callback captures this, so a fixture must stay where it was built; a copy would
        // still record into the old object.
        loading.OnRecordCommand = [this](char c, const std::vector<float>& p) { recorded.push_back({c, p}); };
    }
};

} // namespace

TEST(MasterWetness, SetWetnessClampsAndReports) {
    TMasterWetness m;
    std::vector<float> seen;
    m.FOnMasterWetnessChange = [&](float w) { seen.push_back(w); };
    m.SetWetness(0);
    EXPECT_FLOAT_EQ(m.FValue, 0.01f);
    m.SetWetness(2);
    EXPECT_FLOAT_EQ(m.FValue, 1.0f);
    // NaN compares false with everything, so it needs its own path to the lower limit 0.01.
    m.SetWetness(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(m.FValue, 0.01f);
    // The listener gets the stored value, not the requested one: 0, 2 and NaN arrive as 0.01, 1
    // and 0.01.
    EXPECT_EQ(seen, (std::vector<float>{0.01f, 1.0f, 0.01f}));
}

TEST(MasterWetness, EasyLevelTable) {
    // level, lite mode, resulting level, wetness
    struct Case {
        int level;
        bool lite;
        int expLevel;
        float expWetness;
    };
    const Case cases[] = {{1, false, 1, 0.01f},  {7, false, 7, 0.10f},  {12, false, 12, 1.0f},
                          {0, false, 1, 0.01f},  {13, false, 12, 1.0f}, {12, true, 10, 0.40f},
                          {10, true, 10, 0.40f}, {9, false, 9, 0.19f}};
    for (const auto& c : cases) {
        TMasterWetness m;
        // Lite mode comes first because the cap is expected from the level call that follows: 12
        // then ends at 10 with wetness 0.40.
        m.SetLiteMode(c.lite);
        m.SetEasyLevel(c.level);
        EXPECT_EQ(m.FEasyLevel, c.expLevel) << c.level;
        EXPECT_FLOAT_EQ(m.FValue, c.expWetness) << c.level;
    }
}

TEST(MasterWetness, FloatingPointEasyWetnessInterpolatesAndClampsLevel) {
    TMasterWetness m;
    // The ends are table levels 9 (0.19) and 10 (0.40). The wetness keeps the fraction while the
    // stored level is rounded.
    m.SetFloatingPointEasyWetness(9.5f); // (19 + 0.5 * 21) / 100, Round(9.5) = 10
    EXPECT_NEAR(m.FValue, 0.295f, 1e-6);
    EXPECT_EQ(m.FEasyLevel, 10);
    m.SetFloatingPointEasyWetness(20);
    EXPECT_EQ(m.FEasyLevel, 12);
    EXPECT_FLOAT_EQ(m.FValue, 1.0f);
    m.SetFloatingPointEasyWetness(-3);
    EXPECT_EQ(m.FEasyLevel, 1);
    EXPECT_FLOAT_EQ(m.FValue, 0.01f);
    m.SetFloatingPointEasyWetness(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m.FEasyLevel, 1);
    // Lite mode has ten levels: the level and the wetness stay within them.
    m.SetLiteMode(true);
    m.SetFloatingPointEasyWetness(11.5f);
    EXPECT_EQ(m.FEasyLevel, 10);
    EXPECT_FLOAT_EQ(m.FValue, 0.40f);
}

TEST(MasterWetness, EasyLevelFromWetness) {
    TMasterWetness m;
    EXPECT_EQ(m.GetEasyLevelFromWetness(0.05f), 4);
    EXPECT_EQ(m.GetEasyLevelFromWetness(0.9f), 12);
    EXPECT_EQ(m.GetEasyLevelFromWetness(0.0f), 1);
    // Table values read back from floats land on their own level, not the next one.
    for (int level = 1; level <= 12; ++level) {
        m.SetEasyLevel(level);
        EXPECT_EQ(m.GetEasyLevelFromWetness(m.FValue), level) << level;
    }
    m.SetLiteMode(true);
    EXPECT_EQ(m.GetEasyLevelFromWetness(0.9f), 10);
}

TEST(MasterWetness, DerivedForms) {
    TMasterWetness m;
    m.SetWetness(0.07f);
    EXPECT_FLOAT_EQ(m.GetSimWetness(), 0.0f);
    m.SetWetness(1);
    EXPECT_FLOAT_EQ(m.GetSimWetness(), 1.0f);
    EXPECT_FLOAT_EQ(m.GetSoakedness(), 1.0f);
    // Soakedness 0.5 at 0.875 and 1 at 1.0 fit a line that reaches 0 at wetness 0.75.
    m.SetWetness(0.875f);
    EXPECT_FLOAT_EQ(m.GetSoakedness(), 0.5f);
    m.SetWetness(0.125f);
    EXPECT_FLOAT_EQ(m.GetVisualWetness(), 0.5f);
    // With easy levels on, GetWetness gives the level's share of twelve, 6 / 12 = 0.5, not the
    // table wetness, which is just 0.10 even at level 7.
    m.SetUseEasyLevel(true);
    m.SetEasyLevel(6);
    EXPECT_FLOAT_EQ(m.GetWetness(), 0.5f);
    // A threshold of 1 leaves no range between dry and fully wet, so the query has to throw
    // instead of returning a number.
    m.SetDryThreshold(1);
    EXPECT_THROW(m.GetSimWetness(), EAssertionFailed);
}

TEST(MasterWetness, AdjustWithEasyLevelsClimbsOnFifthCall) {
    TMasterWetness m;
    m.SetUseEasyLevel(true);
    m.SetEasyLevel(5);
    m.StartAdjust();
    // Each call adds 0.00525 to FUserDelta. Four make 0.021 and leave the level alone; the fifth
    // would make 0.02625, which raises the level and clears the sum.
    for (int i = 0; i < 4; ++i)
        m.AdjustWetness(1, 1, 0.01);
    EXPECT_EQ(m.FEasyLevel, 5);
    EXPECT_NEAR(m.FUserDelta, 4 * 0.00525f, 1e-6);
    m.AdjustWetness(1, 1, 0.01);
    EXPECT_EQ(m.FEasyLevel, 6);
    EXPECT_FLOAT_EQ(m.FUserDelta, 0);
}

TEST(BrushLoadingWetness, OneStepsAndRecording) {
    LoadingFixture f;
    auto& m = f.loading.MasterWetness();
    // A step of 0.0105, the size seen below on the way down, would give 1.0005, so the result and
    // the recorded parameter are both clamped to 1. Setting the value directly records nothing,
    // hence one entry.
    m.SetWetness(0.99f);
    f.loading.UserWetnessAddOneStep();
    EXPECT_FLOAT_EQ(m.FValue, 1.0f);
    ASSERT_EQ(f.recorded.size(), 1u);
    EXPECT_EQ(f.recorded[0].cmd, 'w');
    EXPECT_EQ(f.recorded[0].params, std::vector<float>{1.0f});

    m.SetWetness(0.5f);
    f.loading.UserWetnessMinusOneStep();
    EXPECT_NEAR(m.FValue, 0.5f - 0.0105f, 1e-6);

    f.loading.SetEasyWetnessLevels(true);
    m.SetEasyLevel(7);
    f.loading.UserWetnessAddOneStep();
    EXPECT_EQ(m.FEasyLevel, 8);
    EXPECT_FLOAT_EQ(m.FValue, 0.15f);

    // A replayed "w" of a level's wetness returns to that level.
    m.SetWetness(0.1f);
    f.loading.ApplyMasterWetnessToEasyLevel();
    EXPECT_EQ(m.FEasyLevel, 7);
}

TEST(BrushLoadingWetness, OneStepGoesToVeryEasyWetnessWhenOn) {
    LoadingFixture f;
    TVeryEasyWetness v;
    v.Init(f.loading.MasterWetness());
    v.SetVeryEasyWetness(5);
    bool on = true;
    f.loading.VeryEasyWetness = &v;
    // Captured by reference, so changing the local flag later switches the answer without a new
    // hook.
    f.loading.OnQueryVeryEasyWetnessOn = [&] { return on; };
    const float before = f.loading.MasterWetness().FValue;
    f.loading.UserWetnessAddOneStep();
    EXPECT_FLOAT_EQ(v.FVeryEasyWetness, 6);
    EXPECT_FLOAT_EQ(f.loading.MasterWetness().FValue, before);
    on = false;
    f.loading.UserWetnessMinusOneStep();
    EXPECT_FLOAT_EQ(v.FVeryEasyWetness, 6);
}

TEST(BrushLoadingWetness, FineSplitMultiplierFollowsWetness) {
    LoadingFixture f;
    f.loading.MasterWetness().SetWetness(0.01f);
    EXPECT_NEAR(f.loading.FineSplitTCMultipler(), 0.9f / 0.81f, 1e-5);
    f.loading.MasterWetness().SetWetness(0.5f);
    EXPECT_NEAR(f.loading.FineSplitTCMultipler(), 90.0f, 1e-3);
}

TEST(VeryEasyWetness, LevelsClampAndSteps) {
    TVeryEasyWetness v;
    // The master is a temporary that is gone after this statement, so later results rest on what
    // Init took from it.
    v.Init(TMasterWetness{});
    const std::pair<float, float> cases[] = {{0, 1}, {20, 12}, {5.5f, 5.5f}, {-1, 1}};
    for (auto [in, out] : cases) {
        v.SetVeryEasyWetness(in);
        EXPECT_FLOAT_EQ(v.FVeryEasyWetness, out) << in;
    }
    v.SetVeryEasyWetness(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(v.FVeryEasyWetness, 1);
    // A step rounds to a whole level first, halves to even, then adds one: 6.5 becomes 6, then 7.
    // Rounding halves up would give 8.
    v.SetVeryEasyWetness(6.5f);
    v.IncrementByOneStep(); // Round(6.5) = 6
    EXPECT_FLOAT_EQ(v.FVeryEasyWetness, 7);
    v.SetVeryEasyWetness(12);
    v.IncrementByOneStep();
    EXPECT_FLOAT_EQ(v.FVeryEasyWetness, 12);
    v.SetVeryEasyWetness(1);
    v.DecrementByOneStep();
    EXPECT_FLOAT_EQ(v.FVeryEasyWetness, 1);
}

TEST(VeryEasyWetness, ConsumptionDistanceIsSetFromStart) {
    TVeryEasyWetness v;
    v.Init(TMasterWetness{});
    EXPECT_FLOAT_EQ(v.FConsumeDistanceDenom, 262.5f);
    EXPECT_FLOAT_EQ(v.FDeltaDistanceFactorForDry, 0.63f);
    // The three points lie on 500 - 475 * rate. 0.5 stays last because the zoom check below halves
    // its 262.5 to 131.25.
    const std::pair<float, float> rates[] = {{1.0f, 25.0f}, {0.1f, 452.5f}, {0.5f, 262.5f}};
    for (auto [rate, denom] : rates) {
        v.SetConsumptionRate(rate);
        EXPECT_NEAR(v.FConsumeDistanceDenom, denom, 1e-3) << rate;
    }
    v.SetZoomLevel(2);
    EXPECT_NEAR(v.FConsumeDistanceDenom, 131.25f, 1e-3);
}

TEST(VeryEasyWetness, ConsumeProgress) {
    TVeryEasyWetness v;
    v.Init(TMasterWetness{});
    v.FUseConsumption = true;
    int consumedEvents = 0;
    v.FOnVeryEasyLevelConsumed = [&](float) { ++consumedEvents; };

    // Level 9: tiny steps consume nothing.
    v.SetVeryEasyWetness(9);
    v.ConsumeProgress(0.001f);
    EXPECT_FLOAT_EQ(v.FStrokeDistance, 0);
    EXPECT_FLOAT_EQ(v.FEasyLevelConsumed, 9);

    // Level 12 consumes at least 0.002 per step even at rest.
    v.SetVeryEasyWetness(12);
    v.ConsumeProgress(0);
    EXPECT_FLOAT_EQ(v.FStrokeDistance, 0.002f);
    EXPECT_LT(v.FEasyLevelConsumed, 12);

    // Half the distance halves the way to level 1.
    v.SetVeryEasyWetness(9);
    // 131.25 / 262.5 leaves a factor of 0.5, and the level becomes 1 + (9 - 1) * 0.5 = 5.
    v.ConsumeProgress(131.25f);
    EXPECT_NEAR(v.FConsumptionFactor, 0.5f, 1e-6);
    EXPECT_NEAR(v.FEasyLevelConsumed, 5, 1e-5);
    EXPECT_NEAR(v.FVeryEasyWetness, 5, 1e-5);

    // A dry level counts steps with the dry factor.
    v.SetVeryEasyWetness(3);
    v.ConsumeProgress(1);
    EXPECT_NEAR(v.FStrokeDistance, 0.63f, 1e-6);

    // Past the whole distance the level stays at 1.
    v.SetVeryEasyWetness(8);
    v.ConsumeProgress(1000);
    EXPECT_FLOAT_EQ(v.FConsumptionFactor, 0);
    EXPECT_FLOAT_EQ(v.FEasyLevelConsumed, 1);
    EXPECT_GT(consumedEvents, 0);
}

TEST(VeryEasyWetness, WithoutConsumptionOnlyDistanceGrows) {
    TVeryEasyWetness v;
    v.Init(TMasterWetness{});
    v.SetVeryEasyWetness(8);
    v.ConsumeProgress(100);
    EXPECT_GT(v.FStrokeDistance, 0);
    EXPECT_FLOAT_EQ(v.FEasyLevelConsumed, 8);
}

TEST(VeryEasyWetness, EventsOnRepeatedLevel) {
    TVeryEasyWetness v;
    v.Init(TMasterWetness{});
    int changes = 0, consumed = 0;
    v.FOnVeryEasyWetnessChange = [&](float) { ++changes; };
    v.FOnVeryEasyLevelConsumed = [&](float) { ++consumed; };
    // A new level raises the change event twice and the consumed event once; repeating it raises
    // just one more change, so a change event does not prove a new value.
    v.SetVeryEasyWetness(6);
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(changes, 2);
    v.SetVeryEasyWetness(6);
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(changes, 3);
}

TEST(BrushLoadingWetness, StrokeProgressConsumesOnlyWithConsumption) {
    LoadingFixture f;
    TVeryEasyWetness v;
    v.Init(f.loading.MasterWetness());
    f.loading.VeryEasyWetness = &v;
    float advanced = 0;
    f.loading.OnAdvanceStrokeDistance = [&](float d) { advanced += d; };
    v.SetVeryEasyWetness(8);
    // The distance is passed on either way, but without consumption the loading leaves the level's
    // own distance at 0, although a direct ConsumeProgress call would let it grow.
    f.loading.OnStrokeProgress(10);
    EXPECT_FLOAT_EQ(advanced, 10);
    EXPECT_FLOAT_EQ(v.FStrokeDistance, 0);
    v.FUseConsumption = true;
    f.loading.OnStrokeProgress(10);
    EXPECT_FLOAT_EQ(v.FStrokeDistance, 10);
}
