// Stroke start and end, and the brush-state handlers of the simulation.
#include "uSimStrokeEvents.h"

#include "uSimStepper.h"
#include "uHookCall.h"

namespace lw {

namespace {
// An unset hook answers def, so the default is chosen at each call: Scissoring, FullMode and
// StartedUp count as true here, the other switches as false.
bool Get(const std::function<bool()>& f, bool def) {
    return f ? f() : def;
}
} // namespace

// The paper and the brush hear of every press, even one that cannot start a stroke; only the block
// under CursorCanStartStroke is held back. The wetness is read first because the paper is told
// merely whether it is above zero.
void TSimStrokeEvents::DoStrokeDown(bool CursorCanStartStroke) {
    CallHook(Host.SetPromptToSave);
    const float w = Host.MasterWetnessOrStrength ? Host.MasterWetnessOrStrength() : 0.0f;
    CallHook(Host.PaperStrokeDown, w > 0.0f);
    CallHook(Host.BrushStrokeDown, CursorCanStartStroke);
    OnStrokeDown();
    if (CursorCanStartStroke) {
        CallHook(Host.SettingsUpdateButtonStates, false);
        CallHook(Host.OnStrokeStart);
        if (FStepper.BrushWet) FStepper.SetPaperWet(true);
    }
    // Both colour hooks must be set as well, or the stroke falls back to normal loading. Half way
    // loads an amount of 0.5, otherwise 1.
    if (Get(Host.EyeDropperCanLoad, false) && Host.EyeDropperColor && Host.LoadingStartWithColor) {
        CallHook(Host.SetEyeDropperStrokeDown, true);
        Host.LoadingStartWithColor(Host.EyeDropperColor(), Get(Host.EyeDropperHalfWay, false) ? 0.5f : 1.0f);
    } else {
        CallHook(Host.LoadingStart);
    }
    if (Get(Host.Recording, false)) CallHook(Host.RecordSkeleton);
    CallHook(Host.CountStroke);
}

void TSimStrokeEvents::OnStrokeDown() {
    CallHook(Host.OverlayBrushDown, true);
}

// The brush and the paper end their stroke before OnStrokeUp runs. The straighten check is only
// flagged here, not carried out.
void TSimStrokeEvents::DoStrokeUp() {
    CallHook(Host.BrushStrokeUp, Get(Host.Scissoring, true));
    CallHook(Host.PaperStrokeUp);
    OnStrokeUp();
    CallHook(Host.LoadingStrokeEnd);
    CallHook(Host.SetEyeDropperStrokeDown, false);
    FStepper.StraightenCheckPending = true;
}

void TSimStrokeEvents::OnStrokeUp() {
    // An unset ColorBlurMode means no blur, whereas an unset BlurPassCount still gives 3 passes.
    if (Get(Host.FullMode, true) && Host.ColorBlurMode && Host.ColorBlurMode() == 1)
        FStepper.BlurPaint(Host.BlurPassCount ? Host.BlurPassCount() : 3, false, false);
    CallHook(Host.RequestFixLastDab);
    if (Get(Host.BrushStroking, false)) CallHook(Host.RearmBlurPasses);
    // While the adjuster is on, its source is captured again after each stroke, not just when the
    // mode is enabled.
    if (PigmentAdjusterOn()) CallHook(Host.CaptureAdjusterSource);
    CallHook(Host.OverlayBrushDown, false);
}

void TSimStrokeEvents::OnMasterWetnessChange(float w) {
    CallHook(Host.SettingsMasterWetnessChange, w);
    CallHook(Host.OverlayWetnessChange);
    FStepper.OnBrushWetnessChange(w);
}

void TSimStrokeEvents::OnVeryEasyWetnessChange(float a) {
    // Level 1 gives 1, level 3 gives 0.6, and a level just under 5 a little over 0.2; from 5 up it
    // is 0.
    CallHook(Host.SetFeibaiEasy, a < 5.0f ? 1.0f - (a - 1.0f) / 5.0f : 0.0f);
    const float w = Host.SetFloatingPointEasyWetness ? Host.SetFloatingPointEasyWetness(a) : 0.0f;
    FStepper.OnBrushWetnessChange(w);
}

void TSimStrokeEvents::OnEraserModeChange(TEraserControl control, bool onDown) {
    // Stored before any hook runs, so a hook that asks EraserErasing gets the new mode.
    FEraser = control;
    if (onDown && control != ecOff) CallHook(Host.DryMaskFill); // the eraser went down
    if (Get(Host.StartedUp, true))
        CallHook(Host.ShowToolSwitchHint, std::string(control == ecOff     ? "Paint"
                                                  : control == ecErase ? "Erase"
                                                                       : "Pigment -"));
    CallHook(Host.BrushSetToolMode, control);
    if (Get(Host.Recording, false))
        CallHook(Host.RecordCommand, 'e', std::vector<float>{static_cast<float>(control)});
    CallHook(Host.UpdateCacheCompositeShader);
    CallHook(Host.SetNewStrokeEraserMode, onDown);
    if (!onDown) CallHook(Host.MaskOutSettledPaint, false);
    CallHook(Host.RefreshAllViewCaches);
}

void TSimStrokeEvents::OnPigmentAdjusterModeChange(TPigmentAdjusterMode mode, bool onEnable) {
    FAdjuster = mode;
    const bool on = mode != paOff;
    CallHook(Host.SetupDryPaintMapFloat, on);
    // Capture follows onEnable, not the mode, and comes after the map's setup but before its
    // conversion.
    if (onEnable) CallHook(Host.CaptureAdjusterSource);
    CallHook(Host.ConvertDryPaintMap, on);
    if (!on) CallHook(Host.ClearSupPaintMap);
    if (Get(Host.StartedUp, true) && !EraserErasing())
        CallHook(Host.ShowToolSwitchHint, std::string(mode == paOff       ? "Paint"
                                                  : mode == paLighten ? "Pigment -"
                                                                      : "Pigment +"));
    if (Get(Host.Recording, false))
        CallHook(Host.RecordCommand, 'e', std::vector<float>{static_cast<float>(FEraser)});
}

// Sets the adjuster off directly rather than through OnPigmentAdjusterModeChange, so
// ClearSupPaintMap is not called, and later stroke ends stop capturing the adjuster's source.
void TSimStrokeEvents::OnBlenderModeChange(bool on) {
    FAdjuster = paOff;
    CallHook(Host.ConvertDryPaintMap, on);
    if (on) CallHook(Host.ShowToolSwitchHint, std::string("Blend"));
}

} // namespace lw
