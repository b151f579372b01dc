// The overlay stage: who gets the frame's pointer (colour panel, icon tap, icon bar), when loading
// runs at all, and that only loading takes the one-step time when pick-up blending is off.
#include <gtest/gtest.h>

#include <string>

#include "uOverlayStage.h"

using namespace lw;

namespace {

// Hooks the stage up to callbacks that append their names to Log, so one string comparison checks
// both which ran and in what order. A time step of -1 means that hook was never called. The
// callbacks capture this, so a Rig must stay where it was built.
struct Rig {
    TOverlayStage S;
    std::string Log;
    double PanelDt = -1, IconsDt = -1, IndicatorDt = -1;
    bool Blend = true, Stroking = false, Hover = false, OverPanel = false, Tap = false, Picker = false;

    Rig() {
        TOverlayStageHooks& h = S.Hooks;
        h.ColorPickupBlendEnabled = [this] { return Blend; };
        h.BrushStroking = [this] { return Stroking; };
        h.PressureHoverMode = [this] { return Hover; };
        h.MouseOverColorPanel = [this] { return OverPanel; };
        h.ColorPanelLoading = [this](double dt) {
            Log += "panel ";
            PanelDt = dt;
        };
        h.TakeIconTap = [this] { return Tap; };
        h.IconsProcessTap = [this] { Log += "tap "; };
        h.IconsProcessMainCursor = [this] { Log += "cursor "; };
        h.QuickPickerLoadingActive = [this] { return Picker; };
        h.QuickPickerLoading = [this](double) { Log += "picker "; };
        h.EyeDropperPick = [this](double) { Log += "dropper "; };
        h.MainWindowHasFocus = [] { return true; };
        h.IconsProgress = [this](double dt, double) {
            Log += "icons ";
            IconsDt = dt;
        };
        h.LoadingIndicatorProgress = [this](double dt, double) {
            Log += "indicator";
            IndicatorDt = dt;
        };
    }
};

// In the first case panel and tap both claim the pointer and the panel wins; the cursor gets it
// only when neither does. In the fourth, the stroke silences even the active picker. Dropper,
// icons and indicator run in every case.
TEST(OverlayStage, RoutesThePointerInOrder) {
    struct Case {
        bool Stroking, Hover, OverPanel, Tap, Picker;
        const char* Log;
    };
    const Case cases[] = {
        {false, false, true, true, false, "panel dropper icons indicator"},
        {false, false, false, true, false, "tap dropper icons indicator"},
        {false, false, false, false, true, "cursor picker dropper icons indicator"},
        {true, false, true, false, true, "dropper icons indicator"},       // a stroke keeps the pointer
        {true, true, true, false, false, "panel dropper icons indicator"},  // unless hovering drives it
    };
    for (const Case& c : cases) {
        // A new rig per case keeps the log from carrying over.
        Rig r;
        r.Stroking = c.Stroking;
        r.Hover = c.Hover;
        r.OverPanel = c.OverPanel;
        r.Tap = c.Tap;
        r.Picker = c.Picker;
        r.S.Progress(0.016, 1.0);
        EXPECT_EQ(r.Log, c.Log);
    }
}

TEST(OverlayStage, WithoutPickupBlendOnlyLoadingTakesOneLongStep) {
    Rig r;
    // Needed so that the panel's loading runs at all and records its step.
    r.OverPanel = true;
    r.Blend = false;
    r.S.Progress(0.016, 1.0);
    EXPECT_EQ(r.PanelDt, TOverlayStage::InstantLoadingDt);
    EXPECT_EQ(r.IconsDt, 0.016);
    EXPECT_EQ(r.IndicatorDt, 0.016);
}

TEST(OverlayStage, EmptyStageRunsAndNamesEveryEntry) {
    TOverlayStage s;
    // No hook is set here, so each must be checked before use: calling an empty std::function
    // throws. The 14 entries expected below match the hooks Rig fills, so a new hook changes this
    // count.
    s.Progress(0.016, 1.0);
    const auto empty = s.EmptyHooks();
    EXPECT_EQ(empty.size(), 14u);
}

} // namespace
