// The brush's pose in the main window's scene.
#include "uBrushPose.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "uBrushHead.h"
#include "uBrushParams.h"
#include "uConsole.h"
#include "uCursorManager.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSimStepper.h"
#include "uStrokeFrame.h"
#include "uTuft.h"

namespace lw {

namespace {
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
// Returns def for an unbound hook. R is taken from def, so the default's type decides the return
// type.
template <class R, class F> R Ask(const F& f, R def) {
    return f ? f() : def;
}
// GLM indexes by column: columns 0 to 2 of a node's matrix are its axes, including any scale, and
// column 3 is its position.
TVector3f Column(const glm::mat4& m, int i) {
    return TVector3f(m[i][0], m[i][1], m[i][2]);
}
} // namespace

TBrushPose::TBrushPose(TMainWindow& window) : W(window) {}

TVector3f TBrushPose::GetBrushPos() const {
    return Column(W.Scene.DCBrushPosAndViewAdjust->AbsoluteMatrix(), 3);
}

TVector3f TBrushPose::GetBrushBasePos() const {
    return Column(W.Scene.DCBrushTurnAndBase->AbsoluteMatrix(), 3);
}

T3DFrame TBrushPose::GetBrushFrame() const {
    const glm::mat4 m = W.Scene.DCBrushTurnAndBase->AbsoluteMatrix();
    T3DFrame f;
    f.e0 = glm::normalize(Column(m, 0));
    f.e1 = -glm::normalize(Column(m, 1)); // the brush points down
    f.e2 = glm::normalize(Column(m, 2));
    return f;
}

// The position is absolute, the angles are the nodes' own, and without a head the pressure reads
// 0. SetBrush6DOF takes the same fields back.
TBrushPost TBrushPose::GetBrush6DOF() const {
    TBrushPost p;
    p.Pos = GetBrushPos();
    p.Pitch = W.Scene.DCBrushPitch->PitchAngle();
    p.Roll = W.Scene.DCBrushRoll->RollAngle();
    p.Turn = W.Scene.DCBrushTurnAndBase->TurnAngle();
    p.Pressure = BrushHead ? BrushHead->Pressure() : 0.0f;
    return p;
}

void TBrushPose::GetStrokeFrame(TStrokeFrame& frame) const {
    frame.Command = 's';
    frame.BrushPost = GetBrush6DOF();
}

float TBrushPose::GLBrushHeight() const {
    return GetBrushPos().y;
}

void TBrushPose::SetGLBrushHeight(float y) {
    // The position node hangs under an unmoved group: its local Y is its absolute Y.
    W.Scene.DCBrushPosAndViewAdjust->Position.y = y;
}

// x > 0 gives 1 or 2, otherwise 3 or 4, with the even number for z > 0: (3, -2) is in 1. A zero
// counts as negative.
uint8_t TBrushPose::BrushQuarter() const {
    const TVector3f p = GetBrushPos();
    if (p.x > 0) return p.z > 0 ? 2 : 1;
    return p.z > 0 ? 4 : 3;
}

// ---------------------------------------------------------------------------------------------
// posture

void TBrushPose::UpdateBrushPosture(bool OnlyIfPosDeltaBigEnough, bool skipDeform) {
    if (!BrushHead || !SimStepper.StepEnabled) return;
    TBrushHead& h = *BrushHead;
    // Only the base's distance is tested, so a caller that may have changed just the angles passes
    // false, as RotateBrushDelta does.
    if (OnlyIfPosDeltaBigEnough && glm::length(GetBrushBasePos() - h.BaseOrigin()) < 0.0001f) return;
    if (h.UpdateInProgress()) return;
    const float baseY = GetBrushBasePos().y;
    const float radius = h.AbsoluteRadius();
    // Keeps the base at least one radius above y = 0: radius 2 and baseY 1.5 raise the brush by
    // 0.5. Frame, tip and base are read after this, or the head would get the height before the
    // lift.
    if (radius > baseY) W.Scene.DCBrushPosAndViewAdjust->Position.y += radius - baseY;
    const T3DFrame frame = GetBrushFrame();
    const TVector3f tip = GetBrushPos();
    const TVector3f base = GetBrushBasePos();
    const float pitch = W.Scene.DCBrushPitch->PitchAngle();
    const TSettingsModel& s = W.Sim().Settings;
    h.Update(frame, tip, base, pitch, skipDeform, s.Float(TSettingsCtl::FrameSlider_Stripe_Pos_Lerp),
             s.Bool(TSettingsCtl::CheckBox_Stripe_Footprint_Center));
}

void TBrushPose::UpdateBrushHeightByPressState(bool Pressed, bool Immediate) {
    if (!BrushHead) return;
    TBrushHead& h = *BrushHead;
    const float y = GLBrushHeight();
    const float down = h.GetDownHeight();
    // The lifted height is the starting case. A sprayer adds its source height and ignores Pressed
    // (without the hook, size 2 adds 7); otherwise a pressed brush takes the down height instead.
    float target = h.GetUpHeight(y, false);
    float rate = 0.2f;
    if (h.DepositionMode() == dmSprayer) {
        const float size = h.AbsoluteSize();
        target += Host.SprayerSourceHeight ? Host.SprayerSourceHeight(size) : size * 1.5f + 4.0f;
        rate = 0.05f;
    } else if (Pressed) {
        target = down;
    }
    // Each call closes a fixed share of the gap: from 10 towards 0 at rate 0.2 it goes to 8, then
    // to 6.4. Immediate jumps the whole way.
    SetGLBrushHeight(Immediate ? target : y + (target - y) * rate);
    // Derived from the new height, so it has to follow the move above; a sprayer keeps its own
    // pressure.
    if (!h.IsInSprayerMode()) h.SetPressure(h.GetPressureFromHeight(GLBrushHeight()));
    Run(Host.SetCursorPressure, h.Pressure());
}

void TBrushPose::UpdateBrushApparentSize(float BrushSize, float SceneScale) {
    FBrushApparentSize = SceneScale * BrushSize;
}

void TBrushPose::SetSprayerEmitting(bool IsEmitting) {
    if (!BrushHead) return;
    Run(Host.SetSprayerEmitting, IsEmitting, BrushHead->AbsoluteRadius());
}

void TBrushPose::OnTuftLengthChange() {
    if (!BrushHead) return;
    // The base sits one tuft length above the tip. This is set even before the window is
    // initialized; the height and physics steps below wait for that.
    W.Scene.DCBrushTurnAndBase->Position.y = BrushHead->Tufts->TuftLength();
    if (!W.Initialized) return;
    W.FKeepBrushShown = true;
    // A length a playing recording sets leaves the head to the recording: its next pose places the
    // longer or shorter tuft (no lift by the pointer's press state, no extra physics step), as the
    // replay tool plays it.
    if (Ask(W.Host.RecorderInControl, false)) return;
    UpdateBrushHeightByPressState(false, true);
    BrushHead->PhysicsUpdate(false);
}

// ---------------------------------------------------------------------------------------------
// pen and pose

void TBrushPose::SetBrushTablet6DOF(const TTablet6DOF& t, int Button, bool ignoreOrientation, bool MouseMode,
                                    bool UsingWindowsAPI, bool LNPCompatible) {
    // Turns one pen report into pressure, height, pose and clicks. The early returns below also
    // skip the button tracking at the end, so FPrevButton keeps the value of the last report that
    // got through.
    if (!BrushHead) return;
    TBrushHead& h = *BrushHead;
    // 1-2: the pressure reaches the head unless deposition is paused or the barrel button holds it.
    float pressure = t.FPressure;
    const bool debug = Ask(Host.DebugMode, false);
    // Changes the local value only: hover is folded into pressure here, while the tablet branch
    // passes the raw t.FPressure and t.FHover to GetHeightFromPressure.
    if (W.Modes.StylusInput.Mode == 1 || debug) {
        pressure = TBrushHead::NormalizedPressureFromPressureHover(
            t.FPressure, t.FHover, W.Modes.StylusInput.EffectiveHoverContribution);
        if (Host.ShowNormalizedPressure) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "Normalized pressure %.2f", pressure);
            Host.ShowNormalizedPressure(buf);
        }
    }
    if (!W.FPauseDeposition && !FBarrelButtonDown) h.SetPressure(pressure);
    // 3-5: who may drive the brush now.
    if (W.UserPanning) return;
    // An enabled eye dropper overrides all three blocks: hidden fader objects, a pending brush-up
    // and disabled driving.
    if (!Ask(Host.EyeDropperEnabled, false) &&
        (Ask(Host.FaderObjectsHidden, false) || FWaitUntilBrushUp || !W.BrushDrivingEnabled))
        return;
    if (MouseMode && !Ask(Host.CursorOverFocusedCanvas, true)) return;
    // 6: a lifted normal brush finds its height again.
    if (pressure == 0 && h.DepositionMode() != dmSprayer) AutoAdjustHeight();
    if (MouseMode) {
        const bool canStart = Ask(W.Host.CursorCanStartStroke, true);
        const bool driving = Ask(W.Host.IsCursorDrivingBrush, true);
        if (canStart && driving) {
            if (h.IsInSprayerMode())
                SetSprayerEmitting(h.Pressure() > 0);
            else
                SetGLBrushHeight(h.GetHeightFromPressureDelta(pressure, GLBrushHeight()));
            if (!ignoreOrientation) SetBrushOrientation(t.Pitch, t.Roll, 0);
            if (UsingWindowsAPI && !LNPCompatible && W.Pointer) {
                TVector2f p = Ask(Host.CursorClientPos, TVector2f(0.0f));
                if (Ask(Host.SubPixelAccuracy, false)) {
                    // Adds the pen's fraction of a pixel, with Y running the other way: cursor
                    // (100, 50) and t.Pos (12.7, 8.7) give (100.7, 49.3), which lround turns into
                    // (101, 49).
                    p.x += t.Pos[0] - std::floor(t.Pos[0]);
                    p.y -= t.Pos[1] - std::floor(t.Pos[1]);
                }
                // The held keys count here as for the mouse (Shift keeps the brush on the aid's ruler).
                TPointerShift keys;
                if (W.CursorManager) {
                    keys.Shift = W.CursorManager->ShiftPressed;
                    keys.Ctrl = W.CursorManager->CtrlPressed;
                }
                W.Pointer->OnBrushDriverMove(keys, static_cast<int>(std::lround(p.x)),
                                             static_cast<int>(std::lround(p.y)));
            }
        } else if (debug && Console) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "MOVE CursorCanStartStroke %d IsCursorDrivingBrush %d",
                          canStart ? 1 : 0, driving ? 1 : 0);
            Console->DebugMsg(buf);
        }
    } else {
        // Tablet mode: the pen's place on the tablet maps onto the table under the paper. The pose
        // carries the pressure the head holds now (kept from above, or held by the barrel button).
        TBrushPost post;
        const float tw = W.Scene.GLTable->Width;
        const float td = W.Scene.GLTable->Height;
        // Maps 0..1 onto a table centred on the origin, with Y flipped: (0.75, 0.25) on a 100 by
        // 60 table is x = 25, z = 15.
        post.Pos.x = (t.Pos[0] - 0.5f) * tw;
        post.Pos.z = (0.5f - t.Pos[1]) * td;
        post.Pos.y =
            h.GetHeightFromPressure(t.FPressure, t.FHover, W.Modes.StylusInput.EffectiveHoverContribution);
        post.Pitch = t.Pitch;
        post.Roll = t.Roll;
        post.Turn = t.Turn;
        post.Pressure = h.Pressure();
        SetBrush6DOF(post, ignoreOrientation, true);
    }
    // 9: the pen's second button acts as a right click.
    if (FPrevButton == 0 && Button == 2) {
        FButton2DownPos[0] = t.Pos[0];
        FButton2DownPos[1] = t.Pos[1];
        FButton2Held = true;
        FButton2Moved = false;
    }
    if (FButton2Held && std::hypot(t.Pos[0] - FButton2DownPos[0], t.Pos[1] - FButton2DownPos[1]) > 0.01f)
        FButton2Moved = true;
    if (FPrevButton == 2 && Button == 0) {
        if (!FButton2Moved && W.FMouseControlMode == mcScreenSpace) Run(Host.RightClickAssignment);
        FButton2Held = false;
        FButton2Moved = false;
    }
    // Comes last, because the button tests above compare against the previous report.
    FPrevButton = Button;
}

