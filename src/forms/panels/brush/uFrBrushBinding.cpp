/*
 * Connects the brush panel to the rest of the program through callbacks, once, at start-up. One
 * half fills the panel's own host entries so that it can reach the main window, simulation and
 * settings window; the other half fills the entries through which the engine, playback, the
 * recorder and the exit steps call the panel. The callbacks hold the panel through a QPointer and
 * test it, so a call that arrives after the panel is destroyed does nothing or returns a neutral
 * value. Some entries are chained in front of or behind the handler already there, others are
 * simply replaced.
 */
#include "uFrBrushBinding.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "uBrushHead.h"
#include "uExtraImage.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrBrush.h"
#include "uGLContext.h"
#include "uInput.h"
#include "uPaintOps.h"
#include "uPaintSim.h"
#include "uProfileSets.h"
#include "uQtTranslate.h"
#include "uRecorderPlayback.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uSprayer.h"
#include "uStrokeRecorder.h"
#include "uTranslate.h"
#include "uUIRefImage.h"

namespace lw {

// Run this once, after the engine objects exist. A second run would wrap the chained handlers
// again and add the menu actions twice, and a part that is still null at this moment (BrushHead,
// the stroke events, playback, the recorder) is skipped without a message.
void BindBrushPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    auto* frame = qobject_cast<TFrBrush*>(Settings.Frame(mtBrush));
    if (!frame) return;
    QPointer<TFrBrush> f(frame);
    TMainWindow& w = Main.Logic();

    // ---- the panel's neighbours
    if (ProfileSets) frame->SetProfileSource(&ProfileSets->Brush());
    // The main file belongs to the placement storage, so without one the panel gets nullptr and
    // keeps nothing there.
    frame->SetStorageFiles(Settings.Storages.Placement ? &Settings.Storages.Placement->Ini() : nullptr,
                           Settings.Storages.CasualIni, Settings.SettingsFileExistedAtStart);
    // The "2D Dab Shape" picture is the 2-D stamp's height field; its options live in the "_extra" file.
    if (frame->UIRefImageDab2D) {
        frame->UIRefImageDab2D->Init("Brush2DHF", Brush2DHFImage, Settings.Storages.CasualIni);
        frame->UIRefImageDab2D->RestoreSettings();
        // The earlier save callback is copied first and called from the new one, so the picture's
        // options are written before it runs.
        auto save = Settings.Storages.Save;
        Settings.Storages.Save = [f, save] {
            if (f && f->UIRefImageDab2D) f->UIRefImageDab2D->SaveSettings();
            if (save) save();
        };
    }
    TFrBrushHost& h = frame->Host;
    h.Activity = [&w] { w.ResetIdle(); };
    // The simulation's handler is looked up at each call instead of copied, so one installed after
    // this binding is still reached.
    h.BrushParamChange = [&Sim] {
        if (Sim.Host.BrushParamChange) Sim.Host.BrushParamChange();
    };
    h.MainWindowInitialized = [&Sim] { return Sim.Host.MainWindowInitialized && Sim.Host.MainWindowInitialized(); };
    // The stroke events' hint is preferred; the main window's own display is the fallback when
    // that entry is missing.
    auto hint = [&w, &Sim](const std::string& text) {
        if (Sim.StrokeEvents() && Sim.StrokeEvents()->Host.ShowToolSwitchHint)
            Sim.StrokeEvents()->Host.ShowToolSwitchHint(text);
        else if (w.Host.DisplayHint)
            w.Host.DisplayHint(text, true);
    };
    h.ShowToolSwitchHint = hint;
    h.RewetStrokes = [&Main] {
        if (Main.Action_Rewet_Strokes) Main.Action_Rewet_Strokes->trigger();
    };
    QPointer<TFormSettings> s(&Settings);
    h.ToolChanging = [s] { return s && s->OnTooChanging(); };
    h.UserLevel = [s] { return s ? s->UserLevel() : 0; };
    h.AppInForeground = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    h.HotkeysSuspend = [&w] {
        if (w.Host.SuspendHotkeys) w.Host.SuspendHotkeys(true);
    };
    h.HotkeysResume = [&w] {
        if (w.Host.SuspendHotkeys) w.Host.SuspendHotkeys(false);
    };
    // The row is cleared before the mode is worked out again, because the panel derives the mode
    // from the buttons. With the button already up, nothing is touched.
    Settings.Host.PigmentAdjusterOff = [f] {
        if (!f || !f->Model() || !f->Model()->Bool(TBrushCtl::Button_Pigment_Amount_Adjuster)) return;
        f->Model()->SetBool(TBrushCtl::Button_Pigment_Amount_Adjuster, false);
        f->UpdateModeButtonStatus(false);
    };
    Settings.Host.CycleBrushPreset = [f] {
        if (f) f->CycleBrush();
    };
    if (TTimer* t = Settings.Timer100()) {
        // The timer has one handler, so the previous one is kept and runs first; dropping it would
        // stop whatever already relied on the tick.
        auto before = t->OnTimer;
        t->OnTimer = [f, before](TTimer& sender) {
            if (before) before(sender);
            if (f) f->DoOnTimer100();
        };
    }

    // At exit, before the settings window writes its files: the adjuster off, the panel's storages.
    auto quit = w.Host.QuitSteps;
    // Shutdown comes before Finalize, and both before the earlier quit steps, which still run if
    // the panel is gone.
    w.Host.QuitSteps = [f, quit] {
        if (f) {
            f->DoOnShutDown();
            f->Finalize();
        }
        if (quit) quit();
    };

