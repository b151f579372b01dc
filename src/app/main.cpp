// Lumiwash entry point: the start-up sequence. Folders, the pre-run check, the language, the splash,
// the long-lived forms and modules in their fixed order, their initialisation and the message loop.
#include <epoxy/gl.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLabel>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSurfaceFormat>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "MRUfiles.h"
#include "uBrushPen.h"
#include "uBrushPenBinding.h"
#include "uInputOptionsBinding.h"
#include "uAppReportRoutes.h"
#include "uArtworkFiles.h"
#include "uArtworkOps.h"
#include "uColorSpaceBinding.h"
#include "uCommandLine.h"
#include "uComboListNames.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uDeviceLibsBinding.h"
#include "uDialogChooseLanguage.h"
#include "uDialogDriverUpdate.h"
#include "uDialogGPUError.h"
#include "uDialogMessage.h"
#include "uDialogProgress.h"
#include "uDialogShortcut.h"
#include "uDialogShortcutBinding.h"
#include "uDialogSystemSettings.h"
#include "uModalAbovePanels.h"
#include "uDialogSystemSettingsBinding.h"
#include "uFileAssociation.h"
#include "uFileIO.h"
#include "uFormConsole.h"
#include "uFormHUDSettlePaintBinding.h"
#include "uNetworkBinding.h"
#include "uTiltInputBinding.h"
#include "uTouchFeedsBinding.h"
#include "uFormMain.h"
#include "uFormMainStorage.h"
#include "uFormPreRun.h"
#include "uFormSettingsBinding.h"
#include "uFormSettingsStorages.h"
#include "uFormSplash.h"
#include "uFormUtils.h"
#include "uFormWelcomeBinding.h"
#include "uFrColorsBinding.h"
#include "uFrColorsPresets.h"
#include "uFrameProfileManager.h"
#include "uGLContext.h"
#include "uGuardedApplication.h"
#include "uHookSelfCheck.h"
#include "uIniFileIO.h"
#include "uInput.h"
#include "uInstanceGuard.h"
#include "uLibLoading.h"
#include "uModGlyphs.h"
#include "uOnlineConfig.h"
#include "uPaintSim.h"
#include "uPaintingRecord.h"
#include "uProcessMessages.h"
#include "uProfileSets.h"
#include "uProgramIcon.h"
#include "uPrompter.h"
#include "uQtClock.h"
#include "uQtPrompter.h"
#include "uQtTranslate.h"
#include "uRSSFeedThread.h"
#include "uSettingsModel.h"
#include "uSettingsWindowFollowers.h"
#include "uSimBase.h"
#include "uSnapshotter.h"
#include "uStartup.h"
#include "uStartupTimes.h"
#include "uSystemInfoBinding.h"
#include "uStartupForms.h"
#include "uStrokeRecorder.h"
#include "uFormRecorderBinding.h"
#include "uStrokeRecorderBinding.h"
#include "uSystemInfo.h"
#include "uTranslate.h"
#include "uUpdateBinding.h"
#include "uUsageLog.h"
#include "uUtilsFiles.h"
#include "uWin8API.h"
#include "uWheelGuard.h"
#include "uZipManager.h"

namespace lw {

namespace {

namespace fs = std::filesystem;

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// A prompter that answers from a script file (one answer a line: a number or a result name, or
// "File PATH" for a file dialog that picks PATH) and writes every question to a log file: what
// subprocess tests of the whole program drive it with. The answer "Kill" ends the process by
// SIGKILL at that question (a user who kills the program there).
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
            if (line.rfind("File ", 0) == 0) {
                PushFiles({std::filesystem::path(line.substr(5))});
                continue;
            }
            int r = std::atoi(line.c_str());
            for (auto& [n, v] : names)
                if (line == n) r = v;
            if (line == "Kill") r = kKillAnswer;
            PushResult(r);
        }
    }
    int MessageBox(const TMessageRequest& r) override {
        int result = TScriptedPrompter::MessageBox(r);
        Write(r.Text);
        if (result == kKillAnswer) std::raise(SIGKILL);
        return result;
    }
    TTaskResult TaskBox(const TTaskRequest& r) override {
        auto result = TScriptedPrompter::TaskBox(r);
        Write(r.Instruction);
        if (result.Result == kKillAnswer) std::raise(SIGKILL);
        return result;
    }
    // File dialogs are logged as "OpenFile|SaveFile <folder it opens in> <proposed name>".
    TFileDialogResult OpenFileDialog(const TFileDialogRequest& r) override {
        Write("OpenFile " + r.InitialDir.string() + " " + r.FileName);
        return TScriptedPrompter::OpenFileDialog(r);
    }
    TFileDialogResult SaveFileDialog(const TFileDialogRequest& r) override {
        Write("SaveFile " + r.InitialDir.string() + " " + r.FileName);
        return TScriptedPrompter::SaveFileDialog(r);
    }

