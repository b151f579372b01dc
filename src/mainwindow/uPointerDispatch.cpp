// Pointer-move dispatch over the canvas.
#include "uPointerDispatch.h"

#include <cmath>

#include "uCursorManager.h"
#include "uGLScene.h"
#include "uMainScene.h"
#include "uViewControl.h"

namespace lw {

namespace {
// Routes each canvas pointer move to one action and keeps the button and drag state that choice
// depends on. OnPointerDown seeds the start points in the view and picks the pan mode,
// OnBrushDriverMove turns successive positions into deltas and returns at the first drag that
// claims them, and OnPointerUp clears the flags. A move no drag claims falls through to brush
// placement, then cursor choice. Host callbacks may be empty: Run then does nothing and Ask
// returns the given default.
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
template <class R, class F> R Ask(const F& f, R def) {
    return f ? f() : def;
}
} // namespace

TPointerDispatch::TPointerDispatch(TMainScene& scene, TViewControl& view, TCursorManager& cursors)
    : FScene(scene), FView(view), FCursors(cursors) {}

TPointerMoveResult TPointerDispatch::OnBrushDriverMove(const TPointerShift& shift, int x, int y) {
    // This returns before FPos changes, so an ignored touch adds nothing to the next FDelta.
    if (shift.Touch && !Ask(Host.OneFingerTouchMode, false)) return pmIgnored;
    glm::vec2 projected;
    // The aid is called on every accepted move, Shift or not, because it stands first in the
    // condition. Only with Shift does its projected point replace x and y.
    if (Host.AidPointerMove && Host.AidPointerMove(shift, x, y, projected) && shift.Shift) {
        x = static_cast<int>(std::lround(projected.x));
        y = static_cast<int>(std::lround(projected.y));
    }
    // The order matters: the old position is saved before it is overwritten. A move from (100, 50)
    // to (104, 47) gives an FDelta of (4, -3).
    FLastPos = FPos;
    FPos = {x, y};
    FDelta = FPos - FLastPos;
    LeftDown = shift.Left;

    Run(Host.PlaceDotCursor, static_cast<float>(x), static_cast<float>(y));
    const bool interacting = FCursors.InInteractState();
    Run(Host.BrushTempHide, interacting);
    Run(Host.EyeDropperOnMouseMove);
    if (Ask(Host.PenTiltAvailable, false) && !shift.Shift && !shift.Ctrl) RightMouseButtonDown = false;

    if (RightMouseButtonDown) {
        if (shift.Ctrl && Ask(Host.UserLevelDev, false)) {
            FView.SetViewAngleDelta(static_cast<float>(FDelta.x), static_cast<float>(FDelta.y), true, false);
            FView.InZoomToAll = -1;
            Run(Host.RenderNow);
            return pmTiltView;
        }
        // With an FDelta of (4, -3), Shift passes the angles (0, 0, -4) and a plain drag passes
        // (3, -4, 0).
        if (shift.Shift)
            FView.AddBrushRigAngles(0, 0, -static_cast<float>(FDelta.x));
        else
            FView.AddBrushRigAngles(-static_cast<float>(FDelta.y), -static_cast<float>(FDelta.x), 0);
        RightDragRotatedBrush = true;
        return pmBrushRig;
    }
    if (FCursors.MoveKeyPressed && shift.Left && !FIsMultiTouch) {
        // TranslateBegin runs once per drag, on its first move; OnPointerUp pairs it with
        // TranslateEnd.
        if (!FLayerPanStarted) {
            FLayerPanStarted = true;
            Run(Host.TranslateBegin, Ask(Host.ApplyAllLayers, false));
        }
        FView.DoPanLayer(FPos.x, FPos.y, Ask(Host.ApplyAllLayers, false));
        Run(Host.RenderNow);
        return pmPanLayer;
    }
    if (UserPanning && !FSPanningLayer) {
        FView.DoPanning(FView.FPanningLastPos, FPos);
        // Moving the pan origin on makes each step cover only the distance since the last one.
        FView.FPanningLastPos = FPos;
        Run(Host.RenderNow);
        return pmPanView;
    }
    if (MouseTwistingBrush) {
        FView.AddBrushRigAngles(0, 0, static_cast<float>(FDelta.x));
        return pmTwistBrush;
    }
    if (FCursors.RotateState() && shift.Left) {
        FView.DoRotateView(FPos.x, FPos.y);
        return pmRotateView;
    }
    if (FCursors.ZoomState() && shift.Left) {
        FView.DoZoomDrag(FPos.x, FPos.y);
        return pmZoomView;
    }
    if (Ask(Host.AidAngleKeyHeld, false) && shift.Left) {
        // The aid turns about the viewer's centre; the default size puts it at (512, 384).
        const TDim2D vs = Ask(FView.Host.ViewerSize, TDim2D{1024, 768});
        Run(Host.RotateAid,
            DeriveRotateAngleDelta(static_cast<float>(FLastPos.x), static_cast<float>(FLastPos.y),
                                   static_cast<float>(FPos.x), static_cast<float>(FPos.y),
                                   glm::vec2(vs.Width / 2, vs.Height / 2), AidRotateTravel));
        return pmAidAngle;
    }
    TPointerMoveResult result = pmCursorOnly;
    const bool driving = Ask(Host.IsCursorDrivingBrush, true);
    if (driving && !BrushHeldAtRelease) {
        if (!MouseControlSceneSpace || Ask(Host.PenInProximity, false)) {
            SetBrushPosFromCursorPos(x, y, Ask(Host.StylusShift, 0.0f), FBrushApparentSize);
            result = pmBrush;
        } else if (shift.Left) {
            // Scene-space control moves the brush by deltas, and only with the left button held:
            // 100 pixels add 0.5. Vertical travel changes z with Shift and y, inverted, without
            // it.
            glm::vec3& p = FScene.DCBrushPosAndViewAdjust->Position;
            if (shift.Shift)
                p += glm::vec3(static_cast<float>(FDelta.x) * 0.005f, 0.0f,
                               static_cast<float>(FDelta.y) * 0.005f);
            else
                p += glm::vec3(static_cast<float>(FDelta.x) * 0.005f, -static_cast<float>(FDelta.y) * 0.005f,
                               0.0f);
            result = pmBrush;
        }
    }
    if (!FCursors.InInteractState()) {
        if (!driving || Ask(Host.BrushUILevel, 2) <= 1 || Ask(Host.BrushFadedOut, false))
            Run(Host.SetViewerCursor, Ask(Host.BrushPenStroking, false) ? crNone : crDefault);
        else
            Run(Host.SetViewerCursor, FCursors.SceneCursor());
    }
    return result;
}

void TPointerDispatch::OnPointerDown(const TPointerShift& shift, int x, int y) {
    // Both positions start at the press, so the first move's delta is measured from there.
    FPos = FLastPos = {x, y};
    FView.FStartPt = {x, y};
    FView.FStartSceneScale = FView.SceneScale();
    FView.FPanningLastPos = {x, y};
    FView.FRotatePrev = {x, y};
    AidRotateTravel = 0;
    LeftDown = shift.Left;
    if (shift.Right) RightMouseButtonDown = true;
    // Sampled at the press, so the kind of drag does not change if the key is let go midway.
    FSPanningLayer = FCursors.MoveKeyPressed;
    UserPanning = (shift.Middle || (shift.Left && FCursors.PanKeyPressed)) && !FCursors.RotateState() &&
                  !FCursors.ZoomState() && !FCursors.MoveKeyPressed;
}

// The shift argument must hold the buttons still down, not the one released; a button missing from
// it counts as up.
void TPointerDispatch::OnPointerUp(const TPointerShift& shift, int, int) {
    if (!shift.Right) RightMouseButtonDown = false;
    if (!shift.Left) LeftDown = false;
    if (!shift.Left && !shift.Middle) UserPanning = false;
    if (FLayerPanStarted && !shift.Left) {
        FLayerPanStarted = false;
        Run(Host.TranslateEnd);
    }
    FSPanningLayer = false;
}

glm::vec3 TPointerDispatch::GetBrushPosFromCursorPos(int x, int y) const {
    return FView.GetScenePosFromCursorPos(x, y);
}

void TPointerDispatch::SetBrushPosFromCursorPos(int x, int y, float maxStylusShift, float) {
    try {
        const glm::vec3 e1 = Ask(Host.BrushBaseAxisE1, glm::vec3(1, 0, 0));
        // The brush is shifted along its base axis by stylus shift times tuft length: axis (1, 0,
        // 0), shift 0.5 and length 2 add 1 to x. The stamp effector gets the point without this
        // offset. If the screen point misses the table, neither moves.
        const glm::vec3 offset = e1 * (maxStylusShift * Ask(Host.TuftLength, 0.0f));
        glm::vec3 p;
        if (FView.ScreenPosToTable(static_cast<float>(x), static_cast<float>(y), p)) {
            SetBrushPos2D(p.x + offset.x, p.z + offset.z);
            Run(Host.StampEffectorFollow, glm::vec2(p.x, p.z));
        }
    } catch (...) {
        // the brush stays where it was
    }
}

// Only x and z are written; the brush's height in y stays as it is.
void TPointerDispatch::SetBrushPos2D(float x, float z) {
    FScene.DCBrushPosAndViewAdjust->Position.x = x;
    FScene.DCBrushPosAndViewAdjust->Position.z = z;
}

bool TPointerDispatch::CursorCanStartStroke(bool onHudIcon, bool hudMenuVisible) {
    if (Host.EyeDropperEnabled && Host.EyeDropperEnabled()) return false;
    if (onHudIcon || FCursors.InInteractState() || hudMenuVisible) return false;
    return !FCursors.ActiveLayerNotVisible;
}

} // namespace lw
