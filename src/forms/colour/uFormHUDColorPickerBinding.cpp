#include "uFormHUDColorPickerBinding.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <vector>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uCommon.h"
#include "uEyeDropperControl.h"
#include "uFormColorLoadingUI.h"
#include "uFormDockable.h"
#include "uFormHUDColorPicker.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFrColors.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPointerToStroke.h"
#include "uQtTranslate.h"
#include "uSCursor.h"
#include "uSLColorPicker.h"
#include "uSLHColorPicker.h"
#include "uSettingsModel.h"

namespace lw {

namespace {

TColor DepositColor() {
    return BrushHead ? BrushHead->BrushLoading->DepositColor() : clWhite;
}

} // namespace

void ShowQuickPickerToolWindow(bool Shown) {
    if (Shown) {
        if (TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand()) p->ShowAsToolWindow(DepositColor());
    } else if (FormHUDColorPicker) {
        FormHUDColorPicker->close();
    }
}

void BindQuickColorPicker(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model) {
    auto* panel = static_cast<TFrColors*>(Settings.Frame(mtColors));
    if (!panel) return;
    QPointer<TFrColors> p(panel);
    QPointer<TFormSettings> s(&Settings);
    QPointer<TFormMain> m(&Main);
    TMainWindow& w = Main.Logic();

    // The Colour menu's item shows the picker as a tool window and closes it; it and the App Menu's
    // window button follow the tool window.
    QAction* item = nullptr;
    if (auto* menu = Main.menuBar()->findChild<QMenu*>("MenuColour")) {
        item = menu->addAction(Tr("Quick Colour Picker"));
        item->setObjectName("Action_QuickColorPicker");
        item->setCheckable(true);
        QObject::connect(item, &QAction::triggered, &Main, [](bool on) { ShowQuickPickerToolWindow(on); });
    }
    QPointer<QAction> a(item);

    // Made on first use: over the main window, with the colour panel and the blend row, its stored
    // values restored; the panel then pushes its loading into it.
    TPanelStorage* storage = Settings.Storages.Placement;
    HUDColorPickerFactory = [p, s, m, a, &Model, storage, &w]() -> TFormHUDColorPicker* {
        auto* picker = new TFormHUDColorPicker(p, &Model, m);
        if (storage) picker->RestoreFromStorage(*storage);
        picker->DebugMode = [s] { return s && s->InDebugMode(); };
        // Closed by the quit, the buttons stay as they are for the next run.
        picker->OnToolWindowShown = [a, s](bool shown) {
            if (!shown && AppQuitting) return;
            if (a && a->isChecked() != shown) {
                const QSignalBlocker block(a);
                a->setChecked(shown);
            }
            if (s && s->AppMenu) s->AppMenu->ShowWindowState(awColorPicker, shown);
        };
        TFormColorLoadingUI* ui = picker->FormColorLoadingUI;
        ui->OnClickOnBaseBar = [p] {
            if (p) p->UserResetAdjustment();
        };
        ui->ShowJustMadePureWhite = [&w] {
            if (w.HUD) w.HUD->BrushHint.LoadingIndicator.ShowJustMadePureWhite();
        };
        if (p) {
            // The panel keeps the picker's loading window in step and watches its square for the pen.
            TFrColors::TQuickPickerMirror& q = p->QuickPicker;
            QPointer<TFormHUDColorPicker> qp(picker);
            q.PoppedUp = [qp] { return qp && qp->IsPoppedUp(); };
            q.Showing = [qp] { return qp && qp->isVisible(); };
            q.OnPickingArea = [qp] { return qp && qp->OnPickingArea(); };
            q.BaseChanged = [qp](const TGradientRamp& r) {
                if (qp) qp->FormColorLoadingUI->SetBaseGradient(r);
            };
            q.AppliedChanged = [qp](const TGradientRamp& r) {
                if (qp) qp->FormColorLoadingUI->SetAppliedGradient(r);
            };
            q.AdjustmentLabel = [qp](const QString& text, bool visible) {
                if (qp) qp->FormColorLoadingUI->SetAdjustmentLabel(text, visible);
            };
            q.RevertLoadingEnabled = [qp](bool on) {
                if (qp && qp->FormColorLoadingUI->RevertLoadingEnabled() != on)
                    qp->FormColorLoadingUI->SetRevertLoadingEnabled(on);
            };
            q.Pressure = [qp](int percent) {
                if (qp) qp->FormColorLoadingUI->SetPressure(percent);
            };
            q.Square = picker->SLHColorPicker->SLPicker();
            q.Square->installEventFilter(p);
            ui->SetAdjustmentLabel(p->AdjustmentLabel()->text(), p->AdjustmentLabel()->isVisible());
        }
        return picker;
    };
    // The stored values go with the main settings file.
    TSettingsWindowStorages& st = Settings.Storages;
    auto save = st.Save;
    st.Save = [storage, save] {
        if (FormHUDColorPicker && storage) FormHUDColorPicker->SaveToStorage(*storage);
        if (save) save();
    };

    // The second Alt over the canvas and F8 pop it up at the pointer with the deposit colour; Esc
    // and a press on the canvas close it.
    if (w.EyeDropperCtl) {
        TEyeDropperControlHost& h = w.EyeDropperCtl->Host;
        h.PopUpQuickPicker = [](int32_t colour) {
            if (TFormHUDColorPicker* picker = CreateHUDColorPickerOnDemand())
                picker->ShowAsPopup(TColor(colour));
        };
        h.QuickPickerPoppedUp = [] { return HUDColorPickerIsPoppedUp(); };
    }
    w.Panels.ShowHUDColorPicker = [](uint32_t colour) {
        if (TFormHUDColorPicker* picker = CreateHUDColorPickerOnDemand()) picker->ShowAsPopup(TColor(colour));
    };
    w.Panels.HUDColorPickerVisible = [] { return HUDColorPickerIsPoppedUp(); };
    w.Panels.HideHUDColorPicker = [] {
        if (FormHUDColorPicker) FormHUDColorPicker->close();
    };
    if (w.Stroke)
        w.Stroke->Host.QuickColorPickerPointerLeft = [] {
            if (FormHUDColorPicker) FormHUDColorPicker->DoOnLeave(false);
        };
    panel->QuickPickerShowing = [] { return HUDColorPickerIsPoppedUp(); };

    // The frame loop loads while the pen presses the shown picker.
    TOverlayStageHooks& o = w.Overlay.Hooks;
    o.QuickPickerLoadingActive = [] {
        return FormHUDColorPicker && FormHUDColorPicker->isVisible() && SceneCursor.FPressure > 0;
    };
    o.QuickPickerLoading = [](double dt) {
        if (FormHUDColorPicker) FormHUDColorPicker->DabLoadingOnProgress(dt);
    };
    Settings.Host.QuickPickerGradientFrameOff = [] {
        if (FormHUDColorPicker) FormHUDColorPicker->FormColorLoadingUI->GradientFrameOff();
    };

    // The panel's loading drags show their adjustment in the picker's loading window too.
    TUIDraggerColorHooks& d = panel->UIDragger.ColorHooks;
    auto mirror = [](void (TFormColorLoadingUI::*Adjust)(float, bool)) {
        return [Adjust](float delta) {
            if (FormHUDColorPicker) (FormHUDColorPicker->FormColorLoadingUI->*Adjust)(delta, true);
        };
    };
    d.LoadingLightnessAdjust = mirror(&TFormColorLoadingUI::UserAdjustLightness);
    d.LoadingSaturationAdjust = mirror(&TFormColorLoadingUI::UserAdjustSaturation);
    d.LoadingHueAdjust = mirror(&TFormColorLoadingUI::UserAdjustHue);
    d.LoadingShiftAdjust = mirror(&TFormColorLoadingUI::UserShiftAdjust);
}

} // namespace lw
