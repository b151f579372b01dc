// Lumiwash entry point: the start-up sequence. Folders, the pre-run check, the language, the splash,
// the long-lived forms and modules in their fixed order, their initialisation and the message loop.
#include <epoxy/gl.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTextStream>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "MRUfiles.h"
#include "uAppReportRoutes.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uDialogMessage.h"
#include "uFormConsole.h"
#include "uFormMain.h"
#include "uFormPreRun.h"
#include "uFormSplash.h"
#include "uFormUtils.h"
#include "uGLContext.h"
#include "uInstanceGuard.h"
#include "uLibLoading.h"
#include "uModGlyphs.h"
#include "uPaintSim.h"
#include "uProcessMessages.h"
#include "uPrompter.h"
#include "uQtPrompter.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"
#include "uStartup.h"
#include "uStartupForms.h"
#include "uSystemInfo.h"
#include "uTranslate.h"
#include "uUsageLog.h"

namespace lw {

namespace {

namespace fs = std::filesystem;

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// A prompter that answers from a script file (one answer a line: a number or a result name) and
// writes every question to a log file: what subprocess tests of the whole program drive it with.
class TFileScriptedPrompter : public TScriptedPrompter {
public:
    TFileScriptedPrompter(const std::string& script, const char* logFile) : FLog(logFile ? logFile : "") {
        std::ifstream in(script);
        std::string line;
        const std::pair<const char*, int> names[] = {
            {"OK", mrOk},         {"Cancel", mrCancel}, {"Abort", mrAbort}, {"Retry", mrRetry},
            {"Ignore", mrIgnore}, {"Yes", mrYes},       {"No", mrNo}};
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            int r = std::atoi(line.c_str());
            for (auto& [n, v] : names)
                if (line == n) r = v;
            PushResult(r);
        }
    }
    int MessageBox(const TMessageRequest& r) override {
        int result = TScriptedPrompter::MessageBox(r);
        Write(r.Text);
        return result;
    }
    TTaskResult TaskBox(const TTaskRequest& r) override {
        auto result = TScriptedPrompter::TaskBox(r);
        Write(r.Instruction);
        return result;
    }

private:
    void Write(std::string text) {
        if (FLog.empty()) return;
        for (auto& c : text)
            if (c == '\r' || c == '\n') c = ' ';
        std::ofstream(FLog, std::ios::app) << text << "\n";
    }
    std::string FLog;
};

// The program's GL context: a Qt context of the shared family (OpenGL 3.3 core) on an off-screen
// surface, adopted as the context every GL object of the program lives in. Where the platform
// gives Qt no OpenGL (the offscreen platform without a display), a headless EGL context stands in.
struct TAppGLContext {
    std::unique_ptr<QOffscreenSurface> Surface;
    std::unique_ptr<QOpenGLContext> Context;
    std::unique_ptr<TGLContext> GL;

