/*
 * Fills the main window's TPanelCommands with callbacks that carry its commands to the panels, the
 * settings model, the colour composition and named QActions. What exists is checked once, while
 * binding: a group whose panel or composition is absent at that moment keeps whatever its entries
 * held before. Panel callbacks hold a QPointer, so they turn into no-ops once the panel is
 * destroyed. Some entries are set twice on purpose, and the later assignment wins.
 */
#include "uPanelCommandsBinding.h"

#include <QAction>
#include <QCheckBox>
#include <QPointer>

#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrBrush.h"
#include "uFrColors.h"
#include "uFrLayers.h"
#include "uMainWindowKeys.h"
#include "uPaintSim.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"

namespace lw {

// Main, Sim.Settings and the composition's colours are captured by plain reference, so they must
// outlive the callbacks stored in Panels; only the panels and the settings window are tracked by
// QPointer.
void BindPanelCommands(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    TMainWindow& w = Main.Logic();
    TPanelCommands& c = w.Panels;
    TSettingsModel& m = Sim.Settings;
    // The action is looked up by object name on each call, not while binding, so a missing one
    // makes the command do nothing. The name is copied into the callback because the parameter is
    // gone by then.
    auto trigger = [&Main](const QString& name) {
        return [&Main, name] {
            if (auto* a = Main.findChild<QAction*>(name)) a->trigger();
        };
    };

    // ---- colour panel
    if (auto* colors = static_cast<TFrColors*>(Settings.Frame(mtColors))) {
        QPointer<TFrColors> p(colors);
        auto adjust = [p](void (TFrColors::*op)(float)) {
            return [p, op](float d) {
                if (p) (p.data()->*op)(d);
            };
        };
        c.UserLightnessAdjust = adjust(&TFrColors::UserLightnessAdjust);
        c.UserSaturationAdjust = adjust(&TFrColors::UserSaturationAdjust);
        c.UserHueAdjust = adjust(&TFrColors::UserHueAdjust);
        c.UserShiftAdjust = adjust(&TFrColors::UserShiftAdjust);
        c.UserResetAdjustment = [p] {
            if (p) p->UserResetAdjustment();
        };
        c.ToggleNoColor = [p] {
            if (p) p->ToggleNoColor();
        };
        // Answers false once the panel is gone.
        c.NoColorDown = [p] { return p && p->NoColorDown(); };
        c.ToggleEyeDropper = [p] {
            if (p) p->ToggleEyeDropper();
        };
        c.EyeDropperEnabled = [p] { return p && p->EyeDropperEnabled(); };
        c.SetEyeDropperEnabled = [p](bool on) {
            if (p && p->EyeDropperToggleSwitch()) p->EyeDropperToggleSwitch()->setChecked(on);
        };
        c.ColorSource = [p] { return p ? int(p->ColorSourceUI()) : 0; };
        // The source travels as the enum's integer, the same number ColorSource returns, so a
        // value read there can be passed back here.
        c.SetColorSource = [p](int source) {
            if (p) p->SetColorSourceUI(TColorSourceUI(source));
        };
    }
    // The presets 0..9 through their keys' actions (only presets that exist are chosen).
    c.SetCurrentProfile = [&Main](int index, bool) {
        // Index 3 triggers Action_ColorPreset_3; an index without such an action is ignored, and
        // so is the bool argument.
        if (auto* a = Main.findChild<QAction*>(QString("Action_ColorPreset_%1").arg(index))) a->trigger();
    };
    if (TSimComposition* comp = w.Composition()) {
        TColorPanelValues& v = comp->Colors;
        c.UserMasterAlphaAdjust = [&v](float d) { v.UserMasterAlphaAdjust(d); };
        // Stays in force only if Action_Cycle_alphaMode is not found below.
        c.CycleAlphaMode = [&v] { v.CycleAlphaMode(); };
    }
    // The Colour menu's actions, when they exist, add their screen hints.
    if (Main.findChild<QAction*>(QStringLiteral("Action_Cycle_alphaMode")))
        c.CycleAlphaMode = trigger(QStringLiteral("Action_Cycle_alphaMode"));
    // Only the More action decides whether the step is bound. The lower-case "less" belongs to the
    // object name, which findChild matches case-sensitively.
    if (Main.findChild<QAction*>(QStringLiteral("Action_Deposition_Blend_More")))
        c.DepositionBlendStep = [more = trigger(QStringLiteral("Action_Deposition_Blend_More")),
                                 less = trigger(QStringLiteral("Action_Deposition_Blend_less"))](bool up) {
            up ? more() : less();
        };

    // ---- brush panel
    if (auto* brush = qobject_cast<TFrBrush*>(Settings.Frame(mtBrush))) {
        QPointer<TFrBrush> f(brush);
        c.SprayerRadiusDelta = [f](float d) {
            if (f) f->SprayerRadiusDelta(d);
        };
        c.TogglePusher = [f] {
            if (f) f->TogglePusher();
        };
        // Reads the pressed state from the settings model, so the answer does not depend on the
        // panel still being there.
        c.PusherDown = [&m] { return m.Bool(TBrushCtl::SpeedButton_Pusher); };
        c.ToggleSprayer = [f] {
            if (f) f->ToggleSprayer();
        };
        c.ToggleEraser = [f] {
            if (f) f->ToggleEraser();
        };
        c.SmootherDown = [&m] { return m.Bool(TBrushCtl::Button_Brush_Blend); };
        c.ReleaseSmoother = [f, &m] {
            // The button is clicked only while the model has it down, so a release with the
            // smoother already off does nothing.
            if (f && m.Bool(TBrushCtl::Button_Brush_Blend)) f->ClickModeButton(TBrushCtl::Button_Brush_Blend);
        };
    }

    // ---- layers panel
    if (auto* layers = qobject_cast<TFrLayers*>(Settings.Frame(mtLayers))) {
        QPointer<TFrLayers> l(layers);
        c.SetStainDelta = [l](float d) {
            if (l) l->SetStainDelta(d);
        };
    }

    // ---- paper operations: K's action toggles the lock and shows its state
    c.ToggleWetAreaLock = trigger("Action_LockWetArea");

    // ---- settings window
    QPointer<TFormSettings> s(&Settings);
    c.HotkeyToggleForm = [s](int tab) {
        // The order is the numbering callers use: tab 0 opens mtAppMenu and tab 4 mtBrush, while
        // -1 or 6 is ignored. Reordering the entries changes what each number opens.
        static const TMainTabs tabs[] = {mtAppMenu, mtPaperMat, mtPaperOp, mtLayers, mtBrush, mtColors};
        if (s && tab >= 0 && tab < int(std::size(tabs))) s->HotkeyToggleForm(tabs[tab]);
    };
    c.CycleBrush = [s] {
        if (s) s->CycleBrush();
    };
}

} // namespace lw
