/*
 * Delivers a notice by one of two routes, chosen by a flag that the TNotificator constructor sets
 * from the session bus. ShowNotification normalises the line breaks, then sends a D-Bus call or
 * falls back to ShowAlert, which also takes over when a send fails. Alerts own their lifetime:
 * they delete themselves on closing, so the notificator holds them through QPointer. Each deletion
 * signals Restack, which drops the dead entries and moves the remaining alerts together.
 */
#include "uNotificator.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "uConsole.h"
#include "uPrompter.h"
#include "uQtTranslate.h"

namespace lw {

namespace {
const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";
} // namespace

TDesktopAlert::TDesktopAlert(const QString& title, const QString& msg)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setObjectName("DesktopAlert");
    // Closing, by the timer or by a click, also deletes the alert; its destroyed signal is what
    // makes the notificator restack.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(title);
    setAccessibleDescription(msg);
    setToolTip(msg);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(50, 50, 54));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto* l = new QVBoxLayout(this);
    auto* header = new QLabel(title, this);
    header->setObjectName("AlertHeader");
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    auto* text = new QLabel(msg, this);
    text->setObjectName("AlertMessage");
    // Plain text keeps markup characters in a message, such as "<b>", visible as typed.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    l->addWidget(header);
    l->addWidget(text, 1);
    // A message of several lines (a list) makes the alert taller; stacking follows each height.
    setFixedWidth(320);
    // The wrapped text's height depends on the width, so the layout is asked for its height at 320
    // pixels. kHeight is the minimum: a need of 90 gives 120, a need of 180 gives 180.
    setFixedHeight(std::max(kHeight, l->hasHeightForWidth() ? l->totalHeightForWidth(320) : sizeHint().height()));
    // With the alert as context object, the timer dies with it when a click closes it earlier.
    QTimer::singleShot(kDisplayMs, this, &QWidget::close);
}

void TDesktopAlert::mousePressEvent(QMouseEvent*) {
    close();
}

TNotificator::TNotificator(bool compatibilityMode) : FContext(std::make_unique<QObject>()) {
    if (compatibilityMode) return;
    try {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected() && bus.interface())
            FUseDBus = bus.interface()->isServiceRegistered(kService).value();
    } catch (const std::exception& e) {
        // Start-up goes on with the program's own alerts.
        if (Console) Console->Display(std::string("CreateNotificator error: ") + e.what(), 1);
        FUseDBus = false;
    }
}

TNotificator::~TNotificator() {
    // Must go before the alerts are closed: it cuts their destroyed connections, whose lambda
    // would otherwise call Restack on a notificator that is already gone.
    FContext.reset();
    for (auto& a : FAlerts)
        if (a) a->close();
}

QDBusMessage TNotificator::MakeNotifyMessage(const QString& title, const QString& msg) {
    // The argument order and exact types form the method's D-Bus signature, hence the explicit
    // uint and int.
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's)
    m << QGuiApplication::applicationDisplayName() << uint(0) << QString("lumiwash") << title << msg
      << QStringList() << QVariantMap() << int(-1);
    return m;
}

QString NoticeLines(const std::string& text) {
    // Messages are built with "\r" (or "\r\n") between lines; both the desktop's notices and
    // the alert break lines at "\n" only.
    QString s = QString::fromStdString(text);
    // Pairs go first: replacing single "\r" first would turn "a\r\nb" into two breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

void TNotificator::ShowNotification(const std::string& title, const std::string& msg) {
    const QString t = QString::fromStdString(title), m = NoticeLines(msg);
    if (FUseDBus) {
        const QDBusMessage call = MakeNotifyMessage(t, m);
        if (OnSendMessage) {
            OnSendMessage(call);
            return;
        }
        // True means only that the message was queued; no reply is awaited.
        if (QDBusConnection::sessionBus().send(call)) return;
        if (Console) Console->Display("Desktop notification not sent: " + msg, 1);
    }
    ShowAlert(t, m);
}

void TNotificator::ShowModalMsgBox(const std::string& title, const std::string& msg) {
    TMessageRequest r;
    r.Kind = TMsgKind::mkWarning;
    r.Caption = title;
    r.Text = msg;
    r.Buttons = {StandardButton(mrOk)};
    Prompter().MessageBox(r);
}

void TNotificator::ShowAnyCollectedNotifications(const std::string& title, const std::string& prefix,
                                                 const std::string& suffix) {
    if (FCollector.Collected().empty()) return;
    ShowNotification(title, prefix + FCollector.Collected() + suffix);
}

std::vector<TDesktopAlert*> TNotificator::Alerts() const {
    std::vector<TDesktopAlert*> v;
    for (auto& a : FAlerts)
        if (a && a->isVisible()) v.push_back(a.data());
    return v;
}

void TNotificator::ShowAlert(const QString& title, const QString& msg) {
    auto* a = new TDesktopAlert(title, msg);
    FAlerts.emplace_back(a);
    // QPointers are already null when destroyed is emitted, so Restack finds the entry to remove.
    QObject::connect(a, &QObject::destroyed, FContext.get(), [this] { Restack(); });
    Restack();
    a->show();
}

// Places alerts from the bottom up, oldest lowest. QRect's right and bottom are inclusive, hence
// the + 1. In a 1920 x 1040 area at the origin, a 320 x 120 alert goes to (1592, 912), leaving 8
// pixels free at both edges; the next one's bottom row is 1031 - 126 = 905, so it starts at 786.
void TNotificator::Restack() {
    std::erase_if(FAlerts, [](const QPointer<TDesktopAlert>& a) { return a.isNull(); });
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    int bottom = area.bottom() - 8;
    for (auto& a : FAlerts) {
        a->move(area.right() - 8 - a->width() + 1, bottom - a->height() + 1);
        bottom -= a->height() + 6;
    }
}

} // namespace lw
