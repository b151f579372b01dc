#include "uBrushPenBinding.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "uBrushPen.h"
#include "uBrushPenEllipse.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uGLSceneViewer.h"
#include "uInput.h"
#include "uMainWindow.h"

namespace lw {

namespace {

// A left button at global position p (Qt's logical pixels, which the contacts are in) pressed or
// released on the widget there.
void SendLeftButton(const QPoint& p, bool down) {
    QWidget* w = QApplication::widgetAt(p);
    if (!w) return;
    const QPointF local = w->mapFromGlobal(QPointF(p));
    QMouseEvent e(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local, QPointF(p),
                  Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

void BindBrushPenDevice(TFormMain& Main, TInputManager& Input) {
    TMainWindow& w = Main.Logic();
    if (!w.BrushPen) return;
    TBrushPenManager& m = *w.BrushPen;
    QPointer<QWidget> canvas = Main.Viewer();

    // The poll while the device is enabled; resting input may stop the library (when allowed). The
    // input manager may outlive the window.
    QPointer<TFormMain> main = &Main;
    Input.BrushPenProcessInput = [main] {
        TBrushPenManager* p = main ? main->Logic().BrushPen.get() : nullptr;
        return p && p->Enabled() && p->ProcessInput();
    };
    Input.OnIdle = [prev = std::move(Input.OnIdle), main](void* sender) {
        if (prev) prev(sender);
        if (main && main->Logic().BrushPen) main->Logic().BrushPen->OnIdle();
    };
    // Contacts over the interface move the system mouse and click there.
    m.SimulateMouse = [](TMouseSimulation what, int x, int y) {
        const QPoint p(x, y);
        switch (what) {
        case TMouseSimulation::msMove:
            QCursor::setPos(p);
            break;
        case TMouseSimulation::msLeftDown:
            SendLeftButton(p, true);
            break;
        case TMouseSimulation::msLeftUp:
            SendLeftButton(p, false);
            break;
        }
    };
    m.OnCheckOnGUI = [canvas](int x, int y) {
        QWidget* at = QApplication::widgetAt(QPoint(x, y));
        return at && at != canvas.data() && !(canvas && canvas->isAncestorOf(at));
    };
    // The canvas's client pixels are device pixels: contacts (and their axes) are in Qt's logical
    // screen pixels.
    w.BrushPenEllipse->Host.ScreenToClient = [canvas](float x, float y) {
        if (!canvas) return TVector2f(x, y);
        const QPointF p = canvas->mapFromGlobal(QPointF(x, y)) * canvas->devicePixelRatioF();
        return TVector2f(float(p.x()), float(p.y()));
    };
    w.BrushPenEllipse->Host.ScreenLengthToSceneLength = [canvas, &w](float len) {
        return w.View.ScreenLengthToSceneLength(len * float(canvas ? canvas->devicePixelRatioF() : 1.0));
    };
}

bool BindBrushPen(TFormMain& Main, TFormSettings& Settings, TInputManager& Input) {
    TMainWindow& w = Main.Logic();
    if (!w.BrushPen) return false;
    TBrushPenManager& m = *w.BrushPen;
    BindBrushPenDevice(Main, Input);
    // What the panels read of the device.
    Settings.Host.BrushPenJustStopped = [&m] { return m.JustStopped(); };
    if (auto* colours = static_cast<TFrColors*>(Settings.Frame(mtColors)))
        colours->Host.BrushPenTimeRamp = [&m] { return m.Enabled() && m.DirectEllipseMode; };
    return w.StartBrushPen();
}

} // namespace lw
