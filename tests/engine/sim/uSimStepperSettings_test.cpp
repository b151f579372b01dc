// The settings-window controls that write the frame stepper: a write through the model, a restore
// and an unbind.
#include <gtest/gtest.h>

#include <functional>

#include "uSettingsModel.h"
#include "uSimStepper.h"

namespace lw {
namespace {

using S = TSettingsCtl;

// Each row writes one control through the model and reads one stepper field back as a double, so
// integer and boolean fields go through the same equality check. The rows share one model and one
// stepper, so a value set by one row is still there for the next.
TEST(SimStepperSettings, ControlsWriteTheStepper) {
    TSettingsModel model;
    TSimStepper st;
    st.BindSettings(model);
    struct Case {
        const char* what;
        TSettingId id;
        double value;
        std::function<double(const TSimStepper&)> read;
        double expect;
    };
    // The written values are chosen to show a change: the two advection rows write 0 and then 2,
    // neither of which is the 1 that holds after a plain bind. The first row writes 3.4 and
    // expects 3, because the divisor is a whole number.
    const Case cases[] = {
        {"fluid divisor is IntValue", S::FrameSlider_FlowSimFreq, 3.4,
         [](auto& s) { return s.FluidFrameDivisor; }, 3},
        {"wet-mask sync interval", S::FrameSlider_WetMask_Sync_Interval, 7,
         [](auto& s) { return s.SlowFrameInterval; }, 7},
        {"scissor flow", S::CheckBox_ScissorFlow, 1, [](auto& s) { return s.ScissorFlow; }, 1},
        {"advection scheme", S::ComboBoxEx_Advection_Scheme, 0, [](auto& s) { return s.AdvectionScheme; }, 0},
        {"advection none", S::ComboBoxEx_Advection_Scheme, 2, [](auto& s) { return s.AdvectionScheme; }, 2},
        {"colour pass", S::CheckBox_Color_Advection_Enabled, 0, [](auto& s) { return s.ColorPassEnabled; },
         0},
        {"wet-mask pass", S::CheckBox_Mask_Evolution_Enabled, 0, [](auto& s) { return s.WetMaskPassEnabled; },
         0},
        {"dry-mask pass", S::CheckBox_Dry_Mask_Evolution_Enabled, 0,
         [](auto& s) { return s.DryMaskPassEnabled; }, 0},
        {"water flow", S::CheckBox_WaterFlow_LBM_Enabled, 0, [](auto& s) { return s.LBMPassEnabled; }, 0},
        {"dry on dry", S::CheckBox_DryOnDryModeEnabled, 1, [](auto& s) { return s.DryOnDryEnabled; }, 1},
        {"single frame", S::CheckBox_singleFrameProgress, 1, [](auto& s) { return s.SingleFrameMode; }, 1},
    };
    for (const Case& c : cases) {
        model.SetValue(c.id, c.value);
        EXPECT_EQ(c.read(st), c.expect) << c.what;
    }
    // st is destroyed before model, being declared after it, so the binding is ended while both
    // still exist.
    st.UnbindSettings();
}

TEST(SimStepperSettings, BindAppliesDefaultsRestoreRunsHandlersUnbindStops) {
    TSettingsModel model;
    model.SetFloat(S::FrameSlider_FlowSimFreq, 4);
    TSimStepper st;
    // The field starts at 9 while the model holds 4, so reading 4 afterwards proves that binding
    // copies the model's value without waiting for a change.
    st.FluidFrameDivisor = 9;
    st.BindSettings(model);
    EXPECT_EQ(st.FluidFrameDivisor, 4);
    EXPECT_EQ(st.AdvectionScheme, 1);
    const TRestoreReport r = model.Restore(
        TSettingOwner::soSettings, TSettingStore::stMain,
        {{"FrameSlider_FlowSimFreq.Value", "6"}, {"FrameSlider_WetMask_Sync_Interval.Value", "2"}});
    EXPECT_TRUE(r.Errors.empty());
    EXPECT_EQ(st.FluidFrameDivisor, 6);
    EXPECT_EQ(st.SlowFrameInterval, 2);
    st.UnbindSettings();
    EXPECT_EQ(st.Settings, &model) << "the per-frame reads stay on the model";
    model.SetFloat(S::FrameSlider_FlowSimFreq, 2);
    // The write of 2 comes after the unbind, so the field keeps the restored 6.
    EXPECT_EQ(st.FluidFrameDivisor, 6);
}

} // namespace
} // namespace lw
