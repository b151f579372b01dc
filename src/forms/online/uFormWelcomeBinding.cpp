#include "uFormWelcomeBinding.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

#include <functional>

#include "MRUfiles.h"
#include "uArtworkOps.h"
#include "uFormMain.h"
#include "uFormMainWindow.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormWelcome.h"
#include "uGLContext.h"
#include "uIniFile.h"
#include "uMainWindow.h"
#include "uNetActivity.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uUsageLog.h"

namespace lw {

namespace {

using C = TSystemSettingsCtl;

void ShowWelcome(TFormWelcome& w) {
    if (!w.isVisible()) w.show();
    w.raise();
    w.activateWindow();
}

// At the start the page comes up once no box waits for an answer (the first-run notices follow the
// start): shown under such a box it ended behind the main window the box hands the focus back to.
void ShowWelcomeWhenNoBox(QPointer<TFormWelcome> page) {
    QTimer::singleShot(QApplication::activeModalWidget() ? 200 : 0, page, [page] {
        if (!page) return;
        if (QApplication::activeModalWidget()) {
            ShowWelcomeWhenNoBox(page);
            return;
        }
        // Over the main window: the page keeps its size between runs, not its place.
        if (!page->isVisible()) page->SetInitPositionFlag(true);
        ShowWelcome(*page);
    });
}

} // namespace

std::shared_ptr<void> BindFormWelcome(TFormMain& Main, TFormSettings* Settings, TSettingsModel& Model,
                                      TFormWelcome& Welcome, std::shared_ptr<TWelcomeStartState> Start) {
    TMainWindow& w = Main.Logic();
    TArtworkOps& ops = Main.ArtworkOps();
    QPointer<TFormMain> main(&Main);
    QPointer<TFormWelcome> page(&Welcome);
    QPointer<TAppMenuPage> appMenu(Settings ? Settings->AppMenu : nullptr);
    TIniFile* ini = Settings && Settings->Storages.Placement ? &Settings->Storages.Placement->Ini() : nullptr;

    // ---- the page's neighbours
    TFormWelcomeHost& h = Welcome.Host;
    h.LoadArtworkWithChecking = [main, &ops](const QString& entry, bool skipAddMRU) {
        if (!main) return false;
        if (TGLContext* gl = main->ProgramContext()) gl->EnsureCurrent();
        // A package folder is the entry itself; a file artwork is entry + ".qaw".
        const std::string base = entry.toStdString();
        if (!RecentArtworkExists(entry)) return false;
        return ops.LoadArtworkWithChecking(base, false, skipAddMRU);
    };
    h.ShowHelp = [main] {
        if (main && main->Frame && main->Frame->Action_Help) main->Frame->Action_Help->trigger();
    };
    h.NeedCheckUpdateOnStart = [&w] { return w.NeedCheckUpdateOnStart(); };
    h.SetWelcomeButtonDown = [appMenu](bool down) {
        if (!appMenu) return;
        if (down)
            appMenu->ShowWindowState(awWelcome, true);
        else
            appMenu->WindowClosed(awWelcome);
    };
    h.SetDontShowAgain = [&Model](bool dontShow) {
        if (Model.Bool(C::CheckBox_Show_Welcome) == dontShow)
            Model.SetBool(C::CheckBox_Show_Welcome, !dontShow);
    };
    h.FocusMain = [main] {
        if (main) main->activateWindow();
    };
    h.SettingsFileExistedAtStart = [s = QPointer<TFormSettings>(Settings)] {
        return s ? s->SettingsFileExistedAtStart : true;
    };
    h.ReportError = [](const std::string& msg) {
        if (ModUserData) ModUserData->UsageLog.ErrorMessageRaw(msg, "", false);
    };
    // "Don't show again" shows the system settings' start-page box the other way round.
    auto mirror = [&Model, page] {
        if (!page) return;
        const QSignalBlocker block(page->CheckBox_DontShowAgain);
        page->CheckBox_DontShowAgain->setChecked(!Model.Bool(C::CheckBox_Show_Welcome));
    };
    const int mirrorToken = Model.OnChange(C::CheckBox_Show_Welcome, [mirror](TSettingId) { mirror(); });
    mirror();

    // ---- every artwork opened or saved enters the recent list (through the page, which refills)
    ops.Host.AddRecentArtwork = [page](const std::string& base) {
        if (page)
            page->AddMRU(QString::fromStdString(base));
        else
            AddMRU(QString::fromStdString(base));
    };
    // New, a load, a paper change and the pans close the page.
    ops.Host.CloseStartPage = [page] {
        if (page && page->isVisible()) page->close();
    };

    // ---- the settings window
    std::function<void()> languageLastStep;
    if (Settings) {
        Settings->Host.CloseWelcome = [page] {
            if (page && page->isVisible()) page->close();
        };
        // A language change ends with the page's caption and update notice, which are put together.
        languageLastStep = Settings->Host.UpdateMainWindowHints;
        Settings->Host.UpdateMainWindowHints = [languageLastStep, page] {
            if (languageLastStep) languageLastStep();
            if (page) page->UpdateTranslation();
        };
    }
    if (appMenu) {
        appMenu->Host.ShowWindow[awWelcome] = [page, appMenu](bool shown) {
            if (!page) return;
            if (shown) {
                ShowWelcome(*page);
            } else {
                page->close();
                if (appMenu) appMenu->WindowClosed(awWelcome);
            }
        };
        appMenu->Host.CheckInternetConnection = [] { return CheckInternetConnection(); };
        appMenu->Host.CloseWelcome = [page] {
            if (page && page->isVisible()) page->close();
        };
        appMenu->BindActions();
    }

    // ---- the page's values in the main settings file
    if (ini) Welcome.RestoreFromStorage(*ini);
    if (Settings && ini) {
        auto save = Settings->Storages.Save;
        Settings->Storages.Save = [save, ini, page] {
            if (page) page->SaveToStorage(*ini);
            if (save) save();
        };
    }

    // ---- after the start: the page shows unless the user turned it off or files were opened
    auto afterStart = w.Host.AfterAppStart;
    w.Host.AfterAppStart = [afterStart, page, &Model, Start] {
        if (afterStart) afterStart();
        if (!page) return;
        const bool wanted = Model.Bool(C::CheckBox_Show_Welcome) &&
                            !(Start && (Start->OpenedFromCommandLine || Start->Suppressed));
        if (wanted)
            ShowWelcomeWhenNoBox(page);
        else
            page->Init();
    };

    struct TUnbind {
        TMainWindow& W;
        TArtworkOps& Ops;
        TSettingsModel& Model;
        int Token;
        TIniFile* Ini;
        QPointer<TFormWelcome> Page;
        QPointer<TAppMenuPage> AppMenu;
        QPointer<TFormSettings> Settings;
        std::function<void()> AfterStart;
        std::function<void()> LanguageLastStep;
        ~TUnbind() {
            Model.Unsubscribe(Token);
            if (Page) {
                if (Ini) Page->SaveToStorage(*Ini);
                Page->Host = {};
            }
            Ops.Host.AddRecentArtwork = [](const std::string& base) { AddMRU(QString::fromStdString(base)); };
            Ops.Host.CloseStartPage = nullptr;
            W.Host.AfterAppStart = AfterStart;
            if (Settings) {
                Settings->Host.CloseWelcome = nullptr;
                Settings->Host.UpdateMainWindowHints = LanguageLastStep;
            }
            if (AppMenu) {
                AppMenu->Host.ShowWindow[awWelcome] = nullptr;
                AppMenu->Host.CheckInternetConnection = nullptr;
                AppMenu->Host.CloseWelcome = nullptr;
            }
        }
    };
    return std::make_shared<TUnbind>(w, ops, Model, mirrorToken, ini, page, appMenu,
                                     QPointer<TFormSettings>(Settings), afterStart, languageLastStep);
}

} // namespace lw
