/*
 * Adapts the progress dialog to the transfer window interface, passing each call on to a dialog
 * that it creates hidden and that the owner widget may destroy first.
 */
#include "uDialogTransferWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include "uDialogProgress.h"

namespace lw {

TDialogTransferWindow::TDialogTransferWindow(QWidget* Owner, const QString& Caption)
    : FDialog(new TDialogProgress(Owner)) {
    FDialog->setObjectName("DialogUpdateProgress");
    FDialog->SetCustomCaption(Caption);
    FDialog->setWindowTitle(Caption);
    FDialog->setAccessibleName(Caption);
}

TDialogTransferWindow::~TDialogTransferWindow() {
    // The pointer is a QPointer, which turns null when the owner has already deleted the dialog;
    // deleting null does nothing.
    delete FDialog.data();
}

TDialogProgress* TDialogTransferWindow::Dialog() const {
    return FDialog.data();
}

void TDialogTransferWindow::ShowMessage(const std::string& Msg) {
    if (FDialog) FDialog->ShowMessage(QString::fromStdString(Msg));
}

void TDialogTransferWindow::ShowProgress(float Fraction) {
    if (FDialog) FDialog->ShowProgress(Fraction);
}

bool TDialogTransferWindow::AbortPressed() const {
    return FDialog && FDialog->UserAbort;
}

void TDialogTransferWindow::Show() {
    if (!FDialog) return;
    // Only a hidden dialog is reset, so calling Show again during a transfer keeps a pressed Abort
    // and the progress reached.
    if (!FDialog->isVisible()) {
        FDialog->UserAbort = false;
        FDialog->ShowProgress(0);
        // Centred on the screen.
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            // The size must be settled before the dialog's centre is taken from it.
            FDialog->adjustSize();
            FDialog->move(s->availableGeometry().center() - FDialog->rect().center());
        }
        FDialog->show();
    }
    FDialog->raise();
}

void TDialogTransferWindow::Close() {
    if (FDialog && FDialog->isVisible()) FDialog->hide();
}

} // namespace lw
