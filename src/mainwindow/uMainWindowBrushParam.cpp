// The main window's answer to a brush parameter change: the brush shows at once, in the view's
// centre when the pointer is elsewhere (on the control panel's slider that changed it).
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uSCursor.h"

namespace lw {

void TMainWindow::OnBrushParamChange(bool MoveBrushScreenCenter) {
    if (HUD && HUD->Icons.IsCursorOnAnyIcon(SceneCursor)) return;
    // A change a playing recording makes leaves the brush where the recording holds it: the next
    // played pose places it, as the replay tool's playback does.
    const bool played = Host.RecorderInControl && Host.RecorderInControl();
    if (MoveBrushScreenCenter && !played) PositionBrushToScreenCenter(true);
    if (HUD) HUD->Fader.ShowImmediately();
    // A parked loop draws the brush again.
    ResetIdle();
}

void TMainWindow::SetMouseControlMode(bool ScreenSpace) {
    FMouseControlMode = ScreenSpace ? mcScreenSpace : mcSceneSpace;
    if (Pointer) Pointer->MouseControlSceneSpace = !ScreenSpace;
    if (!ScreenSpace) PositionBrushToScreenCenter(true);
}

void TMainWindow::PositionBrushToScreenCenter(bool NeedUpdateTuftPos) {
    if (!FFormShown) return;
    const bool driving = Host.IsCursorDrivingBrush ? Host.IsCursorDrivingBrush() : true;
    if (!driving || FPointerOffCanvas) {
        const int x = Viewer.Width() / 2, y = Viewer.Height() / 2;
        if (BrushVisuals) BrushVisuals->PlaceDotCursor(static_cast<float>(x), static_cast<float>(y));
        if (Pointer) {
            const float shift = Pointer->Host.StylusShift ? Pointer->Host.StylusShift() : 0.0f;
            Pointer->SetBrushPosFromCursorPos(x, y, shift, BrushPose ? BrushPose->FBrushApparentSize : 1.0f);
        }
        if (HUD) HUD->Fader.ShowImmediately();
    }
    if (NeedUpdateTuftPos && BrushPose) BrushPose->UpdateBrushPosture(false, true);
}

} // namespace lw
