#include "uOverlayStage.h"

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

const char* TOverlayStage::HookOwner(const std::string& entry) {
    static const std::map<std::string, const char*> owners = {
        {"TOverlayStageHooks.ColorPickupBlendEnabled", "the colour panel"},
        {"TOverlayStageHooks.MouseOverColorPanel", "the colour panel"},
        {"TOverlayStageHooks.ColorPanelLoading", "the colour panel"},
        {"TOverlayStageHooks.BrushStroking", "the main window"},
        {"TOverlayStageHooks.PressureHoverMode", "the main window"},
        {"TOverlayStageHooks.TakeIconTap", "the on-canvas icons"},
        {"TOverlayStageHooks.IconsProcessTap", "the on-canvas icons"},
        {"TOverlayStageHooks.IconsProcessMainCursor", "the on-canvas icons"},
        {"TOverlayStageHooks.IconsProgress", "the on-canvas icons"},
        {"TOverlayStageHooks.MainWindowHasFocus", "the main window"},
        {"TOverlayStageHooks.QuickPickerLoadingActive", "the quick colour picker"},
        {"TOverlayStageHooks.QuickPickerLoading", "the quick colour picker"},
        {"TOverlayStageHooks.EyeDropperPick", "the eyedropper"},
        {"TOverlayStageHooks.LoadingIndicatorProgress", "the brush hint"},
    };
    const auto it = owners.find(entry);
    return it == owners.end() ? "an owner not named yet" : it->second;
}

std::vector<std::string> TOverlayStage::EmptyHooks() const {
    std::vector<std::string> empty;
    const TOverlayStageHooks& h = Hooks;
#define H(member)                                                                                            \
    if (!h.member) empty.push_back("TOverlayStageHooks." #member)
    H(ColorPickupBlendEnabled);
    H(MouseOverColorPanel);
    H(ColorPanelLoading);
    H(BrushStroking);
    H(PressureHoverMode);
    H(TakeIconTap);
    H(IconsProcessTap);
    H(IconsProcessMainCursor);
    H(IconsProgress);
    H(MainWindowHasFocus);
    H(QuickPickerLoadingActive);
    H(QuickPickerLoading);
    H(EyeDropperPick);
    H(LoadingIndicatorProgress);
#undef H
    return empty;
}

} // namespace lw
