/*
 * Joins a hue ring and a saturation/value square into one control, and describes all three to
 * screen readers. A change on the ring goes to the square as a new hue, and a change on the square
 * brings back the finished colour; both end in Report, which reads the numbers from the two
 * children and calls OnChange. A colour set from outside goes the other way, from SetSelectedColor
 * into both children.
 */
#include "uHSLRingPicker.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QCursor>
#include <QPainter>

#include <algorithm>

#include "uColorPack.h"
#include "uHRingPicker.h"
#include "uQtTranslate.h"
#include "uSLColorPicker.h"

namespace lw {

namespace {

// What a screen reader finds: a colour chooser whose value is the selected colour, with a step of
// the hue each way as its actions. The ring and the square inside are named parts of it.
class THSLRingPickerAccessible : public QAccessibleWidget {
public:
    explicit THSLRingPickerAccessible(THSLRingPicker* W) : QAccessibleWidget(W, QAccessible::ColorChooser) {}
    THSLRingPicker* Picker() const { return static_cast<THSLRingPicker*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Tr("Color Wheel");
        if (t == QAccessible::Value)
            return "#" + Picker()->GetSelectedHexColor() +
                   QString(", %1 %2").arg(Tr("Hue")).arg(Picker()->HValue());
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return {increaseAction(), decreaseAction(), setFocusAction()};
    }
    void doAction(const QString& name) override {
        if (name == increaseAction())
            Picker()->SetHValue(std::min(360, Picker()->HValue() + 1));
        else if (name == decreaseAction())
            Picker()->SetHValue(std::max(0, Picker()->HValue() - 1));
        else
            QAccessibleWidget::doAction(name);
    }
};

// The hue ring is a slider over 0..360; the saturation and value square is a two-value pad.
class TSubPickerAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    TSubPickerAccessible(QWidget* W, QString Name)
        : QAccessibleWidget(W, qobject_cast<THRingPicker*>(W) ? QAccessible::Slider : QAccessible::Canvas),
          FName(std::move(Name)) {}
    void* interface_cast(QAccessible::InterfaceType t) override {
        // Only the ring gets the value interface. The value functions below cast the widget to the
        // ring without a check, so this test keeps them from being reached for a square. The
        // explicit cast matters too: with two base classes the value interface can sit at another
        // address than the object, and a void pointer can't correct that.
        if (t == QAccessible::ValueInterface && qobject_cast<THRingPicker*>(widget()))
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return static_cast<THRingPicker*>(widget())->Hue(); }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const int v = value.toInt(&ok);
        // A value that is not a number, or a disabled ring, leaves the hue alone; other values are
        // pulled into range, so 400 sets 360.
        if (ok && widget()->isEnabled()) static_cast<THRingPicker*>(widget())->SetHue(std::clamp(v, 0, 360));
    }
    QVariant maximumValue() const override { return 360; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return FName;
        if (t == QAccessible::Value) {
            if (auto* r = qobject_cast<THRingPicker*>(widget())) return QString::number(r->Hue());
            if (auto* s = qobject_cast<TSLColorPicker*>(widget()))
                return QString("%1 %2, %3 %4")
                    .arg(Tr("Saturation"))
                    .arg(s->Saturation())
                    .arg(Tr("Value"))
                    .arg(s->Luminance());
        }
        return QAccessibleWidget::text(t);
    }

private:
    QString FName;
};

QAccessibleInterface* RingAccessibleFactory(const QString&, QObject* Object) {
    if (auto* w = qobject_cast<THSLRingPicker*>(Object)) return new THSLRingPickerAccessible(w);
    if (auto* w = qobject_cast<THRingPicker*>(Object)) return new TSubPickerAccessible(w, Tr("Hue"));
    // Other squares answer for themselves.
    if (auto* w = qobject_cast<TSLColorPicker*>(Object); w && qobject_cast<THSLRingPicker*>(w->parent()))
        return new TSubPickerAccessible(w, Tr("Saturation and value"));
    return nullptr;
}

} // namespace

