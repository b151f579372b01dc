#pragma once
// The program's progress dialog as the progress window of update and guide downloads: the bar, the
// message and the Abort button. Every update handles the pending events, so Abort stays clickable.
//
// Main thread only.
#include <QPointer>

#include <memory>

#include "uUpdateMethods.h"

class QWidget;

namespace lw {

class TDialogProgress;

class TDialogTransferWindow : public TTransferWindow {
public:
    // Makes its own dialog (caption Caption, owned by Owner).
    TDialogTransferWindow(QWidget* Owner, const QString& Caption);
    ~TDialogTransferWindow() override;
    void ShowMessage(const std::string& Msg) override;
    void ShowProgress(float Fraction) override;
    bool AbortPressed() const override;
    void Show() override;
    void Close() override;
    TDialogProgress* Dialog() const;

private:
    QPointer<TDialogProgress> FDialog;
};

} // namespace lw
