// The main window's canvas view in the Qt shell: the held keys, the pointer's drags over the canvas,
// F10's view resets and the canvas cursor.
#include <epoxy/gl.h>

#include "uFormMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "uCursorImages.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"

namespace lw {

namespace {
// Takes the modifiers and buttons from the event itself. On a release Qt leaves the released
// button out of buttons(), so letting go of the left button alone gives Left = false.
TPointerShift ShiftOf(const QMouseEvent& e) {
    TPointerShift s;
    const Qt::KeyboardModifiers m = e.modifiers();
    s.Shift = m & Qt::ShiftModifier;
    s.Ctrl = m & Qt::ControlModifier;
    s.Alt = m & Qt::AltModifier;
    s.Left = e.buttons() & Qt::LeftButton;
    s.Right = e.buttons() & Qt::RightButton;
    s.Middle = e.buttons() & Qt::MiddleButton;
    // True for a mouse event the system synthesised from a touch screen; a real mouse leaves it
    // false.
    s.Touch = e.source() == Qt::MouseEventSynthesizedBySystem && e.device() &&
              e.device()->type() == QInputDevice::DeviceType::TouchScreen;
    return s;
}
} // namespace

// Connects the cursor manager, the pointer and the viewer; both of the first two must exist, or
// nothing is installed. The handlers look the objects up through FLogic when they run.
void TFormMain::BindCanvasView() {
    TMainWindow& w = *FLogic;
    if (!w.CursorManager || !w.Pointer) return;
    // Filtering at the application lets this window see keys whichever of its child widgets has
    // the focus.
    qApp->installEventFilter(this);
    w.CursorManager->Host.SetTargetCursor = [this](int c) {
        // The frame loop may ask for the same cursor again, so an unchanged one returns before
        // setCursor.
        if (c == FCanvasCursor) return;
        FCanvasCursor = c;
        FCanvas->setCursor(CanvasCursor(c));
    };
    w.CursorManager->Host.TargetCursor = [this] { return FCanvasCursor; };
    // The key poll of the frame loop hands the held keys to the cursor manager.
    TMainWindowHost& h = w.Host;
    // A poll that is already set stays in place.
    if (!h.KeyPoll) h.KeyPoll = [this](float, float) { PollViewKeys(); };
    w.Pointer->Host.SetViewerCursor = [this](int c) { FLogic->CursorManager->Host.SetTargetCursor(c); };
    w.Pointer->Host.RenderNow = [this] { RenderAndRepaint(); };
    if (!FViewer) return;
    FViewer->setFocusPolicy(Qt::StrongFocus);
    FViewer->OnMouseDown = [this](QMouseEvent& e) {
        // The cursor manager gets the current keys before the press is handled, so a drag does not
        // start from the state of the last frame.
        PollViewKeys();
        FLogic->Pointer->OnPointerDown(ShiftOf(e), static_cast<int>(e.position().x()),
                                       static_cast<int>(e.position().y()));
        return true;
    };
    FViewer->OnMouseMove = [this](QMouseEvent& e) {
        if (FProgramContext) FProgramContext->MakeCurrent();
        const TPointerMoveResult r = FLogic->Pointer->OnBrushDriverMove(
            ShiftOf(e), static_cast<int>(e.position().x()), static_cast<int>(e.position().y()));
        // Rotating, zooming and tilting change the view, so they are redrawn here; other results
        // request no redraw from this handler.
        if (r == pmRotateView || r == pmZoomView || r == pmTiltView) RenderAndRepaint();
        return true;
    };
    FViewer->OnMouseUp = [this](QMouseEvent& e) {
        FLogic->Pointer->OnPointerUp(ShiftOf(e), static_cast<int>(e.position().x()),
                                     static_cast<int>(e.position().y()));
        return true;
    };
}

void TFormMain::PollViewKeys() {
    TMainWindow& w = *FLogic;
    if (!w.CursorManager) return;
    // Another window receives the releases while this one is inactive, so a key held during the
    // switch would otherwise stay down. The middle button is read live afterwards and survives the
    // reset.
    if (!isActiveWindow()) FKeys = {};
    FKeys.Middle = QGuiApplication::mouseButtons() & Qt::MiddleButton;
    w.CursorManager->UpdateKeyPressed(FKeys.Space, FKeys.Ctrl, FKeys.Alt, FKeys.Shift, FKeys.Middle,
                                      w.Pointer && w.Pointer->FSPanningLayer, false);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type t = e->type();
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        QWidget* target = qobject_cast<QWidget*>(watched);
        // The application-wide filter also sees keys for other windows and for objects that are
        // not widgets, such as the native window Qt delivers to first. They pass through
        // untouched.
        if (!target || target->window() != this) return false;
        const bool down = t == QEvent::KeyPress;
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
        case Qt::Key_F10:
            // Holding F10 steps the view cycle once, as auto-repeats are skipped. Press, repeat
            // and release are all consumed.
            if (down && !k->isAutoRepeat()) {
                if (FProgramContext) FProgramContext->MakeCurrent();
                FLogic->View.ResetViewCycle();
                RenderAndRepaint();
            }
            return true;
        default:
            break;
        }
        const Qt::KeyboardModifiers m = k->modifiers();
        // Picks up modifiers that changed while another window had the focus: with Ctrl already
        // held, pressing Space here also sets Ctrl. The key of this event is left out because its
        // own modifiers may still show the state before it.
        if (k->key() != Qt::Key_Control) FKeys.Ctrl = m & Qt::ControlModifier;
        if (k->key() != Qt::Key_Alt) FKeys.Alt = m & Qt::AltModifier;
        if (k->key() != Qt::Key_Shift) FKeys.Shift = m & Qt::ShiftModifier;
        PollViewKeys();
        // Runs after the poll, so the manager already holds the released state.
        if (!down && FLogic->CursorManager) FLogic->CursorManager->OnKeyUp();
        // Space belongs to the canvas view: it never clicks a focused button.
        return k->key() == Qt::Key_Space;
    }
    if (t == QEvent::WindowDeactivate && watched == this) {
        FKeys = {};
        PollViewKeys();
    }
    return QMainWindow::eventFilter(watched, e);
}

} // namespace lw