private:
    static constexpr int kKillAnswer = -9999;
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
            hooks.IsCurrent = [c] { return QOpenGLContext::currentContext() == c; };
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
    std::unique_ptr<TStrokeRecorder> Recorder; // the one stroke recorder, made before any window
    std::unique_ptr<TSettingsModel> Settings;  // the value model behind the panels
    std::unique_ptr<TProfileSets> PresetSets;  // the panels' presets, one manager per kind
    std::unique_ptr<TModPaintSim> ModPaintSim;
    std::unique_ptr<TModGlyphs> ModGlyphs;
    std::unique_ptr<TFormMain> FormMain;
    // The engine's recording hooks (also the main window's panel values): gone before the window.
    std::unique_ptr<TStrokeRecorderBinding> RecorderBinding;
    std::unique_ptr<TInputManager> InputManager; // created by the main window's first initialisation
    TFormWelcome* FormWelcome = nullptr;         // owned by the main window
    std::unique_ptr<TConsole> ConsoleModel;
    std::unique_ptr<TFormConsole> FormConsole;
    std::unique_ptr<TDialogShortcut> DialogShortcut;
    std::shared_ptr<void> SettingsStorages; // outlives the settings window and its hosts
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

// The OpenGL version the program asks for (every context it makes is OpenGL 3.3 core); the pre-run
// check requires what it probes.
constexpr int kRequiredGLMajor = 3;
constexpr int kRequiredGLMinor = 3;

// A user file that is there but cannot be read (a folder, a pipe, no permission in its place): an
// error box naming the path and the reason; the program goes on with the defaults.
void CheckUserFile(const fs::path& file) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    if (!fs::exists(st)) return;
    std::string error;
    if (fs::is_symlink(st) && !fs::exists(file, ec))
        error = "Cannot open " + file.string() + ": it is a link to " + fs::read_symlink(file, ec).string() +
                ", which does not exist";
    else if (ReadFileBytes(file, &error))
        return;
    ShowErrorBox("Lumiwash", error + ".\n\nThe default settings are used.");
}

// EnsureConfigFile: the defaults folder's configuration file when the user has none (a link to
// nothing counts as none and is replaced). False when the user still has none: the program runs on
// with the defaults.
bool EnsureConfigFile() {
    const fs::path config = GetConfigFilePath();
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(config, ec);
    if (fs::exists(st) && fs::exists(config, ec)) return true;
    const fs::path def = fs::path(GlobalPaths.DefaultPath) / GetConfigFileName();
    const bool defaultExists = fs::is_regular_file(def, ec);
    if (defaultExists) {
        try {
            CopyFileByStream(def, config);
            return true;
        } catch (const std::exception& e) {
            ShowErrorBox("Lumiwash", "Cannot copy " + def.string() + " to " + config.string() + ": " + e.what());
            return false;
        }
    }
    char text[1024];
    std::snprintf(text, sizeof text, _("File %s not found."), def.string().c_str());
    ShowErrorBox("Lumiwash", text);
    ShowErrorBox("Lumiwash", "Error in copying files " + def.string() + " to " + config.string());
    return false;
}

bool PreRunCheck() {
    {
        TFormPreRun preRun;
        const char* forced = Env("LW_TEST_GL_VERSION");
        if (forced) DetectedOpenGLVersion = forced;
        EnsureConfigFile();
        for (const fs::path& f :
             {fs::path(GetConfigFilePath()), fs::path(GetExtraConfigFilePath()),
              fs::path(GetLanguageFilePath()), fs::path(GetUserDataFolderPath()) / "Usage.log"})
            CheckUserFile(f);
        LanguageState.SetIndex(ValidLanguageIndex(TFormPreRun::RestoreLanguID(GetConfigFilePath())));
    }
    SystemInfo.GPUInfo.CheckRequirement(DetectedOpenGLVersion, kRequiredGLMajor, kRequiredGLMinor);
    if (!SystemInfo.GPUInfo.RequirementMet) {
        // One line for whoever started the program from a terminal, before the box.
        const std::string offered = !DetectedOpenGLVersion.empty() ? "OpenGL " + DetectedOpenGLVersion
                                    : !OpenGLContextFailure.empty()
                                        ? "no OpenGL context (" + OpenGLContextFailure + ")"
                                        : "no OpenGL context";
        std::fprintf(stderr,
                     "Lumiwash: OpenGL %d.%d is needed, and the graphics driver offers %s: install or update "
                     "the graphics card's driver (on Debian: apt-get install libgl1-mesa-dri, or the card "
                     "maker's driver)\n",
                     kRequiredGLMajor, kRequiredGLMinor, offered.c_str());
    }
    bool result = SystemInfo.CheckRequirementAndPromptQuit(Prompter(), kRequiredGLMajor, kRequiredGLMinor);
    TSystemInfo::CheckIfOpenGLVersionLow(Prompter(), SystemInfo.GPUInfo.Renderer, DetectedOpenGLVersion,
                                         kRequiredGLMajor, kRequiredGLMinor);
    return result;
}

// The first run, or a start after one that ended at the chooser, asks for the language; the choice
// is written at once, so the next start uses it (and a start stopped at the chooser asks again).
void SetupLanguage(bool configExisted) {
    InitTranslation("en_US");
    if (configExisted && !LanguageChoicePending()) {
        LanguageState.Apply(LanguageState.Index);
        return;
    }
    std::string error;
    if (!SaveUILanguage(-1, false, &error)) ShowErrorBox("Lumiwash", error);
    // The chooser proposes the language the environment asks for, and speaks it meanwhile.
    const int proposed = DetectLanguageIndexFromEnvironment();
    LanguageState.Apply(proposed);
    TLanguageRequest r;
    r.Title = "Lumiwash";
    r.Instruction = _("Choose the language of the user interface");
    for (int i = 0; i < kUILanguageCount; ++i)
        r.Names.emplace_back(LanguageNativeName(i));
    r.Preselected = proposed;
    LanguageState.Apply(Prompter().ChooseLanguage(r));
    if (!SaveUILanguage(LanguageState.Index, true, &error))
        ShowErrorBox("Lumiwash", error + "\n\n" + _("The language will be asked for again at the next start."));
}

