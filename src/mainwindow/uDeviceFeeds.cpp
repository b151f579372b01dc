/*
 * Turns device readings into pending state on the main window and answers what the pointer is
 * doing now. A tilt reading passes a finite check, then ConvertRemoteTilt, and ends either in the
 * window's pending brush angles or in the paper's tilt through Host. The pending flag is set
 * together with its value, so the frame loop finds both. The queries keep no state of their own:
 * they read the window, its cursor manager and the manipulator at each call.
 */
#include "uDeviceFeeds.h"

#include <cmath>

#include "uBrushHead.h"
#include "uBrushPenEvents.h"
#include "uBrushPose.h"
#include "uPaper.h"
#include "uSCursor.h"
#include "uCursorManager.h"
#include "uInput.h"
#include "uMainWindow.h"
#include "uManipulator.h"
#include "uPaintSim.h"
#include "uRemoteTiltSensor.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uStrokeRecorder.h"
#include "uTouchInput.h"

namespace lw {

namespace {
bool Finite(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}
} // namespace

TDeviceFeeds::TDeviceFeeds(TMainWindow& window)
    : BrushPenEvents(std::make_unique<TBrushPenEvents>(window)), W(window) {}

TDeviceFeeds::~TDeviceFeeds() = default;

void TDeviceFeeds::OnRemoteSensorTiltReadData(float x, float y, float z) {
    // A reading that comes during a dialog interaction is dropped, not queued, and does not reset
    // the idle state either.
    if (W.PauseForDialogInteraction() || !Finite(x, y, z)) return;
    if (W.Sim().Settings.Index(TSettingsCtl::ComboBoxEx_SurfaceTiltMode) == kSurfaceTiltSmartDevice)
        FeedTiltDataToPaper(x, y, z);
    else
        FeedTiltDataToBrush(x, y, z, 1.0f, RemoteTiltSensor ? RemoteTiltSensor->AxisPair() : apXY);
    W.ResetIdle();
}

void TDeviceFeeds::OnAirModeChange(bool Mode) {
    if (BrushHead) BrushHead->SetIsInSprayerMode(Mode);
}

TVector2f TDeviceFeeds::ConvertRemoteTilt(float x, float y, float z) const {
    const TRemoteTiltSensor* s = RemoteTiltSensor;
    const TVector2f ab = SelectAxisPair(x, y, z, s ? s->AxisPair() : apXY);
    const float amount = s ? s->TiltMagnification() : 0.0f;
    float p = -ExaggerateTiltAngle(ab.x, amount, kRemoteInMax, kRemoteOutMax);
    float q = -ExaggerateTiltAngle(ab.y, amount, kRemoteInMax, kRemoteOutMax);
    // The swap comes before the flips, so a flip acts on the final axis: (10, -20) swapped is
    // (-20, 10), and FlipLR then gives (20, 10).
    if (s && s->SwapXY) std::swap(p, q);
    if (s && s->FlipLR) p = -p;
    if (s && s->FlipUD) q = -q;
    return {p, q};
}

void TDeviceFeeds::FeedTiltDataToBrush(float x, float y, float z, float LScale, TAxisPair) {
    // LScale is checked as well, since a NaN factor would spoil both pending angles.
    if (!Finite(x, y, z) || !std::isfinite(LScale)) return;
    const TVector2f pq = ConvertRemoteTilt(x, y, z);
    W.FBrushAngleUpdatePending = true;
    // The pending pose keeps pitch in x and roll in y; the frame loop hands the roll field to the
    // brush's pitch and the pitch field to its roll.
    W.FBrushPostUpdatePendingAngles.y = pq.x * LScale; // Roll
    W.FBrushPostUpdatePendingAngles.x = pq.y * LScale; // Pitch
    if (Host.DisplayTiltDeg) Host.DisplayTiltDeg(W.FBrushPostUpdatePendingAngles.y, W.FBrushPostUpdatePendingAngles.x);
}

void TDeviceFeeds::FeedTiltDataToPaper(float x, float y, float z) {
    if (!Finite(x, y, z)) return;
    const TVector2f pq = ConvertRemoteTilt(x, y, z);
    if (Host.SetPaperTiltDeg) Host.SetPaperTiltDeg(pq.x, pq.y);
    if (Host.DisplayTilt) {
        // Read back after the new tilt is set, so the dialog shows the tilt the paper reports and
        // not the angles sent to it.
        const TVector2f t = Host.PaperTilt ? Host.PaperTilt() : TVector2f(0.0f);
        Host.DisplayTilt(t.x, t.y);
    }
}

void TDeviceFeeds::FeedPressure(float aPressure) {
    if (!std::isfinite(aPressure)) return;
    W.FBrushPressureUpdatePending = true;
    W.FPressureUpdatePending = aPressure;
}

void TDeviceFeeds::RecoverFromBrushDown() {
    if (BrushHead) BrushHead->RecoverFromBrushDown();
    if (Paper) Paper->OnStrokeUp();
    if (W.BrushPose) W.BrushPose->FWaitUntilBrushUp = false;
    SceneCursor.ResetDownStates();
}

bool TDeviceFeeds::IsCursorDrivingBrush() const {
    // A stroke recorder in control takes the brush away from the cursor, as does panning by the
    // user.
    return W.BrushDrivingEnabled && !W.UserPanning && !(StrokeRecorder && StrokeRecorder->IsInControl());
}

bool TDeviceFeeds::IsManipulating() const {
    return W.Touch && W.Touch->Manipulator && W.Touch->Manipulator->IsManipulating();
}

bool TDeviceFeeds::IsPanning() const {
    if (IsManipulating()) return true;
    return W.CursorManager && W.CursorManager->PanViewOrContentState();
}

bool TDeviceFeeds::IsZooming() const {
    // The manipulator's gesture counts as panning and zooming at once, so both queries are true
    // during it.
    return IsManipulating();
}

bool TDeviceFeeds::IsTabletInProximity() const {
    return W.Host.PenInProximity && W.Host.PenInProximity();
}

} // namespace lw
