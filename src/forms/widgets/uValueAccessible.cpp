/*
 * Gives value frames one shared keyboard and screen reader behaviour on top of TAccessibleValue.
 * SetUpValueFrame registers the accessible factory once, makes the frame the focus stop and
 * installs a key filter on it. Keys go through that filter to ValueKeyPress or BeginTyping, while
 * a screen reader goes through the interface the factory creates; both end in the frame's own
 * SetValueByUser, directly or by way of StepBy. AnnounceValue carries changes the other way, from
 * the frame to a listening reader.
 */
#include "uValueAccessible.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "uTranslate.h"

namespace lw {

// Two decimals with a point in every locale, so 0.5 reads "0.50"; a frame that shows its value
// differently overrides this.
QString TAccessibleValue::ValueText() const {
    return QString::number(CurrentValue(), 'f', 2);
}

// The ends are sorted before clamping because std::clamp needs its lower bound first, and a frame
// may report a reversed range. At 9.5 with step 1 and maximum 10, one step up gives 10.
void TAccessibleValue::StepBy(double Steps) {
    const double lo = MinimumValue(), hi = MaximumValue();
    const double v = CurrentValue() + Steps * StepSize();
    SetValueByUser(std::clamp(v, std::min(lo, hi), std::max(lo, hi)));
}

namespace {

// Shift and the keypad flag do not disqualify a key; Ctrl, Alt and Meta do, which leaves those
// combinations to others.
bool IsValueKey(const QKeyEvent* E) {
    if (E->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (E->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

// A value key is reported as taken even when the value is already at its end, so it does not
// travel on to the parent. A page is counted in steps: a range of 0 to 255 with step 1 gives
// round(25.5) = 26 steps, while 0 to 4 rounds to 0 and is raised to 1. A step of zero or less
// skips the division and uses 1.
bool TAccessibleValue::ValueKeyPress(QKeyEvent* E) {
    if (!IsValueKey(E)) return false;
    const double step = StepSize();
    const double range = std::fabs(MaximumValue() - MinimumValue());
    const double page = step > 0 ? std::max(1.0, std::round(range / 10.0 / step)) : 1.0;
    switch (E->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        StepBy(1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        StepBy(-1);
        break;
    case Qt::Key_PageUp:
        StepBy(page);
        break;
    case Qt::Key_PageDown:
        StepBy(-page);
        break;
    case Qt::Key_Home:
        SetValueByUser(MinimumValue());
        break;
    case Qt::Key_End:
        SetValueByUser(MaximumValue());
        break;
    default:
        break;
    }
    return true;
}

namespace {

// A value frame as a screen reader sees it: one slider without children.
class TValueFrameAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    TValueFrameAccessible(QWidget* W, TAccessibleValue* V)
        : QAccessibleWidget(W, QAccessible::Slider), F(V) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? F->ValueCaption() : own;
        }
        if (t == QAccessible::Value) return F->ValueText();
        return QAccessibleWidget::text(t);
    }
    // The four overrides below agree that there are no children, so neither walking the tree nor
    // hit testing leads a reader to the inner parts.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // The cast matters: with two base classes the value interface sits at its own address inside
    // the object, and a void pointer to anything else would be misread by the caller.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return F->CurrentValue(); }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // The value comes from outside the program as a variant, so text that is no number, NaN,
        // infinity and writes to a disabled frame are dropped here.
        if (!ok || !std::isfinite(v) || !widget()->isEnabled()) return;
        F->SetValueByUser(v);
    }
    QVariant maximumValue() const override { return F->MaximumValue(); }
    QVariant minimumValue() const override { return F->MinimumValue(); }
    QVariant minimumStepSize() const override { return F->StepSize(); }

    QStringList actionNames() const override {
        return {increaseAction(), decreaseAction(), setFocusAction()};
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == increaseAction()) return {QStringLiteral("Right")};
        if (name == decreaseAction()) return {QStringLiteral("Left")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
    void doAction(const QString& name) override {
        if (!widget()->isEnabled()) return;
        if (name == increaseAction())
            F->StepBy(1);
        else if (name == decreaseAction())
            F->StepBy(-1);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    TAccessibleValue* F;
};

QAccessibleInterface* ValueFrameAccessibleFactory(const QString&, QObject* Object) {
    auto* w = qobject_cast<QWidget*>(Object);
    // A frame not yet placed in a window is asked for while it is built; it gets the plain interface.
    if (!w || w->isWindow()) return nullptr;
    // TAccessibleValue is no QObject, hence dynamic_cast across the bases. Returning null for
    // other widgets lets Qt go on to its other factories.
    if (auto* v = dynamic_cast<TAccessibleValue*>(Object)) return new TValueFrameAccessible(w, v);
    return nullptr;
}

// The frame's keys and focus: arrows and the page keys step the value; on focus the parts repaint
// their focus frame.
class TValueFrameKeys : public QObject {
public:
    // Parented to the frame, so the filter is deleted along with it.
    TValueFrameKeys(QWidget* W, TAccessibleValue* V) : QObject(W), F(V) {}
    bool eventFilter(QObject* Watched, QEvent* E) override {
        auto* w = static_cast<QWidget*>(Watched);
        switch (E->type()) {
        case QEvent::ShortcutOverride:
            // The frame's own keys come before the window's shortcuts while it has the focus.
            if (IsValueKey(static_cast<QKeyEvent*>(E))) {
                E->accept();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(E);
            // Value keys are tried before typing, so BeginTyping sees only what ValueKeyPress
            // refused. Keys neither takes go on to the frame's normal handling, as do all keys
            // while it is disabled.
            if (!w->isEnabled()) break;
            if (F->ValueKeyPress(k)) return true;
            if (F->BeginTyping(k)) return true;
            break;
        }
        // Qt caches one interface per object. Deleting the plain one makes the next query ask the
        // factory again, which now passes its isWindow test; an interface of our own class is
        // kept.
        case QEvent::ParentChange:
            // A frame built on its own was asked for while it was a window and got the plain
            // interface; placed in a window, it gets its own.
            if (!w->isWindow())
                if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
                    i && !dynamic_cast<TValueFrameAccessible*>(i))
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(i));
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The parts draw the focus frame from the focus of their ancestor, and no focus event
            // reaches them when that changes.
            for (QWidget* part : w->findChildren<QWidget*>())
                part->update();
            break;
        default:
            break;
        }
        return false;
    }

private:
    TAccessibleValue* F;
};

} // namespace

// Call it once the frame's parts exist: the focus policies are set on the children found at this
// moment, and parts added later keep their own. A widget that is no TAccessibleValue is left
// unchanged.
void SetUpValueFrame(QWidget* W) {
    static const bool installed = (QAccessible::installFactory(ValueFrameAccessibleFactory), true);
    (void)installed;
    auto* v = dynamic_cast<TAccessibleValue*>(W);
    if (!v) return;
    W->setFocusPolicy(Qt::StrongFocus);
    // Only the frame is a Tab stop; an edit inside takes the focus when clicked or typed into.
    for (QWidget* part : W->findChildren<QWidget*>())
        part->setFocusPolicy(qobject_cast<QLineEdit*>(part) ? Qt::ClickFocus : Qt::NoFocus);
    W->installEventFilter(new TValueFrameKeys(W, v));
}

void AnnounceValue(QWidget* W) {
    // Leaves before reading the value when no assistive client is listening.
    if (!QAccessible::isActive()) return;
    if (auto* v = dynamic_cast<TAccessibleValue*>(W)) {
        QAccessibleValueChangeEvent e(W, v->CurrentValue());
        QAccessible::updateAccessibility(&e);
    }
}

// The names are fixed at the call from the box's name and the current language, so a change of
// either needs another call. A box without a name gives just the bar's text, without the colon.
void NameScrollBars(QAbstractScrollArea* Box) {
    const QString box = Box->accessibleName();
    auto name = [&box](const char* Bar) {
        const QString bar = QString::fromUtf8(_(Bar));
        return box.isEmpty() ? bar : box + ": " + bar;
    };
    Box->verticalScrollBar()->setAccessibleName(name(N_("vertical scroll bar")));
    Box->horizontalScrollBar()->setAccessibleName(name(N_("horizontal scroll bar")));
}

// Climbs at most three levels, from the parent up, so a part nested deeper than that does not
// notice the focus. An ancestor counts only if it is a value frame and holds the focus itself, not
// through a child.
bool ValueFrameHasFocus(const QWidget* Part) {
    const QWidget* p = Part->parentWidget();
    for (int i = 0; p && i < 3; ++i, p = p->parentWidget())
        if (p->hasFocus() && dynamic_cast<const TAccessibleValue*>(p)) return true;
    return false;
}

} // namespace lw
