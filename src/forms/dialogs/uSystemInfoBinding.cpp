/*
 * Connects the System Information dialog, the benchmark window, the user console, pen input and
 * sleep notices to the main window by filling callback slots that those parts call later.
 * BindDisplayOrientation installs the screen query; BindSystemInfo reports the pointing devices,
 * then sets the hooks and returns an opaque handle. Dialogs are bound through creation hooks, so
 * nothing is built until it is opened. Most callbacks hold guarded pointers and do nothing once
 * their target is gone. Dropping the handle removes the hooks, so the caller must keep it for as
 * long as they should work.
 */
#include "uSystemInfoBinding.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QInputDevice>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPointingDevice>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "uConsole.h"
#include "uDeviceStatus.h"
#include "uDialogShortcut.h"
#include "uDialogSystemInfo.h"
#include "uFormBenchmarkInfo.h"
#include "uFormMain.h"
#include "uFormMainWindow.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uGLContext.h"
#include "uInput.h"
#include "uMainWindow.h"
#include "uNetActivity.h"
#include "uNetworkBinding.h"
#include "uNetworkManager.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSimBenchmark.h"
#include "uSuspendWatch.h"
#include "uTranslate.h"
#include "uUsageLog.h"
#include "uUserConsole.h"
#include "uUtilsFiles.h"
#include "uWin8API.h"

