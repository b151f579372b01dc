#include "uFrColorsBinding.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uEyeDropperControl.h"
#include "uFormColors.h"
#include "uFormHUDColorPickerBinding.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrColorsAlphaBinding.h"
#include "uFrColors.h"
#include "uIniFile.h"
#include "uPaintSim.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingsModel.h"

namespace lw {

void ShowColorPanel(TFormMain& Main, TFormSettings& Settings) {
    auto* host = static_cast<TFormColors*>(Settings.MainTabInfo(mtColors));
    if (!host) return;
    const bool placed = host->HasStoredPlacement();
    if (!Settings.GetSeparateTabs(mtColors) || !host->isVisible()) {
        Settings.SetSeparateTabs(mtColors, true);
        if (!placed) {
            // Beside the main window, on its screen.
            const QRect m = Main.frameGeometry();
            QScreen* screen = Main.screen() ? Main.screen() : QGuiApplication::primaryScreen();
            const QRect a = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
            const int x = std::clamp(m.right() + 1, a.left(), std::max(a.left(), a.right() - host->width()));
            const int y = std::clamp(m.top(), a.top(), std::max(a.top(), a.bottom() - host->height()));
            host->move(x, y);
        }
    }
    if (host->RolledUp()) host->ShowUnrolled();
    host->show();
    host->raise();
    host->activateWindow();
}

namespace {

bool PointerOver(const QWidget* w) {
    return w && w->isVisible() && w->frameGeometry().contains(QCursor::pos());
}

// The eyedropper: the main window's calls into the panel, the Colour menu's "Eyedropper" and the
// application's deactivation.
void BindEyeDropper(TFormMain& Main, TFormSettings& Settings, TFrColors& Panel, TFormColors& Host, QMenu* Menu) {
    TEyeDropperControl* ctl = Main.Logic().EyeDropperCtl.get();
    QPointer<TFrColors> p(&Panel);
    QPointer<TFormSettings> s(&Settings);
    QPointer<TFormColors> f(&Host);
    QPointer<TFormMain> m(&Main);
    if (ctl) {
        TEyeDropperControlHost& h = ctl->Host;
        h.ColorSource = [p] { return p ? int(p->ColorSourceUI()) : int(csHex); };
        h.SetColorSource = [p](int source) {
            if (p) p->SetColorSourceUI(static_cast<TColorSourceUI>(source));
        };
        h.PansTabVisible = [p] { return p && p->PageControl()->isTabVisible(csPans); };
        // With "Auto save from eyedropper" a pick becomes a pan and the panel shows its colour.
        h.AddPanSetItem = [p](const TVector4f& c) {
            if (p) p->AddPanSetItem(c);
        };
        h.AssignColorToUI = [p](const TVector4f& c) {
            if (p) p->AssignColorToUI(c);
        };
        h.MouseOverMainWindow = [m] { return PointerOver(m); };
        // The floating colour panel counts as the settings window.
        h.MouseOverPanels = [s, f] { return PointerOver(s) || PointerOver(f); };
        h.PanelsHaveFocus = [s, f] {
            const QWidget* a = QApplication::activeWindow();
            return a && (a == s.data() || a == f.data());
        };
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &Main, [ctl](Qt::ApplicationState st) {
            if (st != Qt::ApplicationActive) ctl->Deactivate();
        });
    }
    auto* a = Menu->addAction(Tr("Eyedropper"));
    a->setObjectName("Action_Toggle_EyeDropper");
    a->setCheckable(true);
    QObject::connect(a, &QAction::triggered, &Main, [p, a] {
        if (p) p->ToggleEyeDropper();
        if (p) a->setChecked(p->ColorSourceUI() == csEyeDropper);
    });
    QObject::connect(Panel.PageControl(), &QTabWidget::currentChanged, a, [a](int page) {
        const QSignalBlocker block(a);
        a->setChecked(page == csEyeDropper);
    });
}

} // namespace

void BindColorPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim, TSettingsModel& Model) {
    auto* panel = static_cast<TFrColors*>(Settings.Frame(mtColors));
    auto* host = static_cast<TFormColors*>(Settings.MainTabInfo(mtColors));
    if (!panel || !host) return;
    QPointer<TFrColors> p(panel);
    QPointer<TFormSettings> s(&Settings);
    TMainWindow& w = Main.Logic();

    // The brush's paint lives in the panel's two gradients from the start.
    if (BrushHead) BrushHead->BrushLoading->Init(&panel->GradientApplied(), &panel->GradientBase());

    // The storages: the main file (keys scrambled) and the "_extra" file.
    TSettingsWindowStorages& st = Settings.Storages;
    panel->Bind(&Model, st.Placement ? &st.Placement->Ini() : nullptr, st.Casual ? &st.Casual->Ini() : nullptr);
    panel->SettingsFileExisted = Settings.SettingsFileExistedAtStart;
    host->WireColors(st.Placement);
    // The panel writes its values into the files' objects before the window saves them.
    auto save = st.Save;
    st.Save = [p, save] {
        if (p) p->Finalize();
        if (save) save();
    };

    // The panel's neighbours.
    TFrColorsHost& h = panel->Host;
    h.ResetIdle = [&w] { w.ResetIdle(); };
    h.AppInForeground = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    h.DebugMode = [s] { return s && s->InDebugMode(); };
    // The once-only notes of the panel (pressure-sensitive loading) come as notices that take
    // neither the focus nor the next press: the stroke that follows a click on a source paints.
    h.ShowInformation = [&w](const std::string& caption, const std::string& text) {
        if (w.Host.ShowNotification)
            w.Host.ShowNotification(caption, text);
        else
            ShowMessageBox(TMsgKind::mkInformation, caption, text);
    };
    Settings.Host.MarkBrushLoadingInitialized = [] {
        if (BrushHead) BrushHead->BrushLoading->SetInitialized(true);
    };

    // The frame loop's overlay stage: loading while a source is held over the panel.
    TOverlayStageHooks& o = w.Overlay.Hooks;
    o.ColorPickupBlendEnabled = [p] { return !p || p->ColorPickupBlendEnabled(); };
    o.MouseOverColorPanel = [p] { return p && p->IsMouseOver(); };
    o.ColorPanelLoading = [p](double dt) {
        if (p) p->DabLoadingOnProgress(dt);
    };

    // The brush loading's events, passed on by the simulation.
    Sim.Host.DepositColorChange = [p] {
        if (p) p->DepositColorChange();
    };
    Sim.Host.FootprintColorMode = [p] { return p ? p->FootprintColorMode() : 0; };
    Sim.Host.LoadingBaseColorChange = [p] {
        if (p) p->SetRevertLoadingEnabled(true);
    };
    Sim.Host.VeryEasyLevelConsumed = [p](float level) {
        if (p && BrushHead) p->DisplayWetnessInSimpleUI(BrushHead->VeryEasyWetness.FVeryEasyWetness, level);
    };

    // The Colour menu and the wetness keys: q and W take one step of water away, w and Q add one.
    QMenu* menu = Main.menuBar()->addMenu(Tr("&Colour"));
    menu->setObjectName("MenuColour");
    auto* show = menu->addAction(Tr("Paint Load panel"));
    show->setObjectName("Action_Show_PaintLoadPanel");
    QObject::connect(show, &QAction::triggered, &Main, [&Main, s] {
        if (s) ShowColorPanel(Main, *s);
    });
    menu->addSeparator();
    auto step = [&Main, menu, p](const char* name, const char* caption, QList<QKeySequence> keys, bool add) {
        auto* a = new QAction(Tr(caption), &Main);
        a->setObjectName(name);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        Main.addAction(a);
        menu->addAction(a);
        QObject::connect(a, &QAction::triggered, &Main, [add, p] {
            if (!BrushHead) return;
            TBrushLoading& l = *BrushHead->BrushLoading;
            add ? l.UserWetnessAddOneStep() : l.UserWetnessMinusOneStep();
            if (p) p->UpdateMasterWetnessGUI();
        });
    };
    step("Action_Wetness_Add", N_("More water"),
         {QKeySequence(Qt::Key_W), QKeySequence(Qt::SHIFT | Qt::Key_Q)}, true);
    step("Action_Wetness_Minus", N_("Less water"),
         {QKeySequence(Qt::Key_Q), QKeySequence(Qt::SHIFT | Qt::Key_W)}, false);

    // The colour-loading bar's keys: "," and "." step the lightness (Alt: saturation, Ctrl: shift,
    // Ctrl+Alt: hue), "/" resets, O toggles no colour.
    auto key = [&Main, p](const char* name, QList<QKeySequence> keys, std::function<void(TFrColors&)> act) {
        auto* a = new QAction(&Main);
        a->setObjectName(name);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        Main.addAction(a);
        QObject::connect(a, &QAction::triggered, &Main, [p, act] {
            if (p) act(*p);
        });
    };
    for (int dir : {-1, 1}) {
        const Qt::Key k = dir < 0 ? Qt::Key_Comma : Qt::Key_Period;
        const float d = 0.1f * float(dir);
        const char* suffix = dir < 0 ? "Dec" : "Inc";
        key((std::string("Action_Lightness_") + suffix).c_str(), {QKeySequence(k)},
            [d](TFrColors& c) { c.UserLightnessAdjust(d); });
        // Not Shift: Shift with "," and "." types "<" and ">", the deposition blend's keys.
        key((std::string("Action_Saturation_") + suffix).c_str(), {QKeySequence(Qt::ALT | k)},
            [d](TFrColors& c) { c.UserSaturationAdjust(d); });
        key((std::string("Action_Hue_") + suffix).c_str(), {QKeySequence(Qt::CTRL | Qt::ALT | k)},
            [d](TFrColors& c) { c.UserHueAdjust(d); });
        key((std::string("Action_Shift_") + suffix).c_str(), {QKeySequence(Qt::CTRL | k)},
            [d](TFrColors& c) { c.UserShiftAdjust(d); });
    }
    key("Action_Reset_Adjustment", {QKeySequence(Qt::Key_Slash)}, [](TFrColors& c) { c.UserResetAdjustment(); });
    BindEyeDropper(Main, Settings, *panel, *host, menu);
    auto* noColor = menu->addAction(Tr("No color"));
    noColor->setObjectName("Action_Toggle_NoColor");
    noColor->setShortcut(QKeySequence(Qt::Key_O));
    noColor->setShortcutContext(Qt::WindowShortcut);
    noColor->setCheckable(true);
    Main.addAction(noColor);
    QObject::connect(noColor, &QAction::triggered, &Main, [p] {
        if (p) p->ToggleNoColor();
    });
    if (QToolButton* b = panel->findChild<QToolButton*>("SpeedButton_NoColor"))
        QObject::connect(b, &QToolButton::toggled, noColor, [noColor](bool on) {
            const QSignalBlocker block(noColor);
            noColor->setChecked(on);
        });

    // The alpha and blend controls: their rules and the menu's alpha and blend actions.
    BindColorAlphaControls(Main, Settings, *menu);
    // The dial and the stroke start reach the bar; the brush hint shows an adjustment near the brush.
    w.Host.UserLightnessAdjust = [p](float d) {
        if (p) p->UserLightnessAdjust(d);
    };
    w.Host.RecordPendingColorLoading = [p] {
        if (p && p->RecordingColorLoadingPending) p->RecordColorLoading();
    };
    panel->ShowBrushHint = [&w](const std::string& text) { w.DisplayHint(text); };
    panel->SetUserAlpha = [&Model](float a) { Model.SetValue(TColorsCtl::FrameSlider_Alpha, a); };
    if (w.Playback) {
        TRecorderPlaybackHost& r = w.Playback->Host;
        r.ColorAdjust = [p](int type, float v) {
            if (p) p->PerformAdjustComand(type, v);
        };
        r.LoadColorLoadingNode = [p](int stop, int red, int green, int blue, int alpha) {
            if (p) p->LoadColorLoadingNode(stop, red, green, blue, alpha);
        };
    }
    BindColorPans(Main, Settings, Model);
    BindQuickColorPicker(Main, Settings, Model);
}

} // namespace lw
