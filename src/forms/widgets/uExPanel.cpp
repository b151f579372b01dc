/*
 * Builds a section from a checkable caption button stacked over a client widget, and keeps the
 * button's check state, its arrow and the client's visibility in step. FRolledUp is the state they
 * follow. A click on the caption and a call from code both pass through SetRolledUp, so either way
 * updates the look first and then tells the listeners.
 */
#include "uExPanel.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "uTranslate.h"

namespace lw {

TExPanel::TExPanel(const QString& Caption, QWidget* Parent) : QWidget(Parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    FCaptionButton = new QToolButton(this);
    FCaptionButton->setObjectName("Caption");
    FCaptionButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FCaptionButton->setAutoRaise(true);
    FCaptionButton->setCheckable(true);
    FCaptionButton->setChecked(true); // checked: open
    FCaptionButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = FCaptionButton->font();
    f.setBold(true);
    FCaptionButton->setFont(f);
    outer->addWidget(FCaptionButton);

    FClient = new QWidget(this);
    FClient->setObjectName("Client");
    FClientLayout = new QVBoxLayout(FClient);
    FClientLayout->setContentsMargins(4, 2, 4, 4);
    FClientLayout->setSpacing(2);
    FClientLayout->setAlignment(Qt::AlignTop);
    outer->addWidget(FClient);

    SetCaption(Caption);
    UpdateArrow();
    // The button has already toggled when clicked arrives, so open is the new check state. The
    // signal is clicked, not toggled, so the setChecked call in SetRolledUp does not come back
    // here.
    connect(FCaptionButton, &QToolButton::clicked, this, [this](bool open) { SetRolledUp(!open); });
}

QString TExPanel::Caption() const {
    return FCaptionButton->text();
}

void TExPanel::SetCaption(const QString& C) {
    FCaptionButton->setText(C);
    FCaptionButton->setAccessibleName(C);
    setAccessibleName(C);
}

// An unchanged state returns before the notices, so a listener hears of real changes only.
// FRolledUp is set first because UpdateArrow and the listeners read it.
void TExPanel::SetRolledUp(bool R) {
    if (R == FRolledUp) return;
    FRolledUp = R;
    FClient->setVisible(!R);
    FCaptionButton->setChecked(!R);
    UpdateArrow();
    if (OnRollUp) OnRollUp(this);
    emit RolledUpChanged(R);
}

void TExPanel::UpdateArrow() {
    FCaptionButton->setArrowType(FRolledUp ? Qt::RightArrow : Qt::DownArrow);
    FCaptionButton->setAccessibleDescription(FRolledUp ? _("Rolled up") : _("Open"));
}

void TExPanel::FitPanelHeightToControl(const QWidget* Control) {
    if (!Control) return;
    // QRect::bottom() is top + height - 1, hence the + 1: a control at y 2, 20 high, gives 21 + 1
    // + 4 = 26. The geometry is relative to the control's parent, so Control should be a direct
    // child of the client and already laid out.
    const int bottom = Control->geometry().bottom() + 1 + FClientLayout->contentsMargins().bottom();
    FClient->setFixedHeight(bottom);
}

void TExPanel::SetUserLevel(QWidget* Root, int Level) {
    if (!Root) return;
    // findChildren searches recursively, so nested sections are set too, but Root itself is not. A
    // section left at the default Tag 0 shows at every level from 0 up.
    for (TExPanel* p : Root->findChildren<TExPanel*>())
        p->setVisible(p->Tag() >= 0 && p->Tag() <= Level);
}

} // namespace lw