// Strings and limits of the current context: the one the program paints with.
TGLContextInfo CurrentGLContextInfo() {
    TGLContextInfo info;
    const TGLInfo gl = QueryGLInfo();
    info.Version = gl.Version;
    info.Renderer = gl.Renderer;
    info.Vendor = gl.Vendor;
    info.GLSLVersion = gl.ShadingLanguage;
    info.MaxTextureSize = gl.MaxTextureSize;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint v = 0;
        glGetIntegerv(0x9048, &v); // GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX
        info.NvTotalMemoryKB = v;
        glGetIntegerv(0x9049, &v); // GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX
        info.NvAvailMemoryKB = v;
    }
    if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(0x87FC, v); // TEXTURE_FREE_MEMORY_ATI
        info.AtiFreeMemoryKB = glGetError() == GL_NO_ERROR ? v[0] : -1;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    return info;
}

void DumpConsole(const TConsole& c) {
    if (const char* f = Env("LW_TEST_CONSOLE_DUMP")) {
        // Written beside and renamed over, so that a reader never sees a file half written.
        const std::string part = std::string(f) + ".part";
        {
            std::ofstream out(part, std::ios::trunc);
            for (auto& l : c.Lines())
                out << l.Text << "\n";
        }
        std::rename(part.c_str(), f);
    }
}

// Tests that follow the console while the program runs read the dump, renewed while lines come in.
void FollowConsoleDump(QObject* owner) {
    if (!Env("LW_TEST_CONSOLE_DUMP")) return;
    auto* timer = new QTimer(owner);
    timer->setInterval(200);
    QObject::connect(timer, &QTimer::timeout, [last = std::string(), count = size_t(0)]() mutable {
        if (!Console || Console->NowQuitting) return;
        const auto& lines = Console->Lines();
        if (lines.size() == count && (lines.empty() || lines.back().Text == last)) return;
        count = lines.size();
        last = lines.empty() ? std::string() : lines.back().Text;
        DumpConsole(*Console);
    });
    timer->start();
}

// Tests: one line for each top-level window shown and first exposed on the screen, and for each
// status line the splash paints, in the order they happen (LW_TEST_WINDOW_LOG names the file).
class TWindowEventLog : public QObject {
public:
    explicit TWindowEventLog(const char* file) : FOut(file, std::ios::trunc) { qApp->installEventFilter(this); }
    ~TWindowEventLog() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Expose) {
            auto* w = qobject_cast<QWindow*>(o);
            if (w && w->isExposed() && !FExposed.contains(o->objectName())) {
                FExposed.insert(o->objectName());
                Write("expose " + o->objectName());
            }
        } else if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
            Write("show " + o->objectName());
        } else if (e->type() == QEvent::Paint && o->objectName() == "LabelMessage") {
            if (auto* label = qobject_cast<QLabel*>(o)) Write("status " + label->text());
        }
        return false;
    }

private:
    void Write(const QString& line) { FOut << line.toStdString() << std::endl; }
    std::ofstream FOut;
    QSet<QString> FExposed;
};

// Tests: each shown top-level window ("window NAME X Y W H XID", its frame) and each shown control
// with a name inside it ("widget PARENT/NAME X Y W H", screen coordinates; PARENT is the nearest
// named ancestor), for a test that drives the program with the X server's pointer and keys.
void WriteWidgetMap(const std::string& file) {
    std::ofstream out(file, std::ios::trunc);
    auto rect = [&out](const QRect& r) {
        out << ' ' << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height();
    };
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->objectName().isEmpty()) continue;
        out << "window " << w->objectName().toStdString();
        rect(w->frameGeometry());
        out << ' ' << w->winId() << '\n';
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (c->objectName().isEmpty() || !c->isVisible() || c->objectName().startsWith("qt_")) continue;
            QWidget* p = c->parentWidget();
            while (p && (p->objectName().isEmpty() || p->objectName().startsWith("qt_")))
                p = p->parentWidget();
            out << "widget " << (p ? p->objectName().toStdString() : std::string()) << '/'
                << c->objectName().toStdString();
            rect(QRect(c->mapToGlobal(QPoint(0, 0)), c->size()));
            // Its own window (a dialog's controls are children of its owner's too) and its place
            // in it: the screen place above is Qt's idea of where the window is, which can lag the
            // window manager's placement; the X server knows the window.
            QWidget* own = c->window();
            const QPoint in = c->mapTo(own, QPoint(0, 0));
            out << " in " << own->winId() << ' ' << in.x() << ' ' << in.y();
            // A control with a value (sliders, spin edits) adds it, as a screen reader reads it.
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c))
                if (QAccessibleValueInterface* v = a->valueInterface())
                    out << " value=" << v->currentValue().toString().toStdString();
            out << '\n';
        }
    }
}

// Runs the action or clicks the button of that object name in any window of the program, once the
// caller's event has returned (a modal window it opens runs its own loop).
void RunNamedCommand(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* a = top->findChild<QAction*>(name)) {
            QTimer::singleShot(0, a, &QAction::trigger);
            return;
        }
        if (auto* b = top->findChild<QAbstractButton*>(name)) {
            QTimer::singleShot(0, b, &QAbstractButton::click);
            return;
        }
    }
    std::fprintf(stderr, "Lumiwash: no command or button named %s\n", name.toUtf8().constData());
}

