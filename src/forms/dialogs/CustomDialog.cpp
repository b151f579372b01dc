/*
 * Turns a bit set of buttons into a modal message box and maps the button pressed back to a result
 * number. A fixed table drives it: each row whose flag is set creates one button, which takes the
 * next caption and picture and is remembered with its result. Fonts and size are settled after the
 * buttons exist, and the box is centred last, just before it runs.
 */
#include "CustomDialog.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <map>

#include "uControlUtils.h"
#include "uPrompter.h"

namespace lw {

namespace {

// Ties a button flag to Qt's standard button and to the number returned. NoButton in Standard
// marks a kind that Qt lacks.
struct TButtonKind {
    int Flag;
    QMessageBox::StandardButton Standard;
    int Result;
};

// In creation order.
constexpr TButtonKind ButtonKinds[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::NoButton, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbHelp, QMessageBox::Help, mrHelp},
    {mbClose, QMessageBox::Close, mrClose},
};

QMessageBox::Icon IconOf(TMsgDlgType T) {
    switch (T) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int CustomMessageDlg(const QString& Text, TMsgDlgType Type, int Buttons, const std::vector<QString>& Captions,
                     const std::vector<int>& ImageIndexes, const TImageList* Images, bool Beep) {
    if (Beep) QApplication::beep();
    QMessageBox box(IconOf(Type), QApplication::applicationDisplayName(), Text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Keyed by the button itself, since the caller gets the table's numbers and not Qt's own
    // codes.
    std::map<QAbstractButton*, int> results;
    size_t j = 0;
    for (const TButtonKind& k : ButtonKinds) {
        // Skipped rows do not advance j: with mbYes and mbCancel set, Captions[0] goes to Yes and
        // Captions[1] to Cancel.
        if (!(Buttons & k.Flag)) continue;
        // Qt has no standard "All" button: it is one of our own.
        QPushButton* b = k.Standard == QMessageBox::NoButton ? box.addButton("&All", QMessageBox::YesRole)
                                                             : box.addButton(k.Standard);
        results[b] = k.Result;
        if (j < Captions.size()) b->setText(Captions[j]);
        // A negative index, one past the image list or a missing one leaves the button without a
        // picture.
        if (Images && j < ImageIndexes.size() && ImageIndexes[j] >= 0 &&
            size_t(ImageIndexes[j]) < Images->Images.size()) {
            b->setIcon(QIcon(QPixmap::fromImage(Images->Images[size_t(ImageIndexes[j])])));
            b->setIconSize(QSize(Images->Width, Images->Height));
            b->setMinimumWidth(b->sizeHint().width() + 10);
            QFont f = b->font();
            f.setPointSize(10);
            b->setFont(f);
        }
        ++j;
    }
    // The larger font is set before adjustSize, so that the box is measured with it.
    for (QLabel* l : box.findChildren<QLabel*>()) {
        QFont f = l->font();
        f.setPointSize(11);
        l->setFont(f);
    }
    box.adjustSize();
    // Adds 20 pixels, then 15 percent: a width of 400 becomes 483. The centring below uses the
    // widened box.
    box.setMinimumWidth(int(std::lround((box.width() + 20) * 1.15)));
    if (const QScreen* s = QGuiApplication::primaryScreen())
        box.move(s->availableGeometry().center() - QPoint(box.width() / 2, box.height() / 2));
    box.exec();
    // A null or unknown button is not in the map and gives mrCancel.
    auto it = results.find(box.clickedButton());
    return it == results.end() ? mrCancel : it->second;
}

} // namespace lw