    // ---- the engine's entries
    if (BrushHead) {
        BrushHead->Host.ShowRenderDab = [f](const std::string& text) {
            if (f) f->ShowRenderDab(text);
        };
        BrushHead->Eraser.FEraserTipModeChange = [f](bool eraserTip) {
            if (f) f->OnHWStylusTipChange(eraserTip ? 1 : 0);
        };
        auto adjuster = BrushHead->OnPigmentAdjusterModeChange;
        BrushHead->OnPigmentAdjusterModeChange = [f, adjuster](TPigmentAdjusterMode m, bool onEnable) {
            if (adjuster) adjuster(m, onEnable);
            if (f) f->UpdatePigmentAdjusterButton(m);
        };
    }
    // Stiffness is read from the panel whenever the stepper asks, and is 0 once the panel is gone.
    SimStepper.Host.StiffnessSetting = [f] { return f ? static_cast<float>(f->BrushStiffness()) : 0.0f; };
    if (TSimStrokeEvents* ev = Sim.StrokeEvents()) {
        ev->Host.BrushSetToolMode = [f](TEraserControl c) {
            if (f) f->ShowEraserGroupFor(c);
        };
        ev->Host.SetFeibaiEasy = [f](float v) {
            if (f) f->SetUserBrushScratchiness(v);
        };
    }
    Sim.Host.OnSprayerModeChange = [f](bool sprayer) {
        if (f) f->OnSprayerModeChange(sprayer);
    };

    // ---- the main window's entries
    w.Host.StopSprayer = [] {
        if (Sprayer) Sprayer->SetEmitting(false, 0.0f);
    };
    TPaintOps& ops = Main.PaintOps();
    ops.Host.PigmentAdjusterButtonDown = [f] {
        return f && f->Model() && f->Model()->Bool(TBrushCtl::Button_Pigment_Amount_Adjuster);
    };
    ops.Host.ReleaseSprayerButton = [f] {
        if (!f || !f->Model()) return;
        f->Model()->SetBool(TBrushCtl::SpeedButton_Sprayer, false);
        f->UpdateModeButtonStatus(true);
    };
    if (w.Pointer)
        w.Pointer->Host.StylusShift = [] {
            return InputManager && InputManager->Stylus ? InputManager->Stylus->StylusShift : 0.0f;
        };
    if (w.Playback) {
        // Playback enters through the panel's own operations instead of writing the brush head, so
        // the controls follow a replayed change. SetBrushSize, for one, moves the size slider.
        TRecorderPlaybackHost& p = w.Playback->Host;
        p.UserSetBrushSize = [f](int size) {
            if (f) f->SetBrushSize(size);
        };
        p.SetBrushProfile = [f](int i) {
            if (f) f->UserSetBrushProfile(i);
        };
        p.SetBrushStiffness = [f](float v) {
            if (f) f->SetUserBrushStiffness(v);
        };
        p.CommandBrushMode = [f](int ctrl, float v) {
            if (f) f->CommandBrushMode(ctrl, v);
        };
        p.SetBrushScratchiness = [f](float v) {
            if (f) f->SetUserBrushScratchiness(v);
        };
    }
    // A recording starts with the brush profile; its automatic save name carries the profile's name.
    if (StrokeRecorder) {
        StrokeRecorder->StartHost.BrushProfileIndex = [f] {
            return f && f->Profiles() ? f->Profiles()->CurrentProfile() : 0;
        };
        StrokeRecorder->Host.BrushProfileName = [f] {
            return f && f->Profiles() ? f->Profiles()->GetProfileName() : std::string();
        };
    }

    // ---- the Paint menu's brush actions
    QMenu* paint = Main.menuBar()->findChild<QMenu*>("MenuPaint");
    // Makes one Paint menu action. It is also added to the main window, so its shortcut works even
    // when the Paint menu wasn't found; Key_unknown leaves it without a shortcut.
    auto action = [&Main, paint](const char* name, const char* caption, Qt::Key key, std::function<void()> run) {
        auto* a = new QAction(Tr(caption), &Main);
        a->setObjectName(name);
        if (key != Qt::Key_unknown) a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        Main.addAction(a);
        if (paint) paint->addAction(a);
        // The GL context is fetched now, when the action is made, and made current before each
        // run, since a menu or key event can arrive with another context current.
        QObject::connect(a, &QAction::triggered, &Main, [gl = Main.ProgramContext(), run = std::move(run)] {
            if (gl) gl->EnsureCurrent();
            run();
        });
        return a;
    };
    if (paint) paint->addSeparator();
    action("Action_Cycle_Eraser", N_("Cycle Eraser"), Qt::Key_E, [f] {
        if (f) f->ToggleEraser();
    });
    action("Action_Cycle_Brush", N_("Cycle Brush Profile"), Qt::Key_B, [s, &w] {
        w.StraightenBrush();
        if (s) s->CycleBrush();
    });
    QAction* straighten = action("Action_Brush_Straighten", N_("Brush Straighten"), Qt::Key_unknown, [&w] {
        w.StraightenBrush();
    });
    straighten->setStatusTip(Tr(N_("Straightens the brush's bristles")));
    straighten->setToolTip(straighten->statusTip());
}

} // namespace lw
