// The drag adjuster: steps of 150 pixels x scale x sensitivity, wetness levels and continuous
// wetness, the brush size row, colour adjustments with the axis lock, lite mode, touch contacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uBrushLoading.h"
#include "uSettingsModel.h"
#include "uUIDragger.h"

using namespace lw;

namespace {

struct Fixture {
    TGradientRamp work, base;
    TBrushLoading loading;
    TSettingsModel settings;
    TUIDragger d;
    std::vector<std::string> calls; // "<target> <amount>"
    bool lite = false;

    Fixture() {
        loading.Init(&work, &base);
        d.Init(1);
        d.BrushLoading = &loading;
        d.Settings = &settings;
        auto log = [this](const char* name) {
            return [this, name](float v) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%s %.2f", name, v);
                calls.emplace_back(buf);
            };
        };
        TUIDraggerColorHooks& h = d.ColorHooks;
        h.UserHueAdjust = log("hue");
        h.UserSaturationAdjust = log("sat");
        h.UserLightnessAdjust = log("light");
        h.UserShiftAdjust = log("shift");
        h.LoadingHueAdjust = log("w.hue");
        h.LoadingSaturationAdjust = log("w.sat");
        h.LoadingLightnessAdjust = log("w.light");
        h.LoadingShiftAdjust = log("w.shift");
        h.LiteMode = [this] { return lite; };
    }
    void EasyLevels(int level) {
        loading.SetEasyWetnessLevels(true);
        loading.MasterWetness().SetEasyLevel(level);
    }
    int Level() const { return loading.MasterWetness().FEasyLevel; }
};

} // namespace

TEST(UIDragger, WetnessLevelsStepEvery150PixelsTimesScaleAndSensitivity) {
    // scale, sensitivity, pixels up in one move, then in a second move; expected levels after each
    struct Case {
        float scale, sens;
        int up1, up2;
        int level1, level2;
    };
    const Case cases[] = {
        {1, 1, 14, 2, 5, 6},    // 14 px is 0.093 steps: nothing yet; 16 px in all adds one level
        {1, 1, 16, 14, 6, 6},   // the count starts again after acting
        {1, 1, -16, -16, 4, 3}, // down removes
        {2, 1, 16, 16, 5, 6},   // twice the scale: 32 px per level
        {1, 0.5f, 8, 0, 6, 6},  // half the sensitivity: 8 px is enough
    };
    for (const Case& c : cases) {
        Fixture f;
        f.EasyLevels(5);
        f.d.SetDPIScale(c.scale);
        f.d.SetSensitivity(c.sens);
        f.d.UIOnMouseDown(10, 100, dIDWetness);
        f.d.UIOnMouseMove(10, 100 - c.up1);
        EXPECT_EQ(f.Level(), c.level1) << c.scale << " " << c.sens << " " << c.up1;
        f.d.UIOnMouseMove(10, 100 - c.up1 - c.up2);
        EXPECT_EQ(f.Level(), c.level2) << c.scale << " " << c.sens << " " << c.up1;
        // Sideways movement never changes the wetness.
        f.d.UIOnMouseMove(400, 100 - c.up1 - c.up2);
        EXPECT_EQ(f.Level(), c.level2);
    }
}

TEST(UIDragger, ContinuousWetnessWithoutLevelsAndNothingWhenUp) {
    Fixture f;
    f.loading.MasterWetness().SetWetness(0.5f);
    f.d.UIOnMouseMove(10, 0); // not pressed: nothing
    EXPECT_FLOAT_EQ(f.loading.MasterWetness().FValue, 0.5f);
    f.d.UIOnMouseDown(10, 100, dIDWetness);
    f.d.UIOnMouseMove(10, 70); // 0.2 steps up
    EXPECT_GT(f.loading.MasterWetness().FValue, 0.5f);
    const float up = f.loading.MasterWetness().FValue;
    f.d.UIOnMouseMove(10, 100); // and back down
    EXPECT_LT(f.loading.MasterWetness().FValue, up);
    EXPECT_TRUE(f.d.IsDown(dIDWetness));
    EXPECT_FALSE(f.d.IsDown(dIDBrushSize));
    f.d.UIOnMouseUp();
    EXPECT_FALSE(f.d.IsDown(dIDWetness));
}

TEST(UIDragger, BrushSizeStepsTheSizeRowByOneWithinItsRange) {
    Fixture f;
    const TSettingId size = TBrushCtl::FrameSlider_Brush_Size;
    f.settings.SetValue(size, 6);
    f.d.UIOnMouseDown(0, 200, dIDBrushSize);
    f.d.UIOnMouseMove(0, 184); // 16 px up
    EXPECT_EQ(f.settings.Int(size), 7);
    f.d.UIOnMouseMove(0, 168);
    EXPECT_EQ(f.settings.Int(size), 7); // the row's maximum holds
    f.d.UIOnMouseMove(0, 200);          // 32 px down: one step (the count restarts after acting)
    EXPECT_EQ(f.settings.Int(size), 6);
}

