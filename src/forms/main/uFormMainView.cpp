// The main window's canvas view in the Qt shell: the held keys, the pointer's drags over the canvas,
// F10's view resets and the canvas cursor.
#include <epoxy/gl.h>

#include "uFormMain.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "uConsole.h"
#include "uCursorImages.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uPigmentBlender.h"
#include "uQtTranslate.h"

namespace lw {

namespace {
TPointerShift ShiftOf(const QMouseEvent& e) {
    TPointerShift s;
    const Qt::KeyboardModifiers m = e.modifiers();
    s.Shift = m & Qt::ShiftModifier;
    s.Ctrl = m & Qt::ControlModifier;
    s.Alt = m & Qt::AltModifier;
    s.Left = e.buttons() & Qt::LeftButton;
    s.Right = e.buttons() & Qt::RightButton;
    s.Middle = e.buttons() & Qt::MiddleButton;
    s.Touch = e.source() == Qt::MouseEventSynthesizedBySystem && e.device() &&
              e.device()->type() == QInputDevice::DeviceType::TouchScreen;
    return s;
}
} // namespace

void TFormMain::BindCanvasView() {
    TMainWindow& w = *FLogic;
    if (!w.CursorManager || !w.Pointer) return;
    qApp->installEventFilter(this);
    w.CursorManager->Host.SetTargetCursor = [this](int c) {
        if (c == FCanvasCursor) return;
        FCanvasCursor = c;
        FCanvas->setCursor(CanvasCursor(c));
    };
    w.CursorManager->Host.TargetCursor = [this] { return FCanvasCursor; };
    // The key poll of the frame loop hands the held keys to the cursor manager.
    TMainWindowHost& h = w.Host;
    if (!h.KeyPoll)
        h.KeyPoll = [this](float sceneScale, float deltaTime) {
            if (!isActiveWindow()) FKeys = {};
            FKeys.Middle = QGuiApplication::mouseButtons() & Qt::MiddleButton;
            TKeyPollKeys k;
            k.Left = FKeys.Left;
            k.Right = FKeys.Right;
            k.Up = FKeys.Up;
            k.Down = FKeys.Down;
            k.Space = FKeys.Space;
            k.Ctrl = FKeys.Ctrl;
            k.Alt = FKeys.Alt;
            k.Shift = FKeys.Shift;
            k.Middle = FKeys.Middle;
            FLogic->KeyPoller->Poll(k, sceneScale, deltaTime);
        };
    CreateViewActions();
    w.Pointer->Host.SetViewerCursor = [this](int c) { FLogic->CursorManager->Host.SetTargetCursor(c); };
    w.Pointer->Host.RenderNow = [this] { RenderAndRepaint(); };
    if (!FViewer) return;
    FViewer->setFocusPolicy(Qt::StrongFocus);
    FViewer->OnMouseDown = [this](QMouseEvent& e, QPointF p) {
        PollViewKeys();
        FLogic->Pointer->OnPointerDown(ShiftOf(e), static_cast<int>(p.x()), static_cast<int>(p.y()));
        return true;
    };
    FViewer->OnMouseMove = [this](QMouseEvent& e, QPointF p) {
        if (FProgramContext) FProgramContext->MakeCurrent();
        const TPointerMoveResult r =
            FLogic->Pointer->OnBrushDriverMove(ShiftOf(e), static_cast<int>(p.x()), static_cast<int>(p.y()));
        if (r == pmRotateView || r == pmZoomView || r == pmTiltView) RenderAndRepaint();
        return true;
    };
    FViewer->OnMouseUp = [this](QMouseEvent& e, QPointF p) {
        FLogic->Pointer->OnPointerUp(ShiftOf(e), static_cast<int>(p.x()), static_cast<int>(p.y()));
        return true;
    };
}

void TFormMain::PollViewKeys() {
    TMainWindow& w = *FLogic;
    if (!w.CursorManager) return;
    if (!isActiveWindow()) FKeys = {};
    FKeys.Middle = QGuiApplication::mouseButtons() & Qt::MiddleButton;
    // Shift with the drawing aid on holds the brush to the ruler; it moves the layer only without
    // the aid, as in the frame loop's key poll.
    const bool aid = w.KeyPoller && w.KeyPoller->Host.AidEnabled && w.KeyPoller->Host.AidEnabled();
    w.CursorManager->UpdateKeyPressed(FKeys.Space, FKeys.Ctrl, FKeys.Alt, FKeys.Shift, FKeys.Middle,
                                      w.Pointer && w.Pointer->FSPanningLayer, aid);
}

void TFormMain::CreateViewActions() {
    auto make = [this](const char* name, const char* caption, QList<QKeySequence> keys, auto run) {
        auto* a = new QAction(Tr(caption), this);
        a->setObjectName(name);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, run] {
            if (FProgramContext) FProgramContext->MakeCurrent();
            run(*FLogic);
            RenderAndRepaint();
        });
        return a;
    };
    Action_View_Reset =
        make("Action_View_Reset", "View Reset", {QKeySequence(Qt::Key_F10), QKeySequence(Qt::Key_Home)},
             [](TMainWindow& w) { w.ActionViewReset(); });
    Action_View_Rotate_Left =
        make("Action_View_Rotate_Left", "View Rotate Left", {QKeySequence(Qt::Key_PageUp)},
             [](TMainWindow& w) { w.ActionViewRotateLeft(); });
    Action_View_Rotate_Right =
        make("Action_View_Rotate_Right", "View Rotate Right", {QKeySequence(Qt::Key_PageDown)},
             [](TMainWindow& w) { w.ActionViewRotateRight(); });
    // Debug mode: I picks up the settled paint under the 2-D stamp into the blender's pickup map.
    make("Action_Debug_Pickup", "Pickup", {QKeySequence(Qt::Key_I)}, [](TMainWindow&) {
        if (Console && Console->InDebugMode && PigmentBlender) PigmentBlender->PickupPaint();
    });
}

