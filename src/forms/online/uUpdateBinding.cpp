/*
 * Connects one updater and one help window, made on demand, to the hooks of the main window, the
 * settings window and the start page. BindUpdatesAndHelp makes the updater, fills its host hooks,
 * then hands the widgets closures that call it; the start-up check wraps the AfterAppStart hook it
 * found. The closures hold the updater by plain reference and the widgets by QPointer, so the
 * returned guard must live as long as the hooks are in use. Its destructor restores or clears the
 * hooks that call the updater before the updater is freed.
 */
#include "uUpdateBinding.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <exception>

#include "uAutoUpdater.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uDialogNewUpdate.h"
#include "uDialogTransferWindow.h"
#include "uFormHelp.h"
#include "uFormMain.h"
#include "uFormMainWindow.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormWelcome.h"
#include "uFormWelcomeBinding.h"
#include "uFrameUpdateButton.h"
#include "uIniFile.h"
#include "uLibLoading.h"
#include "uMainWindow.h"
#include "uNetActivity.h"
#include "uNetworkBinding.h"
#include "uNetworkManager.h"
#include "uOnlineConfig.h"
#include "uQtTranslate.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uUtilsFiles.h"

namespace lw {

namespace {

TAutoUpdater* TheUpdater = nullptr;
// A QPointer turns null when the window is deleted, which lets ensureHelp make a new one and lets
// the guard skip a window that is already gone.
QPointer<TFormHelp> TheHelp;

using S = TSettingsCtl;

} // namespace

TAutoUpdater* ProgramUpdater() {
    return TheUpdater;
}

TFormHelp* ProgramHelpWindow() {
    return TheHelp.data();
}

std::shared_ptr<void> BindUpdatesAndHelp(TFormMain& Main, TFormSettings* Settings, TSettingsModel& Model,
                                         TFormWelcome& Welcome, std::shared_ptr<TWelcomeStartState> Start) {
    TMainWindow& w = Main.Logic();
    QPointer<TFormMain> main(&Main);
    QPointer<TFormWelcome> page(&Welcome);
    QPointer<TAppMenuPage> appMenu(Settings ? Settings->AppMenu : nullptr);
    // Null without settings or without a placement storage; the help window then works, but its
    // placement is neither restored nor saved.
    TIniFile* ini = Settings && Settings->Storages.Placement ? &Settings->Storages.Placement->Ini() : nullptr;

    // ---- the updater
    DetectUpdateTestMode(ProgramFolder());
    TransferIdle = [] { QCoreApplication::processEvents(); };
    const TOnlineConfig& online = OnlineConfig();
    const bool localServer = !online.UpdateLocalFolder.empty();
    auto updater = std::make_shared<TAutoUpdater>(
        localServer, TUpdateSources{online.UpdateServer1, online.UpdateServer2, online.UpdateLocalFolder},
        std::make_unique<TDialogTransferWindow>(&Main, Tr("App Update")));
    TheUpdater = updater.get();
    TAutoUpdater& u = *updater;
    u.Host.ShowDialog = [main](const std::string& fresh, const std::string& current, bool force,
                               const std::string& msg) {
        TDialogNewUpdate d(main);
        d.OpenURL = [](const std::string& a) { OpenURL(a); };
        return d.ShowDialog(fresh, current, force, msg);
    };
    u.Host.ResetLastCheckTime = [&w] { w.ResetLastCheckTime(); };
    u.Host.WaitCursor = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // The install notice, when online: the pending events first, then the mail.
    u.OnBeforeInstall = [&u](const std::string& file, const std::string& host, const std::string& version) {
        if (Console)
            Console->Display("Update download: " + file + " from " + ExtractLastPathPart(host) + " (" +
                             version + ")");
        if (!NetworkManager || !CheckInternetConnection()) return;
        QCoreApplication::processEvents();
        // The work below borrows this text and the parameters by reference, so
        // RunKeepingEventsFlowing must not return before that work has ended.
        const std::string current = u.VersionText;
        RunKeepingEventsFlowing(
            [&] { return SendInstallUpdateNotice(*NetworkManager, file, host, version, current); });
    };
    // A failed download moves both update buttons to the other server for the next attempt.
    u.SetOnDownloadError([appMenu, page, &Model](int) {
        if (appMenu && appMenu->FrameUpdateButton) {
            appMenu->FrameUpdateButton->CycleServerOption();
            Model.SetInt(S::FrameUpdateButton, appMenu->FrameUpdateButton->ServerOption());
        }
        if (page && page->FrameUpdateButton) page->FrameUpdateButton->CycleServerOption();
    });
    // Check, offer, download: the interaction paused meanwhile; a user abort counts as nothing done.
    auto checkAndDoUpdate = [&w, &u](bool silent, int option, bool force, const std::string& msg) {
        // The earlier pause state is kept and put back on both ways out. Setting it to false at
        // the end would resume the interaction under a dialog that had already paused it.
        const bool paused = w.PauseForDialogInteraction();
        w.SetPauseForDialogInteraction(true);
        int r = 0;
        try {
            r = u.Execute(GetUserDataFolderPath(), silent, option, force, msg);
        } catch (...) {
            w.SetPauseForDialogInteraction(paused);
            throw;
        }
        w.SetPauseForDialogInteraction(paused);
        return u.UserAbortedUpdate() ? 0 : r;
    };

    // ---- the Help menu and the App Menu
    if (Main.Frame)
        Main.Frame->OnCheckUpdate = [checkAndDoUpdate] {
            if (CheckInternetConnection())
                checkAndDoUpdate(false, 0, false, "");
            else
                ShowNoInternetMessage(true, "");
        };
    if (appMenu) {
        // Unlike the Help menu's command, which passes 0, this one passes the server chosen on the
        // App Menu's button. There is no connection test here because the page makes it before
        // calling the hook.
        appMenu->Host.CheckAndDoUpdate = [checkAndDoUpdate, appMenu] {
            const int option =
                appMenu && appMenu->FrameUpdateButton ? appMenu->FrameUpdateButton->ServerOption() : 0;
            checkAndDoUpdate(false, option, false, "");
        };
    }

    // ---- the start page: the quiet check, the notice and its button (which follows the App Menu's choice)
    Welcome.FrameUpdateButton->SetServerOption(Model.Int(S::FrameUpdateButton));
    // The subscription reports later changes only, which is why the stored choice is copied to the
    // page once just above.
    const int serverToken = Model.OnChange(S::FrameUpdateButton, [page, &Model](TSettingId) {
        if (page) page->FrameUpdateButton->SetServerOption(Model.Int(S::FrameUpdateButton));
    });
    // The quiet check fetches on a thread of its own: the start page stays as it is meanwhile.
    u.Host.PostToMain = [](std::function<void()> f) {
        QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
    };
    Welcome.Host.QuietUpdateCheck = [page, &u] {
        u.StartQuietCheck(GetTempFolder(), 0, [page, &u](int r) {
            // The page may be gone when the answer comes. Only a result of 1 passes a version on;
            // the others pass an empty text.
            if (page) page->ShowUpdate(r == 1 ? QString::fromStdString(u.NewVersionText()) : QString());
        });
    };
    Welcome.Host.InstallUpdate = [page, &u] {
        if (!page) return;
        u.ExecuteNoDialog(GetTempFolder(), page->FrameUpdateButton->ServerOption());
    };
    Welcome.Host.ShowUpdateLog = [] {
        if (!GetUpdateLogURL().empty()) OpenURL(GetUpdateLogURL());
    };
    Welcome.ShowUpdate({}); // the notice's button follows the bound hook

    // ---- the start-up check, when the start page does not run its own
    // The descriptor comes on the quiet check's thread: the start ends at once and the window never
    // waits for the source. A newer release is offered once the program is at a calm moment (no
    // stroke, file operation or other dialog under way); until then the offer waits on a timer.
    auto offerWhenCalm = std::make_shared<std::function<void()>>();
    *offerWhenCalm = [main, &w, &u, weak = std::weak_ptr<std::function<void()>>(offerWhenCalm)] {
        if (!main || AppQuitting) return;
        // For example, a stroke that goes on for 1.2 seconds is met at 0, 0.5 and 1.0 seconds, and
        // the offer comes at about 1.5.
        if (!w.IsReadyForUserOperation() || QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
            u.CheckingInProgress()) {
            // The timer belongs to the main window and is dropped with it. The pointer to this
            // function is weak because a shared one in its own closure would form a cycle that
            // never frees it; once the function is gone, a late tick does nothing.
            QTimer::singleShot(500, main.data(), [weak] {
                if (const auto again = weak.lock()) (*again)();
            });
            return;
        }
        const bool paused = w.PauseForDialogInteraction();
        w.SetPauseForDialogInteraction(true);
        // Caught here so that the pause is put back below and the error does not escape into the
        // event loop.
        try {
            u.OfferFoundRelease(GetUserDataFolderPath());
        } catch (const std::exception&) {
            if (Console) Console->Display("There was an error while checking for update.", 1);
        }
        w.SetPauseForDialogInteraction(paused);
    };
    auto afterStart = w.Host.AfterAppStart;
    w.Host.AfterAppStart = [afterStart, page, &w, &u, &Model, Start, offerWhenCalm] {
        if (afterStart) afterStart();
        // A missing Start counts as nothing suppressed. With the welcome setting on, the page not
        // visible and OpenedFromCommandLine set, the first half is false and the second is true &&
        // !true, so pageShows is false and the check runs here.
        const bool pageShows =
            (page && page->isVisible()) || (Model.Bool(TSystemSettingsCtl::CheckBox_Show_Welcome) &&
                                            !(Start && (Start->OpenedFromCommandLine || Start->Suppressed)));
        if (pageShows || !CheckInternetConnection() || !w.NeedCheckUpdateOnStart()) return;
        try {
            // OfferFoundRelease is later given this same folder; the start page's check uses the
            // temporary folder instead.
            u.StartQuietCheck(GetUserDataFolderPath(), 0, [offerWhenCalm](int r) {
                if (r == 1) (*offerWhenCalm)();
            });
        } catch (const std::exception&) {
            if (Console) Console->Display("There was an error while checking for update.", 1);
        }
    };

    // ---- the help window, made on first use
    auto ensureHelp = [main, appMenu, ini]() -> TFormHelp& {
        if (!TheHelp) {
            // Made without a parent, so no other widget deletes it; the guard does.
            TheHelp = new TFormHelp(nullptr);
            TheHelp->Host.WindowClosed = [appMenu] {
                if (appMenu) appMenu->WindowClosed(awHelp);
            };
            TheHelp->Host.OpenURL = [](const std::string& a) { OpenURL(a); };
            TheHelp->Host.OpenFile = [](const std::string& f) { ShellOpenFile(f); };
            if (ini) TheHelp->RestoreFromStorage(*ini);
            if (main) main->ToolWinToggler.RegisterWindow(TheHelp);
        }
        return *TheHelp;
    };
    // Ends by setting the App Menu's button, so the button is right also when the help was opened
    // from the Help menu.
    auto showHelp = [ensureHelp, appMenu] {
        ensureHelp().ShowHelp(LanguageState.Index);
        if (appMenu) appMenu->ShowWindowState(awHelp, true);
    };
    if (Main.Frame) Main.Frame->OnHelp = showHelp;
    if (appMenu) {
        appMenu->Host.ShowWindow[awHelp] = [showHelp](bool shown) {
            if (shown)
                showHelp();
            else if (TheHelp)
                TheHelp->close();
        };
        // BindActions enables a button by whether its hook is set, so it has to run after the help
        // and update hooks above.
        appMenu->BindActions();
    }
    if (Settings && ini) {
        auto save = Settings->Storages.Save;
        Settings->Storages.Save = [save, ini] {
            if (TheHelp) TheHelp->SaveToStorage(*ini);
            if (save) save();
        };
    }
    // A language change: the help page, its buttons and the App Menu's update button.
    std::function<void()> languageLastStep;
    if (Settings) {
        languageLastStep = Settings->Host.UpdateMainWindowHints;
        Settings->Host.UpdateMainWindowHints = [languageLastStep, appMenu] {
            if (languageLastStep) languageLastStep();
            if (TheHelp) TheHelp->UpdateTranslation(LanguageState.Index);
            if (appMenu && appMenu->FrameUpdateButton) appMenu->FrameUpdateButton->UpdateTranslation();
        };
    }

    // Undoes the binding when the last copy of the guard goes. Widgets may die before it and are
    // held by QPointer; W and Model are plain references and must outlive it. The destructor's
    // body runs before the members are destroyed, so Updater is still alive while the hooks that
    // call it are cleared.
    struct TUnbind {
        TMainWindow& W;
        TSettingsModel& Model;
        int Token;
        TIniFile* Ini;
        QPointer<TFormMain> Main;
        QPointer<TFormWelcome> Page;
        QPointer<TAppMenuPage> AppMenu;
        QPointer<TFormSettings> Settings;
        std::function<void()> AfterStart, LanguageLastStep;
        std::shared_ptr<std::function<void()>> OfferWhenCalm;
        std::shared_ptr<TAutoUpdater> Updater;
        ~TUnbind() {
            Model.Unsubscribe(Token);
            if (TheHelp) {
                // Saved and unregistered before the delete, which also makes TheHelp null.
                if (Ini) TheHelp->SaveToStorage(*Ini);
                if (Main) Main->ToolWinToggler.UnRegisterWindow(TheHelp);
                delete TheHelp.data();
            }
            W.Host.AfterAppStart = AfterStart;
            if (Main && Main->Frame) Main->Frame->OnHelp = Main->Frame->OnCheckUpdate = nullptr;
            if (AppMenu) {
                AppMenu->Host.CheckAndDoUpdate = nullptr;
                AppMenu->Host.ShowWindow[awHelp] = nullptr;
            }
            if (Page) {
                Page->Host.QuietUpdateCheck = Page->Host.InstallUpdate = Page->Host.ShowUpdateLog = nullptr;
            }
            if (Settings) Settings->Host.UpdateMainWindowHints = LanguageLastStep;
            TransferIdle = nullptr;
            TheUpdater = nullptr;
        }
    };
    // TUnbind has no constructor, so these fill its fields in declared order; moving a field means
    // moving its argument.
    return std::make_shared<TUnbind>(w, Model, serverToken, ini, main, page, appMenu,
                                     QPointer<TFormSettings>(Settings), afterStart, languageLastStep,
                                     offerWhenCalm, updater);
}

} // namespace lw