// Everything after the instance guard. A failure that ends the start-up (a folder that cannot be
// made) is shown in an error box naming the path and the reason, after the forms are gone.
int RunProgram(QApplication& app, const TCommandLine& command, const QStringList& params,
               TInstanceGuard& guard) {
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
    ResumeUserDataMigration(); // a move of the older layout that an earlier start did not finish
    bool oldLayoutFound = fs::is_regular_file(fs::path(GetProductFolderPath()) / "Usage.log", ec);
    if (oldLayoutFound) MigrateUserDataIfNeeded();
    CreateUserDataFolder();
    GlobalPaths.INIFileCustomPath = GetUserDataFolderPath() + "Config/";
    GlobalPaths.DefaultPath = ProgramFolder() + "Default/";
    CopyDefaultPaperData(GlobalPaths.INIFileCustomPath, GlobalPaths.DefaultPath);
    ReplaceOutdatedPaperData(GlobalPaths.INIFileCustomPath, GlobalPaths.DefaultPath);

    // 10-12: first run?, the pre-run check, the language. A configuration holding only the language
    // choice (written as soon as it is made) is that of a first session that never quit: this start
    // is a first one too (layout, first-run defaults), without asking for the language again.
    const bool configFileExisted = fs::exists(GetConfigFilePath(), ec);
    const bool configExisted = ConfigHoldsASession(GetConfigFilePath());
    StartupMark("folders");
    // Ended for want of OpenGL: a failed start, whoever ran it must be able to tell.
    if (!PreRunCheck()) return 1;
    StartupMark("pre-run check");
    SetupLanguage(configFileExisted);
    // Qt's own texts only join a language whose catalogue is in use.
    UseQtLanguage(CatalogueUsable() ? LanguageIndexToCode(LanguageState.Index) : "en_US");
    StartupMark("language");

    // 14: the splash. The GL context outlives every form and module.
    TAppGLContext glContext;
    TApplicationForms forms;
    // However this routine ends (an early return, an exception), the process-wide references are
    // cleared before the forms and modules they point to are freed.
    struct TClearGlobals {
        ~TClearGlobals() {
            Console = nullptr;
            StrokeRecorder = nullptr;
            ModUserData = nullptr;
            ProfileSets = nullptr;
            InputManager = nullptr;
            // The pen-ID switcher lets go of the settings window's profile list and events.
            PenIDSwitcher = TPenIDSwitcher{};
            FormSettings = nullptr;
            OnSimSplashStatus = nullptr;
        }
    } clearGlobals;
    forms.Recorder = std::make_unique<TStrokeRecorder>();
    StrokeRecorder = forms.Recorder.get();
    forms.Recorder->Host.CopyTextToClipboard = [](const std::string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    };
    BindPaintingRecordFiles(*forms.Recorder);
    forms.FormSplash = std::make_unique<TFormSplash>(BuildDateText());
    SplashStatus(std::string(_("Loading Application")) + ".");
    forms.FormSplash->ShowAndPaint();
    StartupMark("splash");
    // The simulation's own steps (its data, each shader it prepares) show on the splash too.
    OnSimSplashStatus = [](const std::string& text) { SplashStatus(text); };

    // 17: the forms and modules, in this order.
    glContext.Create();
    StartupMark("GL context");
    forms.Settings = std::make_unique<TSettingsModel>();
    forms.ModPaintSim = std::make_unique<TModPaintSim>(*forms.Settings);
    StartupMark("simulation module");
    // The simulation's textures could not be made: after its box the program quits in order (the
    // failure goes on up and ends the start-up; nothing runs on half-made textures). The main
    // window puts its own quit path in place once it exists.
    OnSimFatalHalt = [] {
        if (TerminateApplicationHandler) TerminateApplicationHandler();
    };
    forms.ModGlyphs = std::make_unique<TModGlyphs>();
    // The main window's creation: its scene, the view caches and the module's simulation objects,
    // bound by the painting's composition root.
    glContext.GL->MakeCurrent();
    forms.FormMain =
        std::make_unique<TFormMain>(*forms.ModPaintSim, glContext.GL.get());
    forms.RecorderBinding = std::make_unique<TStrokeRecorderBinding>(*StrokeRecorder, *forms.ModPaintSim,
                                                                     forms.FormMain->Logic().Composition());
    StartupMark("main window made");
    // The online addresses before the start page that shows them.
    LoadOnlineConfig();
    forms.FormWelcome = new TFormWelcome(forms.FormMain.get());
    StartupMark("start page made");
    forms.ConsoleModel = std::make_unique<TConsole>();
    Console = forms.ConsoleModel.get();
    for (const std::string& note : OnlineConfig().Notes)
        Console->Display(note, 5);
    Console->WriteStartLine(BuildDateText());
    Console->Display("Sys lang = " + GetLanguageDisplayName(GetUserDefaultUILanguage()) +
                         " UI lang = " + LanguageIndexToCode(LanguageState.Index),
                     0, false);
    forms.FormConsole = std::make_unique<TFormConsole>(*Console);
    FollowConsoleDump(forms.FormMain.get());
    if (command.Debug) {
        Console->InDebugMode = true;
        forms.FormConsole->show();
        forms.FormConsole->move(20, 20);
    }
    SplashStatus("Loading Shortcuts");
    forms.DialogShortcut = std::make_unique<TDialogShortcut>(*forms.FormMain->Logic().Shortcuts);
    StartupMark("shortcuts");
    SplashStatus("Loading Forms");
    forms.FormSettings = std::make_unique<TFormSettings>(forms.Settings.get());
    StartupMark("settings window made");
    FormSettings = forms.FormSettings.get();
    forms.FormSettings->SettingsFileExistedAtStart = configExisted;
    TestIntelMode = command.TestIntel;
    // The compatibility switch turns the newer facilities off.
    InitWin8API(command.Compat ? std::vector<std::string>{"comp"} : std::vector<std::string>{});
    const bool compatibilityMode = !Win8APIActive;
    forms.FormSettings->CompatibilityMode = compatibilityMode;
    // The debug console shows at the developer level (and with "comp"); below it, it closes unless
    // the program was started with --debug.
    {
        const bool debugParam = command.Debug;
        QPointer<TFormConsole> console(forms.FormConsole.get());
        forms.FormSettings->Host.ShowDebugConsole = [console, debugParam](bool shown) {
            if (!console) return;
            if (shown && !console->isVisible()) {
                console->show();
                console->move(20, 20);
            } else if (!shown && !debugParam) {
                console->close();
            }
        };
    }
    forms.SettingsStorages =
        BindSettingsWindowStorages(*forms.FormSettings, *forms.Settings, GlobalPaths.INIFileCustomPath);
    // The colour panel's gradients carry the brush's paint from here on (the module's start gives
    // the brush its first colour).
    BindColorPanel(*forms.FormMain, *forms.FormSettings, *forms.ModPaintSim, *forms.Settings);
    // The panels' preset managers; their files are read when the settings window initialises.
    forms.PresetSets = std::make_unique<TProfileSets>(*forms.Settings);
    ProfileSets = forms.PresetSets.get();
    BindColorLoadingPresets(*forms.FormMain, *forms.FormSettings, *forms.PresetSets);
    BindColorSpacePresets(*forms.PresetSets, *forms.Settings);
    forms.DialogSystemSettings = std::make_unique<TDialogSystemSettings>(*forms.Settings);
    forms.ModUserData = std::make_unique<TModUserData>(fs::path(GetUserDataFolderPath()) / "Usage.log");
    ModUserData = forms.ModUserData.get();
    forms.FormHUDSettlePaint = std::make_unique<TFormHUDSettlePaint>();
    CreateMessageForm();
    CreateMRUList();
    StartupMark("other forms made");

    // Re-reading the system information now that the console exists puts it in the log.
    SystemInfo.UpdateOS(MaxTouchPoints());
    glContext.GL->MakeCurrent();
    SystemInfo.GPUInfo.Update(CurrentGLContextInfo());

    // Wiring of the quit path and the forwarded parameters.
    auto& userData = *forms.ModUserData;
    userData.UsageLog.IsAppQuitting = [] { return AppQuitting; };
    userData.UsageLog.OnQuitApp = [&forms] { forms.FormMain->AppExit(true, true); };
    // The error path's two notices about the graphics driver and processor.
    userData.UsageLog.OnDriverUpdateDialog = [&forms] { return ShowGraphicsDriverUpdateDialog(forms.FormMain.get()); };
    userData.UsageLog.OnImageCreationDialog = [&forms] { return ShowGPUErrorCreateImageDialog(forms.FormMain.get()); };
    forms.FormMain->OnQuit = [&forms, &userData] {
        userData.CaptureQuitReport(); // while the program still runs
        AppQuitting = true;
        MainWindowShown = false;
        if (InputManager) InputManager->Finalize();
        if (Console) {
            DumpConsole(*Console);
            Console->NowQuitting = true;
        }
        userData.UsageLog.SessionEnd();
        userData.DoOnQuit();
        if (ProfileSets) ProfileSets->FlushAll();
    };
    guard.OnForwarded = [&forms](const QStringList& p) {
        if (!p.isEmpty()) forms.FormMain->OpenParams(p);
        BringFormToFront(forms.FormMain.get());
    };

    // The file unit: long waits (the converter) keep the interface alive through the one
    // ProcessMessages binding above, the zip thread's progress and end reach this thread through the
    // event loop, and the simulation takes part in every artwork load and save. Unhooked before the
    // forms go.
    ZipManager.OnWakeMainThread = [] {
        QMetaObject::invokeMethod(
            qApp, [] { ZipManager.DeliverPending(); }, Qt::QueuedConnection);
    };
    struct TUnhookFiles {
        ~TUnhookFiles() {
            ZipManager.WaitForThread();
            ZipManager.OnWakeMainThread = nullptr;
            FileIOManager.OnBeforeLoadArtwork = FileIOManager.OnAfterLoadArtwork = nullptr;
            FileIOManager.OnBeforeSaveArtwork = FileIOManager.OnAfterSaveArtwork = nullptr;
            FileIOManager.OnBusyChange = nullptr;
            FileIOManager.Done();
            Snapshotter.Init(nullptr);
        }
    } unhookFiles;
    // Saves and loads show the progress dialog over the main window; its Abort stops them.
    auto progressDialog = std::make_unique<TDialogProgressReporter>(forms.FormMain.get());
    progressDialog->RestoreContext = [&glContext] { glContext.GL->MakeCurrent(); };
    FileIOManager.Init(nullptr, nullptr, [&glContext] { return glContext.GL.get(); }, std::move(progressDialog));
    BindArtworkEvents(FileIOManager, *forms.ModPaintSim);
    BindArtworkFiles(*forms.ModPaintSim);
    Snapshotter.Init(&*forms.ModPaintSim);
    CurrentArtworkFile.InitAsNewArtworkFile();

    // 18-22: initialisation and the message loop.
    SplashStatus(_("Loading Settings"));
    // Other contexts (the GPU query's) may have been current since: the program's context again.
    glContext.GL->MakeCurrent();
    forms.FormMain->InitModule();
    StartupMark("simulation initialised");
    SplashStatus(_("Initializing"));
    forms.FormMain->InitFirst();
    // The input manager (the main window's first initialisation): with "comp" the ink layer stays
    // off and the stylus is disabled.
    forms.InputManager = std::make_unique<TInputManager>();
    InputManager = forms.InputManager.get();
    // A colour from the capture device takes the road of "-c RRGGBB" (the colour panel's pans).
    InputManager->ColorCapturer->OnCapture = forms.FormMain->ArtworkOps().Host.OnColorCapture;
    if (compatibilityMode) {
        // Compatibility mode: the debug console shows from the start.
        if (!forms.FormConsole->isVisible()) {
            forms.FormConsole->show();
            forms.FormConsole->move(20, 20);
        }
        InkLayerAvailable = false;
        InputManager->Stylus->SetDisabled(true);
    }
    // The stylus learns whether the screen's natural position is portrait.
    BindDisplayOrientation(*InputManager);
    // The dial's events first: a bridge that fails to start reaches the window.
    const auto dialEvents = BindDialEvents(*forms.FormMain, *InputManager);
    InputManager->Initialize(true, false, 0); // no window handle: the dial's bridge takes 0
    forms.FormMain->BindInput(*InputManager);
    StartupMark("input devices");
    SplashAppend(".");
    forms.DialogSystemSettings->RestorePlacement();
    SplashAppend(".");
    // The settings window's initialisation: every preset set restored (the simulation is ready for
    // the values they apply), one frame for each.
    forms.PresetSets->Init(GlobalPaths.INIFileCustomPath, GlobalPaths.DefaultPath);
    forms.FormSettings->AttachPresetFrames(*forms.PresetSets);
    StartupMark("presets");
    BindColorLoadingPresetFrame(*forms.FormMain, *forms.FormSettings);
    BindSettingsWindow(*forms.FormMain, *forms.FormSettings, *forms.ModPaintSim);
    BindInputOptions(*forms.FormMain, *forms.FormSettings, *forms.Settings);
    // The phone tilt sensor, its dialog and the end and pause of the input devices.
    const auto tiltInputBinding = BindTiltInput(*forms.FormMain, *forms.FormSettings, *InputManager);
    BindConsoleMenuItem(*forms.FormSettings, *forms.FormConsole);
    BindFileBusyToActionBar(*forms.FormSettings);
    BindPasteEnabled(*forms.FormMain, *forms.FormSettings);
    BindPanelHover(*forms.FormMain, *forms.FormSettings);
    // The system settings dialog's rows reach the program (also when the settings restore them).
    const auto systemSettingsBinding = BindSystemSettings(*forms.FormMain, *forms.FormSettings,
                                                          *forms.ModPaintSim, *forms.DialogSystemSettings);
    // Touch on the canvas and the gravity sensor: the settings windows' side of them.
    const auto touchSensorsBinding =
        BindTouchAndSensors(*forms.FormMain, *forms.FormSettings, *forms.DialogSystemSettings);
    if (!forms.FormSettings->Init()) return 0;
    forms.FormSettings->DoAfterInputManagerCreated();
    StartupMark("settings window initialised");
    // The settle-paint overlay: every settle of the interface and the automatic settler.
    const auto settleOverlayBinding = BindSettleOverlay(*forms.FormMain, *forms.FormSettings, *forms.ModPaintSim,
                                                        *forms.FormHUDSettlePaint);
    // The brush tilt pad: shown and closed by the App Menu's button.
    const auto brushTiltPadBinding = BindBrushTiltPad(*forms.FormMain, *forms.FormSettings, *forms.Settings);
    // The stroke recorder window: made on first use (App Menu, File menu, the record key, a stroke
    // file opened or restored).
    const auto recorderBinding = BindFormRecorder(*forms.FormMain, forms.FormSettings.get());
    // The start page: recent artworks, feeds, web buttons; shown after the start unless turned off.
    auto welcomeStart = std::make_shared<TWelcomeStartState>();
    welcomeStart->Suppressed = Env("LW_TEST_NO_START_PAGE") != nullptr;
    // Tests on a loaded machine: the feeds run at normal priority.
    if (Env("LW_TEST_FEEDS_NORMAL_PRIORITY")) TRSSFeedThread::BackgroundPriority = false;
    const auto welcomeBinding = BindFormWelcome(*forms.FormMain, forms.FormSettings.get(), *forms.Settings,
                                                *forms.FormWelcome, welcomeStart);
    // The updater, the update actions and buttons, and the help window.
    const auto updatesBinding = BindUpdatesAndHelp(*forms.FormMain, forms.FormSettings.get(), *forms.Settings,
                                                   *forms.FormWelcome, welcomeStart);
    // The report mail, the usage report after the start, the install notice and the developer
    // page's file exchange.
    const auto networkBinding = BindNetwork(*forms.FormMain, forms.FormSettings.get(), *forms.Settings, userData);
    SplashAppend(".");
    Console->SetTimeStamped(true);
    userData.UsageLog.SessionStart();
    forms.FormSplash.release(); // the main window's timer frees it
    StartupMark("bindings");
    forms.FormMain->Init(*forms.FormSettings);
    StartupMark("main window initialised");
    // The brush-pen sensor's library, when there is one: loaded after the window's initialisation;
    // --debug on the command line logs what it does.
    if (command.Debug && forms.FormMain->Logic().BrushPen)
        forms.FormMain->Logic().BrushPen->LoggingEnabled = true;
    BindBrushPen(*forms.FormMain, *forms.FormSettings, *InputManager);
    // The shortcut dialog's triggers and stored rows (the middle-button menu and the pointer logic
    // exist by now).
    const auto shortcutBinding =
        BindShortcutDialog(*forms.FormMain, *forms.FormSettings, *forms.Settings, *forms.DialogShortcut);
    // System information, the user console and the benchmark (--bench runs it after the start); the
    // registration for sleep and wake-up.
    const auto systemInfoBinding =
        BindSystemInfo(*forms.FormMain, forms.FormSettings.get(), forms.Settings.get(), forms.DialogShortcut.get(),
                       *InputManager, command.Bench);
    // The dial, colour-capture and hand-tracking steps of the frame loop and the hand-tracking console.
    const auto deviceLibsBinding = BindDeviceLibraries(*forms.FormMain, *forms.FormSettings, *InputManager);
    // A settings import or factory reset leaves "Shortcuts.cfg" as it put it.
    forms.DialogSystemSettings->Host.StopStorages =
        [prev = forms.DialogSystemSettings->Host.StopStorages,
         d = QPointer<TDialogShortcut>(forms.DialogShortcut.get())] {
            if (prev) prev();
            if (d) d->StopWriting();
        };
    forms.DialogSystemSettings->Init(forms.Settings->Bool(TSystemSettingsCtl::CheckBox_UseOSStylusAPI),
                                     !configExisted, true);
    if (forms.Settings->Bool(TSystemSettingsCtl::CheckBox_AutoAssociateFile))
        forms.DialogSystemSettings->AssociateArtworkFile(false);
    // The main window as it was left: placement and stored values now, the first-time layout
    // after the first show, the canvas view once the last artwork is back.
    TMainWindowStorage* mainStorage = BindMainWindowStorage(*forms.FormMain, *forms.FormSettings, configExisted);
    // The start-up self-check: every hook still empty, with the issue that fills it.
    ReportProgramHooks(*forms.FormMain, *forms.FormSettings, mainStorage);
    StartupMark("system settings");
    if (mainStorage) mainStorage->RestorePlacement();
    forms.DialogShortcut->RestorePlacement();
    ShowSettingsBesideMain(*forms.FormMain, *forms.FormSettings, !configExisted && !mainStorage);
    StartupMark("windows shown with a first frame");
    if (mainStorage) mainStorage->AfterShow();
    if (forms.FormConsole->isVisible()) forms.FormConsole->raise();
    // An artwork named on the command line opens ("-c RRGGBB" sets the brush colour); otherwise the
    // last session's files come back when the user asked for that.
    forms.FormMain->ArtworkOps().SweepLeftovers();
    const bool opened = forms.FormMain->OpenParams(params);
    welcomeStart->OpenedFromCommandLine = opened;
    if (!opened && forms.Settings->Bool(TSystemSettingsCtl::CheckBox_Restore_Last_Files))
        forms.FormMain->ArtworkOps().RestoreLastFiles();
    if (!opened && mainStorage) mainStorage->RestoreView();
    StartupMark("last files and view");

    // Test hooks: the program quits after a time, or once a file appears (the screenshots are taken
    // then), and writes a file when its start has ended (splash gone, the loop running).
    const auto testQuit = [&forms] {
        if (const char* shot = Env("LW_TEST_SCREENSHOT")) CaptureScreen(0).save(shot);
        if (const char* buf = Env("LW_TEST_VIEWER_SHOT")) forms.FormMain->ViewerImage().save(buf);
        forms.FormMain->AppExit(true, true);
    };
    if (const char* ms = Env("LW_TEST_QUIT_AFTER_MS")) QTimer::singleShot(std::atoi(ms), forms.FormMain.get(), testQuit);
    const char* startedFile = Env("LW_TEST_STARTED_FILE");
    const char* quitFile = Env("LW_TEST_QUIT_FILE");
    const char* widgetMap = Env("LW_TEST_WIDGET_MAP");
    QTimer testWatch;
    if (startedFile || quitFile || widgetMap) {
        QObject::connect(&testWatch, &QTimer::timeout, [&, told = false]() mutable {
            if (startedFile && !told && forms.FormMain->Logic().FAppStarted) {
                std::ofstream(startedFile) << "started\n";
                told = true;
            }
            std::error_code ec;
            // Where the windows and their named controls are on the screen, when a test asks.
            if (widgetMap && std::filesystem::exists(std::string(widgetMap) + ".ask", ec)) {
                WriteWidgetMap(std::string(widgetMap) + ".part");
                std::filesystem::rename(std::string(widgetMap) + ".part", widgetMap, ec);
                std::filesystem::remove(std::string(widgetMap) + ".ask", ec);
            }
            // A menu command or a button by its object name, as its menu entry or a click runs it
            // (the guide's screenshots reach the windows that have no key this way).
            if (widgetMap && std::filesystem::exists(std::string(widgetMap) + ".run", ec)) {
                std::ifstream in(std::string(widgetMap) + ".run");
                std::string name;
                std::getline(in, name);
                in.close();
                std::filesystem::remove(std::string(widgetMap) + ".run", ec);
                RunNamedCommand(QString::fromStdString(name));
            }
            if (quitFile && std::filesystem::exists(quitFile, ec)) {
                testWatch.stop();
                testQuit();
            }
        });
        testWatch.start(50);
    }
    // The start as the user sees it ends with the first stroke the canvas takes: its time since the
    // process began and the processor time spent until then, both in ms, for the start benchmark.
    if (const char* strokeFile = Env("LW_TEST_FIRST_STROKE_FILE")) {
        std::function<void()>& onStart = forms.ModPaintSim->Host.OnStrokeStart;
        onStart = [prev = onStart, file = std::string(strokeFile), told = false]() mutable {
            if (!told) {
                told = true;
                timespec cpu{};
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                std::ofstream(file + ".part")
                    << static_cast<long>(MsSinceProcessStart()) << " "
                    << static_cast<long>(cpu.tv_sec * 1000 + cpu.tv_nsec / 1000000) << "\n";
                std::filesystem::rename(file + ".part", file);
            }
            if (prev) prev();
        };
    }
    StartupMark("ready");
    Console->Display(StartupTimesText(), 5);
    // Tests wait for this file instead of sleeping: the main window is up and the loop starts.
    if (const char* ready = Env("LW_TEST_READY_FILE")) std::ofstream(ready) << "ready\n";
    int rc = app.exec();
    if (!AppQuitting) forms.FormMain->AppExit(true, true);
    Console = nullptr;
    ModUserData = nullptr;
    StrokeRecorder = nullptr;
    return rc;
}

