/*
 * Drives the shared SceneCursor, the brush head and the pose nodes from brush-pen contacts. A
 * press first tests two screen corners, then prepares cursor, eraser and ellipse before the stroke
 * gets its pointer-down. Moves turn the axis lengths into tilt, roll and pressure, and a release
 * can replay a final ellipse through the move handler before it lifts the brush. IsPressingIcon
 * links the three, so a corner press never reaches the stroke, and FLastTouchEllipseAngle carries
 * the angle between contacts for smoothing. Multi-touch finger contacts go to the window's touch
 * input instead.
 */
#include "uBrushPenEvents.h"

#include <cmath>
#include <cstdio>

#include "uBrushHead.h"
#include "uBrushPose.h"
#include "uBrushSurface.h"
#include "uConsole.h"
#include "uMainScene.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPointerToStroke.h"
#include "uSCursor.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSimStepper.h"
#include "uTouchInput.h"
#include "uUtilsMath.h"

namespace lw {

namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

void Debug(const char* s) {
    if (Console) Console->DebugMsg(s);
}

std::string Format(const char* fmt, double a, double b = 0.0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// fmod keeps the sign, so one correction is enough: 270 gives -90 and -190 gives 170. Both 180 and
// -180 pass unchanged.
float Wrap180(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
}

} // namespace

TBrushPenEvents::TBrushPenEvents(TMainWindow& window) : W(window) {}

// Works on the axes' ratio in hundredths; a long axis that rounds to zero counts as upright
// instead of dividing by zero. acos(sqrt(1 - m * m)) is the arcsine of m: axes 20 and 10 give r =
// 0.5, m = 0.55 and about 33.4 degrees before SmoothStep. The factor 1.1 makes a ratio from about
// 0.91 up read as fully upright.
float TBrushPenEvents::DerivedTilt(double axis_l, double axis_s) {
    const double l = std::nearbyint(100.0 * axis_l);
    if (l == 0.0) return 90.0f;
    const float r = static_cast<float>(std::nearbyint(100.0 * axis_s) / l);
    const float m = std::min(1.1f * r, 1.0f);
    const float deg = std::acos(std::sqrt(std::max(0.0f, 1.0f - m * m))) * kRadToDeg;
    return 90.0f * SmoothStep(0.0f, 0.9f, deg / 90.0f);
}

// Blends cosines and sines rather than degrees, so 170 and -170 at s = 0.5 meet at the half turn
// instead of at 0. The mix runs along the chord: from 0 towards 90 at s = 0.25 it reaches
// atan2(0.25, 0.75), about 18.4 degrees, not 22.5.
float TBrushPenEvents::BlendAngle(float a, float b, float s) {
    const float ra = Wrap180(a) / kRadToDeg, rb = Wrap180(b) / kRadToDeg;
    const float x = std::cos(ra) + (std::cos(rb) - std::cos(ra)) * s;
    const float y = std::sin(ra) + (std::sin(rb) - std::sin(ra)) * s;
    return std::atan2(y, x) * kRadToDeg;
}

void TBrushPenEvents::Label(const char* name, const std::string& text) {
    if (Host.SetLabel) Host.SetLabel(name, text);
}

// Changes the angle in place: the preferred orientation is chosen first, then the result is pulled
// back towards the last angle, so a larger Smoothing keeps more of the old direction. Callers must
// store FLastTouchEllipseAngle afterwards, or the next blend starts from a stale angle.
void TBrushPenEvents::AngleStep(float& angle) {
    TBrushPenManager& m = *W.BrushPen;
    if (m.AnglePreference()) {
        const float preferred = m.PreferredOrientationSubsequence(angle);
        if (Host.SetTurnLabelRed) Host.SetTurnLabelRed(preferred != angle);
        angle = preferred;
    }
    const float s = m.Smoothing();
    if (s > 0.0f) angle = BlendAngle(angle, SceneCursor.FLastTouchEllipseAngle, s);
}

void TBrushPenEvents::OnBrushPenDown(const TCONTACT_DATA& Buffer, int) {
    if (!W.BrushPen || !Buffer.IsFinite()) return;
    TBrushPenManager& m = *W.BrushPen;
    Debug("OnBrushPenDOWN");
    BrushPenPressed = true;
    if (W.Stroke) W.Stroke->MySetFocus();
    const TVector2f cp = Host.ScreenToClient ? Host.ScreenToClient(static_cast<float>(std::nearbyint(Buffer.x)),
                                                                   static_cast<float>(std::nearbyint(Buffer.y)))
                                             : TVector2f(static_cast<float>(std::nearbyint(Buffer.x)),
                                                         static_cast<float>(std::nearbyint(Buffer.y)));
    const int px = static_cast<int>(std::nearbyint(cp.x)), py = static_cast<int>(std::nearbyint(cp.y));
    const float c = kCorner * (Host.DPIScale ? Host.DPIScale() : 1.0f);
    const float height = W.Host.ViewerSize ? static_cast<float>(W.Host.ViewerSize().Height) : 768.0f;
    // Client Y grows downwards, so the bottom corner is measured from the height. At a DPI scale
    // of 1.5 the corner is 120 pixels: with a height of 768, x below 120 and y above 648 clear the
    // artwork.
    if (static_cast<float>(px) < c && height - static_cast<float>(py) < c) {
        if (Host.ActionClearArtwork) Host.ActionClearArtwork();
        m.IsPressingIcon = true;
        Debug("BrushPen Clear pressed");
        return;
    }
    if (static_cast<float>(px) < c && static_cast<float>(py) < c) {
        if (Host.ActionUndo) Host.ActionUndo();
        m.IsPressingIcon = true;
        Debug("BrushPen Undo pressed");
        return;
    }
    m.IsPressingIcon = false;
    if (BrushHead && BrushHead->MainTuft().Surface->DirectEllipseMode) BrushHead->MainTuft().Surface->FlagOnStrokeDown = true;
    SceneCursor.BrushPenPresent = true;
    SceneCursor.SetPressure(0.0f);
    SceneCursor.Update(px, py);
    SceneCursor.FTouchEllipseAngle = static_cast<float>(Buffer.radian) * kRadToDeg;
    SceneCursor.FIsBrushPen = true;
    if (m.AnglePreference()) {
        SceneCursor.FTouchEllipseAngle = m.PreferredOrientationInit(SceneCursor.FTouchEllipseAngle);
        // Seeding the last angle as well lets the first move blend from this press, not from the
        // previous stroke.
        SceneCursor.FLastTouchEllipseAngle = SceneCursor.FTouchEllipseAngle;
    }
    const bool finger = Buffer.ObjectType == 2;
    if (!m.DirectEllipseMode && m.AutoSwitchSmallBrush) {
        // Types other than 6 and 1 leave the brush as it is, and the SmallBrushMode tests avoid
        // switching to the size already in use.
        if (Buffer.ObjectType == 6 && !m.SmallBrushMode)
            m.SwitchToBrushSmall();
        else if (Buffer.ObjectType == 1 && m.SmallBrushMode)
            m.SwitchToBrushBig();
    }
    // An ignored finger gets no pointer-down here, and OnBrushPenUp leaves early on the same test,
    // so the stroke sees no release without a press.
    if (finger && m.FingerMode == fmNone) return;
    if (m.FingerMode == fmErase) {
        // The flag records that a finger switched the eraser on. Only then does the next
        // non-finger press switch it off, so an eraser chosen in another way stays on when the pen
        // comes down.
        if (finger && !m.TriggeredEraserByObjType) {
            if (Host.SetFingerEraser) Host.SetFingerEraser(true);
            m.TriggeredEraserByObjType = true;
        } else if (!finger && m.TriggeredEraserByObjType) {
            if (Host.SetFingerEraser) Host.SetFingerEraser(false);
            m.TriggeredEraserByObjType = false;
        }
    }
    if (BrushHead && W.BrushPose) BrushHead->GetHeightFromPressureDelta(kPressureDelta, W.BrushPose->GLBrushHeight());
    m.UpdateSceneSpaceEllipse(W.Sim().Settings.Bool(TSettingsCtl::CheckBox_BrushPen_FillStrokeEnd));
    // Comes last, so the stroke starts with this contact's cursor position, angle and ellipse
    // already set.
    if (W.Stroke) W.Stroke->CatchAllPointerDown(ssLeft, px, py, ptPen);
}

void TBrushPenEvents::OnBrushPenMove(const TCONTACT_DATA& Buffer, int) {
    if (!W.BrushPen || !Buffer.IsFinite()) return;
    TBrushPenManager& m = *W.BrushPen;
    SceneCursor.FTouchEllipseAngle = static_cast<float>(Buffer.radian) * kRadToDeg;
    SceneCursor.FIsBrushPen = true;
    SceneCursor.SetTouchWidth(static_cast<float>(std::nearbyint(Buffer.axis_l)));
    SceneCursor.SetTouchHeight(static_cast<float>(std::nearbyint(Buffer.axis_s)));
    Label("Label_BrushPen_DetectedType", "Type: " + TBrushPenManager::ObjectTypeToString(Buffer.ObjectType));
    Label("Label_BrushPen_EllipseSize", Format("Touch: (%.0f, %.0f)", SceneCursor.FTouchWidth, SceneCursor.FTouchHeight));
    if (m.IsPressingIcon) return;
    // Same rounding as in DerivedTilt. Past this return the rounded long axis is not zero, which
    // the division for the "As" label relies on.
    if (std::nearbyint(100.0 * Buffer.axis_l) == 0.0) {
        Label("Label_BrushPen_InducedPressure", "(TchSize = 0)");
        return;
    }
    if (Host.SetCursorPos)
        Host.SetCursorPos(static_cast<int>(std::nearbyint(Buffer.x)), static_cast<int>(std::nearbyint(Buffer.y)));
    const bool finger = Buffer.ObjectType == 2;
    if (m.DirectEllipseMode && m.FingerMode == fmNone && finger) return;
    float& angle = SceneCursor.FTouchEllipseAngle;
    if (m.DirectEllipseMode) {
        SceneCursor.SetPressure(m.FixedBrushPressure);
        if (BrushHead) BrushHead->SetPressure(m.FixedBrushPressure);
        AngleStep(angle);
        SceneCursor.FLastTouchEllipseAngle = angle;
        return;
    }
    if (!m.IsControllingVirtualBrush()) {
        Label("Label_BrushPen_InducedPressure", "NOT controlling brush");
        return;
    }
    const float tilt = DerivedTilt(Buffer.axis_l, Buffer.axis_s);
    // A round contact has tilt 90 and so roll 0; the thinner the ellipse, the further the brush
    // leans.
    float roll = 90.0f - tilt;
    const float s = m.Smoothing();
    // Within one degree of upright the pose, turn and pressure are left as they were, as a nearly
    // round ellipse gives no dependable direction.
    if (std::isfinite(roll) && std::fabs(roll) > 1.0f) {
        AngleStep(angle);
        // Eases from the roll the scene node still holds, so it has to be read before
        // SetBrushOrientation overwrites it.
        if (s > 0.0f && W.Scene.DCBrushRoll) roll += (W.Scene.DCBrushRoll->RollAngle() - roll) * s;
        if (W.BrushPose) W.BrushPose->SetBrushOrientation(0.0f, roll, 0.0f);
        Label("Label_BrushPen_Turn", Format("Turn:%.1f\xC2\xB0", angle));
        if (W.Scene.DCBrushPenOrientation) W.Scene.DCBrushPenOrientation->SetTurnAngle(-angle);
        TSettingsModel& set = W.Sim().Settings;
        // Roll 30 gives a shift of 0.3, roll 90 about 0.557.
        set.SetValue(TBrushCtl::FrameSlider_Cursor_Shift, ((roll - 30.0f) / 70.0f) * 0.3f + 0.3f);
        if (m.IsScalingVirtualBrush) {
            const float p = SmoothStep(0.1f, 0.9f,
                                       static_cast<float>(Buffer.GetBrushSize()) * 0.01f *
                                           set.Float(TSettingsCtl::FrBarSpinEdit_BrushPenBrushScaleFactor));
            const float k = s > 0.0f ? s : 0.0f;
            // With p = 0.8, a previous pressure of 0.4 and s = 0.25 the result is 0.7. The label
            // below shows p, before this smoothing.
            const float pressure = p + (SceneCursor.FPressure - p) * k;
            SceneCursor.SetPressure(pressure);
            if (BrushHead) BrushHead->SetPressure(pressure);
            TTablet6DOF t;
            t.SetHover(0.0f);
            t.SetPressure(pressure);
            // Orientation is ignored because it was set above and t was given none. With
            // UsingWindowsAPI false the call sends no pointer move.
            if (W.BrushPose) W.BrushPose->SetBrushTablet6DOF(t, 0, true, true, false, false);
            Label("Label_BrushPen_InducedPressure", Format("Pressure: %.2f", p));
        }
    } else {
        const double l = std::nearbyint(100.0 * Buffer.axis_l);
        Label("Label_BrushPen_InducedPressure",
              Format(" As:%.1f Tilt: %.2f", std::nearbyint(100.0 * Buffer.axis_s) / l, roll));
    }
    SceneCursor.FLastTouchEllipseAngle = angle;
}

void TBrushPenEvents::OnBrushPenUp(const TCONTACT_DATA& Buffer, int aTouchCount) {
    if (!W.BrushPen || !Buffer.IsFinite()) return;
    TBrushPenManager& m = *W.BrushPen;
    Debug("OnBrushPenUP");
    if (m.IsPressingIcon) {
        m.IsPressingIcon = false;
        return;
    }
    if (Buffer.ObjectType == 2 && m.FingerMode == fmNone) return;
    if (m.Enabled() && W.Sim().Settings.Bool(TSettingsCtl::CheckBox_BrushPen_FillStrokeEnd)) {
        // A copy, because the release below still needs the contact's real position and angle.
        TCONTACT_DATA end = Buffer;
        m.MakeEndingEllipse(end);
        // The closing ellipse takes the normal move path; the scene ellipse, the posture and one
        // simulation step follow. All of it precedes the pressure reset, so it is done with the
        // brush still down.
        OnBrushPenMove(end, aTouchCount);
        m.UpdateSceneSpaceEllipse(true);
        if (W.BrushPose) W.BrushPose->UpdateBrushPosture(false, false);
        SimStepper.Step(0.0, false);
    }
    SceneCursor.FTouchEllipseAngle = static_cast<float>(Buffer.radian) * 57.2958f;
    SceneCursor.SetPressure(0.0f);
    const TVector2f cp = Host.ScreenToClient ? Host.ScreenToClient(static_cast<float>(std::nearbyint(Buffer.x)),
                                                                   static_cast<float>(std::nearbyint(Buffer.y)))
                                             : TVector2f(static_cast<float>(std::nearbyint(Buffer.x)),
                                                         static_cast<float>(std::nearbyint(Buffer.y)));
    if (W.Stroke)
        W.Stroke->CatchAllPointerUp(ssLeft | ssPen, static_cast<int>(std::nearbyint(cp.x)),
                                    static_cast<int>(std::nearbyint(cp.y)), ptPen);
    // The window's recovery from a brush-down (TDeviceFeeds::RecoverFromBrushDown's steps).
    if (BrushHead) BrushHead->RecoverFromBrushDown();
    if (Paper) Paper->OnStrokeUp();
    // Lets SetBrushTablet6DOF drive the brush again, which can return early while this flag is
    // set.
    if (W.BrushPose) W.BrushPose->FWaitUntilBrushUp = false;
    SceneCursor.ResetDownStates();
}

// Only finger contacts pass, and an unbound AllowMultiTouchGesture counts as consent. Move and up
// use the same gate.
void TBrushPenEvents::OnBrushPenMultiTouchDown(int X, int Y, int TouchID, int TouchCount, bool FromFinger) {
    if (!FromFinger || !W.Touch || !W.BrushPen) return;
    if (W.Touch->Host.AllowMultiTouchGesture && !W.Touch->Host.AllowMultiTouchGesture()) return;
    if (W.BrushPen->DebugMT && Console) Console->DebugMsg("WBP Manipulator " + std::to_string(TouchID) + " tmDown");
    W.Touch->GLSceneViewerTouchDown(X, Y, 100, 100, static_cast<uint32_t>(TouchID), TouchCount, false);
}

void TBrushPenEvents::OnBrushPenMultiTouchMove(int X, int Y, int TouchID, int TouchCount, bool FromFinger) {
    if (!FromFinger || !W.Touch || !W.BrushPen) return;
    if (W.Touch->Host.AllowMultiTouchGesture && !W.Touch->Host.AllowMultiTouchGesture()) return;
    if (W.BrushPen->DebugMT && Console) Console->DebugMsg("WBP Manipulator " + std::to_string(TouchID) + " tmMove");
    W.Touch->GLSceneViewerTouchMove(X, Y, 100, 100, static_cast<uint32_t>(TouchID), TouchCount, false);
}

void TBrushPenEvents::OnBrushPenMultiTouchUp(int X, int Y, int TouchID, int TouchCount, bool FromFinger) {
    if (!FromFinger || !W.Touch || !W.BrushPen) return;
    if (W.Touch->Host.AllowMultiTouchGesture && !W.Touch->Host.AllowMultiTouchGesture()) return;
    if (W.BrushPen->DebugMT && Console) Console->DebugMsg("WBP Manipulator " + std::to_string(TouchID) + " tmUp");
    W.Touch->GLSceneViewerTouchUp(X, Y, 100, 100, static_cast<uint32_t>(TouchID), TouchCount, false);
}

void TBrushPenEvents::OnBrushPenSwitchSize(int aObjectType) {
    TSettingsModel& s = W.Sim().Settings;
    const bool small = aObjectType == 6;
    // The scale factor's setter raises no change event here; the size slider's does.
    const float scale = s.Float(small ? TSettingsCtl::FrBarSpinEdit_BrushPen_Smoothing_BrushSmall
                                      : TSettingsCtl::FrBarSpinEdit_BrushPen_Smoothing_BrushBig);
    // Stored before the size slider changes, so whatever reacts to the size event already reads
    // the matching factor.
    s.SetValueSilently(TSettingsCtl::FrBarSpinEdit_BrushPenBrushScaleFactor, scale);
    s.SetValue(TBrushCtl::FrameSlider_Brush_Size, small ? 1 : 4);
}

} // namespace lw