TEST(UIDragger, ColourDragsRoundToStepsAndNegateTheLoadingWindow) {
    Fixture f;
    f.d.UIOnMouseDown(100, 100, dIDLoading2);
    f.d.UIOnMouseMove(100, 94); // 0.04 up: below the step of saturation
    EXPECT_TRUE(f.calls.empty());
    f.d.UIOnMouseMove(100, 88); // 0.08 in all: 0.10 after rounding to 0.05
    EXPECT_EQ(f.calls, (std::vector<std::string>{"sat 0.10", "w.sat -0.10"}));
    f.calls.clear();
    f.d.UIOnMouseUp();

    f.d.UIOnMouseDown(100, 100, dIDLoading);
    f.d.UIOnMouseMove(85, 100); // 0.1 left: one shift step
    EXPECT_EQ(f.calls, (std::vector<std::string>{"shift 0.10", "w.shift -0.10"}));
}

TEST(UIDragger, LockedAxisIgnoresTheOtherUntilTheNextPress) {
    Fixture f;
    f.d.UIOnMouseDown(100, 100, dIDLoading);
    f.d.UIOnMouseMove(100, 90); // lightness acts first
    ASSERT_EQ(f.calls, (std::vector<std::string>{"light 0.05", "w.light -0.05"}));
    f.calls.clear();
    f.d.UIOnMouseMove(0, 90); // far sideways: the shift is locked out
    f.d.UIOnMouseMove(-200, 90);
    EXPECT_TRUE(f.calls.empty());
    f.d.UIOnMouseMove(-200, 80); // the first axis still acts
    EXPECT_EQ(f.calls, (std::vector<std::string>{"light 0.05", "w.light -0.05"}));
    f.calls.clear();
    f.d.UIOnMouseUp();
    f.d.UIOnMouseDown(100, 100, dIDLoading);
    f.d.UIOnMouseMove(70, 100); // a new press: sideways acts again
    EXPECT_EQ(f.calls, (std::vector<std::string>{"shift 0.20", "w.shift -0.20"}));

    // Without the lock both axes go on acting.
    Fixture g;
    g.d.FLockAxis = false;
    g.d.UIOnMouseDown(100, 100, dIDLoading);
    g.d.UIOnMouseMove(100, 90);
    g.d.UIOnMouseMove(80, 90);
    EXPECT_EQ(g.calls.size(), 4u);
}

TEST(UIDragger, LiteModeLoadingDragsChangeNothing) {
    Fixture f;
    f.lite = true;
    for (TUIDraggerID id : {dIDLoading, dIDLoading2}) {
        f.d.UIOnMouseDown(100, 100, id);
        f.d.UIOnMouseMove(0, 0);
        f.d.UIOnMouseUp();
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST(UIDragger, TouchDragFollowsOnlyItsContact) {
    Fixture f;
    std::vector<float> seen;
    f.d.FOnDoDrag = [&](float dx, float dy, float& sx, float& sy) {
        seen.insert(seen.end(), {dx, dy, sx, sy});
        sx = 0; // the handler may reset the steps
    };
    f.d.UIOnMouseDown(300, 300, uint32_t{7});
    EXPECT_TRUE(f.d.IsDown(dIDDragEvent));
    f.d.UIOnMouseMove(0, 0, uint32_t{8}); // another contact
    EXPECT_TRUE(seen.empty());
    f.d.UIOnMouseMove(150, 450, uint32_t{7});
    EXPECT_EQ(seen, (std::vector<float>{1, -1, 1, -1}));
    seen.clear();
    f.d.UIOnMouseMove(0, 450, uint32_t{7});
    EXPECT_EQ(seen, (std::vector<float>{1, 0, 1, -1})); // x restarted from the handler's 0
}

TEST(UIDragger, ScaleMustBePositiveAndAMoveBeforeInitStillSteps) {
    TUIDragger d;
    EXPECT_THROW(d.SetDPIScale(0), ELumiwash);
    EXPECT_THROW(d.SetDPIScale(-1), ELumiwash);
    float stepY = 0;
    d.FOnDoDrag = [&](float, float, float&, float& sy) { stepY = sy; };
    d.UIOnMouseDown(0, 150, dIDDragEvent); // no Init: 150 px per step
    d.UIOnMouseMove(0, 0);
    EXPECT_FLOAT_EQ(stepY, 1.0f);
    EXPECT_FLOAT_EQ(TUIDragger::RoundToStep(0.075f, 0.05f), 0.1f);
    EXPECT_FLOAT_EQ(TUIDragger::RoundToStep(-0.06f, 0.05f), -0.05f);
}