// Applies the pose, or none of it while driving is disabled or deposition is paused.
void TBrushPose::SetBrush6DOF(const TBrushPost& p, bool ignoreOrientation, bool) {
    if (!W.BrushDrivingEnabled || W.FPauseDeposition) return;
    W.Scene.DCShadowingObjects->Visible = true;
    if (!ignoreOrientation) SetBrushOrientation(p.Pitch, p.Roll, p.Turn);
    SetBrushPos(p.Pos);
    if (BrushHead) BrushHead->SetPressure(p.Pressure);
    Run(Host.ResetIdle);
}

void TBrushPose::AutoAdjustHeight() {
    if (!BrushHead) return;
    TBrushHead& h = *BrushHead;
    // Positive when the lowest point is below its target, the ground plus the minimum separation.
    const float gap = h.GroundLevel.GetCollision() + h.MinBrushPaperSeparation() - h.LowestHeight();
    const float y = GLBrushHeight();
    // The step grows with the height above the head's length: y = 12, length 10 and scale 1 give
    // 0.02 * 21 = 0.42; at or below that length it is 0.02.
    const float step = 0.02f * (std::max(y - h.AbsoluteLength(), 0.0f) * 10.0f + 1.0f) * h.MaxDimScale();
    // A gap no larger than one step is left alone, so the height neither overshoots nor swings
    // around its target.
    if (gap - step > 0)
        SetGLBrushHeight(y + step);
    else if (gap + step < 0)
        SetGLBrushHeight(y - step);
}

