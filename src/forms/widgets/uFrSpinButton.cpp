/*
 * Stacks two flat tool buttons by hand, without a layout, and forwards their clicks to the owner's
 * callbacks. The frame keeps no number of its own; the owner does the counting.
 */
#include "uFrSpinButton.h"

#include <QToolButton>

#include "uTranslate.h"
#include "uWidgetGlyphs.h"

namespace lw {

TFrSpinButton::TFrSpinButton(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FrSpinButton");
    FButtonUp = new QToolButton(this);
    FButtonUp->setObjectName("ButtonUp");
    FButtonUp->setToolTip(QString::fromUtf8(_("Increment")));
    FButtonDown = new QToolButton(this);
    FButtonDown->setObjectName("ButtonDown");
    FButtonDown->setToolTip(QString::fromUtf8(_("Decrement")));
    const QColor glyph = palette().color(QPalette::ButtonText);
    for (QToolButton* b : {FButtonUp, FButtonDown}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setIconSize(QSize(10, 6));
        b->setIcon(QPixmap::fromImage(DrawGlyph(b == FButtonUp ? TGlyphRole::grUp : TGlyphRole::grDown,
                                                QSize(10, 6), glyph, devicePixelRatioF())));
    }
    connect(FButtonUp, &QToolButton::clicked, this, [this] {
        // The callback gets the pressed button as its sender, not this frame.
        if (FOnUpPress) FOnUpPress(FButtonUp);
    });
    connect(FButtonDown, &QToolButton::clicked, this, [this] {
        if (FOnDownPress) FOnDownPress(FButtonDown);
    });
    // Comes after both buttons exist, because the resize handler places them through their
    // pointers.
    resize(20, 31);
}

void TFrSpinButton::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    // A height of 31 gives 15 pixels to the upper button and 16 to the lower, leaving no gap.
    const int up = height() / 2;
    FButtonUp->setGeometry(0, 0, width(), up);
    FButtonDown->setGeometry(0, up, width(), height() - up);
}

} // namespace lw
