/*
 * Puts two more buttons into the caption bar the base form has built and keeps their look in step
 * with the window's state. A click or a double click on the caption only asks for a new state. The
 * base's changeEvent then sees the change and calls the virtual DWMClient methods here, which
 * switch margins, glyph, accessible name and size box before the base posts a relayout. The look
 * therefore also follows a state change that did not come from the buttons.
 */
#include "uSCForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "uQtTranslate.h"
#include "uSCFormBase.h"

namespace lw {

TCaptionGlyphButton::TCaptionGlyphButton(TCaptionGlyph Glyph, QWidget* Parent)
    : QAbstractButton(Parent), FGlyph(Glyph) {
    setFixedWidth(45);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void TCaptionGlyphButton::SetGlyph(TCaptionGlyph G) {
    FGlyph = G;
    update();
}

void TCaptionGlyphButton::SetGlyphAlpha(int A) {
    FGlyphAlpha = A;
    update();
}

void TCaptionGlyphButton::enterEvent(QEnterEvent*) {
    FHot = true;
    update();
}

void TCaptionGlyphButton::leaveEvent(QEvent*) {
    FHot = false;
    update();
}

void TCaptionGlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (FHot || isDown()) p.fillRect(rect(), QColor(128, 128, 128, isDown() ? 90 : 60));
    QColor c = palette().color(QPalette::ButtonText);
    c.setAlpha(FGlyphAlpha);
    p.setPen(QPen(c, 1));
    const int s = 10;
    // With a width of 45 the box starts at 22 - 5 = 17 and covers columns 17 to 26.
    const QRect g(width() / 2 - s / 2, height() / 2 - s / 2, s, s);
    switch (FGlyph) {
    case TCaptionGlyph::cgMinimize:
        p.drawLine(g.left(), g.center().y(), g.right(), g.center().y());
        break;
    case TCaptionGlyph::cgMaximize:
        // A one-pixel outline reaches one pixel past its rectangle, so 9 by 9 fills the 10 by 10
        // box.
        p.drawRect(g.adjusted(0, 0, -1, -1));
        break;
    case TCaptionGlyph::cgRestore:
        // The front square starts two pixels down; the two lines after it are the top and right
        // edges of the one behind.
        p.drawRect(g.adjusted(0, 2, -3, -1));
        p.drawLine(g.left() + 2, g.top(), g.right() - 1, g.top());
        p.drawLine(g.right() - 1, g.top(), g.right() - 1, g.bottom() - 3);
        break;
    }
}

TSCForm::TSCForm(QWidget* Owner) : TSCFormBase(Owner) {
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    SetAcrylicBlurAlpha(70);
    auto* bar = static_cast<QHBoxLayout*>(CaptionBar()->layout());
    FMinButton = new TCaptionGlyphButton(TCaptionGlyph::cgMinimize, CaptionBar());
    FMinButton->setObjectName("MinButton");
    FMinButton->setAccessibleName(Tr("Minimize"));
    FMaxButton = new TCaptionGlyphButton(TCaptionGlyph::cgMaximize, CaptionBar());
    FMaxButton->setObjectName("MaxButton");
    FMaxButton->setAccessibleName(Tr("Maximize"));
    // Both buttons go in at the close button's old index, the minimise button last, so it pushes
    // the other right: label 0, minimise 1, maximise 2, close 3.
    const int close = bar->indexOf(CloseButton());
    bar->insertWidget(close, FMaxButton);
    bar->insertWidget(close, FMinButton);
    connect(FMinButton, &QAbstractButton::clicked, this, [this] { MinButtonClick(); });
    connect(FMaxButton, &QAbstractButton::clicked, this, [this] { MaxButtonClick(); });
}

void TSCForm::DWMClientMaximized() {
    FFramed = false;
    BorderPanel()->layout()->setContentsMargins(0, 0, 0, 0);
    FMaxButton->SetGlyph(TCaptionGlyph::cgRestore);
    FMaxButton->setAccessibleName(Tr("Restore"));
    SetSizeBoxVisible(false);
    TSCFormBase::DWMClientMaximized();
}

void TSCForm::DWMClientRestored() {
    FFramed = true;
    BorderPanel()->layout()->setContentsMargins(1, 1, 1, 1);
    FMaxButton->SetGlyph(TCaptionGlyph::cgMaximize);
    FMaxButton->setAccessibleName(Tr("Maximize"));
    // The size box comes back only if the form asked for one; maximising hid it without touching
    // that wish.
    SetSizeBoxVisible(UseResizeBox());
    TSCFormBase::DWMClientRestored();
}

void TSCForm::MaxButtonClick() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void TSCForm::LabelCaptionDblClick() {
    MaxButtonClick();
}

void TSCForm::MinButtonClick() {
    // The whole application, not only this window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !(w->windowFlags() & Qt::Popup)) w->showMinimized();
}

void TSCForm::ChangeActive(bool Active) {
    scStyledFormChangeActive(Active);
    for (TCaptionGlyphButton* b : {FMinButton, FMaxButton})
        b->SetGlyphAlpha(Active ? 190 : 120);
}

void TSCForm::changeEvent(QEvent* E) {
    // The base goes first, as it turns window state changes into the DWMClient calls. On
    // activation it may already have coloured the caption; ChangeActive sets the same look again
    // and adds the two buttons.
    TSCFormBase::changeEvent(E);
    if (E->type() == QEvent::ActivationChange) ChangeActive(isActiveWindow());
}

bool TSCForm::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == LabelCaption() && E->type() == QEvent::MouseButtonDblClick) {
        LabelCaptionDblClick();
        return true;
    }
    return TSCFormBase::eventFilter(Watched, E);
}

} // namespace lw