void TBrushPose::ApplyPressureToHeight(float aNormalizedPressure) {
    if (!BrushHead) return;
    // Settles the height first, as the height for the pressure is worked out from the current one.
    AutoAdjustHeight();
    SetGLBrushHeight(BrushHead->GetHeightFromPressureDelta(aNormalizedPressure, GLBrushHeight()));
}

void TBrushPose::InitBrushPosture() {
    if (!BrushHead) return;
    // The lean comes first, so that the height adjustment and the straightening work on the new
    // orientation.
    SetBrushOrientation(-18.0f, -23.0f, 0.0f);
    // A head that is straight already skips its own height adjustment, so it is asked for here.
    if (BrushHead->Host.AdjustBrushHeightAboveSurface) BrushHead->Host.AdjustBrushHeightAboveSurface();
    BrushHead->Straighten(true);
}

// The angles are absolute and go in unclamped. Only the scene nodes change; the head gets the new
// pose when UpdateBrushPosture runs.
void TBrushPose::SetBrushOrientation(float Pitch, float Roll, float Turn) {
    W.Scene.DCBrushPitch->SetPitchAngle(Pitch);
    W.Scene.DCBrushRoll->SetRollAngle(Roll);
    W.Scene.DCBrushTurnAndBase->SetTurnAngle(Turn);
}

