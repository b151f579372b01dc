#include "uOverlayStage.h"
#include "uMainWindowHookQuery.h"

#include <map>

namespace lw {

namespace {

template <class F, class... A>
void Call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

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
            Call(h.ColorPanelLoading, loadDt);
        } else if (Ask(h.TakeIconTap, false)) {
            Call(h.IconsProcessTap);
        } else {
            Call(h.IconsProcessMainCursor);
        }
        if (Ask(h.QuickPickerLoadingActive, false)) Call(h.QuickPickerLoading, loadDt);
    }
    Call(h.EyeDropperPick, loadDt);
    if (Ask(h.MainWindowHasFocus, true)) Call(h.IconsProgress, dt, newTime);
    Call(h.LoadingIndicatorProgress, dt, newTime);
}

std::vector<std::string> TOverlayStage::EmptyHooks() const {
    return EmptyMainWindowEntries(Hooks);
}

} // namespace lw
