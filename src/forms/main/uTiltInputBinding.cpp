/*
 * Connects the tilt sources other than a tilt pen to the brush, the paper and the settings window.
 * A phone reading is queued by the listener thread, handed over by the event loop and passed to
 * the device feeds, which report back to the dialog while it shows. The dialog and the tilt pad
 * are made on first use and kept in state shared by the callbacks. Each binder returns an object
 * whose destruction undoes hooks, so it must be released while the windows and the input manager
 * still exist. The epoxy header comes first because it has to precede other OpenGL headers.
 */
#include <epoxy/gl.h>

#include "uTiltInputBinding.h"

#include <QApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QPointer>
#include <QTimer>

#include <filesystem>

#include "uCommon.h"
#include "uDeviceFeeds.h"
#include "uThumbMoisture.h"
#include "uDialogSmartDeviceTilt.h"
#include "uFormHUDBrushTilt.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uTouchInput.h"
#include "uGravitySensor.h"
#include "uFormSettingsAppMenu.h"
#include "uGLContext.h"
#include "uIniFile.h"
#include "uInput.h"
#include "uJoystick.h"
#include "uMainWindowKeys.h"
#include "uPointerDispatch.h"
#include "uPointerToStroke.h"
#include "uThumbMoisture.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uUtilsFiles.h"

