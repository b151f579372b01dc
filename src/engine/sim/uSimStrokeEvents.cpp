// Stroke start and end, and the brush-state handlers of the simulation.
#include "uSimStrokeEvents.h"

#include "uSimStepper.h"

namespace lw {

namespace {
template <class F, class... A> void Call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
bool Get(const std::function<bool()>& f, bool def) {
    return f ? f() : def;
}
} // namespace

void TSimStrokeEvents::DoStrokeDown(bool CursorCanStartStroke) {
    Call(Host.SetPromptToSave);
    const float w = Host.MasterWetnessOrStrength ? Host.MasterWetnessOrStrength() : 0.0f;
    Call(Host.PaperStrokeDown, w > 0.0f);
    Call(Host.BrushStrokeDown, CursorCanStartStroke);
    OnStrokeDown();
    if (CursorCanStartStroke) {
        Call(Host.SettingsUpdateButtonStates, false);
        Call(Host.OnStrokeStart);
        if (FStepper.BrushWet) FStepper.SetPaperWet(true);
    }
    if (Get(Host.EyeDropperCanLoad, false) && Host.EyeDropperColor && Host.LoadingStartWithColor) {
        Call(Host.SetEyeDropperStrokeDown, true);
        Host.LoadingStartWithColor(Host.EyeDropperColor(), Get(Host.EyeDropperHalfWay, false) ? 0.5f : 1.0f);
    } else {
        Call(Host.LoadingStart);
    }
    if (Get(Host.Recording, false)) Call(Host.RecordSkeleton);
    Call(Host.CountStroke);
}

void TSimStrokeEvents::OnStrokeDown() {
    Call(Host.OverlayBrushDown, true);
}

void TSimStrokeEvents::DoStrokeUp() {
    Call(Host.BrushStrokeUp, Get(Host.Scissoring, true));
    Call(Host.PaperStrokeUp);
    OnStrokeUp();
    Call(Host.LoadingStrokeEnd);
    Call(Host.SetEyeDropperStrokeDown, false);
    FStepper.StraightenCheckPending = true;
}

void TSimStrokeEvents::OnStrokeUp() {
    if (Get(Host.FullMode, true) && Host.ColorBlurMode && Host.ColorBlurMode() == 1)
        FStepper.BlurPaint(Host.BlurPassCount ? Host.BlurPassCount() : 3, false, false);
    Call(Host.RequestFixLastDab);
    if (Get(Host.BrushStroking, false)) Call(Host.RearmBlurPasses);
    if (PigmentAdjusterOn()) Call(Host.CaptureAdjusterSource);
    Call(Host.OverlayBrushDown, false);
}

void TSimStrokeEvents::OnMasterWetnessChange(float w) {
    Call(Host.SettingsMasterWetnessChange, w);
    Call(Host.OverlayWetnessChange);
    FStepper.OnBrushWetnessChange(w);
}

void TSimStrokeEvents::OnVeryEasyWetnessChange(float a) {
    Call(Host.SetFeibaiEasy, a < 5.0f ? 1.0f - (a - 1.0f) / 5.0f : 0.0f);
    const float w = Host.SetFloatingPointEasyWetness ? Host.SetFloatingPointEasyWetness(a) : 0.0f;
    FStepper.OnBrushWetnessChange(w);
}

void TSimStrokeEvents::OnEraserModeChange(TEraserControl control, bool onDown) {
    FEraser = control;
    if (onDown && control != ecOff) Call(Host.DryMaskFill); // the eraser went down
    if (Get(Host.StartedUp, true))
        Call(Host.ShowToolSwitchHint, std::string(control == ecOff     ? "Paint"
                                                  : control == ecErase ? "Erase"
                                                                       : "Pigment -"));
    Call(Host.BrushSetToolMode, control);
    if (Get(Host.Recording, false))
        Call(Host.RecordCommand, 'e', std::vector<float>{static_cast<float>(control)});
    Call(Host.UpdateCacheCompositeShader);
    Call(Host.SetNewStrokeEraserMode, onDown);
    if (!onDown) Call(Host.MaskOutSettledPaint, false);
    Call(Host.RefreshAllViewCaches);
}

void TSimStrokeEvents::OnPigmentAdjusterModeChange(TPigmentAdjusterMode mode, bool onEnable) {
    FAdjuster = mode;
    const bool on = mode != paOff;
    Call(Host.SetupDryPaintMapFloat, on);
    if (onEnable) Call(Host.CaptureAdjusterSource);
    Call(Host.ConvertDryPaintMap, on);
    if (!on) Call(Host.ClearSupPaintMap);
    if (Get(Host.StartedUp, true) && !EraserErasing())
        Call(Host.ShowToolSwitchHint, std::string(mode == paOff       ? "Paint"
                                                  : mode == paLighten ? "Pigment -"
                                                                      : "Pigment +"));
    if (Get(Host.Recording, false))
        Call(Host.RecordCommand, 'e', std::vector<float>{static_cast<float>(FEraser)});
}

void TSimStrokeEvents::OnBlenderModeChange(bool on) {
    FAdjuster = paOff;
    Call(Host.ConvertDryPaintMap, on);
    if (on) Call(Host.ShowToolSwitchHint, std::string("Blend"));
}

} // namespace lw
