/*
 * Joins the shortcut setup to the running program in one call at start-up. Commands leave the
 * setup through its Host callbacks and OnCommand; triggers enter it from the joystick relay, from
 * an application-wide event filter and from the right-click callbacks of the pointer code. The
 * callbacks hold the setup and the main window by reference, so both must outlive them, while the
 * dialog is held by a weak pointer and may go first. The callbacks are set before the stored file
 * is read, since reading applies rows and boxes at once. The returned object owns the event filter
 * and, when freed, also empties the joystick relay.
 */
#include <epoxy/gl.h>

#include "uDialogShortcutBinding.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "uBrushPose.h"
#include "uCommon.h"
#include "uCursorManager.h"
#include "uDialogShortcut.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFormUtils.h"
#include "uGLContext.h"
#include "uHUDMenu.h"
#include "uIniFile.h"
#include "uInput.h"
#include "uKeyPoll.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintOps.h"
#include "uPaper.h"
#include "uPointerToStroke.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uShortcutCommands.h"
#include "uShortcuts.h"

namespace lw {

namespace {

// The application command a key stands for (0: none): the browser, mail and media keys.
int AppCommandOfKey(int key) {
    // The numbers are the codes that AppCommand takes; the mouse's back and forward buttons use 1
    // and 2 from the same set. Play, pause and the toggle key share 14, so one row serves all
    // three. 0 makes the filter let the key through.
    switch (key) {
    case Qt::Key_Back:
        return 1;
    case Qt::Key_Forward:
        return 2;
    case Qt::Key_Refresh:
        return 3;
    case Qt::Key_Stop:
        return 4;
    case Qt::Key_Search:
        return 5;
    case Qt::Key_Favorites:
        return 6;
    case Qt::Key_HomePage:
        return 7;
    case Qt::Key_MediaNext:
        return 11;
    case Qt::Key_MediaPrevious:
        return 12;
    case Qt::Key_MediaStop:
        return 13;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
        return 14;
    case Qt::Key_LaunchMail:
        return 15;
    default:
        return 0;
    }
}

// The keys and mouse buttons of the main window that raise shortcut rows. A handled event goes no
// further.
class TShortcutTriggers : public QObject {
public:
    // Installed on the application, the filter sees the events of every object, which is why
    // eventFilter narrows them down to the main window.
    TShortcutTriggers(TFormMain& Main, TShortcutSetup& Setup) : FMain(Main), FSetup(Setup) {
        qApp->installEventFilter(this);
    }
    ~TShortcutTriggers() override {
        qApp->removeEventFilter(this);
        // The relay's functions hold the setup by reference; emptying them keeps a later
        // controller event from reaching a setup that is gone.
        if (InputManager && InputManager->Joystick) InputManager->Joystick->Relay.ShortcutSetup = {};
    }

