/*
 * Fills the frame with one flat tool button that opens whatever menu the owner has set at the time
 * of the click.
 */
#include "uFrOptionButton.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "uWidgetGlyphs.h"

namespace lw {

TFrOptionButton::TFrOptionButton(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FrOptionButton");
    resize(32, 32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    FBtnOptions = new QToolButton(this);
    FBtnOptions->setObjectName("BtnOptions");
    // A click leaves the keyboard focus where it was.
    FBtnOptions->setFocusPolicy(Qt::NoFocus);
    FBtnOptions->setAutoRaise(true);
    FBtnOptions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FBtnOptions->setIconSize(QSize(16, 16));
    FBtnOptions->setIcon(QPixmap::fromImage(DrawGlyph(
        TGlyphRole::grOptions, QSize(16, 16), palette().color(QPalette::ButtonText), devicePixelRatioF())));
    row->addWidget(FBtnOptions);
    connect(FBtnOptions, &QToolButton::clicked, this, [this] {
        // Without a menu the click does nothing. popup() returns at once, so this handler does not
        // wait for the user's choice.
        if (FMenu) FMenu->popup(QCursor::pos());
    });
}

} // namespace lw
