#pragma once
// Synthetic input for widget tests: mouse presses, moves and releases at widget coordinates, keys,
// focus loss and the mouse leaving, delivered straight to the widget as the window system would.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>

#include "QtTestApp.h"

namespace lw::test {

inline void Mouse(QWidget* W, QEvent::Type T, QPoint P, Qt::MouseButtons Held = Qt::LeftButton) {
    const QPointF local(P);
    const QPointF global = W->mapToGlobal(local);
    const Qt::MouseButton b = T == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(T, local, global, b, Held, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}
inline void Press(QWidget* W, QPoint P) {
    Mouse(W, QEvent::MouseButtonPress, P);
}
inline void Move(QWidget* W, QPoint P) {
    Mouse(W, QEvent::MouseMove, P);
}
inline void Release(QWidget* W, QPoint P) {
    Mouse(W, QEvent::MouseButtonRelease, P, Qt::NoButton);
}
inline void Click(QWidget* W, QPoint P) {
    Press(W, P);
    Release(W, P);
}
inline void Leave(QWidget* W) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(W, &e);
}
inline void FocusOut(QWidget* W) {
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(W, &e);
}
inline void Key(QWidget* W, int K, const QString& Text = {}) {
    QKeyEvent down(QEvent::KeyPress, K, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &down);
    QKeyEvent up(QEvent::KeyRelease, K, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &up);
}
inline void Type(QWidget* W, const QString& S) {
    for (QChar c : S)
        Key(W, c.unicode() == '.' ? Qt::Key_Period : Qt::Key_0 + (c.unicode() - '0'), QString(c));
}

} // namespace lw::test

namespace lw::test {
// A base that makes the QApplication before a fixture's widget members are built.
struct TAppFirst {
    TAppFirst() { QtApp(); }
};

// A pen with pressure (and tilt axes when asked) for tablet events sent to a widget: the pen comes
// into proximity when made, each event carries the modifiers given.
class TTestPen {
public:
    TTestPen(qint64 Id, quint64 Serial, bool Tilt = false)
        : FPen("Test pen", Id, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
               QPointingDevice::Capability::Position | QPointingDevice::Capability::Pressure |
                   (Tilt ? QPointingDevice::Capability::XTilt | QPointingDevice::Capability::YTilt
                         : QPointingDevice::Capabilities()),
               1, 3, QString(), QPointingDeviceUniqueId::fromNumericId(Serial)) {
        QTabletEvent enter(QEvent::TabletEnterProximity, &FPen, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0,
                           Qt::NoModifier, Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(qApp, &enter);
    }
    // A move with pressure 0 hovers; the button is held while there is pressure.
    void Send(QWidget* W, QEvent::Type Type, QPointF P, double Pressure, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        const Qt::MouseButtons held = Pressure > 0 ? Qt::LeftButton : Qt::NoButton;
        QTabletEvent e(Type, &FPen, P, W->mapToGlobal(P), Pressure, 0, 0, 0.0f, 0, 0.0f, Mods, Qt::LeftButton, held);
        QApplication::sendEvent(W, &e);
    }

private:
    QPointingDevice FPen;
};

} // namespace lw::test
