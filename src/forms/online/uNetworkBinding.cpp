/*
 * Creates the program's network manager and hooks it into the usage data's mail sender, the start
 * and quit steps of the main window and two developer commands. Sends that could take long run on
 * a worker thread while a local event loop keeps the calling thread responsive, and the worker is
 * joined before the result is read. The hooks keep plain references to the manager, so the guard
 * returned by BindNetwork owns it and takes the hooks off before destroying it.
 */
#include "uNetworkBinding.h"

#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

#include "uClock.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uDialogProgress.h"
#include "uExPanel.h"
#include "uFormCloudStorage.h"
#include "uFormMain.h"
#include "uFormMainWindow.h"
#include "uFormSettings.h"
#include "uMainWindow.h"
#include "uNetActivity.h"
#include "uNetServiceConfig.h"
#include "uNetworkManager.h"
#include "uNotificator.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingsModel.h"
#include "uSettingDefs.h"
#include "uTranslate.h"
#include "uUsageLog.h"
#include "uUtilsFiles.h"

namespace lw {

// Blocks the caller until Send is done, yet lets paint, timer and queued events through. Handlers
// can therefore run in the middle of the caller's code. Mouse and key input is held back until the
// loop ends.
bool RunKeepingEventsFlowing(const std::function<bool()>& Send) {
    QEventLoop loop;
    std::atomic<bool> result{false};
    std::thread worker([&] {
        bool r = false;
        // An exception leaving a thread's function would end the whole program, so one from Send
        // becomes a plain false.
        try {
            r = Send();
        } catch (...) {
            r = false;
        }
        result = r;
        // The quit is posted to the loop's own thread rather than called directly. If Send
        // finishes before exec starts, the posted call waits in the queue and still ends the loop,
        // where a direct quit would be lost and exec would never return.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker uses this function's local variables by reference, so it has to end before they
    // go.
    worker.join();
    return result;
}

bool SendShowingStatus(QLabel* Label, const std::function<bool()>& Send) {
    TNetworkManager* m = NetworkManager;
    if (m && Label)
        m->SetOnStatus([l = QPointer<QLabel>(Label)](const std::string& text) {
            // The status text may arrive on a worker thread, and widgets belong to the main one.
            // The change is queued with its own copy of the text, and the label is checked again
            // when it runs because it may have been closed meanwhile.
            QMetaObject::invokeMethod(
                l, [l, text] { if (l) l->setText(QString::fromStdString(text)); }, Qt::QueuedConnection);
        });
    // Send runs with or without a manager or label; only the status display depends on them.
    const bool sent = Send();
    if (m) m->SetOnStatus(nullptr);
    return sent;
}

bool SendErrorReport(TNetworkManager& Manager, QWidget* Owner, const std::vector<std::string>& Lines) {
    Manager.SetMailTimeout(3000);
    TDialogProgress progress(Owner);
    progress.setObjectName("DialogSendingErrorReport");
    progress.SetCustomCaption(Tr("Sending Error Report"));
    progress.ShowMessage(Tr("Sending error report"));
    // Abort only drops the connection. The window stays and the loop goes on until SendEMail
    // returns in the worker, which then posts the quit.
    progress.OnAbortPressed = [&Manager] { Manager.SMPTDisconnect(); };
    progress.show();
    QEventLoop loop;
    std::atomic<bool> result{false};
    std::thread worker([&] {
        result = Manager.SendEMail("Error Report", Lines, true, TEmailAccount::eaGeneral);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // The window's Abort must stay clickable.
    loop.exec();
    worker.join();
    progress.hide();
    return result;
}

bool SendInstallUpdateNotice(TNetworkManager& Manager, const std::string& UpdateFileName, const std::string& Host,
                             const std::string& NewVersion, const std::string& CurrentVersion) {
    // The manager's own configuration comes first, the program-wide one when it has none. The mail
    // goes out on the calling thread, which waits for it.
    const TNetServiceConfig& cfg = Manager.Config ? *Manager.Config : NetServiceConfig();
    return Manager.SendEMailTo("Update " + NewVersion + " <- " + CurrentVersion, cfg.UsageReceiver,
                               {ExtractLastPathPart(Host), UpdateFileName}, true, TEmailAccount::eaInstall);
}

// Cuts at the last dot: "a.b.c.d" gives "a.b.c.*", or "*a.b.c.*" for a new user. A text without a
// dot is kept whole, so an empty address gives ".*".
std::string UsageReportTitle(const std::string& Address, bool NewUser) {
    std::string a = Address;
    const size_t dot = a.rfind('.');
    if (dot != std::string::npos) a = a.substr(0, dot);
    return (NewUser ? "*" : "") + a + ".*";
}

void BindReportMail(TModUserData& UserData, TNetworkManager& Manager, std::function<QWidget*()> Owner) {
    // Owner is asked at each error report, not at binding time, so the progress window gets the
    // parent that exists then. The manager is held by reference: OnSendMail must be cleared before
    // the manager is destroyed.
    UserData.OnSendMail = [&Manager, Owner](const std::string& Title, const std::vector<std::string>& Lines,
                                            const std::filesystem::path& Attachment) {
        if (Title == "Error Report") return SendErrorReport(Manager, Owner ? Owner() : nullptr, Lines);
        return RunKeepingEventsFlowing(
            [&] { return Manager.SendEMail(Title, Lines, true, TEmailAccount::eaGeneral, Attachment); });
    };
}

std::shared_ptr<TTimer> MakeUsageReportTimer(TNetworkManager& Manager, TModUserData& UserData,
                                             std::function<bool()> MayReport) {
    std::shared_ptr<TTimer> timer(Clock().CreateTimer());
    timer->SetEnabled(false);
    timer->SetInterval(30000);
    timer->OnTimer = [&Manager, &UserData, MayReport](TTimer& t) {
        // A no leaves the timer running, so the question comes again at the next tick.
        if (!MayReport || !MayReport()) return;
        // Stopped before the connection is tested, so being offline or already preconnected also
        // ends the attempts until someone enables the timer again.
        t.SetEnabled(false);
        if (!CheckInternetConnection() || Manager.PreConnected()) return;
        // The report's lines are taken here, on this thread; the background thread adds the address.
        std::string unused;
        std::vector<std::string> lines;
        UserData.UsageLog.AppStartMailFill(unused, lines, true, "", BuildDateText());
        const bool newUser = UserData.UsageLog.IsNewUser();
        // Set before PreConnect starts the background work. Lines and the new-user mark are copied
        // in, so that work doesn't touch UserData; GetIP, which may have to wait for a server, is
        // left to it.
        Manager.OnFillAppStartMail = [&Manager, lines, newUser](std::string& Title, std::vector<std::string>& Content,
                                                                bool) {
            Title = UsageReportTitle(Manager.GetIP(), newUser);
            Content.insert(Content.end(), lines.begin(), lines.end());
        };
        Manager.PreConnect(UserData.GetSystemDataReport(), true);
    };
    return timer;
}

namespace {

// The developer page's network commands ("Upload" on page Exp, "Display IP" on page Test2): the
// file exchange and the external address. Returns the model subscriptions.
std::vector<int> BindDeveloperNetworkCommands(TSettingsModel& Model, TFormMain& Main, TNetworkManager& Manager) {
    std::vector<int> tokens;
    // A setting serves as a push button here: a change to true is the press. It is put back to 0
    // silently before run, so the reset raises no second call and the next press counts as a
    // change again.
    auto command = [&Model, &tokens](TSettingId id, std::function<void()> run) {
        tokens.push_back(Model.OnChange(id, [&Model, id, run](TSettingId) {
            if (!Model.Bool(id)) return;
            Model.SetValueSilently(id, 0.0);
            run();
        }));
    };
    command(TSettingsCtl::ButtonTestUpload, [main = QPointer<TFormMain>(&Main)] {
        TNotificator* n = main && main->Frame ? main->Frame->Notificator.get() : nullptr;
        ShowCloudStorageWindow(main, [n](const std::string& title, const std::string& text) {
            if (n)
                n->ShowNotification(title, text);
            else
                ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", title + "\n" + text);
        });
    });
    command(TSettingsCtl::Button_IP_Test, [&Manager] {
        std::string first, second, third;
        // The worker fills the three strings and is joined before they are read, so they need no
        // lock. Console output stays on this thread.
        RunKeepingEventsFlowing([&] {
            first = Manager.GetIP();
            second = Manager.GetIP(2);
            third = Manager.GetIP(3);
            return true;
        });
        if (!Console) return;
        Console->DrainBuffer();
        Console->Display("IP: " + first);
        Console->Display("IP (server 2): " + second);
        Console->Display("IP (server 3): " + third);
    });
    return tokens;
}

} // namespace

// Main, Model and UserData must outlive the returned guard, whose destructor still reaches into
// them.
std::shared_ptr<void> BindNetwork(TFormMain& Main, TFormSettings*, TSettingsModel& Model,
                                  TModUserData& UserData) {
    LoadNetServiceConfig();
    auto manager = std::make_unique<TNetworkManager>();
    manager->TempStoragePath = GetTempFolder();
    // A plain pointer for the rest of the program; ownership moves into the guard below. The
    // manager itself stays at the same place, so the reference m remains valid.
    NetworkManager = manager.get();
    TNetworkManager& m = *manager;
    QPointer<TFormMain> main(&Main);

    // ---- the usage-data module's mails; the usage report, once, 30 s after the start
    BindReportMail(UserData, m, [main]() -> QWidget* { return main.data(); });
    std::shared_ptr<TTimer> reportTimer = MakeUsageReportTimer(m, UserData, [main, &Model] {
        return main && main->Logic().FAppStarted && !AppQuitting &&
               Model.Bool(TSystemSettingsCtl::CheckBox_Send_Usage_Data);
    });
    TMainWindow& w = Main.Logic();
    // The handler found here is wrapped and later put back by the guard. BindFormWelcome wraps the
    // same hook, so guards must be released in the reverse order of binding, or a restore would
    // drop or revive another binding's step.
    auto afterStart = w.Host.AfterAppStart;
    w.Host.AfterAppStart = [afterStart, reportTimer] {
        if (afterStart) afterStart();
        reportTimer->SetEnabled(true);
    };

    // ---- quitting: no more console lines from the sends
    auto onQuit = Main.OnQuit;
    // The flag goes up only after the earlier quit handler has returned.
    Main.OnQuit = [onQuit, &m] {
        if (onQuit) onQuit();
        m.AppQuitPending = true;
    };

    // ---- the developer page
    std::vector<int> tokens = BindDeveloperNetworkCommands(Model, Main, m);

    // The order in the destructor matters: subscriptions, timer and hooks that refer to the
    // manager go first, then the global pointer, and the manager last.
    struct TUnbind {
        std::unique_ptr<TNetworkManager> Manager;
        TModUserData& UserData;
        TMainWindow& W;
        QPointer<TFormMain> Main;
        std::function<void()> OnQuit;
        std::function<void()> AfterStart;
        std::shared_ptr<TTimer> Timer;
        TSettingsModel& Model;
        std::vector<int> Tokens;
        ~TUnbind() {
            for (int t : Tokens)
                Model.Unsubscribe(t);
            Timer->SetEnabled(false);
            Timer->OnTimer = nullptr;
            W.Host.AfterAppStart = AfterStart;
            if (Main) Main->OnQuit = OnQuit;
            UserData.OnSendMail = nullptr;
            NetworkManager = nullptr;
            Manager.reset(); // waits for a report still on its way
        }
    };
    // The values are matched to the members by position, so a new member needs its value at the
    // same place in this list. The caller's shared_ptr<void> still runs ~TUnbind.
    return std::shared_ptr<TUnbind>(
        new TUnbind{std::move(manager), UserData, w, main, onQuit, afterStart, reportTimer, Model, std::move(tokens)});
}

} // namespace lw
