#pragma once
// The main window as a window of the desktop: full screen (F11; Esc leaves it) with its reminder,
// Align Windows (F12), Help (F1), Update and Exit; files dropped on the window; screen changes;
// sleep and resume (logind's PrepareForSleep, registered at start-up through the platform
// facilities); and the filter that lets a shortcut
// run only while the main window has the focus and no text field takes the keys (a menu item always
// runs; both wake the frame loop). Also the first-time layout of the main and settings windows.
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

#include "uFormFullScreenRemind.h"
#include <string>

class QAction;
class QScreen;

namespace lw {

class TFormMain;
class TFormSettings;
// (the reminder window)
class TNotificator;
class TDepositionPause;

class TMainWindowFrame : public QObject {
    Q_OBJECT
public:
    explicit TMainWindowFrame(TFormMain& main);
    ~TMainWindowFrame() override;

    QAction *Action_Help = nullptr, *Action_Exit = nullptr, *Action_Check_Update = nullptr,
            *Action_AlignWindows = nullptr, *Action_View_Fullscreen = nullptr,
            *Action_Leave_Fullscreen = nullptr, *Action_Reset_Screen_Cache = nullptr,
            *Action_Refresh_UI = nullptr;

    // Desktop notifications (ShowNotification of the main window); made by the composition root.
    std::unique_ptr<TNotificator> Notificator;
    // The brush's short deposition pause (500 ms) over the window's flag and the HUD's fader.
    std::unique_ptr<TDepositionPause> DepositionPause;
    // The settings window beside the main window (nullptr until bound).
    QPointer<TFormSettings> Settings;
    // Entries filled by the parts that own them (help window, update check); empty: nothing happens.
    std::function<void()> OnHelp, OnCheckUpdate;
    // Windows that must stay on the screen after a display change (the console, the overlays).
    std::function<void()> KeepFormsOnScreen;

    bool FullScreen() const;
    // Maximised comes back maximised, a normal window at its former bounds.
    void SetFullScreen(bool on);
    TFormFullScreenRemind* Reminder() const { return FRemind; }
    void AlignWindows();
    // The first-time layout: the settings window at its side of monitor's work area, the main
    // window filling the rest.
    void InitLayout(bool useWorkAreaHeight, QScreen* monitor, bool alignToRight);
    // The window's placement looks as if it was never arranged.
    bool LooksUnplaced() const;
    // Opens the first local file of a drop; false when none was local.
    bool DropFiles(const QList<QUrl>& urls);
    // Whether a shortcut of the main window may run now.
    bool ShortcutAllowed() const;
    bool HotkeysSuspended() const { return FHotkeysSuspended; }
    // The placement to store: in full screen the one it comes back to.
    void StoredPlacement(QRect& geometry, bool& maximized) const;

    // ---- the window's display properties (uFormMainDisplay.cpp)
    // The window without the desktop's frame (on) or with it (off).
    bool DevTitleBar() const { return FDevTitleBar; }
    void SetDevTitleBar(bool on);
    // The window grows or shrinks so that the canvas gets the size.
    void SetClientDimensions(int newClientWidth, int newClientHeight);
    // The size grip in the bottom-right corner: hidden while maximised or in full screen.
    QWidget* SizeGrip() const { return FSizeGrip; }
    void UpdateSizeBox();
    // The screen's pixels per inch and the overlay's scale follow a screen change.
    void UpdateDPI();
    // Shortcuts off (a pause, a dialog) and on again.
    void HotkeysSuspend();
    void HotkeysResume();
    // The two view-rotate actions (Page Up, Page Down).
    bool RotationHotkeyEnabled() const;
    void SetRotationHotkeyEnabled(bool on);
    // Tool tips of the settings window, the start page and the tool windows: shown in the styled
    // look, or not at all; the settings window's tab strip keeps the plain look.
    bool GUIHintEnabled() const { return FGUIHintEnabled; }
    void SetGUIHint(bool enabled);
    // The hints of the Snap Down, Settle paint and Dry actions (again after a language change).
    void UpdateHints();
    // An OpenGL debug context: switched now where the contexts allow it, else at the next start.
    bool DebugContext() const { return FDebugContext; }
    void SetDebugContext(bool on);
    // The pen's down and up (by pressure) press and release the pointer on the canvas.
    bool PressureForPenState() const { return FPressureForPenState; }
    void SetPressureForPenState(bool on);
    // The texts the console shows when the debug context changes.
    static std::string DebugContextText(bool on);
    // A debug-context choice made before the frame clock ran is applied now (shortly after start).
    void ApplyPendingDebugContext() {
        if (FDebugContextPending) ApplyDebugContext();
    }
    // The composition root's bindings of these properties to the settings window and the window.
    void BindDisplay(TFormSettings& settings);

public slots:
    // logind's PrepareForSleep: true before the system sleeps, false after it woke.
    void PrepareForSleep(bool sleeping);
    void ScreenChanged();
    // The menus in their order: File, Paint, Layer, Colour, View, Window, Help.
    void OrderMenuBar();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateActions();
    void WatchScreens();
    // The program's tool windows (the panel, the overlays) owned by the main window while it fills
    // the screen, so that the window manager keeps them above it; free again after.
    void KeepToolWindowsAbove(bool on);
    // The first layout again once the window manager has mapped the main window.
    std::function<void()> FLayoutOnExpose;
    void ConnectScreen(QScreen* s);
    QRect WorkArea() const;
    TFormMain& FMain;
    QPointer<TFormFullScreenRemind> FRemind;
    bool FSavedMaximized = false;
    QRect FSavedGeometry;
    QRect FLastScreenRect;
    bool FHotkeysSuspended = false;
    bool FDevTitleBar = false;
    bool FGUIHintEnabled = true;
    bool FDebugContext = false;
    bool FPressureForPenState = false;
    bool FDebugContextPending = false;
    QWidget* FSizeGrip = nullptr;
    void ApplyDebugContext();
    void BuildDebugControls(TFormSettings& settings);
    bool FOrderingMenus = false, FMenuOrderQueued = false;
    bool HintEvent(QObject* watched, QEvent* e);
};

} // namespace lw
