#include "uFormSettingsBinding.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "uBrushColourHooksBinding.h"
#include "uBrushDisplayBinding.h"
#include "uColorSpaceBinding.h"
#include "uBrushHead.h"
#include "uConsole.h"
#include "uArtworkOps.h"
#include "uDebugPageBinding.h"
#include "uDialogImportOptionsBinding.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormUtils.h"
#include "uFileIO.h"
#include "uFrBrushBinding.h"
#include "uFrLayersBinding.h"
#include "uFrPaperMat.h"
#include "uFrPaperOpBinding.h"
#include "uFrSFXBinding.h"
#include "uGLSceneViewer.h"
#include "uNativeBackground.h"
#include "uGlobalPresetBinding.h"
#include "uSettingsThumbnails.h"
#include "uPaintSim.h"
#include "uPanelCommandsBinding.h"
#include "uPaper.h"
#include "uPaperDimensionOps.h"
#include "uProfileSets.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uSimLayers.h"
#include "uSimStrokeEvents.h"
#include "uTranslate.h"
#include "uWebServiceBinding.h"
#include "uWindowHooksBinding.h"

namespace lw {

namespace {

// The paper-material page on the model, the paper presets, the composition's texture loader and the
// main window; it saves its page state before the window's storages write the file, and takes the
// paper of each loaded artwork.
void BindPaperMaterialPage(TMainWindow& w, TFormSettings& Settings, TModPaintSim& Sim) {
    auto* page = dynamic_cast<TFrPaperMat*>(Settings.Frame(mtPaperMat));
    TSimComposition* c = w.Composition();
    if (!page || !c || !ProfileSets) return;
    page->Host.MainWindowInitialized = [&w] { return w.Initialized; };
    page->Host.SimPausedByUser = [&w] { return w.SimulationPausedByUser(); };
    page->Host.SetSimPausedByUser = [&w](bool v) { w.SetSimulationPausedByUser(v); };
    page->Host.ResetIdle = [&w] { w.ResetIdle(); };
    page->Host.FirstRun = [&Settings] { return !Settings.SettingsFileExistedAtStart; };
    page->Bind(Sim.Settings, c->PaperMat, c->PaperTextures, ProfileSets->Paper(), Settings.Storages.Placement);
    QPointer<TFrPaperMat> p(page);
    // Playback's "x": the paper texture's shift.
    if (w.Playback)
        w.Playback->Host.SetPaperTextureShift = [p](float dx, float dy) {
            if (p) p->SetPaperTextureShift(dx, dy);
        };
    auto save = Settings.Storages.Save;
    Settings.Storages.Save = [p, save] {
        if (p) p->Finalize();
        if (save) save();
    };
}

// What a loaded artwork, the view's quality and the paper's size tell the panel, and what the panel's
// mode changes ask of the main window.
void BindArtworkInformation(TFormMain& Main, TFormSettings& Settings) {
    QPointer<TFormSettings> s(&Settings);
    TMainWindow& w = Main.Logic();
    TArtworkOpsHost& files = Main.ArtworkOps().Host;
    files.ApplyArtworkInfo = [s](bool topLayerOnly) {
        if (!s || !Paper) return;
        std::vector<TLoadedLayerLook> looks;
        if (TLayerManager* lm = Paper->LayerManager.get(); lm && lm->Initialized())
            for (int i = 0; i < lm->Count(); ++i) {
                const TPaintLayerInfo& info = lm->Layer(i).PaintLayerInfo;
                looks.push_back({info.LayerAlpha, TColor(info.LayerColor)});
            }
        s->ApplyArtworkInfo(Paper->PaintSimDimensons, Paper->ArtworkInfo, looks, topLayerOnly);
    };
    files.ImportUIEnabled = [s] { return !s || s->ImportUIEnabled(); };
    w.View.Host.OnHQChanged = [s](bool hq) {
        if (s) s->UpdateQualityModeIndicator(hq);
    };
    PaperDimensionHost.SetUndoLevelZero = [s] {
        if (s) s->SetUndoLevelZero();
    };
    if (Paper)
        Paper->ArtworkInfoLinks.DebugMode = [s] { return s && s->InDebugMode(); };
    QPointer<QAction> merge(Main.Action_Layer_Merge), snapDown(Main.Action_SnapDown);
    Settings.Host.SetModeActions = [merge, snapDown](TSystemMode mode) {
        if (merge) merge->setEnabled(mode == smLitePlus || mode == smFull);
        if (snapDown) snapDown->setEnabled(mode != smLite);
    };
    Settings.Host.UseLiteArtworkColor = [](TColor colour) {
        if (TBoundProfileManager* colours = ProfileSets ? ProfileSets->Bound("Colors") : nullptr)
            if (colours->Manager->ProfileCount() > 0) colours->Manager->SetCurrentProfile(0, true);
        if (BrushHead && BrushHead->BrushLoading) BrushHead->BrushLoading->UserSetSingleColor(colour);
    };
}

// The tool windows the keyboard visits with Ctrl+Tab, in order: the control panel, its pages shown
// as windows of their own, then the other shown tool windows that have a control to stop at.
std::vector<QWidget*> KeyboardToolWindows(TFormMain& Main, TFormSettings& Settings) {
    std::vector<QWidget*> order{&Settings};
    for (int t = mtPaperMat; t <= mtOilPaint; ++t) {
        const auto tab = static_cast<TMainTabs>(t);
        TToolHost* host = Settings.MainTabInfo(tab);
        if (Settings.GetSeparateTabs(tab) && host && host->isVisible()) order.push_back(host);
    }
    for (const TRegisteredWindow& e : Main.ToolWinToggler.SavedToolWindows)
        if (e.Window && std::find(order.begin(), order.end(), e.Window.data()) == order.end() &&
            e.Window->isVisible() && FirstTabStop(e.Window))
            order.push_back(e.Window);
    return order;
}

// Ctrl+Tab: from the painting into the control panel's shown page, from there to the next tool
// window, and after the last one back to the painting. Tool windows Tab had hidden come back first.
void FocusNextToolWindow(TFormMain& Main, TFormSettings& Settings) {
    if (Main.ToolWinToggler.Hiding) Main.ToolWinToggler.Toggle();
    const std::vector<QWidget*> order = KeyboardToolWindows(Main, Settings);
    QWidget* focus = QApplication::focusWidget();
    QWidget* current = focus ? focus->window() : QApplication::activeWindow();
    const auto at = std::find(order.begin(), order.end(), current);
    for (auto i = at == order.end() ? order.begin() : at + 1; i != order.end(); ++i) {
        if (*i == &Settings) {
            if (Settings.FocusShownPage()) return;
        } else if (QWidget* first = FirstTabStop(*i)) {
            (*i)->raise();
            (*i)->activateWindow();
            first->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    Main.FocusCanvas();
}

// The keys that move the keyboard between the painting and the tool windows (the Window menu lists
// them): Ctrl+Tab onwards, Esc in a tool window back to the painting; F2 to F7 pressed while the
// keyboard is in a tool window take it to the page they show.
void BindKeyboardPath(TFormMain& Main, TFormSettings& Settings, QMenu& Menu) {
    QPointer<TFormMain> main(&Main);
    QPointer<TFormSettings> s(&Settings);
    Settings.OnEscape = [main] {
        if (main) main->FocusCanvas();
    };
    auto* next = new QAction(QString::fromUtf8(_("Next Tool Window")), &Main);
    next->setObjectName("Action_Next_Tool_Window");
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    next->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(next, &QAction::triggered, &Settings, [main, s] {
        if (main && s) FocusNextToolWindow(*main, *s);
    });
    Main.addAction(next);
    Menu.addSeparator();
    Menu.addAction(next);
    // Esc itself belongs to each tool window, so that a control that uses it keeps it: the menu
    // item names the key without taking it.
    auto* back = new QAction(QString::fromUtf8(_("Back to the Canvas")) + "\t" +
                                 QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText),
                             &Main);
    back->setObjectName("Action_Back_To_Canvas");
    QObject::connect(back, &QAction::triggered, &Main, [main] {
        if (main) main->FocusCanvas();
    });
    Menu.addAction(back);
}

} // namespace

void BindSettingsWindow(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    TMainWindow& w = Main.Logic();
    BindPaperMaterialPage(w, Settings, Sim);
    BindSFXPanel(Main, Settings, Sim);
    BindOilPaintPanel(Settings);
    BindArtworkInformation(Main, Settings);
    // What the main window and the engine ask of the panel; the panel goes before the main window,
    // after which each entry answers as if it were empty.
    QPointer<TFormSettings> s(&Settings);
    TMainWindowHost& m = w.Host;
    m.UserLevel = [s] { return s ? s->UserLevel() : 0; };
    m.DebugMode = [s] { return s && s->InDebugMode(); };
    m.CompatibilityMode = [s] { return s && s->CompatibilityMode; };
    m.AfterAppStart = [s] {
        if (s) s->DoAfterAppStart();
    };
    m.PauseSettingsUI = [s](bool paused) {
        if (s) s->SetPauseUIUpdate(paused);
    };
    m.AdjustBlurSpeed = [s](int step) {
        if (s) s->AdjustBlurSpeed(step);
    };
    auto quitSteps = m.QuitSteps;
    m.QuitSteps = [s, quitSteps] {
        if (s) s->ShutdownTimers();
        if (quitSteps) quitSteps();
    };
    Sim.Host.DefaultLayerCount = [] { return GetDefaultLayerCount(); };
    Sim.Host.ReportMemoryUsage = [s](int32_t freeMB) {
        if (s) s->ReportMemoryUsage(freeMB);
    };
    Sim.Host.SettingsSetSystemMode = [s](TSystemMode mode) {
        if (s) s->SetSystemMode(mode);
    };
    Settings.Host.SetColorLoadingMode = [](int mode) {
        if (!BrushHead || !BrushHead->BrushLoading) return;
        BrushHead->BrushLoading->SetColorMode(TLoadingColorMode(mode));
        BrushHead->BrushLoading->Reload();
    };
    if (BrushHead) BrushHead->Host.SettingsInitialized = [s] { return !s || s->Initialized(); };
    if (Sim.StrokeEvents())
        Sim.StrokeEvents()->Host.SettingsUpdateButtonStates = [s](bool cleared) {
            if (s) s->UpdateButtonStates(cleared);
        };
    if (w.Stroke)
        w.Stroke->Host.SettingsOnStrokeUp = [s] {
            if (s) s->OnStrokeUp();
        };
    w.View.Host.ZoomDisplay = [s](float pixelScale) {
        if (s) s->UpdateZoomScaleUI(pixelScale);
    };

    // F2 to F7 reach the tool tabs from every window of the program; the Window menu lists them.
    QMenu* menu = Main.menuBar()->addMenu(QString::fromUtf8(_("&Window")));
    menu->setObjectName("MenuWindow");
    const struct {
        const char* Name;
        const char* Caption;
        Qt::Key Key;
        TMainTabs Tab;
    } entries[] = {{"Action_Show_AppMenu", "App Menu", Qt::Key_F2, mtAppMenu},
                   {"Action_Show_PaperMat", "Paper Material", Qt::Key_F3, mtPaperMat},
                   {"Action_Show_PaperOp", "Paper Operation", Qt::Key_F4, mtPaperOp},
                   {"Action_Show_Layers", "Layers", Qt::Key_F5, mtLayers},
                   {"Action_Show_Brush", "Brush", Qt::Key_F6, mtBrush},
                   {"Action_Show_Colors", "Paint Load", Qt::Key_F7, mtColors}};
    for (const auto& e : entries) {
        auto* a = new QAction(QString::fromUtf8(_(e.Caption)), &Main);
        a->setObjectName(e.Name);
        a->setShortcut(QKeySequence(e.Key));
        a->setShortcutContext(Qt::ApplicationShortcut);
        const TMainTabs tab = e.Tab;
        QObject::connect(a, &QAction::triggered, &Settings, [s, tab, main = QPointer<TFormMain>(&Main)] {
            if (!s || !main) return;
            // From a tool window the keyboard follows the key to its page; from the painting it
            // stays there, where the painting keys work.
            QWidget* focus = QApplication::focusWidget();
            const bool inTools = focus && focus->window() != main.data();
            s->HotkeyToggleForm(tab);
            if (inTools && !s->FocusPage(tab)) main->FocusCanvas();
        });
        Main.addAction(a);
        menu->addAction(a);
    }
    BindKeyboardPath(Main, Settings, *menu);

    // What the panel asks of the main window and the simulation.
    TSettingsWindowHost& h = Settings.Host;
    h.ResetIdle = [&w] { w.ResetIdle(); };
    // The developer's texture view: the channel, the planes shown, and their hiding place.
    h.SetDebugShowChannel = [&w](int channel) { w.SetDebugShowChannel(channel); };
    h.SetDebugGroupVisible = [&w](bool visible) { w.SetDebugGroupVisible(visible); };
    h.SetDebugPlaneHidingPosition = [&w](bool hide) { w.SetDebugPlaneHidingPosition(hide); };
    if (w.AutoSaver)
        w.AutoSaver->Host.ReapplyDebugTextureView = [s = QPointer<TFormSettings>(&Settings)] {
            if (s && s->UserLevelDev()) s->ApplyDebugTextureVisualization();
        };
    h.MainWindowIdling = [&w] { return w.CanIdleForPowerSaving() || w.Idling(); };
    h.FullScreen = [&w] { return w.FFullScreen; };
    h.SetPauseForDialogInteraction = [&w](bool v) { w.SetPauseForDialogInteraction(v); };
    h.PushPauseGPU = [&w] { w.PushPauseGPU(); };
    h.PopPauseGPU = [&w] { w.PopPauseGPU(); };
    h.AppInForeground = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    h.SetSimSystemMode = [&Sim](TSystemMode mode) { Sim.SetSystemMode(mode); };
    h.BrushTouchesPaper = [] { return BrushHead && BrushHead->IsStroking(); };
    h.ViewBeyondZoomInLimit = [&w] { return w.View.ExceedingZoomInLimit(); };
    h.EnableThumbMoistureShader = [&Sim](bool enabled) {
        if (TGLSLShader* s = Sim.FindShader("ShThumbMoisture")) s->Enabled = enabled;
    };
    BindLayersPanel(Main, Settings, Sim);
    BindImportOptions(Main, Settings);
    BindBrushPanel(Main, Settings, Sim);
    BindAppMenuPage(Main, Settings, Sim);
    BindDebugPage(Main, Settings, Sim);
    BindColorSpace(Settings, Sim.Settings);
    BindGlobalPresets(Main, Settings, Sim.Settings);
    BindSettingsThumbnails(Main, Settings, Sim);
    BindPaperOpPanel(Main, Settings, Sim);
    BindPanelCommands(Main, Settings, Sim);
    BindBrushColourHooks(Main, Settings, Sim);
    BindBrushDisplay(Main, Settings, Sim);
    BindWindowHooks(Main, Settings, Sim);
    BindWebService(Main, Settings, Sim.Settings);
}

namespace {

// Shows the main window and the settings window and returns once both are on the screen with their
// first frames (the canvas drawn; at once where there is no OpenGL canvas or no screen). The
// start-up's later work (the last artwork back, the stored view) waits for them, so that a mapped
// window never stands black, or with the screen's old pixels in it, while that work runs.
void ShowWithFirstFrames(TFormMain& Main, TFormSettings& Settings) {
    const QString platform = QGuiApplication::platformName();
    TGLSceneViewer* canvas = Main.Viewer();
    if (!canvas || platform == "offscreen" || platform == "minimal") {
        Main.show();
        Settings.show();
        return;
    }
    bool drawn = false;
    const auto swapped = QObject::connect(canvas, &QOpenGLWidget::frameSwapped, [&drawn] { drawn = true; });
    // A server that never maps a window (or a canvas that cannot draw) only delays the start.
    bool late = false;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&late] { late = true; });
    // Between the map and the first frame (the canvas's first composition takes a moment) the
    // server paints the windows plain: the canvas's own grey, the panel's window colour.
    SetNativeBackground(Main, QColor(171, 171, 171));
    SetNativeBackground(Settings, Settings.palette().window().color());
    Main.show();
    Settings.show();
    bound.start(10000);
    const auto exposed = [](QWidget& w) {
        return !w.isVisible() || (w.windowHandle() && w.windowHandle()->isExposed());
    };
    // An exposed widget window is painted as its expose event is handled.
    while (!late && !(drawn && exposed(Settings)))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(swapped);
}

} // namespace

void ShowSettingsBesideMain(TFormMain& Main, TFormSettings& Settings, bool FirstRun) {
    if (FirstRun) {
        QScreen* screen = Main.screen() ? Main.screen() : QGuiApplication::primaryScreen();
        if (screen) {
            Settings.PlaceAtRightEdge(screen);
            // The main window keeps its size where it fits beside the panel, and narrows where not.
            const QRect a = screen->availableGeometry();
            Main.setGeometry(a.x(), a.y(), std::min(Main.width(), std::max(a.width() - Settings.width(), 320)),
                             std::min(Main.height(), a.height()));
        }
    }
    ShowWithFirstFrames(Main, Settings);
    Settings.MagnetMainForm = &Main;
}

} // namespace lw
