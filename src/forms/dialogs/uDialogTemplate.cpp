/*
 * Builds a modal message dialog whose caption, text and buttons a descendant can change once the
 * base constructor has made them. Both buttons, Escape and the window's close end in done(), so
 * exec() gives an mr code rather than QDialog's own Accepted or Rejected. OK goes through a
 * virtual method, while the ways of declining share one result.
 */
#include "uDialogTemplate.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "uConsole.h"
#include "uPrompter.h"
#include "uTranslate.h"

namespace lw {

TDialogTemplate::TDialogTemplate(QWidget* Parent) : QDialog(Parent) {
    setObjectName("DialogTemplate");
    setWindowTitle(QString::fromUtf8(_("New Dialog")));
    setModal(true);
    // Above the tool panels, which stay on top of the other windows.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* row = new QHBoxLayout(Panel1);
    Image321 = new QLabel(Panel1);
    Image321->setObjectName("Image321");
    Image321->setFixedSize(64, 64);
    Image321->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(64, 64));
    Image321->setAccessibleName(QString::fromUtf8(_("Notice")));
    Label1 = new QLabel(Panel1);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(280);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetText(QString::fromUtf8(_("There's a new version (%s). Do you want to update now?")));
    row->addWidget(Image321, 0, Qt::AlignTop);
    row->addWidget(Label1, 1);
    layout->addWidget(Panel1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QString::fromUtf8(_("OK")), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    Button_Close = new QPushButton(QString::fromUtf8(_("Close")), this);
    Button_Close->setObjectName("Button_Close");
    buttons->addWidget(OKBtn);
    buttons->addWidget(Button_Close);
    layout->addLayout(buttons);
    // The lambda calls the virtual OKBtnClick at click time, so a descendant's override runs
    // without a connection of its own.
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(Button_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

QString TDialogTemplate::Text() const {
    return Label1->text();
}

// Needs Label1, so the constructor calls it only after making the label. The accessible name is
// set with the text, or a screen reader would go on reading the older message.
void TDialogTemplate::SetText(const QString& T) {
    Label1->setText(T);
    Label1->setAccessibleName(T);
}

// QDialog calls this for Escape and for closing the window; its own version would end with
// QDialog::Rejected instead of mrCancel.
void TDialogTemplate::reject() {
    done(mrCancel);
}

void TDialogTemplate::OKBtnClick() {
    done(mrYes);
}

void TDialogTemplate::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    if (Console) Console->Display("Showed dialog [" + windowTitle().toStdString() + "]", 5);
}

} // namespace lw