namespace lw {

namespace {

// The set-up page beside the program (Doc/devices.md).
std::string SetupPage() {
    // A path ending in a slash has no file name, and its parent_path only drops the slash. So
    // /opt/app/defaults/ and /opt/app/defaults both lead to /opt/app/Doc/devices.md.
    std::filesystem::path defaults = GlobalPaths.DefaultPath;
    if (!defaults.has_filename()) defaults = defaults.parent_path();
    return (defaults.parent_path() / "Doc" / "devices.md").string();
}

} // namespace

// Input.RemoteTiltSensor and the main window's Feeds must exist, as both are dereferenced at once.
// The gravity sensor, touch, keys, stroke, pointer and joystick parts may be missing; their
// bindings check for that.
std::shared_ptr<void> BindTiltInput(TFormMain& Main, TFormSettings& Settings, TInputManager& Input) {
    TMainWindow& w = Main.Logic();
    TRemoteTiltSensor& sensor = *Input.RemoteTiltSensor;

    // Readings wait on the listener thread's queue until the event loop hands them over.
    auto wake = std::make_shared<QObject>();
    // The object lives on the main thread, and a queued call runs on its receiver's thread. That
    // is what moves the delivery off the listener thread; calls still queued when the object is
    // destroyed are dropped.
    QPointer<QObject> target(wake.get());
    sensor.OnWakeMainThread = [target, &sensor] {
        QMetaObject::invokeMethod(
            target.data(), [&sensor] { sensor.DeliverPending(); }, Qt::QueuedConnection);
    };

    // The end of the program stops the sensor; a pause stops it listening until the resume.
    w.Host.InputFinalize = [&Input] { Input.Finalize(); };
    // The hook set earlier is kept and called first, so several sensors can share one pause.
    auto prior = w.Host.PauseSensors;
    w.Host.PauseSensors = [prior, &sensor](bool paused) {
        if (prior) prior(paused);
        if (paused)
            sensor.Pause();
        else
            sensor.Resume();
    };

    // The smart-device tilt dialog: made on first use, kept.
    struct TState {
        std::unique_ptr<TDialogSmartDeviceTilt> Dialog;
    };
    // Shared by the callbacks below, so they all see the one dialog, whichever of them makes it.
    auto state = std::make_shared<TState>();
    QPointer<TFormSettings> settings(&Settings);
    TIniFile* ini = Settings.Storages.MainIni;
    auto dialog = [state, settings, ini]() -> TDialogSmartDeviceTilt& {
        if (!state->Dialog) {
            // The dialog has two ties: the settings window is its Qt parent and the unique_ptr its
            // owner. The unbinding must therefore reset it before that window is destroyed.
            state->Dialog = std::make_unique<TDialogSmartDeviceTilt>(settings.data());
            TDialogSmartDeviceTiltHost& h = state->Dialog->Host;
            h.SetRemoteSensorTiltTarget = [settings](int t) {
                if (settings) settings->SetRemoteSensorTiltTarget(t);
            };
            h.AdvancedUser = [settings] { return settings && settings->UserLevelAdvUp(); };
            h.OpenSetupPage = [] { OpenURL(SetupPage()); };
            TDialogSmartDeviceTilt* d = state->Dialog.get();
            // The finished signal comes for an accepted and a cancelled dialog alike, so both
            // save. With the dialog as context the connection ends with it.
            QObject::connect(d, &QDialog::finished, d, [d, ini] {
                if (ini) d->SaveToStorage(*ini);
            });
        }
        return *state->Dialog;
    };
    // A reading tilts the brush, or the paper with "Smart Device" as the surface tilt controller;
    // the dialog, while it shows, follows what the reading did.
    TDeviceFeeds& feeds = *w.Feeds;
    feeds.RemoteTiltSensor = &sensor;
    sensor.OnReadData = [&feeds](float x, float y, float z) { feeds.OnRemoteSensorTiltReadData(x, y, z); };
    // Gives null for a hidden dialog as well as for one not made yet, so a reading does not create
    // the dialog just to show a number.
    auto showing = [state]() -> TDialogSmartDeviceTilt* {
        return state->Dialog && state->Dialog->isVisible() ? state->Dialog.get() : nullptr;
    };
    feeds.Host.DisplayTiltDeg = [showing](float roll, float pitch) {
        if (TDialogSmartDeviceTilt* d = showing()) d->DisplayTiltDeg(roll, pitch);
    };
    feeds.Host.DisplayTilt = [showing](float x, float y) {
        if (TDialogSmartDeviceTilt* d = showing()) d->DisplayTilt(x, y);
    };
    feeds.Host.SetPaperTiltDeg = [](float ax, float ay) { ThumbMoistureProxy.SetTiltDeg(ax, ay); };
    feeds.Host.PaperTilt = [] { return TVector2f(ThumbMoistureProxy.GravityX, ThumbMoistureProxy.GravityY); };
    Settings.Host.ShowSmartDeviceTiltDialog = [dialog](bool brush, bool surface) {
        TDialogSmartDeviceTilt& d = dialog();
        d.Init(brush, surface);
        // exec runs an event loop of its own, in which the queued readings are still delivered;
        // that is how the open dialog can follow the phone.
        d.exec();
    };
    // The dialog's target while it shows (the surface and brush tilt sources move it).
    Settings.Host.SmartDeviceDialogTarget = [state] {
        // -1 means that no dialog is showing.
        return state->Dialog && state->Dialog->isVisible() ? state->Dialog->Target() : -1;
    };
    // Reaches a hidden dialog too, but does not make one.
    Settings.Host.SetSmartDeviceDialogTarget = [state](int t) {
        if (state->Dialog) state->Dialog->SetTarget(t);
    };
    // Makes the dialog if need be, without showing it. Init runs first, so what the storage holds
    // is applied on top of it.
    Settings.Host.RestoreSmartDeviceTiltDialog = [dialog, ini] {
        TDialogSmartDeviceTilt& d = dialog();
        d.Init(false, false);
        if (ini) d.RestoreFromStorage(*ini);
    };

    // ---- the input group's other tilt sources, the touch tab and the controller tab
    Settings.Host.SetOneFingerTouchMode = [&w](bool paints) { w.Modes.OneFinger.SetOneFingerTouchMode(paints); };
    // Answers with the state read back from the sensor, not with the request: asking for "on"
    // gives false when the sensor did not start.
    Settings.Host.SetGSensorEnabled = [&w](bool on) {
        if (!w.GravitySensor) return false;
        w.GravitySensor->SetGSensorEnabledQuietly(on);
        return w.GravitySensor->GSensorEnabled();
    };
    Settings.Host.GSensorErrorDetail = [&w] { return w.GravitySensor ? w.GravitySensor->LastError() : std::string(); };
    Settings.Host.SetMTRotationEnabled = [&w](bool on) {
        if (w.Touch) w.Touch->MTRotationEnabled = on;
    };
    Settings.Host.SetTouchModifierEnabled = [&w](bool on) {
        if (w.Touch) w.Touch->TouchModifier.SetEnabled(on);
    };
    Settings.Host.FeedTiltDataToBrush = [&w](float x, float y, float z, float scale) {
        if (w.Feeds) w.Feeds->FeedTiltDataToBrush(x, y, z, scale, apXY);
    };
    // A touch screen that reports a single contact point does not count; the first one with two or
    // more settles the answer.
    Settings.Host.MultiTouchSupported = [] {
        for (const QInputDevice* d : QInputDevice::devices())
            if (d->type() == QInputDevice::DeviceType::TouchScreen)
                if (auto* p = qobject_cast<const QPointingDevice*>(d); p && p->maximumPoints() > 1) return true;
        return false;
    };
    Settings.Host.SetSurfaceGravity = [](float x, float y) { ThumbMoistureProxy.SetGravity(x, y); };
    Settings.Host.TiltThumbnailDragging = [] { return ThumbMoistureProxy.IsDragging(); };
    Settings.Host.PausedForDialog = [&w] { return w.PauseForDialogInteraction(); };
    Settings.Host.SetMouseControlMode = [&w](bool screenSpace) { w.SetMouseControlMode(screenSpace); };
    Settings.Host.SetRotateInputWithView = [&w](bool on) { w.View.RotateInputWithView = on; };
    Settings.Host.ShowNotification = [&w](const std::string& title, const std::string& text) {
        if (w.Host.ShowNotification) w.Host.ShowNotification(title, text);
    };
    if (w.Keys) w.Keys->HideDialPanel = [settings] {
            if (settings) settings->HideDialPanel();
        };
    // A right drag tilts the brush while the mouse is the tilt source; a pen whose tilt counts
    // keeps its right button for itself.
    if (w.Stroke)
        w.Stroke->Host.StylusTiltControlMouseOnly = [settings] {
            return settings && settings->BrushTiltControl() == tcMouseOnly;
        };
    // Asked anew at each call, since proximity changes as the pen comes and goes: a pen that
    // supports tilt but is out of range counts as having none.
    if (w.Pointer)
        w.Pointer->Host.PenTiltAvailable = [&Input] {
            const TStylusHandler* s = Input.Stylus.get();
            return s && s->TabletInProximity() && s->GotTiltSupport() && !s->ForceIgnoreOrientation();
        };
    if (Input.Joystick)
        Input.Joystick->Relay.ControllerTab.Input = [settings](float X, float Y, float Z, float R, float U, float V,
                                                                TJoyButtons B) {
            if (settings) settings->OnJoystickInput(X, Y, Z, R, U, V, B);
        };

    // The returned shared_ptr<void> remembers how to destroy this type, so the caller can hold it
    // without knowing it.
    struct TUnbind {
        TMainWindow& W;
        TFormSettings& S;
        TInputManager& Input;
        TRemoteTiltSensor& Sensor;
        std::shared_ptr<TState> State;
        std::shared_ptr<QObject> Wake;
        ~TUnbind() {
            // The listener goes before its wake-up does.
            Sensor.SetActive(false);
            Sensor.OnWakeMainThread = nullptr;
            // The feeds' display callbacks are still set at this point; they look for the dialog
            // at each call, find none and do nothing.
            State->Dialog.reset();
            Sensor.OnReadData = nullptr;
            if (W.Feeds) {
                W.Feeds->RemoteTiltSensor = nullptr;
                // Assigning an empty host clears the tilt display and paper tilt callbacks
                // together.
                W.Feeds->Host = {};
            }
            W.Host.InputFinalize = nullptr;
            S.Host.ShowSmartDeviceTiltDialog = nullptr;
            S.Host.RestoreSmartDeviceTiltDialog = nullptr;
            S.Host.SmartDeviceDialogTarget = nullptr;
            S.Host.SetSmartDeviceDialogTarget = nullptr;
            S.Host.SetOneFingerTouchMode = nullptr;
            S.Host.SetGSensorEnabled = nullptr;
            S.Host.GSensorErrorDetail = nullptr;
            S.Host.SetMTRotationEnabled = nullptr;
            S.Host.SetTouchModifierEnabled = nullptr;
            S.Host.FeedTiltDataToBrush = nullptr;
            S.Host.SetSurfaceGravity = nullptr;
            S.Host.TiltThumbnailDragging = nullptr;
            S.Host.PausedForDialog = nullptr;
            S.Host.ShowNotification = nullptr;
            S.Host.SetMouseControlMode = nullptr;
            S.Host.SetRotateInputWithView = nullptr;
            if (W.Keys) W.Keys->HideDialPanel = nullptr;
            if (W.Stroke) W.Stroke->Host.StylusTiltControlMouseOnly = nullptr;
            if (W.Pointer) W.Pointer->Host.PenTiltAvailable = nullptr;
            if (Input.Joystick) Input.Joystick->Relay.ControllerTab = {};
        }
    };
    return std::make_shared<TUnbind>(w, Settings, Input, sensor, state, wake);
}

// The returned object holds the lasting reference to the state, and the callbacks hold only weak
// ones. Once it is released they find nothing and return, so a late toggle cannot bring the pad
// back.
std::shared_ptr<void> BindBrushTiltPad(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model) {
    using S = TSettingsCtl;
    TMainWindow& w = Main.Logic();
    QPointer<TAppMenuPage> appMenu(Settings.AppMenu);
    struct TState {
        std::unique_ptr<TFormHUDBrushTilt> Pad;
        TIniFile* Ini = nullptr;
        bool Placed = false;
        // The body of a destructor runs before the members go, so the pad still exists while its
        // place is saved. Without a storage or a pad nothing is written.
        ~TState() {
            if (Pad && Ini) Pad->SaveToStorage(*Ini);
        }
    };
    auto state = std::make_shared<TState>();
    state->Ini = Settings.Storages.CasualIni;
    std::weak_ptr<TState> weak = state;
    TFormMain* main = &Main;
    // Made on first use, kept; its place comes from the "_extra" file.
    auto pad = [weak, appMenu, &w, main]() -> TFormHUDBrushTilt* {
        auto st = weak.lock();
        if (!st) return nullptr;
        if (!st->Pad) {
            // A window of its own (kept on top), freed by this binding.
            st->Pad = std::make_unique<TFormHUDBrushTilt>();
            TFormHUDBrushTilt& p = *st->Pad;
            p.RotateBrushDelta = [&w, main](float dPitch, float dRoll, float dTurn) {
                if (!w.BrushPose) return;
                // The pad's events can arrive while another context is current, so the program's
                // own is selected before the brush pose changes.
                if (TGLContext* c = main->ProgramContext()) c->EnsureCurrent();
                w.BrushPose->RotateBrushDelta(dPitch, dRoll, dTurn);
                w.ResetIdle();
            };
            p.ShowImmediately = [&w] {
                if (w.HUD) w.HUD->Fader.ShowImmediately();
            };
            // Not reported while the program quits, so that closing the pad then does not count as
            // the user switching it off; the toggle is what reopens it at the next start.
            p.OnClosed = [appMenu] {
                if (appMenu && !AppQuitting) appMenu->WindowClosed(awBrushTilt);
            };
            st->Placed = st->Ini && p.RestoreFromStorage(*st->Ini);
            if (!st->Placed) {
                // With no stored place the pad goes near the main window's top left corner: a
                // frame at 100, 50 puts it at 140, 130.
                const QRect g = main->frameGeometry();
                p.move(g.left() + 40, g.top() + 80);
            }
            // Inside the creation branch, so the pad is registered once; the unbinding takes it
            // out again.
            main->ToolWinToggler.RegisterWindow(&p);
        }
        return st->Pad.get();
    };
    auto toggle = [pad, weak](bool shown) {
        auto st = weak.lock();
        if (!st) return;
        if (shown) {
            if (TFormHUDBrushTilt* p = pad()) p->ShowInit(true);
        } else if (st->Pad) {
            // Switching off closes a pad that exists and does not make one just to close it.
            st->Pad->close();
        }
    };
    if (Settings.AppMenu) {
        Settings.AppMenu->Host.ShowWindow[awBrushTilt] = toggle;
        Settings.AppMenu->BindActions();
    }
    // Shown once the main window is up when it was left open.
    QTimer::singleShot(0, &Main, [toggle, appMenu, &Model] {
        if (!Model.Bool(S::Button_Toggle_HUDBrushTilt)) return;
        toggle(true);
        if (appMenu) appMenu->ShowWindowState(awBrushTilt, true);
    });

    struct TUnbind {
        std::shared_ptr<TState> State;
        QPointer<TAppMenuPage> AppMenu;
        TFormMain& Main;
        // Runs while State still holds the pad, so the toggler gives up its pointer in time. The
        // members go afterwards, and releasing State saves the pad's place and destroys it.
        ~TUnbind() {
            if (AppMenu) AppMenu->Host.ShowWindow[awBrushTilt] = nullptr;
            if (State->Pad) Main.ToolWinToggler.UnRegisterWindow(State->Pad.get());
        }
    };
    return std::make_shared<TUnbind>(state, appMenu, Main);
}

} // namespace lw
