/*
 * Shows an eye button whose clicks and outside writes take one path: SetEyeVisible stores the
 * state, redraws the icon and then tells the handler.
 */
#include "uFrameVisibilityIcon.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "uWidgetGlyphs.h"

namespace lw {

TFrameVisibilityIcon::TFrameVisibilityIcon(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FrameVisibilityIcon");
    resize(46, 38);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    FBtnToggle = new QToolButton(this);
    FBtnToggle->setObjectName("BtnToggle");
    // Tab stops at the eye and Space flips it, as a click does.
    FBtnToggle->setFocusPolicy(Qt::TabFocus);
    FBtnToggle->setAutoRaise(true);
    FBtnToggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FBtnToggle->setIconSize(QSize(22, 22));
    row->addWidget(FBtnToggle);
    // The button is not checkable; FEyeVisible alone holds the state, and a click writes its
    // opposite.
    connect(FBtnToggle, &QToolButton::clicked, this, [this] { SetEyeVisible(!FEyeVisible); });
    FBtnToggle->setIcon(QPixmap::fromImage(DrawGlyph(
        TGlyphRole::grEyeOpen, QSize(22, 22), palette().color(QPalette::ButtonText), devicePixelRatioF())));
}

void TFrameVisibilityIcon::SetEyeVisible(bool V) {
    FEyeVisible = V;
    FBtnToggle->setIcon(
        QPixmap::fromImage(DrawGlyph(V ? TGlyphRole::grEyeOpen : TGlyphRole::grEyeClosed, QSize(22, 22),
                                     palette().color(QPalette::ButtonText), devicePixelRatioF())));
    // Called last, so the handler finds the new state and icon in place. With no equality test
    // above, a handler that writes EyeVisible unconditionally would recurse without end.
    if (FOnVisibilityChange) FOnVisibilityChange(FEyeVisible);
}

} // namespace lw
