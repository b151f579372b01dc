/*
 * Paints a colour swatch and runs a modal colour dialog for it. A click reaches Popup, which
 * passes each colour tried to OnColorPicking and, on OK, goes through SetSelectedColor to store
 * and report the result. FColor is the one stored colour; the painting, the tool tip and the
 * accessible texts are derived from it.
 */
#include "uSwatchButton.h"

#include <QColorDialog>
#include <QPainter>

namespace lw {

TSwatchButton::TSwatchButton(QWidget* Parent) : QToolButton(Parent) {
    setAutoRaise(false);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(20, 16);
    connect(this, &QToolButton::clicked, this, [this] { Popup(); });
    UpdateHint();
}

QColor TSwatchButton::ToQColor(TColor C) {
    const TColor rgb = ColorToRGB(C);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Red goes into the lowest byte: (255, 128, 0) becomes $000080FF.
TColor TSwatchButton::FromQColor(const QColor& C) {
    return TColor(C.red() | (C.green() << 8) | (C.blue() << 16));
}

void TSwatchButton::SetSelectedColorSilently(TColor C) {
    FColor = C;
    UpdateHint();
    update();
}

void TSwatchButton::SetSelectedColor(TColor C) {
    SetSelectedColorSilently(C);
    if (OnColorChangeDone) OnColorChangeDone(FColor, FSenderID);
}

void TSwatchButton::SetHint(const QString& H) {
    FHint = H;
    UpdateHint();
}

void TSwatchButton::UpdateHint() {
    const QColor c = ToQColor(FColor);
    const QString rgb = QString("RGB (%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
    setToolTip(FHint.isEmpty() ? rgb : FHint + " " + rgb);
    setAccessibleName(FHint.isEmpty() ? QStringLiteral("Color") : FHint);
    setAccessibleDescription(rgb);
}

void TSwatchButton::Popup() {
    if (OnBeforePopup) OnBeforePopup();
    // Picking leaves FColor alone, so Cancel only has to tell the preview to go back to this
    // colour.
    const TColor old = FColor;
    QColorDialog dlg(ToQColor(FColor), this);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setWindowTitle(FHint);
    connect(&dlg, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
        if (OnColorPicking) OnColorPicking(FromQColor(c), FSenderID);
    });
    dlg.move(mapToGlobal(QPoint(0, height())));
    FPoppedUp = true;
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Cleared before the final reports, so their handlers already see FormPoppedUp() as false.
    FPoppedUp = false;
    if (ok)
        SetSelectedColor(FromQColor(dlg.selectedColor()));
    else if (OnColorPicking)
        OnColorPicking(old, FSenderID);
    if (OnClosePopup) OnClosePopup(ok);
}

void TSwatchButton::paintEvent(QPaintEvent* E) {
    QToolButton::paintEvent(E);
    QPainter p(this);
    // drawRect reaches one pixel past the right and bottom edges, so 4 there matches 3 at the left
    // and top.
    const QRect r = rect().adjusted(3, 3, -4, -4);
    p.fillRect(r, ToQColor(FColor));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r);
}

} // namespace lw