THSLRingPicker::THSLRingPicker(QWidget* Parent) : QWidget(Parent) {
    // A function-local static runs its initializer once, so a second picker doesn't register the
    // factory again.
    static const bool installed = (QAccessible::installFactory(RingAccessibleFactory), true);
    (void)installed;
    setFocusPolicy(Qt::TabFocus);
    setAutoFillBackground(false);
    FRingHint = Tr("Hue: %h");
    FSLHint = Tr("S: %hslS L: %l\rHex: %hex");
    FRingPicker = new THRingPicker(this);
    FRingPicker->setObjectName("RingPicker");
    FRingPicker->setGeometry(0, 0, 246, 246);
    FRingPicker->SetSaturation(255);
    FRingPicker->SetValue(255);
    FRingPicker->SetHue(0);
    FRingPicker->SetHintFormat(FRingHint);
    FSLPicker = new TSLColorPicker(this);
    FSLPicker->setObjectName("SLPicker");
    FSLPicker->setGeometry(63, 63, 120, 120);
    FSLPicker->SetHintFormat(FSLHint);
    // Connected only after both children exist and hold their start values: RingChange uses the
    // square, which is still null while the ring is being set up.
    FRingPicker->OnChange = [this](QObject*) { RingChange(); };
    FSLPicker->OnChange = [this](QObject*) { SLChange(); };
    // Captures which handler member to use, not its present value, so a handler assigned after
    // construction is still found when the event comes. The sender becomes this control.
    auto forward = [this](std::function<void(QObject*, QMouseEvent*)> THSLRingPicker::*Event) {
        return [this, Event](QObject*, QMouseEvent* E) {
            if (this->*Event) (this->*Event)(this, E);
        };
    };
    FRingPicker->OnMouseDown = forward(&THSLRingPicker::OnMouseDown);
    FRingPicker->OnMouseMove = forward(&THSLRingPicker::OnMouseMove);
    FRingPicker->OnMouseUp = forward(&THSLRingPicker::OnMouseUp);
    FSLPicker->OnMouseDown = forward(&THSLRingPicker::OnMouseDown);
    FSLPicker->OnMouseMove = forward(&THSLRingPicker::OnMouseMove);
    FSLPicker->OnMouseUp = forward(&THSLRingPicker::OnMouseUp);
    resize(245, 245);
    // Qt holds back the resize event of a hidden widget until it is shown, so the children are
    // placed here directly, replacing the provisional geometry above.
    DoLayout();
}

void THSLRingPicker::DoLayout() {
    // Integer arithmetic from the smaller side, multiplied first so that the fraction isn't lost
    // early. At 245 x 245 r is 30, the square's top is 30 * 21 / 10 = 63 and its side 4 * 30 =
    // 120; at 490 x 490 these are 60, 126 and 240.
    const int r = std::min(width(), height()) * 30 / 245;
    FRingPicker->setGeometry(rect());
    FRingPicker->SetRadius(r);
    FRingPicker->CallResize();
    // BaseLeft is read after the ring has its new size and radius, so that the offset belongs to
    // this layout and not to the previous one.
    const int left = r * 21 / 10 + FRingPicker->BaseLeft();
    FSLPicker->setGeometry(left, r * 21 / 10, 4 * r, 4 * r);
}

void THSLRingPicker::resizeEvent(QResizeEvent*) {
    DoLayout();
}

void THSLRingPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(backgroundRole()));
}

void THSLRingPicker::focusInEvent(QFocusEvent*) {
    FRingPicker->setFocus(Qt::OtherFocusReason);
}

void THSLRingPicker::RingChange() {
    // The square's own change event sets FSelectedColor through SLChange before Report runs here,
    // so this method doesn't copy the colour.
    FSLPicker->SetHue(FRingPicker->Hue());
    Report();
}

