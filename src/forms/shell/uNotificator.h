#pragma once
// Short notices outside the canvas. Where a desktop notification server answers on the session bus
// (org.freedesktop.Notifications) and the "comp" switch is off, a notice is a desktop notification;
// otherwise it is the program's own alert: a frameless 120-pixel window at the bottom right of the
// screen, stacked above the alerts still showing, gone after 5 seconds. Notices can also be
// collected and shown together, and a plain modal warning box shown.
#include <QDBusMessage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uWindowLayout.h"

class QLabel;

namespace lw {

// One alert of the program's own: header and message, closes itself after DisplayMs.
class TDesktopAlert : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 120;
    static constexpr int kDisplayMs = 5000;
    TDesktopAlert(const QString& title, const QString& msg);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// A notice's text with its line breaks ("\r", "\r\n" or "\n") as "\n".
QString NoticeLines(const std::string& text);

class TNotificator {
public:
    // compatibilityMode: the "comp" switch; no desktop notifications then.
    explicit TNotificator(bool compatibilityMode);
    ~TNotificator();
    TNotificator(const TNotificator&) = delete;
    TNotificator& operator=(const TNotificator&) = delete;

    void ShowNotification(const std::string& title, const std::string& msg);
    // The prompter's warning box.
    void ShowModalMsgBox(const std::string& title, const std::string& msg);
    void AddNotification(const std::string& separator, const std::string& msg) { FCollector.Add(separator, msg); }
    // Shows prefix + the collected messages + suffix when anything was collected; the collection stays.
    void ShowAnyCollectedNotifications(const std::string& title, const std::string& prefix,
                                       const std::string& suffix);
    void ClearCollectNotifications() { FCollector.Clear(); }
    const std::string& CollectedMsg() const { return FCollector.Collected(); }

    // Whether notices go to the desktop's notification server (checked once, at creation).
    bool UsesDesktopNotifications() const { return FUseDBus; }
    // The D-Bus call a notice becomes.
    static QDBusMessage MakeNotifyMessage(const QString& title, const QString& msg);
    // The alerts of the program's own still showing, oldest first.
    std::vector<TDesktopAlert*> Alerts() const;
    // Tests: the message a notice would send instead of sending it; an empty entry sends.
    std::function<void(const QDBusMessage&)> OnSendMessage;

private:
    void ShowAlert(const QString& title, const QString& msg);
    void Restack();
    bool FUseDBus = false;
    TNotificationCollector FCollector;
    std::vector<QPointer<TDesktopAlert>> FAlerts;
    std::unique_ptr<QObject> FContext; // the alerts' restack connections end with it
};

} // namespace lw
