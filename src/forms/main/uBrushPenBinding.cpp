#include "uBrushPenBinding.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <QLabel>
#include <QPalette>

#include "uBrushPen.h"
#include "uBrushPenGroup.h"
#include "uBrushPenEvents.h"
#include "uDeviceFeeds.h"
#include "uConsole.h"
#include "uPaintOps.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uTranslate.h"
#include "uPaintSim.h"
#include "uProfileSets.h"
#include "uQtTranslate.h"
#include "uUserConsole.h"
#include "uBrushPenEllipse.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uGLContext.h"
#include "uFrColors.h"
#include "uGLSceneViewer.h"
#include "uInput.h"
#include "uInputOptionsBinding.h"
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

namespace {

// The brush-pen log window of the main window, made (shown) on first use when Create.
TUserConsole* BrushPenLogWindow(TFormMain& Main, bool Create) {
    auto* log = Main.findChild<TUserConsole*>("BrushPenLog");
    if (log || !Create) return log;
    log = new TUserConsole(&Main);
    log->setObjectName("BrushPenLog");
    log->setWindowTitle(Tr("Brush-Pen Log"));
    log->Init(nullptr);
    log->show();
    return log;
}

} // namespace

void LogBrushPen(TFormMain& Main, const std::string& aMsg, bool, uint8_t aColorCode) {
    if (!FormSettings) return;
    // Without the device's library there is no session to follow: the line goes to the debug console
    // (the device-status rows already say the library is missing) and no window opens at start.
    const TBrushPenManager* pen = Main.Logic().BrushPen.get();
    if ((Console && Console->InDebugMode) || !pen || !pen->BrushPenDLLPresent) {
        if (Console) Console->Display(aMsg, aColorCode);
        return;
    }
    BrushPenLogWindow(Main, true)->Display(aMsg, aColorCode);
}

void ShowBrushPenLog(TFormMain& Main, bool Shown) {
    if (TUserConsole* log = BrushPenLogWindow(Main, Shown)) log->setVisible(Shown);
}

void BindBrushPenEvents(TFormMain& Main, TFormSettings& Settings) {
    TMainWindow& w = Main.Logic();
    if (!w.BrushPen || !w.Feeds || !w.Feeds->BrushPenEvents) return;
    TBrushPenManager& m = *w.BrushPen;
    TBrushPenEvents& e = *w.Feeds->BrushPenEvents;
    QPointer<TFormSettings> settings(&Settings);
    QPointer<QWidget> canvas = Main.Viewer();
    TFormMain* main = &Main;
    TGLContext* gl = Main.ProgramContext();
    auto current = [gl] {
        if (gl) gl->EnsureCurrent();
    };
    TBrushPenEventsHost& h = e.Host;
    h.ActionClearArtwork = [main] { main->PaintOps().ActionClearArtwork(); };
    h.ActionUndo = [&w] { w.PerformUserUndo(); };
    h.SetLabel = [settings](const char* name, const std::string& text) {
        if (!settings) return;
        if (auto* l = settings->findChild<QLabel*>(name)) l->setText(QString::fromStdString(text));
    };
    h.SetTurnLabelRed = [settings](bool red) {
        if (!settings) return;
        if (auto* l = settings->findChild<QLabel*>("Label_BrushPen_Turn")) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, red ? QColor(0, 0, 255) : QColor(0, 0, 0));
            l->setPalette(p);
        }
    };
    h.SetFingerEraser = [&w](bool on) { w.Sim().Settings.SetBool(TBrushCtl::SpeedButton_Eraser, on); };
    h.SetCursorPos = [](int x, int y) { QCursor::setPos(x, y); };
    h.ScreenToClient = [canvas](float x, float y) {
        if (!canvas) return TVector2f(x, y);
        const QPointF p = canvas->mapFromGlobal(QPointF(x, y)) * canvas->devicePixelRatioF();
        return TVector2f(float(p.x()), float(p.y()));
    };
    h.DPIScale = [canvas] { return canvas ? float(canvas->devicePixelRatioF()) : 1.0f; };
    m.OnLog = [main](const std::string& msg, bool delta, uint8_t colour) { LogBrushPen(*main, msg, delta, colour); };
    m.OnPointerDown = [&e, current](const TCONTACT_DATA& c, int n) {
        current();
        e.OnBrushPenDown(c, n);
    };
    m.OnPointerMove = [&e, current](const TCONTACT_DATA& c, int n) {
        current();
        e.OnBrushPenMove(c, n);
    };
    m.OnPointerUp = [&e, current](const TCONTACT_DATA& c, int n) {
        current();
        e.OnBrushPenUp(c, n);
    };
    m.OnSwitchBrushSize = [&e](int type) { e.OnBrushPenSwitchSize(type); };
    m.OnMultiTouchDown = [&e, current](int x, int y, int id, int n, bool finger) {
        current();
        e.OnBrushPenMultiTouchDown(x, y, id, n, finger);
    };
    m.OnMultiTouchMove = [&e, current](int x, int y, int id, int n, bool finger) {
        current();
        e.OnBrushPenMultiTouchMove(x, y, id, n, finger);
    };
    m.OnMultiTouchUp = [&e, current](int x, int y, int id, int n, bool finger) {
        current();
        e.OnBrushPenMultiTouchUp(x, y, id, n, finger);
    };
}

bool BindBrushPen(TFormMain& Main, TFormSettings& Settings, TInputManager& Input) {
    TMainWindow& w = Main.Logic();
    // The group's "Logging" shows and hides the device's log window.
    if (TBrushPenGroup* g = BrushPenGroupOf(Settings)) {
        TFormMain* main = &Main;
        g->Host.ShowLog = [main](bool shown) { ShowBrushPenLog(*main, shown); };
    }
    if (!w.BrushPen) return false;
    TBrushPenManager& m = *w.BrushPen;
    BindBrushPenDevice(Main, Input);
    // What the panels read of the device.
    Settings.Host.BrushPenJustStopped = [&m] { return m.JustStopped(); };
    if (auto* colours = static_cast<TFrColors*>(Settings.Frame(mtColors)))
        colours->Host.BrushPenTimeRamp = [&m] { return m.Enabled() && m.DirectEllipseMode; };
    BindBrushPenEvents(Main, Settings);
    const bool loaded = w.StartBrushPen();
    // The group's rows reach the manager whether or not the library loaded; it shows with the library.
    ApplyBrushPenGroup(Settings);
    if (!loaded) return false;
    // The big brush to start with, and the switch's handler over the loaded device.
    if (w.Feeds && w.Feeds->BrushPenEvents) w.Feeds->BrushPenEvents->OnBrushPenSwitchSize(1);
    w.Sim().Settings.RunChangeHandlers(TSettingsCtl::scGPToggleSwitch_BrushPen_Enabled);
    // The sensor profile in use goes to the loaded library.
    if (TBoundProfileManager* b = ProfileSets ? ProfileSets->Bound("BrushPenSensor") : nullptr) b->Manager->ReApplyProfile();
    return true;
}

} // namespace lw