int ProgramMain(int argc, char** argv, const TCommandLine& command) {
    // Before the application object: one shared GL context family, OpenGL 3.3 core by default.
    QSurfaceFormat fmt;
    fmt.setVersion(3, 3);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(fmt);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TGuardedApplication app(argc, argv);
    StartupMark("Qt application");
    std::setlocale(LC_NUMERIC, "C"); // numbers in text files always use "."
    QApplication::setApplicationName("Lumiwash");
    QApplication::setApplicationDisplayName("Lumiwash");
    // The desktop entry's name ties the windows to the menu entry and its icon (Wayland app id).
    QGuiApplication::setDesktopFileName(kDesktopAppId);
    QApplication::setWindowIcon(ProgramIcon());
    // The wheel over a panel scrolls the panel, not the value under the pointer.
    TWheelGuard::Install();
    // A combo box's list reads by the combo box's name.
    TComboListNames::Install();
    // Modal windows open above the floating panels.
    TModalAbovePanels::Install();
    std::unique_ptr<TWindowEventLog> windowLog;
    if (const char* log = Env("LW_TEST_WINDOW_LOG")) windowLog = std::make_unique<TWindowEventLog>(log);
    // The program's timers are Qt timers from here on.
    TQtClock qtClock;
    TScopedClock scopedClock(qtClock);

    // What a running instance or the main window opens: the files or the colour.
    QStringList params;
    for (const std::string& p : command.OpenParams())
        params.push_back(QString::fromStdString(p));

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
    StartupMark("instance guard");
    try {
        return RunProgram(app, command, params, guard);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Lumiwash: %s\n", e.what());
        ShowErrorBox("Lumiwash", e.what());
        return 1;
    }
}

} // namespace
} // namespace lw

