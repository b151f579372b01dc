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

bool RunKeepingEventsFlowing(const std::function<bool()>& Send) {
    QEventLoop loop;
    std::atomic<bool> result{false};
    std::thread worker([&] {
        bool r = false;
        try {
            r = Send();
        } catch (...) {
            r = false;
        }
        result = r;
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return result;
}

bool SendShowingStatus(QLabel* Label, const std::function<bool()>& Send) {
    TNetworkManager* m = NetworkManager;
    if (m && Label)
        m->SetOnStatus([l = QPointer<QLabel>(Label)](const std::string& text) {
            QMetaObject::invokeMethod(
                l, [l, text] { if (l) l->setText(QString::fromStdString(text)); }, Qt::QueuedConnection);
        });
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
    const TNetServiceConfig& cfg = Manager.Config ? *Manager.Config : NetServiceConfig();
    return Manager.SendEMailTo("Update " + NewVersion + " <- " + CurrentVersion, cfg.UsageReceiver,
                               {ExtractLastPathPart(Host), UpdateFileName}, true, TEmailAccount::eaInstall);
}

std::string UsageReportTitle(const std::string& Address, bool NewUser) {
    std::string a = Address;
    const size_t dot = a.rfind('.');
    if (dot != std::string::npos) a = a.substr(0, dot);
    return (NewUser ? "*" : "") + a + ".*";
}

void BindReportMail(TModUserData& UserData, TNetworkManager& Manager, std::function<QWidget*()> Owner) {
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
        if (!MayReport || !MayReport()) return;
        t.SetEnabled(false);
        if (!CheckInternetConnection() || Manager.PreConnected()) return;
        // The report's lines are taken here, on this thread; the background thread adds the address.
        std::string unused;
        std::vector<std::string> lines;
        UserData.UsageLog.AppStartMailFill(unused, lines, true, "", BuildDateText());
        const bool newUser = UserData.UsageLog.IsNewUser();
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

// The developer page's network entries: the file exchange and the external address.
QWidget* BuildDeveloperNetworkPanel(TFormSettings& Settings, TFormMain& Main, TNetworkManager& Manager) {
    QScrollArea* box = Settings.ScrollBox_Debug();
    auto* layout = box && box->widget() ? qobject_cast<QVBoxLayout*>(box->widget()->layout()) : nullptr;
    if (!layout) return nullptr;
    auto* panel = new TExPanel(Tr(N_("Network")), box->widget());
    panel->setObjectName("scExPanel_Debug_Network");
    auto* upload = new QPushButton(Tr(N_("Upload")), panel);
    upload->setObjectName("ButtonTestUpload");
    upload->setToolTip(Tr(N_("Exchange files with the file-exchange server")));
    QObject::connect(upload, &QPushButton::clicked, panel, [main = QPointer<TFormMain>(&Main)] {
        TNotificator* n = main && main->Frame ? main->Frame->Notificator.get() : nullptr;
        ShowCloudStorageWindow(main, [n](const std::string& title, const std::string& text) {
            if (n)
                n->ShowNotification(title, text);
            else
                ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", title + "\n" + text);
        });
    });
    auto* ip = new QPushButton(Tr(N_("Display IP")), panel);
    ip->setObjectName("Button_IP_Test");
    QObject::connect(ip, &QPushButton::clicked, panel, [&Manager] {
        std::string first, second, third;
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
    panel->ClientLayout()->addWidget(upload);
    panel->ClientLayout()->addWidget(ip);
    layout->insertWidget(std::max(layout->count() - 1, 0), panel);
    return panel;
}

} // namespace

std::shared_ptr<void> BindNetwork(TFormMain& Main, TFormSettings* Settings, TSettingsModel& Model,
                                  TModUserData& UserData) {
    LoadNetServiceConfig();
    auto manager = std::make_unique<TNetworkManager>();
    manager->TempStoragePath = GetTempFolder();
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
    auto afterStart = w.Host.AfterAppStart;
    w.Host.AfterAppStart = [afterStart, reportTimer] {
        if (afterStart) afterStart();
        reportTimer->SetEnabled(true);
    };

    // ---- quitting: no more console lines from the sends
    auto onQuit = Main.OnQuit;
    Main.OnQuit = [onQuit, &m] {
        if (onQuit) onQuit();
        m.AppQuitPending = true;
    };

    // ---- the developer page
    QPointer<QWidget> panel = Settings ? BuildDeveloperNetworkPanel(*Settings, Main, m) : nullptr;

    struct TUnbind {
        std::unique_ptr<TNetworkManager> Manager;
        TModUserData& UserData;
        TMainWindow& W;
        QPointer<TFormMain> Main;
        std::function<void()> OnQuit;
        std::function<void()> AfterStart;
        std::shared_ptr<TTimer> Timer;
        QPointer<QWidget> Panel;
        ~TUnbind() {
            Timer->SetEnabled(false);
            Timer->OnTimer = nullptr;
            W.Host.AfterAppStart = AfterStart;
            if (Main) Main->OnQuit = OnQuit;
            UserData.OnSendMail = nullptr;
            delete Panel.data();
            NetworkManager = nullptr;
            Manager.reset(); // waits for a report still on its way
        }
    };
    return std::shared_ptr<TUnbind>(
        new TUnbind{std::move(manager), UserData, w, main, onQuit, afterStart, reportTimer, panel});
}

} // namespace lw