    void Create() {
        Surface = std::make_unique<QOffscreenSurface>();
        Surface->setFormat(QSurfaceFormat::defaultFormat());
        Surface->create();
        Context = std::make_unique<QOpenGLContext>();
        Context->setFormat(QSurfaceFormat::defaultFormat());
        Context->setShareContext(QOpenGLContext::globalShareContext());
        if (Context->create() && Context->makeCurrent(Surface.get())) {
            QOpenGLContext* c = Context.get();
            QOffscreenSurface* s = Surface.get();
            TGLContext::TAdoptHooks hooks;
            hooks.MakeCurrent = [c, s] { c->makeCurrent(s); };
            hooks.DoneCurrent = [c] { c->doneCurrent(); };
            hooks.DefaultFramebuffer = [c] { return static_cast<uint32_t>(c->defaultFramebufferObject()); };
            GL = TGLContext::Adopt(std::move(hooks));
            return;
        }
        Context.reset();
        GL = TGLContext::CreateHeadless();
    }
    ~TAppGLContext() {
        GL.reset();
        if (Context) Context->doneCurrent();
    }
};

// The long-lived forms and modules, in their creation order.
struct TApplicationForms {
    std::unique_ptr<TSettingsModel> Settings; // the value model behind the panels
    std::unique_ptr<TModPaintSim> ModPaintSim;
    std::unique_ptr<TSimStartup> SimStartup; // the main window's part of the simulation's start-up
    std::unique_ptr<TModGlyphs> ModGlyphs;
    std::unique_ptr<TFormMain> FormMain;
    TFormWelcome* FormWelcome = nullptr; // owned by the main window
    std::unique_ptr<TConsole> ConsoleModel;
    std::unique_ptr<TFormConsole> FormConsole;
    std::unique_ptr<TDialogShortcut> DialogShortcut;
    std::unique_ptr<TFormSettings> FormSettings;
    std::unique_ptr<TDialogSystemSettings> DialogSystemSettings;
    std::unique_ptr<TModUserData> ModUserData;
    std::unique_ptr<TFormHUDSettlePaint> FormHUDSettlePaint;
    // The shared message box and the recent artworks, freed with the other forms.
    struct TFreeShared {
        ~TFreeShared() {
            FreeMRUList();
            FreeMessageForm();
        }
    } freeShared;
    std::unique_ptr<TFormSplash> FormSplash;
};

bool PreRunCheck() {
    {
        TFormPreRun preRun;
        const char* forced = Env("LW_TEST_GL_VERSION");
        if (forced) DetectedOpenGLVersion = forced;
        // EnsureConfigFile: the defaults folder's configuration file when the user has none.
        fs::path config = GetConfigFilePath();
        std::error_code ec;
        if (!fs::exists(config, ec)) {
            fs::path def = fs::path(GlobalPaths.DefaultPath) / GetConfigFileName();
            if (!fs::exists(def, ec))
                ShowErrorBox("Lumiwash", "File " + def.string() + " not found.");
            else if (!fs::copy_file(def, config, ec) || ec)
                ShowErrorBox("Lumiwash", "Cannot copy " + def.string() + " to " + config.string());
        }
        int lang = TFormPreRun::RestoreLanguID(config);
        LanguageState.SetIndex(lang < 0 ? 0 : lang);
    }
    SystemInfo.GPUInfo.CheckRequirement(DetectedOpenGLVersion, 3, 0);
    bool result = SystemInfo.CheckRequirementAndPromptQuit(Prompter(), 3, 0);
    TSystemInfo::CheckIfOpenGLVersionLow(Prompter(), SystemInfo.GPUInfo.Renderer, DetectedOpenGLVersion, 3,
                                         0);
    return result;
}

// The language chooser: one command button per UI language, the current one preselected.
int ChooseLanguage(int preselected) {
    static const char* names[kUILanguageCount] = {"English", "中文 (繁體)", "日本語",    "Français",
                                                  "Español", "Suomi",       "Hrvatski",  "한국어",
                                                  "Deutsch", "Italiano",    "Português", "العربية"};
    TTaskRequest r;
    r.Title = "Lumiwash";
    r.Instruction = "Choose the language of the user interface";
    for (int i = 0; i < kUILanguageCount; ++i)
        r.Buttons.push_back({names[i], 100 + i});
    r.DefaultResult = 100 + preselected;
    r.AllowCancel = false;
    int answer = Prompter().TaskBox(r).Result - 100;
    return answer >= 0 && answer < kUILanguageCount ? answer : preselected;
}

void SetupLanguage(bool configExisted) {
    InitTranslation("en_US");
    if (configExisted) {
        LanguageState.Apply(LanguageState.Index);
    } else {
        LanguageState.Apply(0);
        LanguageState.Apply(ChooseLanguage(0));
    }
}

void DumpConsole(const TConsole& c) {
    if (const char* f = Env("LW_TEST_CONSOLE_DUMP")) {
        std::ofstream out(f);
        for (auto& l : c.Lines())
            out << l.Text << "\n";
    }
}

int ProgramMain(int argc, char** argv) {
    // Before the application object: one shared GL context family, OpenGL 3.3 core by default.
    QSurfaceFormat fmt;
    fmt.setVersion(3, 3);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(fmt);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // numbers in text files always use "."
    QApplication::setApplicationName("Lumiwash");
    QApplication::setApplicationDisplayName("Lumiwash");

    QStringList params = QApplication::arguments().mid(1);

    // The prompter: Qt dialogs, or a script under test.
    TQtPrompter qtPrompter;
    std::unique_ptr<TFileScriptedPrompter> scripted;
    if (const char* script = Env("LW_TEST_PROMPTER_SCRIPT")) {
        scripted = std::make_unique<TFileScriptedPrompter>(script, Env("LW_TEST_PROMPTER_LOG"));
        SetPrompter(scripted.get());
    } else {
        SetPrompter(&qtPrompter);
    }
    // The GL helpers' messages become boxes of that prompter, the texture engine's timings console
    // lines; unhooked before the prompters go (the console is left once Console is cleared).
    TAppReportRoutes reportRoutes;

    // The instance guard runs before anything else is done.
    TInstanceGuard guard;
    if (!guard.CheckSingleInstanceAtStart(params)) return 0;
    // A restart (RestartApplication) ends this process's message loop once the new one is started.
    TerminateApplicationHandler = [] { QCoreApplication::quit(); };
    // Waits for other processes keep the windows alive.
    BindProcessMessages();
    struct TUnhookTerminate {
        ~TUnhookTerminate() {
            TerminateApplicationHandler = nullptr;
            ProcessMessagesHandler = nullptr;
        }
    } unhookTerminate;

    // 2-3: program folder as the current directory.
    SetProgramFolder(ProgramFolder());
    std::error_code ec;
    fs::current_path(ProgramFolder(), ec);

    // 4-9: per-user folders, the older layout, default paper data.
    CheckAndCreateFolderOrRaise(GetProductFolderPath());
    bool oldLayoutFound = fs::is_regular_file(fs::path(GetProductFolderPath()) / "Usage.log", ec);
    if (oldLayoutFound) MigrateUserDataIfNeeded();
    CreateUserDataFolder();
    GlobalPaths.INIFileCustomPath = GetUserDataFolderPath() + "Config/";
    GlobalPaths.DefaultPath = ProgramFolder() + "Default/";
    CopyDefaultPaperData(GlobalPaths.INIFileCustomPath, GlobalPaths.DefaultPath);
    ReplaceOutdatedPaperData(GlobalPaths.INIFileCustomPath, GlobalPaths.DefaultPath);

    // 10-12: first run?, the pre-run check, the language.
    bool configExisted = fs::exists(GetConfigFilePath(), ec);
    if (!PreRunCheck()) return 0;
    SetupLanguage(configExisted);

    // 14: the splash. The GL context outlives every form and module.
    TAppGLContext glContext;
    TApplicationForms forms;
    // However this routine ends (an early return, an exception), the process-wide references are
    // cleared before the forms and modules they point to are freed.
    struct TClearGlobals {
        ~TClearGlobals() {
            Console = nullptr;
            ModUserData = nullptr;
        }
    } clearGlobals;
    forms.FormSplash = std::make_unique<TFormSplash>(BuildDateText());
    SplashStatus(std::string(_("Loading Application")) + ".");
    forms.FormSplash->show();
    forms.FormSplash->repaint();

    // 17: the forms and modules, in this order.
    glContext.Create();
    forms.Settings = std::make_unique<TSettingsModel>();
    forms.ModPaintSim = std::make_unique<TModPaintSim>();
    forms.ModPaintSim->Settings = forms.Settings.get();
    forms.ModGlyphs = std::make_unique<TModGlyphs>();
    forms.FormMain = std::make_unique<TFormMain>();
    // The main window's creation: view caches and the simulation objects.
    glContext.GL->MakeCurrent();
    forms.SimStartup = std::make_unique<TSimStartup>(*forms.ModPaintSim);
    forms.SimStartup->CreateMainWindowObjects();
    forms.FormWelcome = new TFormWelcome(forms.FormMain.get());
    forms.ConsoleModel = std::make_unique<TConsole>();
    Console = forms.ConsoleModel.get();
    Console->WriteStartLine(BuildDateText());
    forms.FormConsole = std::make_unique<TFormConsole>(*Console);
    if (argc > 1 && std::string(argv[1]) == "debug") {
        Console->InDebugMode = true;
        forms.FormConsole->show();
        forms.FormConsole->move(20, 20);
    }
    SplashStatus("Loading Shortcuts");
    forms.DialogShortcut = std::make_unique<TDialogShortcut>();
    SplashStatus("Loading Forms");
    forms.FormSettings = std::make_unique<TFormSettings>();
    forms.DialogSystemSettings = std::make_unique<TDialogSystemSettings>();
    forms.ModUserData = std::make_unique<TModUserData>(fs::path(GetUserDataFolderPath()) / "Usage.log");
    ModUserData = forms.ModUserData.get();
    forms.FormHUDSettlePaint = std::make_unique<TFormHUDSettlePaint>();
    CreateMessageForm();
    CreateMRUList();

    // Re-reading the system information now that the console exists puts it in the log.
    SystemInfo.UpdateOS(MaxTouchPoints());
    SystemInfo.GPUInfo.Update(QueryHeadlessGLInfo());

    // Wiring of the quit path and the forwarded parameters.
    auto& userData = *forms.ModUserData;
    userData.UsageLog.IsAppQuitting = [] { return AppQuitting; };
    userData.UsageLog.OnQuitApp = [&forms] { forms.FormMain->AppExit(true, true); };
    forms.FormMain->OnQuit = [&forms, &userData] {
        userData.CaptureQuitReport(); // while the program still runs
        AppQuitting = true;
        MainWindowShown = false;
        if (Console) {
            DumpConsole(*Console);
            Console->NowQuitting = true;
        }
        userData.UsageLog.SessionEnd();
        userData.DoOnQuit();
    };
    guard.OnForwarded = [&forms](const QStringList& p) {
        if (!p.isEmpty()) forms.FormMain->OpenParams(p);
        BringFormToFront(forms.FormMain.get());
    };
    for (auto& p : params)
        if (p.endsWith(".qaw", Qt::CaseInsensitive)) forms.FormMain->OpenParams({p});

    // 18-22: initialisation and the message loop.
    SplashStatus(_("Loading Settings"));
    // Other contexts (the GPU query's) may have been current since: the program's context again.
    glContext.GL->MakeCurrent();
    forms.SimStartup->InitModule();
    SplashStatus(_("Initializing"));
    forms.FormMain->InitFirst();
    SplashAppend(".");
    forms.DialogSystemSettings->RestorePlacement();
    SplashAppend(".");
    if (!forms.FormSettings->Init()) return 0;
    SplashAppend(".");
    Console->SetTimeStamped(true);
    userData.UsageLog.SessionStart();
    forms.FormSplash.release(); // the main window's timer frees it
    forms.FormMain->Init(*forms.FormSettings);
    forms.FormMain->show();
    if (forms.FormConsole->isVisible()) forms.FormConsole->raise();

    if (const char* ms = Env("LW_TEST_QUIT_AFTER_MS")) {
        QTimer::singleShot(std::atoi(ms), forms.FormMain.get(), [&forms] {
            if (const char* shot = Env("LW_TEST_SCREENSHOT")) CaptureScreen(0).save(shot);
            forms.FormMain->AppExit(true, true);
        });
    }
    int rc = app.exec();
    if (!AppQuitting) forms.FormMain->AppExit(true, true);
    Console = nullptr;
    ModUserData = nullptr;
    return rc;
}

} // namespace
} // namespace lw

int main(int argc, char** argv) {
    try {
        return lw::ProgramMain(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Lumiwash: %s\n", e.what());
        return 1;
    }
}
