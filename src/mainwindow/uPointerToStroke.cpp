// Pointer to stroke: the press, move and release funnel of the canvas, and the pen's events.
#include "uPointerToStroke.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "uBrushHead.h"
#include "uBrushPose.h"
#include "uClock.h"
#include "uConsole.h"
#include "uCursorManager.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPerFrameModes.h"
#include "uPointerDispatch.h"
#include "uSCursor.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uShortcuts.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uUndoOperation.h"
#include "uViewControl.h"

namespace lw {

namespace {
// Turns mouse, touch and pen events into strokes, view drags and layer moves, with side effects on
// undo, focus, the HUD menu and the fader. The mouse handlers first normalise the buttons, then
// pass the event on; pen events enter the funnel directly. A press places the brush and calls
// DoStrokeDown, and a left release normally only holds the brush and arms TrackBrushUp, which
// later calls EndStroke. SceneCursor, the dispatcher's flags and the main window's flags are
// shared across these steps, so each release has to clear what its press set.
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
template <class R, class F> R Ask(const F& f, R def) {
    return f ? f() : def;
}
void Debug(const std::string& s) {
    if (Console) Console->DebugMsg(s);
}
TPointerShift ViewShift(TShiftState s) {
    TPointerShift p;
    p.Shift = s & ssShift;
    p.Ctrl = s & ssCtrl;
    p.Alt = s & ssAlt;
    p.Left = s & ssLeft;
    p.Right = s & ssRight;
    p.Middle = s & ssMiddle;
    p.Touch = s & ssTouch;
    return p;
}
// Both bits are read before either is cleared, so the swap also holds with both buttons down. Left
// plus Shift becomes right plus Shift.
TShiftState Flip(TShiftState s) {
    const bool l = s & ssLeft, r = s & ssRight;
    s &= ~(ssLeft | ssRight);
    if (l) s |= ssRight;
    if (r) s |= ssLeft;
    return s;
}
} // namespace

TPointerToStroke::TPointerToStroke(TMainWindow& window) : W(window) {}

// ---------------------------------------------------------------------------------------------
// the canvas's pointer events

void TPointerToStroke::GLSceneViewerMouseDown(TPointerButton, TShiftState Shift, int X, int Y) {
    FLastPointerIsTouch = false;
    // The swap for flipped buttons comes first, so the barrel button test below works on the
    // logical left button.
    if (Ask(Host.MouseButtonsFlipped, false)) Shift = Flip(Shift);
    // While the pen's barrel button is down, a left press is passed on as a right press, so it
    // turns the brush instead of opening a stroke.
    if (W.BrushPose && W.BrushPose->FBarrelButtonDown && (Shift & ssLeft))
        Shift = (Shift & ~ssLeft) | ssRight;
    // The move handler measures from this point to tell a middle click from a middle drag.
    if (Shift & ssMiddle) FMMBDownPos = {X, Y};
    CatchAllPointerDown(Shift, X, Y, PointerTypeOfShiftState(Shift));
    Run(Host.QuickColorPickerPointerLeft);
}

void TPointerToStroke::GLSceneViewerMouseMove(TShiftState Shift, int X, int Y) {
    if (Ask(Host.HUDMenuEnabled, false)) {
        // The distance is the sum of both axes and must exceed 2 pixels: from (10, 10), a move to
        // (11, 11) is still a click and one to (12, 11) is a drag. It is worked out afresh on each
        // move, so coming back close to the press makes it a click again.
        FJustMMBDrag = (Shift & ssMiddle) && std::abs(X - FMMBDownPos.X) + std::abs(Y - FMMBDownPos.Y) > 2;
        if (W.HUD) W.HUD->MMBMenu.OnMouseMove(X, Y);
    }
    W.FPendingIdleReset = true;
    W.PointerOverCanvas();
    // Touch moves stop here while the one-finger mode has a finger down; the idle reset and hover
    // notice above still happen.
    if ((Shift & ssTouch) && W.Modes.OneFinger.OneFingerDown) return;
    CatchAllPointerMove(Shift, X, Y, PointerTypeOfShiftState(Shift), 0, 0, 0);
}

void TPointerToStroke::GLSceneViewerMouseUp(TPointerButton Button, TShiftState Shift, int X, int Y) {
    // The released button is added to Shift, because CatchAllPointerUp reads the button bits as
    // the buttons that came up. It must happen before the flip so that the release is mapped the
    // same way as the press.
    Shift |= Button == pbLeft ? ssLeft : Button == pbRight ? ssRight : ssMiddle;
    if (Ask(Host.MouseButtonsFlipped, false)) Shift = Flip(Shift);
    if (Ask(Host.HUDMenuEnabled, false) && W.HUD) {
        // A middle click (not a drag) shows or hides the menu; a release inside a shown menu hides it.
        // A parked frame loop wakes to show the change.
        THUDMenu& menu = W.HUD->MMBMenu;
        // This tests the raw Button, so flipped left and right buttons do not affect the menu.
        // Showing it hides the dial menu.
        if (Button == pbMiddle && !FJustMMBDrag) {
            menu.ToggleVisible();
            if (menu.Visible()) W.HUD->DialMenu.SetVisible(false);
            W.ResetIdle();
        } else if (menu.Visible() && menu.PosInsideMenuRect(X, Y)) {
            menu.SetVisible(false);
            W.ResetIdle();
        }
    }
    // Cleared only after the menu test has used it, so that the next middle press starts as a
    // click even if no move follows.
    FJustMMBDrag = false;
    CatchAllPointerUp(Shift, X, Y, PointerTypeOfShiftState(Shift));
}

void TPointerToStroke::GLSceneViewerMouseEnter() {
    // The system cursor is hidden on entry only when the application is in the foreground;
    // otherwise it stays visible. GLSceneViewerMouseLeave shows it again in either case.
    const bool fg = Ask(Host.InForeground, true);
    if (fg) Run(Host.StartHoverTimer);
    Run(Host.SetShowCursor, !fg);
    Run(Host.SaveCopyPasteShortcuts, false);
    Run(Host.SetSubPixelCursor, true);
}

void TPointerToStroke::GLSceneViewerMouseLeave() {
    W.PointerLeftCanvas();
    Run(Host.SetShowCursor, true);
    Run(Host.SaveCopyPasteShortcuts, true);
    Run(Host.SetSubPixelCursor, false);
    if (Ask(Host.InForeground, true)) Run(Host.StartHoverTimer);
}

// ---------------------------------------------------------------------------------------------
// the funnel

void TPointerToStroke::CatchAllPointerDown(TShiftState Shift, int X, int Y, TPointerType PointerType) {
    if (Console && Console->InDebugMode) {
        std::string s;
        PointerShiftStateAsString(Shift, s);
        char buf[128];
        std::snprintf(buf, sizeof buf, "CatchAllPointerDown() [%s] y = %d", s.c_str(), Y);
        Debug(buf);
    }
    // A second press while one is held is ignored.
    if (SceneCursor.FIsDown) return;
    // Only the left bit is passed on as the held state. CatchAllPointerUp resets it, without which
    // the check above would go on rejecting presses.
    SceneCursor.SetIsDown(Shift & ssLeft);
    // A new press drops the hold left by the previous release, so moves can drive the brush again.
    W.Pointer->BrushHeldAtRelease = false;
    // The icon is asked only about left presses. When it takes one, no stroke or drag is set up,
    // but the held state stays set until the release.
    if (SceneCursor.FIsDown && Ask(Host.IconTookPress, false)) return;
    // The touch modifier sees each touch that gets this far; the touch goes on to paint only in
    // one-finger painting mode.
    if (PointerType == ptTouch) {
        Run(Host.TouchDown, X, Y);
        if (!W.Modes.OneFinger.OneFingerPaints) return;
    }
    if (W.Modes.OneFinger.OneFingerPaints && Ask(Host.Gesture3FingerSwipeDown, false)) return;
    // Returning here also skips the drag seeding below, so a press during file work starts neither
    // a stroke nor a view drag.
    if (Ask(W.Host.FileIOBusy, false)) return;

    TBrushHead* head = BrushHead;
    TCursorManager& cursors = *W.CursorManager;
    TPointerDispatch& pointer = *W.Pointer;
    const float stylusShift = Ask(StylusShift, 0.0f);
    // The brush is placed under the pointer and its posture updated before DoStrokeDown, so the
    // stroke does not open at the old position.
    if (!W.SimulationPausedByUser() && W.BrushPose) {
        pointer.SetBrushPosFromCursorPos(X, Y, stylusShift, W.BrushPose->FBrushApparentSize);
        W.BrushPose->UpdateBrushPosture(false, true);
    }
    const bool canStart = Ask(Host.CursorCanStartStroke, true);
    if (!Ask(Host.UserPanningOrManipulationPage, false)) {
        if ((Shift & ssLeft) && !cursors.InInteractState()) {
            // The last stroke may still be open, since its brush can be lifting after the release.
            // It is closed first so that two strokes never overlap.
            if (head && head->IsStroking()) EndStroke();
            const glm::vec3 p = pointer.GetBrushPosFromCursorPos(X, Y);
            // An x of exactly -10 is skipped, and the head then keeps its earlier start point.
            if (p.x != -10.0f && head) head->SetStartPoint(p);
            // DoStrokeDown is called even when canStart is false; the flag is handed over for it
            // to act on.
            W.Sim().DoStrokeDown(canStart);
            W.Modes.AASnap.Revert();
        }
    } else {
        char buf[96];
        std::snprintf(
            buf, sizeof buf, "!! UserPanningOrManipulationPage [%d] CursorManager.InInteractState [%d]",
            Ask(Host.UserPanningOrManipulationPage, false) ? 1 : 0, cursors.InInteractState() ? 1 : 0);
        Debug(buf);
    }
    Run(Host.GeometricAidPointerDown, X, Y);
    // A touch that cannot start a stroke is left out unless the eyedropper is on; mouse and pen
    // presses always seed the drags.
    if (PointerType != ptTouch || Ask(Host.EyeDropperEnabled, false) || canStart) {
        SceneCursor.ResetLastPos(X, Y);
        SceneCursor.SetLeftMouseButtonDown(Shift & ssLeft);
        // The view drags start where the press was (pan, zoom, rotate, brush twist, layer move).
        pointer.OnPointerDown(ViewShift(Shift), X, Y);
        if ((Shift & ssRight) && Ask(Host.StylusTiltControlMouseOnly, false))
            Run(Host.ForceDisplayBrushUILevel);
        if (!cursors.ZoomState() && !cursors.RotateState()) {
            // This copy depends on OnPointerDown having just run, as does the RightMouseButtonDown
            // test below.
            W.UserPanning = pointer.UserPanning;
            if (cursors.MoveKeyPressed) {
                FPanAllLayer = Ask(Host.ApplyAllLayers, false);
                // Set at the press, before any movement, so a move-key press that never moves
                // still refreshes the thumbnails on release.
                FLayerMovedDuringPress = true;
                Debug("FStartPt " + std::to_string(X) + " " + std::to_string(Y));
                // The undo step is saved at the press, while the layers are still where they were.
                // FPanAllLayer decides whether it covers all layers or the active one.
                if (UndoManager)
                    UndoManager->SaveToUndo(true,
                                            MakeUndoOperation(FPanAllLayer ? uaAllLayers : uaActiveLayer,
                                                              TMyRect{}, true, qtUndefined, 0),
                                            true);
            }
        }
        // Remembered so that the release can put the cursor back after a right drag has turned the
        // brush.
        if (pointer.RightMouseButtonDown) SaveMousePos = Ask(Host.ScreenCursorPos, TPoint2i{});
        if (head && head->IsInSprayerMode() && !cursors.InInteractState() && W.BrushPose)
            W.BrushPose->SetSprayerEmitting(Shift & ssLeft);
    }
    Run(Host.SetMouseDragging, true);
}

// Keeps the cursor record, touch modifier, focus and fader up to date during a move. It does not
// place the brush or call OnBrushDriverMove itself.
void TPointerToStroke::CatchAllPointerMove(TShiftState Shift, int X, int Y, TPointerType PointerType, int,
                                           int, uint32_t TouchID) {
    if (W.BrushPose) Run(Host.SetCurrentQuarter, W.BrushPose->BrushQuarter());
    // Updated before the early returns, so the cursor position stays current while a dialog or a
    // touch stops the rest.
    const bool moved = SceneCursor.Update(X, Y);
    if (W.PauseForDialogInteraction()) return;
    if (PointerType == ptTouch) {
        Run(Host.TouchMove, X, Y);
        if (!W.Modes.OneFinger.OneFingerPaints) return;
    }
    if (W.Modes.OneFinger.OneFingerPaints) {
        if (Ask(Host.Gesture3FingerSwipeDown, false)) return;
        // While one finger paints, moves carrying another touch ID are dropped so that a second
        // finger cannot disturb it.
        if (W.Modes.OneFinger.OneFingerDown &&
            static_cast<int32_t>(TouchID) != W.Modes.OneFinger.FirstTouchID)
            return;
    }
    // The developer's choice of how the frame clock runs: parked, as fast as it may, or on idle turns.
    Run(Host.SetCadencerMode, W.Sim().Settings.Index(TSettingsCtl::ComboBox_Cadencer));
    W.Pointer->FBrushApparentSize = W.BrushPose ? W.BrushPose->FBrushApparentSize : 1.0f;
    const bool stroking = BrushHead && BrushHead->IsStroking();
    // Focus is not taken during a stroke, a dialog, file work or idling, nor when the application
    // is in the background.
    if (!stroking && !W.PauseForDialogInteraction() && !Ask(W.Host.FileIOBusy, false) &&
        Ask(Host.InForeground, true) && !W.Idling())
        MySetFocus();
    // A pen has to have really moved to wake the fader, so repeated events at one spot do not; a
    // held right button wakes it without movement.
    if (Ask(Host.FaderObjectsHidden, false) && !W.CursorManager->InInteractState() &&
        !Ask(Host.EyeDropperEnabled, false) &&
        (((Shift & ssPen) && moved) || W.Pointer->RightMouseButtonDown))
        Run(Host.FaderWakeUp);
}

// The button bits in Shift name what was released. The order of steps matters: the stroke and
// right-click decisions read the dispatcher's flags, and only then are those flags cleared.
void TPointerToStroke::CatchAllPointerUp(TShiftState Shift, int X, int Y, TPointerType) {
    Debug("CatchAllPointerUp() y = " + std::to_string(Y));
    TCursorManager& cursors = *W.CursorManager;
    TPointerDispatch& pointer = *W.Pointer;
    // With Shift held on the drawing aid the stroke ends on the ruler, where the brush was led, not
    // where the pointer came up beside it.
    glm::vec2 onRuler;
    if ((Shift & ssShift) && pointer.Host.AidPointerMove && pointer.Host.AidPointerMove(ViewShift(Shift), X, Y, onRuler)) {
        X = static_cast<int>(std::lround(onRuler.x));
        Y = static_cast<int>(std::lround(onRuler.y));
    }
    Run(Host.GeometricAidPointerUp);
    if (Shift & ssTouch) Run(Host.TouchUp, X, Y);
    Run(Host.RefreshUndoRedoEnabled);
    SceneCursor.SetIsDown(false);
    if (Shift & ssLeft) {
        if (W.BrushPose) W.BrushPose->FWaitUntilBrushUp = false;
        W.UpdateStateWithinMomentSinceStroking();
        TViewControl& v = W.View;
        if (cursors.RotateState()) {
            // Rotation travel below 5 pixels times the DPI scale counts as a click and resets the
            // camera angle. The limit is 5 at scale 1.0 and 8 at 1.5, where 7.5 is rounded up. The
            // 10000 written afterwards lies far above the limit, so the same travel cannot trigger
            // a second reset.
            if (v.FAccUserRotateViewAngleMouseDelta < static_cast<int>(std::lround(W.FDPIScale * 5.0f))) {
                Debug("Cam Rotate Reset");
                v.ResetCameraRotateAngle();
                v.FAccUserRotateViewAngleMouseDelta = 10000;
            } else if (Console) {
                Console->DisplayValue("Cam Rotate", v.ViewRotateAngle());
            }
        }
        if (cursors.ZoomState()) {
            v.FStartPt = {X, Y};
            if (Console) Console->DisplayValue("SceneScale", v.SceneScale());
        }
    }
    Run(Host.EyeDropperPointerUp);
    // While a file is read or written no stroke ends here; the pointer state still clears below and
    // a left release sets stroke tracking, so the frame loop ends the stroke after the file work.
    const bool fileBusy = Ask(W.Host.FileIOBusy, false);
    TBrushHead* head = BrushHead;
    const bool stroking = head && head->IsStroking();
    // A left release leaves the stroke open and arms TrackBrushUp. In FLNPCompatible mode, or when
    // another button came up, the branch below lifts the brush and ends the stroke at once.
    if ((Shift & ssLeft) && stroking && !W.FLNPCompatible) {
        // The stroke ends where the button came up: the brush goes to the release point and stays
        // there while it lifts, whatever the pointer does next.
        if (!fileBusy && !pointer.MouseControlSceneSpace && !W.SimulationPausedByUser())
            pointer.SetBrushPosFromCursorPos(X, Y, Ask(StylusShift, 0.0f), pointer.FBrushApparentSize);
        pointer.BrushHeldAtRelease = true;
        W.FEnableTrackBrushUp = true;
        // -1 tells TrackBrushUp to start its wait at its next call that finds no file work.
        FBrushUpWaitSince = -1;
    } else if (stroking && !fileBusy) {
        GetBrushUp();
        EndStroke();
    }
    if (!fileBusy && Ask(Host.BrushPenDirectEllipse, false)) EndStroke();
    if (!pointer.RightDragRotatedBrush && head && head->DepositionMode() == dmSprayer && W.BrushPose)
        W.BrushPose->SetSprayerEmitting(false);
    Run(Host.ReleaseBrushUILevel);
    if (pointer.RightMouseButtonDown) {
        // A right drag that turned the brush puts the cursor back where the press was. A plain
        // right click instead toggles the fader: hidden objects are shown, and visible ones fade
        // out with the window set to idle. Ctrl, a pen in proximity, another control mode or an
        // assigned right-click command prevents the toggle.
        if (pointer.RightDragRotatedBrush) {
            Run(Host.SetScreenCursorPos, SaveMousePos);
        } else if (!(Shift & ssCtrl) && !Ask(Host.PenInProximity, false) &&
                   W.FMouseControlMode == mcScreenSpace && !Ask(Host.RightClickAssigned, false)) {
            if (Ask(Host.FaderObjectsHidden, false)) {
                Run(Host.FaderFadeOut, false);
            } else {
                W.SetIdling(true);
                Run(Host.FaderFadeOut, true);
            }
        }
    }
    // All button bits are removed, so the dispatcher treats every button as up and also ends a
    // layer pan. This has to follow the right-button block, because it clears
    // RightMouseButtonDown.
    pointer.OnPointerUp(ViewShift(Shift & ~(ssLeft | ssRight | ssMiddle)), X, Y);
    if (Shift & (ssLeft | ssMiddle)) {
        SceneCursor.SetLeftMouseButtonDown(false);
        W.UserPanning = false;
        pointer.UserPanning = false;
    }
    pointer.RightMouseButtonDown = false;
    pointer.MouseTwistingBrush = false;
    pointer.RightDragRotatedBrush = false;
    if (FLayerMovedDuringPress) {
        FLayerMovedDuringPress = false;
        Run(Host.RefreshThumbnails);
    }
    Run(W.View.Host.UpdateAllCache);
    if (W.CaptionMsg() == _("[Caution] Active Layer Alpha = 0")) W.SetCaptionMsg("");
    // Runs at the first release only; the flag stays set afterwards.
    if (!FRegisteredUdoBuffer) {
        Run(Host.RefreshWithDebugPlanes);
        FRegisteredUdoBuffer = true;
    }
}

// ---------------------------------------------------------------------------------------------
// stroke end

void TPointerToStroke::TrackBrushUp() {
    // A stroke released during file work ends once that work is done.
    if (Ask(W.Host.FileIOBusy, false)) return;
    // The wait starts at the first call after the release and is kept by later calls. If that is
    // at 1000 ms, a brush still touching at 1400 ms is lifted, provided FlagMakeSureBrushIsUp is
    // set.
    if (FBrushUpWaitSince < 0) FBrushUpWaitSince = Clock().MonotonicMs();
    if (BrushHead && BrushHead->IsTouching()) {
        // A brush that rises no further (no packet comes to lift it) stays on the paper for good
        // unless it is lifted here.
        if (!W.FlagMakeSureBrushIsUp || Clock().MonotonicMs() - FBrushUpWaitSince < kStickyBrushMs) return;
        Debug("Brush kept touching after the release: lifted");
        // Execution goes on below, so the lifted stroke also ends in this same call.
        GetBrushUp();
    }
    FBrushUpWaitSince = -1;
    W.FEnableTrackBrushUp = false;
    if (W.Pointer) W.Pointer->BrushHeldAtRelease = false;
    // A stroke someone else closed meanwhile (a layer change, the warm-up's recovery) is not closed twice.
    if (BrushHead && !BrushHead->IsStroking()) return;
    EndStroke();
}

// Closes the stroke in the simulation, then tells the settings, quick stroke mode, paint settler,
// thumbnails and undo actions. It does not check that a stroke is open, nor does it lift the
// brush; callers that need a lift call GetBrushUp first. The hold is cleared here too because a
// new press or a cancelled touch can end a stroke without TrackBrushUp.
void TPointerToStroke::EndStroke() {
    if (Console) Console->DebugMsg("DoStrokeUp");
    if (W.Pointer) W.Pointer->BrushHeldAtRelease = false;
    W.Sim().DoStrokeUp();
    ++StrokesEnded;
    Run(Host.SettingsOnStrokeUp);
    if (W.Modes.QuickStroke.InNewStrokeMode) W.Modes.QuickStroke.EndStep();
    W.FSoftenAggrePendingPassCount = 8;
    W.FCadencerCount = 0;
    Run(Host.PaintSettlerOnStrokeUp);
    Run(Host.RefreshThumbnails);
    Run(Host.RefreshUndoRedoEnabled);
}

void TPointerToStroke::CancelStrokeForTouch() {
    TBrushHead* head = BrushHead;
    if (!head || !head->IsStroking() || Ask(W.Host.FileIOBusy, false)) return;
    Debug("CancelStrokeDueToManipulation");
    GetBrushUp();
    EndStroke();
    // Comes last because it concerns the stroke that EndStroke has just closed.
    Run(Host.CancelLastStrokeRegistration);
}

// The pressure is set to zero in both the cursor and the brush head before the pose recomputes the
// height from the press state. The stroke stays open until the caller ends it.
void TPointerToStroke::GetBrushUp() {
    SceneCursor.SetLeftMouseButtonDown(false);
    SceneCursor.SetPressure(0);
    if (BrushHead) BrushHead->SetPressure(0);
    if (W.BrushPose) W.BrushPose->UpdateBrushHeightByPressState(false, true);
}

// A standard exception from the focus call is written to the console and goes no further, so the
// pointer move that asked for focus carries on.
void TPointerToStroke::MySetFocus() {
    if (W.PauseForDialogInteraction() || !Ask(Host.CanFocus, true)) return;
    try {
        Run(Host.SetFocus);
    } catch (const std::exception& e) {
        if (Console) Console->Display(std::string("MySetFocus: ") + e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// the pen

void TPointerToStroke::OnStylusPacket(const TTablet6DOF& t, int Button, bool ignoreOrientation,
                                      bool EraserMode, bool MouseMode, uint64_t CursorID) {
    TSettingsModel& s = W.Sim().Settings;
    TBrushPose* pose = W.BrushPose.get();
    if (!pose) return;
    // GLSceneViewerMouseDown reads this flag to turn a left press into a right one. It is updated
    // only while the setting is on.
    if (s.Bool(TSettingsCtl::CheckBox_BarrelButton_AdjustBrushTilt)) pose->FBarrelButtonDown = Button == 2;
    SceneCursor.SetPressure(t.FPressure);
    // Either pressure or hover above zero wakes the window, so a pen held over the tablet is
    // enough.
    if (t.FPressure + t.FHover > 0) W.ResetIdle();
    // The side buttons and the eraser end go to their shortcut rows while "Side Buttons" is on; an
    // eraser end with no command of its own still erases.
    const bool eraserTaken = W.Shortcuts && W.Shortcuts->StylusButtons(Button, EraserMode);
    // Set on each packet unless a shortcut took the eraser, so turning the pen back to its tip
    // also ends erasing.
    if (!eraserTaken && BrushHead) BrushHead->Eraser.SetStylusTipMode(EraserMode);
    pose->SetBrushTablet6DOF(t, Button, ignoreOrientation, MouseMode, Ask(StylusUsingWindowsAPI, false),
                             Ask(StylusLNPCompatible, false));
    Run(RestartProximityTimer);
    FLastCursorID = CursorID;
}

void TPointerToStroke::OnStylusPenDown(const TTablet6DOF&, int Button) {
    const TVector2f p = Ask(MouseClientPos, TVector2f(0.0f));
    const TShiftState shift = Button == 1 ? ssLeft : Button == 2 ? ssRight : 0;
    CatchAllPointerDown(shift, static_cast<int>(p.x), static_cast<int>(p.y), ptPen);
}

// Maps the buttons as the pen-down event does, which suits CatchAllPointerUp because it expects
// the released button. With no button mapped, an open stroke is lifted and ended at once, unless
// file work is under way.
void TPointerToStroke::OnStylusPenUp(const TTablet6DOF&, int Button) {
    const TVector2f p = Ask(MouseClientPos, TVector2f(0.0f));
    const TShiftState shift = Button == 1 ? ssLeft : Button == 2 ? ssRight : 0;
    CatchAllPointerUp(shift, static_cast<int>(p.x), static_cast<int>(p.y), ptPen);
}

} // namespace lw
