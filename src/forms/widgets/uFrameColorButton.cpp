/*
 * Shows a colour on a tool button and lets one picker, shared between such buttons, change it.
 * Popup() points the picker's callbacks at this button, hands over the sender ID and colour, and
 * drops it down; ButtonColorCloseUp() then takes the picked colour or puts the old one back. The
 * colour is held both as a TColor and as float components, from which the hint text is made.
 */
#include "uFrameColorButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPointer>

#include <cmath>

#include "uQtTranslate.h"

namespace lw {

namespace {

// What a screen reader finds: a button whose value is the colour and whose press drops the picker.
class TFrameColorButtonAccessible : public QAccessibleWidget {
public:
    explicit TFrameColorButtonAccessible(TFrameColorButton* W) : QAccessibleWidget(W, QAccessible::Button) {}
    TFrameColorButton* Button() const { return static_cast<TFrameColorButton*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString n = widget()->accessibleName();
            return n.isEmpty() ? Tr("Color") : n;
        }
        if (t == QAccessible::Value || t == QAccessible::Description) {
            const QColor c = TFrameColorButton::ToQColor(Button()->SelectedColor());
            return QString("RGB (%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() || name == showMenuAction()) Button()->Popup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* ColorButtonAccessibleFactory(const QString&, QObject* Object) {
    if (auto* w = qobject_cast<TFrameColorButton*>(Object)) return new TFrameColorButtonAccessible(w);
    return nullptr;
}

} // namespace

TFrameColorButton::TFrameColorButton(QWidget* Parent) : QToolButton(Parent) {
    static const bool installed = (QAccessible::installFactory(ColorButtonAccessibleFactory), true);
    (void)installed;
    setAutoRaise(false);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(20, 16);
    connect(this, &QToolButton::clicked, this, [this] { Popup(); });
    FSelectedColorRGB = ColorToVector3f(FColor);
    UpdateHint();
}

QColor TFrameColorButton::ToQColor(TColor C) {
    const TColor rgb = ColorToRGB(C);
    // Red sits in the low byte: 0x707074 gives red 0x74, green 0x70 and blue 0x70.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor TFrameColorButton::FromQColor(const QColor& C) {
    // The alpha of the QColor is dropped.
    return TColor(C.red() | (C.green() << 8) | (C.blue() << 16));
}

void TFrameColorButton::SetSelectedColorSilently(TColor C) {
    FColor = C;
    FSelectedColorRGB = ColorToVector3f(C);
    UpdateHint();
    update();
}

void TFrameColorButton::SetSelectedColor(TColor C) {
    SetSelectedColorSilently(C);
    // Raised last, so a handler that reads the button finds the new colour and hint.
    if (OnColorChangeDone) OnColorChangeDone(FColor, FSenderID);
}

TColor TFrameColorButton::PreviousColor() const {
    TFormPopUpColorPicker* picker = TFormPopUpColorPicker::Shared(false);
    return picker ? picker->PreviousColor() : clWhite;
}

void TFrameColorButton::SetSenderID(int ID) {
    FSenderID = ID;
    if (TFormPopUpColorPicker* picker = TFormPopUpColorPicker::Shared(false)) picker->SetSenderID(ID);
}

void TFrameColorButton::SetHint(const QString& H) {
    FHint = H;
    setToolTip(FHint.isEmpty() ? FColorRGBHint : FHint + " " + FColorRGBHint);
    setAccessibleName(FHint.isEmpty() ? Tr("Color") : FHint);
    setAccessibleDescription(FColorRGBHint);
}

void TFrameColorButton::UpdateHint() {
    // Values outside 0..1 wrap round instead of being clamped: 1.0 gives 255, 1.01 rounds to 258
    // and gives 2, and -0.01 rounds to -3 and gives 253. The added 256 is needed because % keeps
    // the sign.
    auto byte = [](float v) { return ((int(std::nearbyint(double(v) * 255)) % 256) + 256) % 256; };
    FColorRGBHint = QString("RGB (%1, %2, %3)")
                        .arg(byte(FSelectedColorRGB[0]))
                        .arg(byte(FSelectedColorRGB[1]))
                        .arg(byte(FSelectedColorRGB[2]));
    // Passing the stored hint back in rebuilds the tool tip and the accessible texts around the
    // new colour text.
    SetHint(FHint);
}

void TFrameColorButton::SetBorderWidth(int W) {
    FBorderWidth = W;
    update();
}

void TFrameColorButton::Popup() {
    TFormPopUpColorPicker* picker = TFormPopUpColorPicker::Shared(true);
    // The shared picker now reports to this button.
    picker->OnColorPicking = [this](TColor c, int id) {
        if (OnColorPicking) OnColorPicking(c, id);
    };
    picker->OnColorChangeDone = [this](TColor c, int id) { PickerDone(c, id); };
    picker->SetSenderID(FSenderID);
    picker->SetSelectedColor(FColor);
    if (OnBeforePopup) OnBeforePopup();
    // Taken after OnBeforePopup, so a colour set by that handler is the one a cancel returns to.
    FColorAtPopup = FColor;
    FPoppedUp = true;
    // The button may be deleted while the picker is open; the close callback then finds a null
    // pointer and does nothing.
    QPointer<TFrameColorButton> self(this);
    picker->DropDown(this, [self](bool accepted) {
        if (self) self->ButtonColorCloseUp(accepted);
    });
}

void TFrameColorButton::ButtonColorCloseUp(bool Accepted) {
    const TColor old = FColorAtPopup;
    if (Accepted) {
        // Goes through SetSelectedColor(), which is the button's own OnColorChangeDone report.
        if (TFormPopUpColorPicker* picker = TFormPopUpColorPicker::Shared(false)) SetSelectedColor(picker->SelectedColor());
    } else if (OnColorPicking) {
        // The colours previewed while picking go back to the button's.
        if (FColor != old) SetSelectedColorSilently(old);
        OnColorPicking(old, FSenderID);
    }
    if (OnClosePopup) OnClosePopup(Accepted);
    // Cleared after OnClosePopup, so FormPoppedUp() is still true inside that handler.
    FPoppedUp = false;
}

void TFrameColorButton::PickerDone(TColor C, int ID) {
    // Only the float components and the hint change here; FColor is taken over in
    // ButtonColorCloseUp().
    FSelectedColorRGB = ColorToVector3f(C);
    UpdateHint();
    if (OnColorChangeDone) OnColorChangeDone(C, ID);
}

void TFrameColorButton::paintEvent(QPaintEvent* E) {
    QToolButton::paintEvent(E);
    QPainter p(this);
    // The border is held to a quarter of the shorter side so that some colour stays visible: on 20
    // x 16 a border of 10 becomes 4.
    const int b = std::min(FBorderWidth, std::min(width(), height()) / 4);
    const QRect r = rect().adjusted(b, b, -b - 1, -b - 1);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(ToQColor(FColor));
    p.drawRoundedRect(r, 3, 3);
}

} // namespace lw
