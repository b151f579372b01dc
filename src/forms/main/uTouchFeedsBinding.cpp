/*
 * Joins touch handling and the gravity sensor to the settings window, the paper panel and the
 * system-information dialog. The sensor's values go to the paper-tilt thumbnail, while the dialog
 * reads the acceleration on request through the global SystemInfoFeeds. One flag, shared by two
 * callbacks, tells the sensor that the dialog is the one asking. The returned object clears the
 * feeds and the touch and sensor hooks when it is destroyed, so it must go before the main
 * window's logic does.
 */
#include "uTouchFeedsBinding.h"

#include <QPointer>
#include <QWidget>

#include "uConsole.h"
#include "uDialogSystemInfo.h"
#include "uDialogSystemSettings.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrPaperOp.h"
#include "uGravitySensor.h"
#include "uMainWindow.h"
#include "uPrompter.h"
#include "uSettingDefs.h"
#include "uThumbMoisture.h"
#include "uTouchInput.h"
#include "uTranslate.h"

namespace lw {

void GSensorInUseChanged(bool GSensorInUse) {
    if (Console) Console->DebugMsg(std::string("G-Sensor in use: ") + (GSensorInUse ? "yes" : "no"));
}

// The main window's Touch and GravitySensor must exist already, since both are dereferenced
// without a check. The paper panel may be missing, and its hooks are then left out.
std::shared_ptr<void> BindTouchAndSensors(TFormMain& Main, TFormSettings& Settings,
                                          TDialogSystemSettings& SystemSettings) {
    TMainWindow& w = Main.Logic();
    QPointer<TFormSettings> settings(&Settings);
    QPointer<TDialogSystemSettings> system(&SystemSettings);

    // ---- touch
    TTouchInput& touch = *w.Touch;
    touch.Host.ReleaseViewButtons = [settings] {
        if (settings) settings->ResetTransformButtons();
    };
    touch.Host.ShowOneFingerControls = [system](bool visible) {
        if (!system) return;
        if (QWidget* c = system->Control(TSystemSettingsCtl::CheckBox_FlipTouchDim)) c->setVisible(visible);
    };
    // Called once the hooks are in place, so that the controls take on the mode already in force
    // and need not wait for the next change.
    touch.OnOneFingerTouchModeChange();

    // ---- the gravity sensor
    TGravitySensor& gs = *w.GravitySensor;
    struct TState {
        bool SystemInfoReading = false;
    };
    // Shared ownership keeps the flag alive after this function returns, for as long as a callback
    // holds it.
    auto state = std::make_shared<TState>();
    QPointer<TFrPaperOp> paperOp(qobject_cast<TFrPaperOp*>(Settings.Frame(mtPaperOp)));
    gs.Host.SetGravity = [](float nx, float ny) { ThumbMoistureProxy.SetGravity(nx, ny); };
    gs.Host.WarningBox = [](const std::string& text) {
        TMessageRequest r;
        r.Kind = TMsgKind::mkWarning;
        r.Caption = "Lumiwash";
        r.Text = text;
        Prompter().MessageBox(r);
    };
    gs.Host.DoOnGSensorEnabledChange = GSensorInUseChanged;
    gs.Host.TiltControllerDown = [paperOp] { return paperOp && paperOp->SurfaceTiltControllerEnabled(); };
    gs.Host.SystemInfoReadsSensor = [state] { return state->SystemInfoReading; };
    // The gravity half of the sensors' pause (the phone's half is bound with the tilt input).
    w.Host.PauseSensors = [prior = w.Host.PauseSensors, &gs](bool paused) {
        if (prior) prior(paused);
        if (paused)
            gs.Pause();
        else
            gs.Resume();
    };
    // The system-information dialog reads the sensor itself while it shows (a silent request: the
    // sensor's warning belongs to the user's own switch).
    SystemInfoFeeds.GSensorEnabled = [&gs] { return gs.GSensorEnabled(); };
    SystemInfoFeeds.SetGSensorEnabled = [&gs, state](bool on) {
        // Set before the sensor is switched, so that SystemInfoReadsSensor already gives the right
        // answer if it is asked during the start.
        state->SystemInfoReading = on;
        if (on)
            gs.TempSetEnabled();
        else
            gs.TempSetEnabledRestore();
    };
    SystemInfoFeeds.ReadGSensor = [&gs](float& x, float& y, float& z) {
        const auto a = gs.ReadAcceleration();
        // Without a reading the caller's x, y and z are left untouched, so they count only when
        // the result is true.
        if (!a) return false;
        x = a->x, y = a->y, z = a->z;
        return true;
    };
    if (paperOp) {
        paperOp->Host.GravitySensorEnabled = [&gs] { return gs.GSensorEnabled(); };
        paperOp->Host.GSensorEnabledChange = GSensorInUseChanged;
    }

    struct TUnbind {
        TMainWindow& W;
        QPointer<TFrPaperOp> PaperOp;
        ~TUnbind() {
            SystemInfoFeeds.GSensorEnabled = nullptr;
            SystemInfoFeeds.SetGSensorEnabled = nullptr;
            SystemInfoFeeds.ReadGSensor = nullptr;
            if (PaperOp) {
                // Replaced by a function that answers "no" and not by an empty one, so the paper
                // panel can still ask after the sensor's binding has ended.
                PaperOp->Host.GravitySensorEnabled = [] { return false; };
                PaperOp->Host.GSensorEnabledChange = nullptr;
            }
            if (W.GravitySensor) W.GravitySensor->Host = {};
            if (W.Touch) {
                W.Touch->Host.ReleaseViewButtons = nullptr;
                W.Touch->Host.ShowOneFingerControls = nullptr;
            }
        }
    };
    return std::make_shared<TUnbind>(w, paperOp);
}

} // namespace lw