void THSLRingPicker::SLChange() {
    FSelectedColor = FSLPicker->SelectedColor();
    Report();
}

void THSLRingPicker::Report() {
    // The fields are refreshed before OnChange is called, so a handler reads values that belong
    // together.
    FHValue = FRingPicker->Hue();
    FSValue = FSLPicker->Saturation();
    FLValue = FSLPicker->Luminance();
    const TColor c = FSLPicker->SelectedColor();
    FRValue = GetRValue(c);
    FGValue = GetGValue(c);
    FBValue = GetBValue(c);
    if (OnChange) OnChange(this);
}

void THSLRingPicker::SetSelectedColor(TColor C) {
    C = ColorToRGB(C);
    FSLPicker->SetSelectedColor(C);
    // Stored after the square's call, so that a change event raised inside it can't leave another
    // colour here.
    FSelectedColor = C;
    FRingPicker->SetSaturation(255);
    FRingPicker->SetValue(255);
    FRingPicker->SetHue(RGBToHSL(C).H);
}

void THSLRingPicker::SetRingPickerHintFormat(const QString& F) {
    FRingHint = F;
    FRingPicker->SetHintFormat(F);
}

void THSLRingPicker::SetSLPickerHintFormat(const QString& F) {
    FSLHint = F;
    FSLPicker->SetHintFormat(F);
}

void THSLRingPicker::SetRingPickerCursor(Qt::CursorShape C) {
    FRingPicker->SetCursorOnRing(C);
}

void THSLRingPicker::SetSLPickerCursor(const QCursor& C) {
    FSLPicker->setCursor(C);
}

void THSLRingPicker::SetRYBMode(bool V) {
    FRYBMode = V;
    FSLPicker->SetRYBMode(V);
    FRingPicker->SetRYBMode(V);
}

void THSLRingPicker::SetHValue(int V) {
    FHValue = V;
    // Both children are set here, so the square has the new hue without waiting for the ring's
    // change event.
    FRingPicker->SetHue(V);
    FSLPicker->SetHue(V);
}

void THSLRingPicker::SetSValue(int V) {
    FSValue = V;
    FSLPicker->SetSaturation(V);
}

void THSLRingPicker::SetLValue(int V) {
    FLValue = V;
    FSLPicker->SetLuminance(V);
}

void THSLRingPicker::SetRValue(int V) {
    FRValue = V;
    // The colour is put together from all three channel fields before the call, so a Report during
    // it can't mix old and new channels. Each channel keeps its low eight bits, so values belong
    // in 0 to 255.
    SetSelectedColor(RGBColor(uint8_t(FRValue), uint8_t(FGValue), uint8_t(FBValue)));
}

void THSLRingPicker::SetGValue(int V) {
    FGValue = V;
    SetSelectedColor(RGBColor(uint8_t(FRValue), uint8_t(FGValue), uint8_t(FBValue)));
}

void THSLRingPicker::SetBValue(int V) {
    FBValue = V;
    SetSelectedColor(RGBColor(uint8_t(FRValue), uint8_t(FGValue), uint8_t(FBValue)));
}

bool THSLRingPicker::Manual() const {
    return FRingPicker->Manual() || FSLPicker->Manual();
}

TColor THSLRingPicker::ColorUnderCursor() const {
    return FSLPicker->GetColorUnderCursor();
}

QString THSLRingPicker::GetHexColorUnderCursor() const {
    return QString::fromStdString(ColorToHex(FSLPicker->GetColorUnderCursor()));
}

QString THSLRingPicker::GetSelectedHexColor() const {
    return QString::fromStdString(ColorToHex(FSelectedColor));
}

bool THSLRingPicker::CursorOnSLPicker() const {
    return FSLPicker->rect().contains(FSLPicker->mapFromGlobal(QCursor::pos()));
}

void THSLRingPicker::UpdateRendering() {
    DoLayout();
    FSLPicker->UpdateRendering();
    FRingPicker->UpdateRendering();
}

} // namespace lw
