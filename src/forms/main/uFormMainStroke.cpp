// Painting on the canvas in the Qt shell: the canvas's mouse and pen events go into the main
// window's stroke funnel (the pen's with ssPen; the canvas takes tablet events itself, so Qt makes no
// mouse events of them), the stylus handler's packets into the brush pose, and the undo and redo
// actions.
#include <epoxy/gl.h>

#include "uFormMain.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTimer>

#include <memory>

#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uInput.h"
#include "uQtTranslate.h"
#include "uSCursor.h"

namespace lw {

namespace {
TShiftState ShiftStateOf(const QSinglePointEvent& e, bool pen) {
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = e.modifiers();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    const Qt::MouseButtons b = e.buttons();
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    if (pen) s |= ssPen;
    if (!pen && e.device() && e.device()->type() == QInputDevice::DeviceType::TouchScreen) s |= ssTouch;
    return s;
}
TPointerButton ButtonOf(Qt::MouseButton b) {
    return b == Qt::RightButton ? pbRight : b == Qt::MiddleButton ? pbMiddle : pbLeft;
}
int Px(double v) {
    return static_cast<int>(v);
}
} // namespace

void TFormMain::BindCanvasStroke() {
    TMainWindow& w = *FLogic;
    if (!w.Stroke) return;
    TPointerToStrokeHost& s = w.Stroke->Host;
    // The pointer over the canvas brings the keyboard back from the program's other windows (the
    // control panel, the floating colour panel), so that the keys (Alt's eyedropper, the shortcuts)
    // reach the canvas without a click that would paint.
    s.SetFocus = [this] {
        if (!isActiveWindow()) activateWindow();
        if (FCanvas && !FCanvas->hasFocus()) FCanvas->setFocus(Qt::MouseFocusReason);
    };
    s.CanFocus = [this] { return isVisible() && !QApplication::activePopupWidget(); };
    s.SaveCopyPasteShortcuts = [this](bool save) { SetCopyPasteKeysAway(save); };
    // One of the program's windows is in front.
    s.InForeground = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    s.ScreenCursorPos = [] {
        const QPoint p = QCursor::pos();
        return TPoint2i{p.x(), p.y()};
    };
    s.SetScreenCursorPos = [](TPoint2i p) { QCursor::setPos(p.X, p.Y); };
    FHoverTimer = new QTimer(this);
    FHoverTimer->setSingleShot(true);
    FHoverTimer->setInterval(750);
    s.StartHoverTimer = [this] {
        if (!FHoverTimer->isActive()) FHoverTimer->start();
    };
    // A press on the canvas starts the mouse handler's drag.
    s.SetMouseDragging = [](bool on) {
        if (InputManager && InputManager->Mouse2D) InputManager->Mouse2D->MouseDragging = on;
    };
    s.SetShowCursor = [&w](bool show) {
        if (w.CursorManager) w.CursorManager->SetShowCursor(show);
    };
    // Where the pointer last was over the canvas: the pen's cursor position (a pen drives the system
    // cursor, but events made by other programs or tests do not move it), and the pen-state events'.
    auto last = std::make_shared<QPointF>(-1, -1);
    // Both in the canvas's device pixels.
    const auto cursorPos = [this, last] {
        if (last->x() >= 0) return TVector2f(static_cast<float>(last->x()), static_cast<float>(last->y()));
        return CursorCanvasPos();
    };
    w.BrushPose->Host.CursorClientPos = cursorPos;
    w.Stroke->MouseClientPos = cursorPos;
    w.BrushPose->Host.CursorOverFocusedCanvas = [this, cursorPos] {
        const TVector2f p = cursorPos();
        const TDim2D size = FLogic->Host.ViewerSize();
        return (isActiveWindow() || FLogic->FLNPCompatible) && p.x >= 0 && p.y >= 0 && p.x < size.Width &&
               p.y < size.Height;
    };

    // The undo and redo actions.
    Action_Undo = new QAction(Tr("Undo"), this);
    Action_Undo->setObjectName("Action_Undo");
    Action_Undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::Key_Z)});
    Action_Redo = new QAction(Tr("Redo"), this);
    Action_Redo->setObjectName("Action_Redo");
    Action_Redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::Key_X)});
    for (QAction* a : {Action_Undo, Action_Redo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(Action_Undo, &QAction::triggered, this, [this] {
        if (FProgramContext) FProgramContext->MakeCurrent();
        FLogic->PerformUserUndo();
        RenderAndRepaint();
    });
    connect(Action_Redo, &QAction::triggered, this, [this] {
        if (FProgramContext) FProgramContext->MakeCurrent();
        FLogic->PerformUserRedo();
        RenderAndRepaint();
    });
    w.OnUndoRedoEnabled = [this](bool canUndo, bool canRedo) {
        Action_Undo->setEnabled(canUndo);
        Action_Redo->setEnabled(canRedo);
    };
    w.UpdateUndoRedoEnabled();

    if (!FViewer) return;
    // Press and release go through the stroke funnel (which also seeds and ends the view drags);
    // a move reaches the funnel before the view's move dispatch.
    FViewer->OnMouseDown = [this, last](QMouseEvent& e, QPointF p) {
        *last = p;
        PollViewKeys();
        if (FProgramContext) FProgramContext->MakeCurrent();
        FLogic->Stroke->GLSceneViewerMouseDown(ButtonOf(e.button()), ShiftStateOf(e, false), Px(p.x()),
                                               Px(p.y()));
        return true;
    };
    auto viewMove = FViewer->OnMouseMove;
    FViewer->OnMouseMove = [this, viewMove, last](QMouseEvent& e, QPointF p) {
        *last = p;
        if (FProgramContext) FProgramContext->MakeCurrent();
        WakeOnPointerMove();
        FLogic->Stroke->GLSceneViewerMouseMove(ShiftStateOf(e, false), Px(p.x()), Px(p.y()));
        return viewMove ? viewMove(e, p) : true;
    };
    FViewer->OnMouseUp = [this, last](QMouseEvent& e, QPointF p) {
        *last = p;
        if (FProgramContext) FProgramContext->MakeCurrent();
        FLogic->Stroke->GLSceneViewerMouseUp(ButtonOf(e.button()), ShiftStateOf(e, false), Px(p.x()),
                                             Px(p.y()));
        return true;
    };
    if (!FViewer->OnMouseEnter) FViewer->OnMouseEnter = [this] { FLogic->Stroke->GLSceneViewerMouseEnter(); };
    if (!FViewer->OnMouseLeave)
        FViewer->OnMouseLeave = [this, last] {
            *last = QPointF(-1, -1);
            FLogic->Stroke->GLSceneViewerMouseLeave();
        };
    // The pen: the same funnel with ssPen; its pressure and tilt come as the stylus's packets.
    FViewer->OnTablet = [this, last](QTabletEvent& e, QPointF p) {
        *last = p;
        if (FProgramContext) FProgramContext->MakeCurrent();
        TPointerToStroke& st = *FLogic->Stroke;
        const int x = Px(p.x()), y = Px(p.y());
        switch (e.type()) {
        case QEvent::TabletPress:
            st.GLSceneViewerMouseDown(ButtonOf(e.button()), ShiftStateOf(e, true), x, y);
            return true;
        case QEvent::TabletMove: {
            WakeOnPointerMove();
            st.GLSceneViewerMouseMove(ShiftStateOf(e, true), x, y);
            TPointerShift shift;
            shift.Left = e.buttons() & Qt::LeftButton;
            shift.Right = e.buttons() & Qt::RightButton;
            // The held keys count for a pen as for the mouse (Shift keeps the brush on the aid's ruler).
            shift.Shift = e.modifiers() & Qt::ShiftModifier;
            shift.Ctrl = e.modifiers() & Qt::ControlModifier;
            const TPointerMoveResult r = FLogic->Pointer->OnBrushDriverMove(shift, x, y);
            if (r == pmRotateView || r == pmZoomView || r == pmTiltView) RenderAndRepaint();
            return true;
        }
        case QEvent::TabletRelease:
            st.GLSceneViewerMouseUp(ButtonOf(e.button()), ShiftStateOf(e, true), x, y);
            return true;
        default:
            return false;
        }
    };
}

void TFormMain::BindStylus(TInputManager& manager) {
    TMainWindow& w = *FLogic;
    if (!w.Stroke) return;
    TStylusHandler* stylus = manager.Stylus.get();
    stylus->FOnProcessPacket = [this](const TTablet6DOF& t, int button, bool ignoreOrientation, bool eraser,
                                      bool mouseMode, uint64_t cursorID) {
        FLogic->Stroke->OnStylusPacket(t, button, ignoreOrientation, eraser, mouseMode, cursorID);
    };
    TPointerToStroke& st = *w.Stroke;
    st.StylusUsingWindowsAPI = [stylus] { return stylus->FUsingWindowsAPI; };
    st.StylusShift = [stylus] { return stylus->StylusShift; };
    st.StylusAirbrushMode = [stylus] { return stylus->AirbrushMode(); };
    st.StylusAirbrushWheel = [stylus] { return stylus->AirBrushWheelValue(); };
    st.RestartProximityTimer = [&w] {
        w.FProximityTimer().SetEnabled(false);
        w.FProximityTimer().SetEnabled(true);
    };
    w.Modes.StylusInput.Host.SetPressureHoverMix = [](bool mix) { StylusHoverMix = mix; };
    w.Modes.StylusInput.Host.BindPenEvents = [this, stylus](bool bind) {
        if (!bind) {
            stylus->FOnPenDown = stylus->FOnPenUp = nullptr;
            return;
        }
        stylus->FOnPenDown = [this](const TTablet6DOF& t, int b) { FLogic->Stroke->OnStylusPenDown(t, b); };
        stylus->FOnPenUp = [this](const TTablet6DOF& t, int b) { FLogic->Stroke->OnStylusPenUp(t, b); };
    };
    TMainWindowHost& h = w.Host;
    if (!h.ProcessBrushControllerInput)
        h.ProcessBrushControllerInput = [&manager, &w] {
            return manager.ProcessBrushControllerInput(nullptr, w.UserPanning);
        };
    if (!h.PenInProximity) h.PenInProximity = [stylus] { return stylus->TabletInProximity(); };
    if (!st.Host.PenInProximity) st.Host.PenInProximity = [stylus] { return stylus->TabletInProximity(); };
    // The idle rule: no device input for a while lets the frame loop park; waking tells the manager
    // that other input came.
    if (!h.NoInputForAWhile) h.NoInputForAWhile = [&manager] { return manager.NoInputForAWhile(); };
    if (!h.AcknowledgeOtherInput) h.AcknowledgeOtherInput = [&manager] { manager.AcknowledgeOtherInput(); };
    // Woken by no device (the start, a closed window, a menu), the loop parks within half a second:
    // the long check time is the wait for paint a stroke left flowing.
    manager.QuickIdleCheckTime = 500;
    // An auto-save that fell due while the user was busy runs once the input has rested.
    if (!manager.OnIdle && w.AutoSaver) {
        TAutoSaver* saver = w.AutoSaver.get();
        manager.OnIdle = [saver](void*) { saver->CheckAndDoPendingAutoSave(); };
    }
}

} // namespace lw
