/*
 * Offers a found release in a modal dialog whose widgets are built once by the constructor and
 * refilled for each use. ShowDialog hands its arguments to Prepare, runs the dialog and turns the
 * way it was closed into a modal result. The link to the update log is refreshed separately in
 * showEvent, so it follows the address known when the dialog appears. Clicks and keys on that link
 * arrive through eventFilter, which passes the address to the OpenURL callback set by the owner.
 */
#include "uDialogNewUpdate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "uAutoUpdater.h"
#include "uPrompter.h"
#include "uQtTranslate.h"

namespace lw {

namespace {

// Makes a label with an object name, by which style sheets and findChild can address it. Without
// Text it starts empty, as the version labels do until Prepare fills them.
QLabel* NamedLabel(QWidget* Parent, const char* Name, const QString& Text = {}) {
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    return l;
}

} // namespace

TDialogNewUpdate::TDialogNewUpdate(QWidget* Parent) : QDialog(Parent) {
    setObjectName("DialogNewUpdate");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Tr("Update Available"));
    setMinimumWidth(467);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 12);
    outer->setSpacing(14);
    MessageImage = NamedLabel(this, "MessageImage");
    MessageImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    MessageImage->setAlignment(Qt::AlignTop);
    MessageImage->setAccessibleName(Tr("Update"));
    outer->addWidget(MessageImage, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);

    Panel_Dates = new QWidget(this);
    Panel_Dates->setObjectName("Panel_Dates");
    auto* dates = new QHBoxLayout(Panel_Dates);
    dates->setContentsMargins(0, 0, 0, 0);
    // The versions and the arrow share one enlarged bold font: a dialog font of 10 points gives 14
    // here. The two "v." labels keep the normal size.
    QFont big = font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    Label_Current_Version = NamedLabel(Panel_Dates, "Label_Current_Version");
    Label_Arrow = NamedLabel(Panel_Dates, "Label_Arrow", QString::fromUtf8("\u2192"));
    Label_New_Version = NamedLabel(Panel_Dates, "Label_New_Version");
    for (QLabel* l : {Label_Current_Version, Label_Arrow, Label_New_Version})
        l->setFont(big);
    dates->addWidget(NamedLabel(Panel_Dates, "Label_V_Current", "v."));
    dates->addWidget(Label_Current_Version);
    dates->addSpacing(8);
    dates->addWidget(Label_Arrow);
    dates->addSpacing(8);
    dates->addWidget(NamedLabel(Panel_Dates, "Label_V_New", "v."));
    dates->addWidget(Label_New_Version);
    dates->addStretch(1);
    right->addWidget(Panel_Dates);

    Label_Msg = NamedLabel(this, "Label_Msg", Tr("Do you want to update now?"));
    Label_Msg->setWordWrap(true);
    right->addWidget(Label_Msg);
    right->addStretch(1);

    auto* buttons = new QHBoxLayout;
    Label_WhatsNew = NamedLabel(this, "Label_WhatsNew");
    Label_WhatsNew->setCursor(Qt::PointingHandCursor);
    Label_WhatsNew->setFocusPolicy(Qt::TabFocus);
    QFont link = Label_WhatsNew->font();
    link.setUnderline(true);
    Label_WhatsNew->setFont(link);
    Label_WhatsNew->setStyleSheet("color: palette(link);");
    // A QLabel has no clicked signal, so this dialog watches the label's events itself in
    // eventFilter. The tab focus set above is what lets key presses reach the label.
    Label_WhatsNew->installEventFilter(this);
    buttons->addWidget(Label_WhatsNew);
    buttons->addStretch(1);
    OKBtn = new QPushButton(Tr("&Update"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    ButtonNoThanks = new QPushButton(Tr("&Later"), this);
    ButtonNoThanks->setObjectName("ButtonNoThanks");
    buttons->addWidget(OKBtn);
    buttons->addWidget(ButtonNoThanks);
    right->addLayout(buttons);
    // done() ends exec() with the given value, which ShowDialog then returns as it is.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(ButtonNoThanks, &QPushButton::clicked, this, [this] { done(mrNo); });
    resize(467, 168);
}

// Overwrites the texts, the title and the button state on every call, so nothing of an earlier
// offer remains when the same dialog is used again.
void TDialogNewUpdate::Prepare(const std::string& aNewVersionStr, const std::string& aCurVersionStr,
                               bool ForceUpdate, const std::string& CustomMsg) {
    QString fresh = QString::fromStdString(aNewVersionStr);
    // A release with the running version's own number is marked to tell the two labels apart: 2.1
    // against 2.1 reads "2.1" and "2.1(upd)".
    if (aNewVersionStr == aCurVersionStr) fresh += "(upd)";
    Label_Current_Version->setText(QString::fromStdString(aCurVersionStr));
    Label_New_Version->setText(fresh);
    Label_Current_Version->setAccessibleName(Tr("Current version") + " " + Label_Current_Version->text());
    Label_New_Version->setAccessibleName(Tr("New version") + " " + fresh);
    QString msg = Tr("Do you want to update now?");
    // A custom message replaces the question when the update is forced, and otherwise stands
    // before it, three spaces apart. Without a custom message the question stays alone, forced or
    // not.
    if (!CustomMsg.empty())
        msg =
            ForceUpdate ? QString::fromStdString(CustomMsg) : QString::fromStdString(CustomMsg) + "   " + msg;
    Label_Msg->setText(msg);
    setWindowTitle(ForceUpdate || !CustomMsg.empty() ? Tr("App Needs Update") : Tr("Update Available"));
    // Only the button is disabled by a forced update. Esc and the caption's close button still end
    // the dialog, so the caller must expect mrCancel in this case too.
    ButtonNoThanks->setEnabled(!ForceUpdate);
    OKBtn->setFocus();
}

int TDialogNewUpdate::ShowDialog(const std::string& aNewVersionStr, const std::string& aCurVersionStr,
                                 bool ForceUpdate, const std::string& CustomMsg) {
    Prepare(aNewVersionStr, aCurVersionStr, ForceUpdate, CustomMsg);
    const int r = exec();
    // Esc and the caption's close button: "cancel".
    return r == QDialog::Rejected ? int(mrCancel) : r;
}

// Asks for the log address at every showing and hides the link when there is none. The texts are
// set before the base class handles the event.
void TDialogNewUpdate::showEvent(QShowEvent* E) {
    Label_WhatsNew->setText(Tr("What's New"));
    Label_WhatsNew->setAccessibleName(Tr("What's New"));
    Label_WhatsNew->setVisible(!GetUpdateLogURL().empty());
    QDialog::showEvent(E);
    OKBtn->setFocus();
}

// Handles a left button release or a key press on the link and consumes the event. Without a
// callback or an address the event goes on to the base class like the events of other objects.
bool TDialogNewUpdate::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == Label_WhatsNew) {
        const bool click = E->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton;
        const bool key = E->type() == QEvent::KeyPress;
        if ((click || key) && OpenURL && !GetUpdateLogURL().empty()) {
            OpenURL(GetUpdateLogURL());
            return true;
        }
    }
    return QDialog::eventFilter(Watched, E);
}

} // namespace lw
