#include "uOverlayStage.h"
#include "uMainWindowHookQuery.h"

#include <map>
#include "uHookCall.h"

namespace lw {

namespace {

template <class R>
R Ask(const std::function<R()>& f, R fallback) {
    return f ? f() : fallback;
}

} // namespace

void TOverlayStage::Progress(double dt, double newTime) {
    const TOverlayStageHooks& h = Hooks;
    // Without pick-up blending a held colour loads in one step. Only the loading takes the long step:
    // the icons and the loading indicator keep animating at the frame's pace.
    const double loadDt = Ask(h.ColorPickupBlendEnabled, true) ? dt : InstantLoadingDt;

    if (!Ask(h.BrushStroking, false) || Ask(h.PressureHoverMode, false)) {
        if (Ask(h.MouseOverColorPanel, false)) {
            CallHook(h.ColorPanelLoading, loadDt);
        } else if (Ask(h.TakeIconTap, false)) {
            CallHook(h.IconsProcessTap);
        } else {
            CallHook(h.IconsProcessMainCursor);
        }
        if (Ask(h.QuickPickerLoadingActive, false)) CallHook(h.QuickPickerLoading, loadDt);
    }
    CallHook(h.EyeDropperPick, loadDt);
    if (Ask(h.MainWindowHasFocus, true)) CallHook(h.IconsProgress, dt, newTime);
    CallHook(h.LoadingIndicatorProgress, dt, newTime);
}

std::vector<std::string> TOverlayStage::EmptyHooks() const {
    return EmptyMainWindowEntries(Hooks);
}

} // namespace lw
