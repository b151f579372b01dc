#pragma once
// The main window as a window of the desktop: full screen (F11; Esc leaves it) with its reminder,
// Align Windows (F12), Help (F1), Update and Exit; files dropped on the window; screen changes;
// sleep and resume (logind's PrepareForSleep on the system bus); and the filter that lets a shortcut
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

public slots:
    // logind's PrepareForSleep: true before the system sleeps, false after it woke.
    void PrepareForSleep(bool sleeping);
    void ScreenChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateActions();
    void WatchScreens();
    void ConnectScreen(QScreen* s);
    QRect WorkArea() const;
    TFormMain& FMain;
    QPointer<TFormFullScreenRemind> FRemind;
    bool FSavedMaximized = false;
    QRect FSavedGeometry;
    QRect FLastScreenRect;
    bool FHotkeysSuspended = false;
};

} // namespace lw