namespace lw {

namespace {

// The toolkit's stylus and touch devices in the device status.
void ReportToolkitDevices() {
    // This is a snapshot taken when called: a tablet or touch screen connected later does not
    // change the rows reported here.
    QStringList pens;
    int touchPoints = 0; // of the screen that takes the most
    for (const QInputDevice* d : QInputDevice::devices()) {
        switch (d->type()) {
        case QInputDevice::DeviceType::Stylus:
        case QInputDevice::DeviceType::Airbrush:
            pens << d->name();
            break;
        case QInputDevice::DeviceType::TouchScreen:
            // A touch screen that gives no point count still counts as one point, so it is
            // reported as present. With screens giving 0 and 10, the result goes to 1 and then to
            // 10.
            if (const auto* p = qobject_cast<const QPointingDevice*>(d))
                touchPoints = std::max(touchPoints, std::max(1, p->maximumPoints()));
            break;
        default:
            break;
        }
    }
    TDeviceStatus::Report(_("Stylus"), !pens.isEmpty(),
                          pens.isEmpty() ? _("no pen tablet listed by the window system")
                                         : pens.join(", ").toStdString());
    // The translated text is used as a printf format, so each translation has to keep the single
    // %d.
    TDeviceStatus::Report(_("Touch"), touchPoints > 0,
                          touchPoints > 0
                              ? QString::asprintf(_("%d-point touch screen"), touchPoints).toStdString()
                              : std::string(_("no touch screen")));
}

// Formats the status rows afresh on each call, so the dialog gets the state of that moment.
std::vector<std::string> DeviceLines() {
    std::vector<std::string> out;
    for (const TDeviceStatusRow& r : TDeviceStatus::Rows())
        out.push_back(TDeviceStatus::Line(r));
    return out;
}

} // namespace

// Installs the query first and then reads the native orientation once for the stylus, if there is
// a stylus handler.
void BindDisplayOrientation(TInputManager& Input) {
    SetDisplayOrientationQuery([](int& Orientation, int& Width, int& Height) {
        QScreen* s = QGuiApplication::primaryScreen();
        // Without a primary screen the query fails and leaves the three outputs untouched.
        if (!s) return false;
        const int angle = s->angleBetween(s->nativeOrientation(), s->orientation());
        // Turns the angle into quarter turns from 0 to 3, also for negative angles, since C++
        // keeps the sign in a remainder. For -90: -1 % 4 is -1, plus 4 is 3, and 3 % 4 is 3. For
        // 90 the result is 1.
        Orientation = ((angle / 90) % 4 + 4) % 4;
        // Qt gives the geometry in device-independent pixels; the ratio converts it to physical
        // ones. A 1280x720 geometry at ratio 1.5 gives 1920x1080.
        const QSize px = s->geometry().size() * s->devicePixelRatio();
        Width = px.width();
        Height = px.height();
        return true;
    });
    if (Input.Stylus) Input.Stylus->SetPortraitNative(IsNativePortraitDisplay());
}

// Main, its logic, Input and the stylus handler are also held by plain reference or pointer, so
// they must outlive the returned handle. Settings, Model and Shortcuts may be null. Bench adds a
// benchmark run after the program's start.
std::shared_ptr<void> BindSystemInfo(TFormMain& Main, TFormSettings* Settings, TSettingsModel* Model,
                                     TDialogShortcut* Shortcuts, TInputManager& Input, bool Bench) {
    TMainWindow& w = Main.Logic();
    QPointer<TFormMain> main(&Main);
    QPointer<TDialogShortcut> shortcuts(Shortcuts);
    QPointer<TFormSettings> settings(Settings);
    TPanelStorage* placement = Settings ? Settings->Storages.Placement : nullptr;
    TStylusHandler* stylus = Input.Stylus.get();
    ReportToolkitDevices();

    auto joystickEnabled = [shortcuts] { return shortcuts && shortcuts->JoystickEnabled(); };
    auto show = [main, joystickEnabled] { ShowSystemInfo(false, joystickEnabled(), main.data()); };

    // ---- the Help menu and the App Menu
    QAction* helpItem = nullptr;
    if (QMenu* help = Main.menuBar()->findChild<QMenu*>("MenuHelp")) {
        helpItem = new QAction(Tr("System Information..."), &Main);
        helpItem->setObjectName("Action_System_Info");
        help->addAction(helpItem);
        // The item itself is the connection's context, so deleting it in the handle's destructor
        // also ends the connection.
        QObject::connect(helpItem, &QAction::triggered, helpItem, show);
    }
    QPointer<TAppMenuPage> appMenu(Settings ? Settings->AppMenu : nullptr);
    if (appMenu) {
        appMenu->Host.ShowSystemInfo = show;
        appMenu->BindActions();
    }

    // ---- a game controller's events reach the shown window's diagnostics page
    SystemInfoFeeds.AttachJoystick = [&Input](TDialogSystemInfo* d) {
        if (!Input.Joystick) return;
        TJoystickRelay& r = Input.Joystick->Relay;
        // A null dialog means detach: the relay's handlers are cleared, so controller events no
        // longer go to a closed window.
        if (!d) {
            r.SystemInfo = {};
            r.SystemInfoChecked = nullptr;
            return;
        }
        QPointer<TDialogSystemInfo> p(d);
        r.SystemInfo.Input = [p](float X, float Y, float Z, float R, float U, float V, TJoyButtons B) {
            if (p) p->OnJoystickInput(X, Y, Z, R, U, V, B);
        };
        r.SystemInfo.ButtonDown = [p](TJoyButtons B) {
            if (p) p->OnJoystickButton(B);
        };
        // Press and release share one handler, which is passed the button set either way.
        r.SystemInfo.ButtonUp = r.SystemInfo.ButtonDown;
        r.SystemInfo.POV = [p](float D) {
            if (p) p->OnJoystickPOV(D);
        };
        r.SystemInfo.Idle = [p] {
            if (p) p->OnJoystickIdle();
        };
        r.SystemInfo.Removed = r.SystemInfo.Idle;
        // Reads the check box at the time of the call, so ticking or clearing it takes effect at
        // once; a destroyed dialog counts as unchecked.
        r.SystemInfoChecked = [p] { return p && p->CheckBox_Game_Controller->isChecked(); };
    };

    // ---- the window, bound when it is made
    OnSystemInfoCreated = [&Main, &w, stylus, shortcuts, settings, Model, placement](TDialogSystemInfo& d) {
        d.Stylus = stylus;
        TDialogSystemInfoHost& h = d.Host;
        h.FeedTablet = [stylus](const QTabletEvent& e) {
            if (!stylus) return;
            // Proximity is set before the event is handed over, and the input is processed only if
            // the tablet device accepts the event.
            stylus->SetTabletInProximity(true);
            if (stylus->TabletDevice->TabletEvent(e)) stylus->ProcessInput();
        };
        h.PerformBenchmarking = [] {
            TFormBenchmarkInfo* f = CreateBenchmarkForm();
            f->PerformBenchmarking();
            return f->Label_Benchmark_Score->text().toStdString();
        };
        // Only raises a benchmark window that already exists; unlike PerformBenchmarking above, it
        // never creates one.
        h.ShowBenchmarkWindow = [] {
            if (TFormBenchmarkInfo* f = BenchmarkForm()) {
                f->show();
                f->raise();
            }
        };
        h.ShowUserConsole = [&Main, placement] {
            TUserConsole* c = EnsureUserConsole(placement, &Main);
            c->show();
            c->raise();
            c->SetStatus(Tr("Format: Type Pos(x,y) Sub-pixel-Pos(x,y) Pressure Tilt(x,y) Twist"));
            c->Display(_("[Move stylus in main window to log stylus data]"), 3);
        };
        h.SetJoystickEnabled = [shortcuts](bool on) {
            if (shortcuts) shortcuts->SetJoystickEnabled(on);
        };
        h.ShowGameControllerSetup = [settings, Model] {
            if (settings && settings->Host.ShowShortcutDialog)
                settings->Host.ShowShortcutDialog(
                    Model && Model->Bool(TSettingsCtl::CheckBox_BarrelButton_AdjustBrushTilt));
        };
        // The mail's status texts go to the dialog's label.
        h.SendReport = [dp = QPointer<TDialogSystemInfo>(&d)] {
            // The guarded pointer yields a null label if the dialog has gone by the time of
            // sending. Without ModUserData the send counts as failed.
            return SendShowingStatus(dp ? dp->Label1 : nullptr, [] {
                return ModUserData && ModUserData->SendUserSystemData("SysInfo", {});
            });
        };
        h.CheckInternetConnection = [] { return CheckInternetConnection(); };
        h.ShowNoConnection = [](bool retry, const std::string& reason) {
            ShowNoInternetMessage(retry, reason);
        };
        h.SendFailureText = [] {
            return NetworkManager ? NetworkManager->LastSendFailureText() : std::string();
        };
        h.ShowError = [](const std::string& text) {
            ShowMessageBox(TMsgKind::mkError, "Lumiwash", text, {mrOk});
        };
        h.ShowInformation = [](const std::string& text) {
            ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", text, {mrOk});
        };
        h.OpenURL = [](const std::string& url) { OpenURL(url); };
        h.Report = [] {
            return ModUserData ? ModUserData->GetSystemDataReport() : std::vector<std::string>{};
        };
        h.DeviceLines = [] { return DeviceLines(); };
        // Prefers the name the handler knows, then the first stylus the toolkit lists now, and
        // otherwise returns an empty string.
        h.StylusName = [stylus] {
            if (!stylus) return std::string();
            if (!stylus->DeviceName().empty()) return stylus->DeviceName();
            for (const QInputDevice* dev : QInputDevice::devices())
                if (dev->type() == QInputDevice::DeviceType::Stylus) return dev->name().toStdString();
            return std::string();
        };
        (void)w;
    };

    // ---- the benchmark window
    auto bench = std::make_shared<TSimBenchmark>(w, &Main.PaintOps());
    {
        TSimBenchmarkHost& bh = bench->Host;
        bh.ClientSize = [main](int& cw, int& ch) {
            // With no window the caller's width and height keep their values.
            if (!main || !main->centralWidget()) return;
            cw = main->centralWidget()->width();
            ch = main->centralWidget()->height();
        };
        bh.SetClientSize = [main](int cw, int ch) {
            if (main && main->Frame) main->Frame->SetClientDimensions(cw, ch);
            // Lets pending resize and layout events run before the caller goes on with the new
            // size.
            QCoreApplication::processEvents();
        };
        bh.ProcessMessages = [main] {
            QCoreApplication::processEvents();
            // Handlers run by processEvents may make another GL context current, so the program's
            // own is selected again before the simulation continues.
            if (main && main->ProgramContext()) main->ProgramContext()->MakeCurrent();
        };
    }
    // The hook shares ownership of the benchmark object, which therefore lives on after this
    // function returns.
    OnBenchmarkFormCreated = [bench, main](TFormBenchmarkInfo& f) {
        f.RunSimulationBenchmark = [bench, main](int width, int height, QProgressBar* bar) {
            TSimBenchmarkHost& bh = bench->Host;
            QPointer<QProgressBar> b(bar);
            // The progress callbacks are replaced on every run, because each run may bring a
            // different bar or none; the guard covers a bar destroyed while events are processed.
            bh.ShowProgress = [b](bool on) {
                if (b) b->setVisible(on);
            };
            bh.SetProgress = [b](int p) {
                if (b) b->setValue(p);
            };
            if (main && main->ProgramContext()) main->ProgramContext()->MakeCurrent();
            return bench->RunSimulationBenchmark(width, height, bar != nullptr);
        };
        f.SendSystemInfo = [main] { ShowSystemInfo(true, false, main.data()); };
    };

    // ---- the stylus's pointer messages in the user console, and the frame loop's read of them
    TPenEventHandler& pen = stylus->WMPointerHandler->PenEventHandler;
    pen.UserConsoleExists = [] { return UserConsole() != nullptr; };
    pen.UserConsoleLine = [](const std::string& line, uint8_t color) {
        if (TUserConsole* c = UserConsole()) c->Display(line, color);
    };
    w.Host.ProcessPenInput = [&pen] {
        // The flag is copied first because ProcessPenInput may clear it. The result is true only
        // when input was pending before the call and is no longer pending after it; true to true,
        // or false at the start, gives false.
        const bool pending = pen.FPointerProcessingPending;
        pen.ProcessPenInput();
        return pending && !pen.FPointerProcessingPending;
    };

    // ---- sleep and wake-up: registered with the facilities (the main window's last steps)
    auto watch = std::shared_ptr<TSuspendWatch>(InstallSuspendWatch(QDBusConnection::systemBus()));
    const bool registered = RegisterSuspendResume(true, [main](bool sleeping) {
        if (main && main->Frame) main->Frame->PrepareForSleep(sleeping);
    });
    if (!registered && Win8APIActive && Console) Console->Display("Enable Win8 Suspend failed", 255);

    // ---- the "bench" switch: the benchmark once the program has started (its windows laid out) and
    // no modal window (the start's notices) waits for the user
    auto afterStart = w.Host.AfterAppStart;
    // The earlier start hook is kept and called first, so the benchmark adds to it instead of
    // replacing it.
    if (Bench)
        w.Host.AfterAppStart = [afterStart, main] {
            if (afterStart) afterStart();
            if (!main) return;
            // Checks every 100 ms until no modal window is active, then stops before benchmarking
            // so that it runs once. The main window owns the timer, so closing it early also ends
            // the wait.
            auto* wait = new QTimer(main.data());
            wait->setInterval(100);
            QObject::connect(wait, &QTimer::timeout, wait, [wait] {
                if (QApplication::activeModalWidget()) return;
                wait->stop();
                wait->deleteLater();
                CreateBenchmarkForm()->PerformBenchmarking();
            });
            wait->start();
        };

    // Holds what is needed to undo the binding. It is filled by position in make_shared below, so
    // the order of the fields must match that call.
    struct TUnbind {
        TMainWindow& W;
        std::function<void()> AfterStart;
        bool Bench;
        TPenEventHandler& Pen;
        QPointer<TAppMenuPage> AppMenu;
        QPointer<QAction> HelpItem;
        std::shared_ptr<TSuspendWatch> Watch;
        // Suspend notices are cut off first, then the creation hooks are cleared before the
        // benchmark and console windows are freed. W and Pen are references, so this must run
        // while both objects still exist.
        ~TUnbind() {
            UnregisterSuspendResume();
            SetSuspendResumeWatch({});
            Watch.reset();
            OnSystemInfoCreated = nullptr;
            SystemInfoFeeds.AttachJoystick = nullptr;
            OnBenchmarkFormCreated = nullptr;
            FreeBenchmarkForm();
            FreeUserConsole();
            Pen.UserConsoleExists = nullptr;
            Pen.UserConsoleLine = nullptr;
            W.Host.ProcessPenInput = nullptr;
            // The start hook was replaced only in bench mode, so only then is the saved one put
            // back.
            if (Bench) W.Host.AfterAppStart = AfterStart;
            if (AppMenu) AppMenu->Host.ShowSystemInfo = nullptr;
            // If the main window has already deleted its menu item, the guarded pointer is null
            // and the delete does nothing.
            delete HelpItem.data();
        }
    };
    return std::make_shared<TUnbind>(w, afterStart, Bench, pen, appMenu, helpItem, watch);
}

} // namespace lw
