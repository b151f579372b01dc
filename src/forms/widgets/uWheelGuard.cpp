#include "uWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

namespace lw {

namespace {

// The value control `w` belongs to (itself, or the combo or spin box of its line edit).
QWidget* ValueControl(QWidget* w) {
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        // A group's tab bar would turn its pages under the wheel; the page scrolls instead.
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QTabBar*>(p)) return p;
        // A scroll area's own bars take the wheel.
        if (auto* s = qobject_cast<QAbstractSlider*>(p)) return qobject_cast<QScrollBar*>(s) ? nullptr : p;
    }
    return nullptr;
}

} // namespace

void TWheelGuard::Install() {
    static TWheelGuard* guard = nullptr;
    if (guard || !qApp) return;
    guard = new TWheelGuard(qApp);
    qApp->installEventFilter(guard);
}

QWidget* TWheelGuard::Redirect(QWidget* target) {
    QWidget* control = target ? ValueControl(target) : nullptr;
    if (!control || control->hasFocus()) return nullptr;
    for (QWidget* p = control->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) return area;
    return nullptr;
}

bool TWheelGuard::eventFilter(QObject* Watched, QEvent* E) {
    // Qt gives a control with the wheel focus the focus before the wheel reaches it: the controls
    // take the focus by click and Tab only.
    if (E->type() == QEvent::Polish && Watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(Watched);
        if (w->focusPolicy() == Qt::WheelFocus && ValueControl(w) == w) w->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (E->type() != QEvent::Wheel || !Watched->isWidgetType()) return false;
    auto* area = static_cast<QAbstractScrollArea*>(Redirect(static_cast<QWidget*>(Watched)));
    if (!area) return false;
    // The page's scroll bar takes it as if the wheel had turned over the page.
    auto* wheel = static_cast<QWheelEvent*>(E);
    QScrollBar* bar = wheel->angleDelta().x() != 0 && wheel->angleDelta().y() == 0 ? area->horizontalScrollBar()
                                                                                     : area->verticalScrollBar();
    if (bar && bar->isVisible()) {
        QWheelEvent copy(bar->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                         wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                         wheel->source());
        QCoreApplication::sendEvent(bar, &copy);
    }
    return true;
}

} // namespace lw