int main(int argc, char** argv) {
    // A write beyond the file-size limit fails with its error like any other full disk, instead of
    // ending the program by signal.
    std::signal(SIGXFSZ, SIG_IGN);
    lw::StartupMark("main");
    // The command line before any window or display: --help and --version answer without one.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::error_code ec;
    const std::string workingDir = std::filesystem::current_path(ec).string();
    const lw::TCommandLine command = lw::ParseCommandLine(args, workingDir);
    const std::string program =
        argc > 0 && argv[0] && *argv[0] ? std::filesystem::path(argv[0]).filename().string() : "lumiwash";
    switch (command.Action) {
    case lw::TCommandLine::caHelp:
        std::fputs(lw::CommandLineHelpText(program).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case lw::TCommandLine::caVersion:
        std::fputs(lw::CommandLineVersionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case lw::TCommandLine::caError:
        std::fputs(lw::CommandLineErrorText(program, command.Error).c_str(), stderr);
        return 2;
    case lw::TCommandLine::caRun:
        break;
    }
    // Without a display Qt's platform plug-in would end the process by abort(): a failed start says why.
    {
        const char* platformEnv = std::getenv("QT_QPA_PLATFORM");
        const std::string platform =
            !command.QtPlatform.empty() ? command.QtPlatform : platformEnv ? platformEnv : "";
        const char* display = command.QtDisplay.empty() ? std::getenv("DISPLAY") : command.QtDisplay.c_str();
        if (!lw::DisplayAvailable(platform, display, std::getenv("WAYLAND_DISPLAY"))) {
            std::fprintf(stderr,
                         "%s: no display: run it in a desktop session (no DISPLAY, no WAYLAND_DISPLAY)\n",
                         program.c_str());
            return 1;
        }
    }
    try {
        return lw::ProgramMain(argc, argv, command);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Lumiwash: %s\n", e.what());
        return 1;
    }
}
