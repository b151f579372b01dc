/*
 * Turns contact events into canvas actions by routing them to the HUD icons, the stroke funnel,
 * the manipulation processor and the three-finger dragger. Down and up events keep the set of live
 * contacts. The number of contacts reported with an event mostly decides the route: one stands for
 * the left button, two move the view, three swipe. The manipulator answers through
 * GLSceneViewerManipulate, which changes the view and cancels a stroke that is still open. The two
 * sides share FIsMultiTouch, so the touch handlers must set it before they feed the manipulator.
 */
#include "uTouchInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <glm/trigonometric.hpp>

#include "uGLLines.h"
#include "uGLScene.h"

#include "uBrushHead.h"
#include "uBrushPen.h"
#include "uBrushPose.h"
#include "uConsole.h"
#include "uCursorManager.h"
#include "uMainScene.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPointerDispatch.h"
#include "uPointerToStroke.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uShortcuts.h"
#include "uUndoManager.h"

namespace lw {

namespace {
void Debug(const char* s) {
    if (Console) Console->DebugMsg(s);
}
} // namespace

// Sizes arrive in hundredths, so 2450 prints as 24.50. snprintf cuts a line longer than the buffer
// instead of overrunning it.
void TTouchInput::LogTouch(const char* What, int X, int Y, int TouchWidth, int TouchHeight, uint32_t TouchID,
                           int TouchCount, bool FromPen) const {
    if (!DebugTouch || !Console) return;
    char line[160];
    std::snprintf(line, sizeof line, "Touch %s id %u at (%d, %d) size %.2f x %.2f, %d contact(s)%s", What, TouchID, X,
                  Y, TouchWidth / 100.0, TouchHeight / 100.0, TouchCount, FromPen ? " (pen)" : "");
    Console->Display(line, 3); // blue
}

// The window's FDPIScale must already be positive here, because the dragger's Init throws
// ELumiwash on zero or less. The window is held by reference and must outlive this object.
TTouchInput::TTouchInput(TMainWindow& window) : W(window) {
    Gesture3FingerSwipe.SetDragType(dtLeftRight);
    // The accumulated steps are passed on by reference, so that OnThreeFingerSwipe can zero the
    // dragger's own counter.
    Gesture3FingerSwipe.FOnDoDrag = [this](float dx, float dy, float& sx, float& sy) {
        OnThreeFingerSwipe(dx, dy, sx, sy);
    };
    Gesture3FingerSwipe.Init(W.FDPIScale);
}

TTouchInput::~TTouchInput() {
    // The callback captures this. Members such as FContactsDown are destroyed before the
    // manipulator, so an event raised during its teardown must not find the callback still bound.
    if (Manipulator) Manipulator->OnManipulate = nullptr;
}

void TTouchInput::CreateManipulator(const TManipulator::TProcessorFactory& Factory) {
    Manipulator = std::make_unique<TManipulator>(Factory);
    Manipulator->OnManipulate = [this](float X, float Y, float tdx, float tdy, float sd, float ed, float rd,
                                       float ctx, float cty, float cs, float ce, float cr) {
        GLSceneViewerManipulate(X, Y, tdx, tdy, sd, ed, rd, ctx, cty, cs, ce, cr);
    };
}

bool TTouchInput::MultiTouchAllowed() const {
    // An unbound hook counts as permission, so two-finger gestures work without a host.
    return !Host.AllowMultiTouchGesture || Host.AllowMultiTouchGesture();
}

// Keeps extra fingers that land during a painted stroke from starting or feeding a swipe.
bool TTouchInput::OneFingerPaintStroking() const {
    return W.Modes.OneFinger.OneFingerPaints && BrushHead && BrushHead->IsStroking();
}

bool TTouchInput::SwipeEnabled() const {
    return W.Shortcuts && W.Shortcuts->Checked(sc3FingerSwipe);
}

void TTouchInput::TouchSize(int TouchWidth, int TouchHeight) {
    // A width of 2450 is stored as 24.5. Clearing FIsBrushPen below also matters to
    // DGL_TouchCursorRender, which draws no ring while that flag is set.
    const float w = static_cast<float>(TouchWidth) / 100.0f, h = static_cast<float>(TouchHeight) / 100.0f;
    // A contact size that is no number keeps the last one.
    if (std::isfinite(w) && std::isfinite(h)) {
        SceneCursor.SetTouchWidth(w);
        SceneCursor.SetTouchHeight(h);
    }
    SceneCursor.FIsBrushPen = false;
}

// PlaceTouchCursor creates the node hidden, so this has to run after it for a mode that is already
// on to show the ring. Before that the node is null and just the host is told.
void TTouchInput::OnOneFingerTouchModeChange() {
    const bool on = W.Modes.OneFinger.OneFingerPaints;
    if (Host.ShowOneFingerControls) Host.ShowOneFingerControls(on);
    if (DGL_TouchCursor) DGL_TouchCursor->Visible = on;
}

void TTouchInput::PlaceTouchCursor(TGLDummyCube& root) {
    if (DGL_TouchCursor) return;
    int tail = root.ChildCount();
    // Finds the first of the HUD and paint layer nodes. With neither present, tail stays at the
    // child count and the loop at the end moves nothing.
    for (int i = 0; i < root.ChildCount(); ++i)
        if (&root.Child(i) == W.Scene.DCHUD || &root.Child(i) == W.Scene.DGLPaintLayer) tail = std::min(tail, i);
    const int before = root.ChildCount();
    DGL_TouchCursor = &root.AddChild<TGLDirectOpenGL>("DGL_TouchCursor");
    DGL_TouchCursor->Visible = false;
    DGL_TouchCursor->OnRender = [this](const TGLRenderInfo&) { DGL_TouchCursorRender(); };
    FTouchCursorLine = &DGL_TouchCursor->AddChild<TGLLines>("DGL_TouchCursorLine");
    FTouchCursorLine->LineWidth = 4.0f;
    FTouchCursorLine->LineColor = glm::vec4(0.0f, 0.0f, 1.0f, 0.2f);
    // Moves the nodes from tail onwards behind the new one and keeps their order. With children A,
    // HUD, Paint and the new Cursor, tail is 1 and before is 3: the first pass gives A, Paint,
    // Cursor, HUD, the second A, Cursor, HUD, Paint. The index stays at tail because each removal
    // shifts the next node into that place.
    for (int k = tail; k < before; ++k)
        root.AdoptChild(root.RemoveChild(&root.Child(tail)));
}

void TTouchInput::DGL_TouchCursorRender() {
    if (!FTouchCursorLine) return;
    std::vector<glm::vec3>& nodes = FTouchCursorLine->Nodes;
    // Emptied before the checks, so that an early return leaves no ring from the previous frame.
    nodes.clear();
    const bool touch = W.Stroke && W.Stroke->FLastPointerIsTouch;
    if (!(touch || SceneCursor.FIsBrushPen) || SceneCursor.FTouchWidth <= 0.0f || SceneCursor.FIsBrushPen) return;
    const float rx = SceneCursor.FTouchWidth / 2.0f, ry = SceneCursor.FTouchHeight / 2.0f;
    const float cx = static_cast<float>(SceneCursor.FPos.X), cy = static_cast<float>(SceneCursor.FPos.Y);
    glm::vec3 last{0.0f};
    // The end value is included to close the ring: 33 points make 32 segments, stored as 64 nodes
    // because each segment carries both of its ends.
    for (int i = 0; i <= kTouchCursorSegments; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kTouchCursorSegments;
        // The ring is laid out in cursor pixels and converted point by point, so it keeps the
        // contact's size on the screen when the view is zoomed or turned.
        const glm::vec3 p = W.View.GetScenePosFromCursorPos(static_cast<int>(std::lround(cx + rx * std::cos(a))),
                                                            static_cast<int>(std::lround(cy + ry * std::sin(a))));
        if (i > 0) {
            nodes.push_back(last);
            nodes.push_back(p);
        }
        last = p;
    }
}

void TTouchInput::SetDPIScale(float Scale) {
    // At scale 1.5 a full step is 225 pixels, so a swipe of 0.2 steps takes 45. A scale of zero or
    // less throws here, before the touch modifier is changed.
    Gesture3FingerSwipe.SetDPIScale(Scale);
    TouchModifier.SetDPIScale(Scale);
}

void TTouchInput::OnThreeFingerSwipe(float, float, float& FDragStepX, float&) {
    // Left is positive: at scale 1, a drag from X 400 to 368 gives 32 / 150, about 0.21, which is
    // past the 0.2 step. Zeroing the counter after a handled swipe makes the next one need the
    // full travel again; otherwise it keeps adding up.
    if (W.Shortcuts && W.Shortcuts->ThreeFingerSwipe(FDragStepX)) FDragStepX = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// touch events

void TTouchInput::GLSceneViewerTouchDown(int X, int Y, int TouchWidth, int TouchHeight, uint32_t TouchID,
                                         int TouchCount, bool FromPen) {
    Debug(FromPen ? "GLSceneViewerTouchDown (Pen)" : "GLSceneViewerTouchDown");
    LogTouch("down", X, Y, TouchWidth, TouchHeight, TouchID, TouchCount, FromPen);
    if (Host.ReleaseViewButtons) Host.ReleaseViewButtons();
    // The contact that brings the count to two (however many land in one event) is the two-finger
    // press: the double tap counts it once.
    FContactsDown.insert(TouchID);
    const bool secondFingerLanded = TouchCount == 2 && FContactsDown.size() == 2;
    if (W.HUD) {
        if (TouchCount == 1) W.HUD->TouchDown(X, Y);
        // A press on an icon starts neither a stroke nor a gesture. The contact is already in
        // FContactsDown by now, so its release is still accepted.
        if (W.HUD->Icons.IsCursorOnAnyIcon(X, Y)) return;
    }
    TouchSize(TouchWidth, TouchHeight);
    TOneFingerTouchMode& one = W.Modes.OneFinger;
    if (TouchCount == 1) {
        // The id is stored as a signed number; the release makes the same cast before comparing,
        // so large ids still match.
        one.FirstTouchID = static_cast<int32_t>(TouchID);
        one.OneFingerDown = true;
    }
    FIsMultiTouch = TouchCount == 2;
    if (W.HUD && secondFingerLanded) {
        TDoublePresser& presser = W.HUD->TwoFingerTapPresser;
        TShortcutRow* row = W.Shortcuts ? W.Shortcuts->FindRow("Fr2FingerDoubleTap") : nullptr;
        const bool brushPen = W.BrushPen && W.BrushPen->Enabled();
        // The row and brush-pen conditions come first, so the presser is not asked when there is
        // nothing to run.
        if (row && row->IsAssignedTask() && !brushPen && presser.JustPressed()) {
            row->PerformAssignment();
            presser.CancelSingleTap = true;
        }
    }
    // The dragger takes this contact's id and ignores moves that carry another, so the other two
    // fingers add nothing to the swipe.
    if (TouchCount == 3 && SwipeEnabled() && !OneFingerPaintStroking())
        Gesture3FingerSwipe.UIOnMouseDown(X, Y, TouchID);
    if (W.HUD) W.HUD->Fader.SetTouchInput(true);
    W.ResetIdle();
    // The pause lasts until an accepted release clear of the icons, or until OnTouchCancel.
    if (TouchCount == 2 && W.NonIdleFPS < 100.0f) W.Sim().WPauseSimForTouchManipulation = true;
    SceneCursor.Update(X, Y);
    if (W.Pointer && W.BrushPose) {
        const float shift = W.Stroke && W.Stroke->StylusShift ? W.Stroke->StylusShift() : 0.0f;
        W.Pointer->SetBrushPosFromCursorPos(X, Y, shift, W.BrushPose->FBrushApparentSize);
    }
    if (one.OneFingerPaints) {
        // A second finger turns painting into a view gesture, so the brush, the paper, the button
        // states and the stroke are all brought up before the manipulator below receives the
        // contact.
        if (TouchCount == 2) {
            if (W.BrushPose) W.BrushPose->FWaitUntilBrushUp = false;
            // The window's recovery from a brush-down (TDeviceFeeds::RecoverFromBrushDown's steps).
            if (BrushHead) BrushHead->RecoverFromBrushDown();
            if (Paper) Paper->OnStrokeUp();
            if (W.BrushPose) W.BrushPose->FWaitUntilBrushUp = false;
            SceneCursor.ResetDownStates();
            if (W.Stroke) W.Stroke->GetBrushUp();
        }
    } else if (W.CursorManager) {
        W.CursorManager->SingleTouchPanning = true;
    }
    if (TouchCount != 2 && W.HUD)
        W.HUD->Fader.SetTempHide(one.OneFingerPaints ? false
                                                     : (W.CursorManager && W.CursorManager->InInteractState()));
    if (Manipulator) {
        if (MultiTouchAllowed()) {
            Debug("Manipulator tmDown");
            Manipulator->DoTouch(X, Y, TouchID, tmDown);
        }
        // A third contact takes the touches away from pan and pinch, even when gestures are not
        // allowed at the moment.
        if (TouchCount > 2) Manipulator->DoTouch(X, Y, TouchID, tmCancel);
    }
    // Set after the double-tap check above, so that a press is not tested against its own mark.
    if (W.HUD && secondFingerLanded) W.HUD->TwoFingerTapPresser.SetJustPressed(true);
    // The first finger alone stands for the left button (the stroke funnel decides what it does).
    if (TouchCount == 1 && !FromPen && W.Stroke) {
        // Remembered so that the release or a cancel can undo exactly this press; a pen contact
        // does not set it.
        FFirstFingerPressed = true;
        W.Stroke->GLSceneViewerMouseDown(pbLeft, ssLeft | ssTouch, X, Y);
    }
}

void TTouchInput::GLSceneViewerTouchMove(int X, int Y, int TouchWidth, int TouchHeight, uint32_t TouchID,
                                         int TouchCount, bool FromPen) {
    LogTouch("move", X, Y, TouchWidth, TouchHeight, TouchID, TouchCount, FromPen);
    FIsMultiTouch = TouchCount == 2;
    if (W.HUD && W.HUD->Icons.IsCursorOnAnyIcon(SceneCursor)) return;
    TouchSize(TouchWidth, TouchHeight);
    if (W.Stroke) W.Stroke->FLastPointerIsTouch = true;
    if (TouchCount == 3 && SwipeEnabled() && !OneFingerPaintStroking())
        Gesture3FingerSwipe.UIOnMouseMove(X, Y, TouchID);
    if (Manipulator && MultiTouchAllowed()) {
        const TSettingsModel& s = W.Sim().Settings;
        // Two fingers need the multi-touch setting. One finger pans if its own setting is on and
        // the finger is not painting, so the same move cannot both paint and pan.
        const bool two = TouchCount == 2 && s.Bool(TSettingsCtl::CheckBox_Multitouch_Gesture);
        const bool onePan = TouchCount == 1 && s.Bool(TSettingsCtl::RadioButton_OneFinger_Pan) &&
                            !W.Modes.OneFinger.OneFingerPaints;
        if (two || onePan) Manipulator->DoTouch(X, Y, TouchID, tmMove);
    }
    if (TouchCount == 2) {
        if (W.HUD) W.HUD->Fader.SetTempHide(true);
    } else if (!FromPen && W.Stroke) {
        W.Stroke->CatchAllPointerMove(ssLeft | ssTouch, X, Y, ptTouch, TouchWidth, TouchHeight, TouchID);
    }
}

void TTouchInput::GLSceneViewerTouchUp(int X, int Y, int TouchWidth, int TouchHeight, uint32_t TouchID,
                                       int TouchCount, bool FromPen) {
    LogTouch("up", X, Y, TouchWidth, TouchHeight, TouchID, TouchCount, FromPen);
    // A release of a contact that never went down is no touch of this canvas.
    if (FContactsDown.erase(TouchID) == 0) return;
    // Read before the flag is cleared. Another finger lifting first leaves the press open.
    const bool firstFinger = FFirstFingerPressed && static_cast<int32_t>(TouchID) == W.Modes.OneFinger.FirstTouchID;
    if (firstFinger) {
        FFirstFingerPressed = false;
        // Sent before the icon check, which may return early; otherwise a stroke that ends over an
        // icon would keep its button pressed.
        if (W.Stroke) W.Stroke->GLSceneViewerMouseUp(pbLeft, ssTouch, X, Y);
    }
    if (W.HUD && W.HUD->Icons.IsCursorOnAnyIcon(SceneCursor)) return;
    TouchSize(TouchWidth, TouchHeight);
    if (W.HUD) W.HUD->Fader.SetTouchInput(true);
    W.Modes.OneFinger.OneFingerDown = false;
    W.Sim().WPauseSimForTouchManipulation = false;
    FIsMultiTouch = TouchCount == 2;
    if (TouchCount == 3 && SwipeEnabled() && !OneFingerPaintStroking()) Gesture3FingerSwipe.UIOnMouseUp();
    // Not tied to MultiTouchAllowed, so a contact taken earlier is let go even if permission has
    // changed since.
    if (Manipulator) Manipulator->DoTouch(X, Y, TouchID, tmUp);
    if (TouchCount == 2 && W.HUD) {
        W.HUD->TwoFingerTapPresser.TwoFingerJustUp = true;
        Debug("DoubleTap.TwoFingerJustUp := true");
    }
    if (W.CursorManager) W.CursorManager->SingleTouchPanning = false;
    if (TouchCount == 2) {
        if (W.Stroke) W.Stroke->GetBrushUp();
    } else if (W.HUD && !FromPen) {
        // Lifted over the icon it pressed, the finger taps it on the next frame.
        W.HUD->TouchUp(X, Y);
        if (W.HUD->IconTapPending) W.ResetIdle();
    }
    FIsMultiTouch = false;
}

void TTouchInput::OnTouchCancel() {
    // The stroke is closed first, while the button states and the first-finger flag still describe
    // it.
    if (W.Stroke) W.Stroke->CancelStrokeForTouch();
    if (Manipulator) Manipulator->DoTouch(0, 0, 0, tmCancel);
    W.Sim().WPauseSimForTouchManipulation = false;
    W.Modes.OneFinger.OneFingerDown = false;
    if (W.CursorManager) W.CursorManager->SingleTouchPanning = false;
    if (FFirstFingerPressed) {
        // No release follows: the press the first finger stood for goes.
        FFirstFingerPressed = false;
        SceneCursor.ResetDownStates();
    }
    // With the set empty, a late release of one of these contacts is ignored by
    // GLSceneViewerTouchUp.
    FContactsDown.clear();
    FIsMultiTouch = false;
}

// ---------------------------------------------------------------------------------------------
// manipulation

void TTouchInput::GLSceneViewerManipulate(float X, float Y, float translationDeltaX, float translationDeltaY,
                                          float scaleDelta, float, float rotationDelta, float cumulativeTranslationX,
                                          float cumulativeTranslationY, float cumulativeScale, float,
                                          float cumulativeRotation) {
    // Checked before anything is changed, because a single NaN or infinity would stay in the
    // camera's position, scale or angle.
    if (!std::isfinite(translationDeltaX) || !std::isfinite(translationDeltaY) || !std::isfinite(scaleDelta) ||
        !std::isfinite(rotationDelta) || !std::isfinite(X) || !std::isfinite(Y))
        return;
    TViewControl& view = W.View;
    TGLDummyCube* focus = W.Scene.DCCameraFocus;
    // Position and scale are saved before the zoom, so that a move taking the artwork out of the
    // window can be taken back below.
    const glm::vec3 savedFocus = focus ? focus->Position : glm::vec3(0.0f);
    const float savedScale = view.SceneScale();
    if (scaleDelta != 1.0f && scaleDelta > 0.0f) view.ZoomAboutScreenPoint(scaleDelta, {X, Y});
    const bool panningLayer = W.Pointer && W.Pointer->FSPanningLayer;
    // The touch modifier blocks panning. A single contact also does not pan the view while a layer
    // is being panned, but two contacts do.
    if (!TouchModifier.IsPressed() && (FIsMultiTouch || !panningLayer)) {
        if (BrushHead && BrushHead->IsStroking()) {
            Debug("CancelStrokeDueToManipulation");
            if (W.Stroke) {
                // The stroke has to end before its registration can be withdrawn and its undo
                // entry dropped, so the dab made before the second finger landed leaves no step to
                // undo.
                W.Stroke->EndStroke();
                if (W.Stroke->Host.CancelLastStrokeRegistration) W.Stroke->Host.CancelLastStrokeRegistration();
            }
            if (UndoManager) UndoManager->CancelLastSaveUndo();
        }
        // More travel than a tap allows clears the double-tap mark. With cumulativeScale 1 and no
        // rotation, translations of 2 and 1 sum to 4 and keep it, while 3 and 2 sum to 6 and clear
        // it.
        if (std::fabs(cumulativeTranslationX) + std::fabs(cumulativeTranslationY) + std::fabs(cumulativeScale) +
                std::fabs(cumulativeRotation) >
            kTapTravel) {
            if (W.HUD) W.HUD->TwoFingerTapPresser.SetJustPressed(false);
        }
        view.PanViewByScreenDelta(translationDeltaX, translationDeltaY, view.ViewRotateAngle());
    }
    if (MTRotationEnabled && rotationDelta != 0.0f && Manipulator && Manipulator->StartedWithRotation()) {
        // The delta is in radians and the view turns the opposite way: 0.1 becomes about -5.73
        // degrees, turned about the gesture's point.
        view.SetViewAngleDelta(-glm::degrees(rotationDelta), 0.0f, X, Y, true);
        SnapToRightAngles(1.0f);
    }
    if (!view.ArtworkWithinWindow(kArtworkMargin)) {
        Debug("not ArtworkWithinWindow");
        if (focus) focus->Position = savedFocus;
        view.SetSceneScale(savedScale);
    }
    FManipulationRenderUpdatePending = true;
}

void TTouchInput::SnapToRightAngles(float Thres) {
    if (std::fabs(W.View.ViewRotateAngle()) < Thres) {
        W.View.ResetCameraRotateAngle();
        // Ends the twist as well: GLSceneViewerManipulate asks StartedWithRotation before turning,
        // so without this the next small delta would pull the view off 0 again.
        if (Manipulator) Manipulator->ResetStartedWithRotation();
    }
}

} // namespace lw
