#pragma once
// The frame loop's overlay stage: what the on-canvas overlays do each tick after the input stage and
// before the simulation step. The colour panel loads paint onto the brush while the pointer holds one
// of its sources, the icon bar takes presses, the quick colour picker and the eyedropper load colour,
// and the icons and the loading indicator animate. Each owner binds its own entries; an empty entry
// is skipped (its comment says what that means) and named by the start-up self-check.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace lw {

struct TOverlayStageHooks {
    // The colour panel.
    std::function<bool()> ColorPickupBlendEnabled;     // empty: true (loading blends over frames)
    std::function<bool()> MouseOverColorPanel;         // empty: false
    std::function<void(double dt)> ColorPanelLoading;  // TFrColors.DabLoadingOnProgress
    // The brush and the stylus mode.
    std::function<bool()> BrushStroking;               // empty: false
    std::function<bool()> PressureHoverMode;           // "Pressure + Hover"; empty: false
    // The on-canvas icons.
    std::function<bool()> TakeIconTap;                 // a touch lift left a tap; clears it. empty: false
    std::function<void()> IconsProcessTap;             // the tap's scene cursor
    std::function<void()> IconsProcessMainCursor;      // the main scene cursor
    std::function<void(double dt, double newTime)> IconsProgress;
    std::function<bool()> MainWindowHasFocus;          // empty: true
    // The quick colour picker: showing with the main cursor pressed. empty: false
    std::function<bool()> QuickPickerLoadingActive;
    std::function<void(double dt)> QuickPickerLoading;
    // The eyedropper, with its own conditions (enabled, pointer over the canvas ...).
    std::function<void(double dt)> EyeDropperPick;
    // The brush hint's loading indicator.
    std::function<void(double dt, double newTime)> LoadingIndicatorProgress;
};

class TOverlayStage {
public:
    TOverlayStageHooks Hooks;

    // Loading runs with this time step when pick-up blending is off, so any loading ends in one step.
    static constexpr double InstantLoadingDt = 1000000.0;

    void Progress(double dt, double newTime);

    // "TOverlayStageHooks.<entry>" for each empty entry, with the part of the window it waits for.
    std::vector<std::string> EmptyHooks() const;
};

} // namespace lw
