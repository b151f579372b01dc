/*
 * Shows a short hint on how to leave full screen in a window that closes itself. The constructor
 * fixes the size from the text and the DPI, a resize cuts the rounded shape anew, and showing
 * places the window and starts the timer. Closing also deletes the object, so an owner must not
 * hold a plain pointer to it beyond that.
 */
#include "uFormFullScreenRemind.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include <cmath>

#include "uQtTranslate.h"

namespace lw {

TFormFullScreenRemind::TFormFullScreenRemind(QWidget* owner, bool alphaBlend)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus) {
    setObjectName("FormFullScreenRemind");
    // Together with the no-focus flag this leaves the keyboard where it was, so ESC and F11 still
    // reach the window that handles them.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(Tr("Fullscreen"));
    setStyleSheet("QWidget#FormFullScreenRemind { background: rgb(45, 45, 48); } QLabel { color: white; }");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(45, 45, 48));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    if (alphaBlend) setWindowOpacity(200.0 / 255.0);

    FLabel = new QLabel(Tr("Press ESC or F11 to quit fullscreen"), this);
    FLabel->setObjectName("LabelMessage");
    QFont f = FLabel->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    FLabel->setFont(f);
    FLabel->adjustSize();
    // Width: 56 pixels at 96 DPI beside the message; the message centred.
    const double ppi = logicalDpiX();
    // This is the total for both sides: 56 at 96 DPI and 84 at 144, half of it left of the label.
    const int pad = static_cast<int>(std::nearbyint(ppi * 56 / 96));
    const int h = FLabel->height() + static_cast<int>(std::nearbyint(ppi * 24 / 96));
    setFixedSize(pad + FLabel->width(), h);
    FLabel->move((width() - FLabel->width()) / 2, (height() - FLabel->height()) / 2);

    FTimer = new QTimer(this);
    FTimer->setObjectName("Timer");
    FTimer->setSingleShot(true);
    FTimer->setInterval(kShowMs);
    connect(FTimer, &QTimer::timeout, this, &QWidget::close);
}

void TFormFullScreenRemind::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const double corner = std::nearbyint(logicalDpiX() / 96.0 * 25);
    QPainterPath path;
    // The radius is half of corner, 12.5 at 96 DPI.
    path.addRoundedRect(QRectF(rect()), corner / 2, corner / 2);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TFormFullScreenRemind::CentreOnScreen() {
    // Without an owner the primary screen is used. The window's top lies a sixth down the screen,
    // at 180 on one 1080 high.
    QScreen* s = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                            : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect g = s->geometry();
    move(g.x() + (g.width() - width()) / 2, g.y() + g.height() / 6);
}

void TFormFullScreenRemind::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    CentreOnScreen();
    // Started here and not in the constructor, so the time counts from the showing.
    FTimer->start();
}

} // namespace lw