void TBrushPose::RotateBrushDelta(float dPitch, float dRoll, float dTurn) {
    // Pitch and roll stop at 90 either way: 80 plus 20 gives 90. Turn has no limit.
    W.Scene.DCBrushPitch->SetPitchAngle(
        std::clamp(W.Scene.DCBrushPitch->PitchAngle() + dPitch, -90.0f, 90.0f));
    W.Scene.DCBrushRoll->SetRollAngle(std::clamp(W.Scene.DCBrushRoll->RollAngle() + dRoll, -90.0f, 90.0f));
    W.Scene.DCBrushTurnAndBase->SetTurnAngle(W.Scene.DCBrushTurnAndBase->TurnAngle() + dTurn);
    UpdateBrushPosture(false, true);
}

void TBrushPose::SetBrushPos(const TVector3f& aPos) {
    W.Scene.DCBrushPosAndViewAdjust->Position = aPos;
}

// Keeps the current height, unlike SetBrushPos.
void TBrushPose::SetBrushPos2D(float PosX, float PosZ) {
    W.Scene.DCBrushPosAndViewAdjust->Position.x = PosX;
    W.Scene.DCBrushPosAndViewAdjust->Position.z = PosZ;
}

// PosDeltaY moves along scene Z, in the plane of the paper. The head gets just the new frame and
// base, without the checks and the lift of UpdateBrushPosture.
void TBrushPose::ShiftBrushPos(float PosDeltaX, float PosDeltaY, bool UpdateBrushMesh) {
    W.Scene.DCBrushPosAndViewAdjust->Position.x += PosDeltaX;
    W.Scene.DCBrushPosAndViewAdjust->Position.z += PosDeltaY;
    if (UpdateBrushMesh && BrushHead) BrushHead->UpdatePosForEffect(GetBrushFrame(), GetBrushBasePos());
}

} // namespace lw