void TFormMain::ClearViewKeys() {
    FKeys = {};
    PollViewKeys();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type t = e->type();
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        QWidget* target = qobject_cast<QWidget*>(watched);
        if (!target || target->window() != this) return false;
        const bool down = t == QEvent::KeyPress;
        // Tab (without Alt or Ctrl) hides the tool windows, and brings them back; a lone Alt is no
        // longer waited for. Ctrl+Tab is the keyboard's way into the tool windows (a shortcut).
        if (k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
            if (down && !k->isAutoRepeat()) {
                if (FLogic->CursorManager) FLogic->CursorManager->ReadyToAcceptSingleAlt = false;
                ToolWinToggler.Toggle();
                activateWindow();
            }
            return true;
        }
        // The view keys are the canvas's, and only while it has the keyboard: the menu bar (which
        // also gets the arrows an open menu passes on), a menu or a dialog keeps its own.
        if (watched != FCanvas || !FCanvas->hasFocus()) return false;
        switch (k->key()) {
        case Qt::Key_Space:
            FKeys.Space = down;
            break;
        case Qt::Key_Control:
            FKeys.Ctrl = down;
            break;
        case Qt::Key_Alt:
            FKeys.Alt = down;
            break;
        case Qt::Key_Shift:
            FKeys.Shift = down;
            break;
        case Qt::Key_Left:
            FKeys.Left = down;
            break;
        case Qt::Key_Right:
            FKeys.Right = down;
            break;
        case Qt::Key_Up:
            FKeys.Up = down;
            break;
        case Qt::Key_Down:
            FKeys.Down = down;
            break;
        default:
            break;
        }
        // The key-down table, then the character table (with "+" and "-" zooming by a step), take
        // what the window's action shortcuts left.
        const bool used = down && KeyToLogic(*k);
        const Qt::KeyboardModifiers m = k->modifiers();
        if (k->key() != Qt::Key_Control) FKeys.Ctrl = m & Qt::ControlModifier;
        if (k->key() != Qt::Key_Alt) FKeys.Alt = m & Qt::AltModifier;
        if (k->key() != Qt::Key_Shift) FKeys.Shift = m & Qt::ShiftModifier;
        PollViewKeys();
        if (down) FLogic->ResetIdle(); // a held arrow key needs running frames
        if (!down && FLogic->CursorManager) FLogic->CursorManager->OnKeyUp();
        // Space belongs to the canvas view: it never clicks a focused button.
        return used || k->key() == Qt::Key_Space;
    }
    // A key let go elsewhere never reaches the canvas: what it held is let go when the canvas loses
    // the keyboard, a menu opens or the window is no longer the active one.
    if ((t == QEvent::FocusOut && watched == FCanvas) ||
        (t == QEvent::Show && qobject_cast<QMenu*>(watched)) ||
        (t == QEvent::WindowDeactivate && watched == this))
        ClearViewKeys();
    return QMainWindow::eventFilter(watched, e);
}

} // namespace lw
