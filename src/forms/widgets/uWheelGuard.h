#pragma once
// The mouse wheel over a panel scrolls the panel: a combo box, spin box or slider in a scroll area
// takes the wheel only once the user has given it the focus (a click, Tab). Without this, scrolling
// a long page changes every value that passes under the pointer.
//
// Main thread only.
#include <QObject>

class QWidget;

namespace lw {

class TWheelGuard : public QObject {
    Q_OBJECT
public:
    // Watches every widget of the application (one guard; a second call does nothing).
    static void Install();
    // The scroll area a wheel over `target` scrolls instead, or nullptr when the control keeps it.
    static QWidget* Redirect(QWidget* target);

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    using QObject::QObject;
};

} // namespace lw