    // Only presses count, and only those sent to a widget whose top-level window is the main
    // window. Keys typed in a dialog pass, because a dialog is its own window() even when the main
    // window owns it. Returning true ends the event's delivery, so an event that no row takes must
    // return false to keep its usual effect.
    bool eventFilter(QObject* O, QEvent* E) override {
        const QEvent::Type t = E->type();
        if (t != QEvent::KeyPress && t != QEvent::MouseButtonPress) return false;
        auto* w = qobject_cast<QWidget*>(O);
        if (!w || w->window() != &FMain) return false;
        bool handled = false;
        if (t == QEvent::MouseButtonPress) {
            const Qt::MouseButton b = static_cast<QMouseEvent*>(E)->button();
            if (b == Qt::BackButton || b == Qt::ForwardButton)
                handled = Run([&] { return FSetup.AppCommand(b == Qt::BackButton ? 1 : 2); });
        } else {
            const auto* k = static_cast<QKeyEvent*>(E);
            // The pen's top button sends Meta with F20 (click), F19 (double click) or F18 (long press).
            const int key = k->key();
            // The distance from F20 gives the kind of press: F20 is 0 (click), F19 is 1 (double
            // click), F18 is 2 (long press). Without Meta these keys fall through to the lookup
            // below, which has no code for them.
            if ((k->modifiers() & Qt::MetaModifier) && key >= Qt::Key_F18 && key <= Qt::Key_F20)
                handled = Run([&] { return FSetup.PenTopButton(Qt::Key_F20 - key); });
            else if (const int code = AppCommandOfKey(key))
                handled = Run([&] { return FSetup.AppCommand(code); });
        }
        return handled;
    }

private:
    // Makes the program's GL context current before the row runs, since its command may touch
    // textures. The result tells whether the setup took the trigger, and becomes the filter's
    // answer.
    template <class F> bool Run(F f) {
        if (TGLContext* c = FMain.ProgramContext()) c->MakeCurrent();
        return f(); // a command wakes the frame loop, which draws it
    }
    TFormMain& FMain;
    TShortcutSetup& FSetup;
};

} // namespace

std::shared_ptr<void> BindShortcutDialog(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model,
                                         TDialogShortcut& Dialog) {
    TMainWindow& w = Main.Logic();
    TShortcutSetup& s = Dialog.Setup();
    const QPointer<TDialogShortcut> dialog(&Dialog);

    // ---- what the commands and boxes reach
    TShortcutSetupHost& h = s.Host;
    // Finds the action by its object name among the main window's descendants; a null or unknown
    // name does nothing. With handlerOnly the signal is emitted directly, so a checkable action
    // keeps its state and a disabled one still runs its handlers, whereas trigger() flips the
    // first and ignores the second.
    h.ExecuteAction = [&Main](const char* name, bool handlerOnly) {
        QAction* a = name ? Main.findChild<QAction*>(name) : nullptr;
        if (!a) return;
        if (handlerOnly)
            emit a->triggered(a->isChecked());
        else
            a->trigger();
        // The action's handlers may have made another context current, so the program's is set
        // again for whatever the command does next.
        if (TGLContext* c = Main.ProgramContext()) c->MakeCurrent();
    };
    h.ClearPaper = [&Main] {
        TPaintOps& p = Main.PaintOps();
        p.UserClearPaper(false, p.ClearPresser.JustPressed(), pcWetPaint | pcSettledPaint);
    };
    h.SetJoystickHandlerEnabled = [](bool on) {
        if (InputManager && InputManager->Joystick) InputManager->Joystick->SetEnabled(on);
    };
    h.JoystickDevices = [] {
        std::vector<std::string> names;
        if (InputManager && InputManager->Joystick) InputManager->Joystick->Init(names);
        return names;
    };
    // A negative index means no device: the current one, if there is one, is switched off instead
    // of another being selected.
    h.SelectDXDevice = [](int index) {
        if (!InputManager || !InputManager->Joystick) return;
        TJoystickHandler& j = *InputManager->Joystick;
        if (index >= 0)
            j.SelectDXDevice(index);
        else if (j.DxJoystick)
            j.DxJoystick->SetActive(false);
    };
    h.SetVolumeOSDHidden = [](bool hidden) { SetVolumeOSDHidden(hidden); };
    // Writes only on a difference, so that a box merely following the model does not set the same
    // value again.
    h.SetBarrelButtonAdjustBrushTilt = [&Model](bool on) {
        if (Model.Bool(TSettingsCtl::CheckBox_BarrelButton_AdjustBrushTilt) != on)
            Model.SetBool(TSettingsCtl::CheckBox_BarrelButton_AdjustBrushTilt, on);
    };
    h.SetMMBMenuSelected = [&w](int item) {
        if (w.HUD) w.HUD->MMBMenu.SetSelected(item);
    };
    h.SetMMBMenuEnabled = [&w](bool on) {
        if (w.HUD) w.HUD->MMBMenu.SetEnabled(on);
    };
    // A command may touch the painting's textures: the program's context first.
    s.OnCommand = [&Main, &w, &s](TShortcutAssigment a, bool pressed) {
        if (TGLContext* c = Main.ProgramContext()) c->MakeCurrent();
        RunShortcutCommand(w, s.Host, a, pressed);
    };

    // ---- the game controllers' events reach the rows
    if (InputManager && InputManager->Joystick) {
        // Each function forwards straight to the setup, so the controller works with the dialog
        // closed. They stay in place until the returned object is freed.
        TJoystickSink& k = InputManager->Joystick->Relay.ShortcutSetup;
        k.Input = [&s](float X, float Y, float Z, float R, float U, float V, TJoyButtons B) {
            s.OnJoystickInput(X, Y, Z, R, U, V, B);
        };
        k.ButtonDown = [&s](TJoyButtons B) { s.OnJoystickButtonEvent(B); };
        k.ButtonUp = [&s](TJoyButtons B) { s.OnJoystickButtonUp(B); };
        k.POV = [&s](float D) { s.OnJoystickPOV(D); };
        k.Idle = [&s] { s.OnJoystickIdle(); };
        k.Removed = [&s] { s.OnJoystickRemoved(); };
    }

    // ---- the main window's remote keys and right click
    if (w.CursorManager) {
        TCursorManagerHost& c = w.CursorManager->Host;
        c.ShortcutDialogExists = [dialog] { return !dialog.isNull(); };
        // The flags are read at each call, not copied here, so a held modifier is seen as soon as
        // the setup changes it.
        c.RemoteZoomKeyPressed = [&s] { return s.ZoomKeyPressed; };
        c.RemoteRotateKeyPressed = [&s] { return s.RotateKeyPressed; };
        c.RemoteColorPickerKeyPressed = [&s] { return s.ColorPickerKeyPressed; };
    }
    if (w.KeyPoller)
        w.KeyPoller->Host.RemoteAlt = [dialog] { return dialog && dialog->ColorPickerKeyPressed(); };
    // Despite its name this is no mere query: it performs the right-click row's assignment and
    // returns the result. The brush pose's callback below performs the same row and drops the
    // result.
    if (w.Stroke)
        w.Stroke->Host.RightClickAssigned = [&s] { return s.Row("FrSCMouseRightClick").PerformAssignment(); };
    if (w.BrushPose)
        w.BrushPose->Host.RightClickAssignment = [&s] { s.Row("FrSCMouseRightClick").PerformAssignment(); };

    // ---- the settings window's "Shortcuts"
    Settings.Host.ShowShortcutDialog = [dialog](bool barrel) {
        // The dialog may already be destroyed while the settings window lives on. Init comes
        // before exec, which blocks until the dialog closes, so the barrel box is right from the
        // first showing.
        if (!dialog) return;
        dialog->Init(barrel);
        dialog->exec();
    };

    // ---- the start-up's share: the middle-button menu's items, the manager, the stored values
    Dialog.InitMMBMenuItems(TMainHUD::MMBMenuItems(), w.HUD ? w.HUD->MMBMenu.Selected() : 4);
    Dialog.InitShortcutManager(ShortcutManager());
    ShortcutManager().HideVolumeOSDEnabledOf = [dialog] { return dialog && dialog->HideVolumeOSDEnabled(); };
    const std::filesystem::path file = std::filesystem::path(GlobalPaths.INIFileCustomPath) / "Shortcuts.cfg";
    Dialog.AttachStorage(file);
    // The manager reads its assignments from the same file and section as the dialog, through a
    // short-lived reader of its own.
    ShortcutManager().LoadAssignments(TIniFile(file), TShortcutSetup::kSection);

    // The shared pointer to void still remembers the real type, so letting go of it runs the
    // destructor above, which removes the filter.
    return std::make_shared<TShortcutTriggers>(Main, s);
}

} // namespace lw
