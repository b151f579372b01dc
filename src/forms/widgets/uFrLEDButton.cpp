/*
 * Wraps a checkable tool button that holds the state and the caption itself, so there is no second
 * copy to keep in step. Its toggled signal redraws the lamp, whether a click or SetDown() caused
 * the change, while the two owner callbacks are raised separately.
 */
#include "uFrLEDButton.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "uWidgetGlyphs.h"

namespace lw {

TFrLEDButton::TFrLEDButton(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FrLEDButton");
    resize(72, 35);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    FButton = new QToolButton(this);
    FButton->setObjectName("Button");
    FButton->setCheckable(true);
    FButton->setAutoRaise(true);
    FButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FButton->setIconSize(QSize(16, 16));
    row->addWidget(FButton);
    connect(FButton, &QToolButton::toggled, this, [this] { UpdateGlyph(); });
    connect(FButton, &QToolButton::clicked, this, [this] {
        if (FOnClick) FOnClick(this);
    });
    UpdateGlyph();
}

bool TFrLEDButton::Down() const {
    return FButton->isChecked();
}

void TFrLEDButton::SetDown(bool D) {
    if (D == FButton->isChecked()) return;
    FButton->setChecked(D);
    // Raised after the button has changed, so the handler already reads the new Down(). A click
    // does not pass through here and reaches only FOnClick.
    if (FOnDownStateChange) FOnDownStateChange(this);
}

QString TFrLEDButton::Caption() const {
    return FButton->text();
}

void TFrLEDButton::SetCaption(const QString& C) {
    FButton->setText(C);
}

void TFrLEDButton::UpdateGlyph() {
    QColor c = Down() ? QColor(0x00, 0xA8, 0x00) : QColor(0x80, 0x80, 0x80, 200);
    FButton->setIcon(
        QPixmap::fromImage(DrawGlyph(TGlyphRole::grLamp, QSize(16, 16), c, devicePixelRatioF())));
}

} // namespace lw
