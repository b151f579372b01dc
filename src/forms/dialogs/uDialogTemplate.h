#pragma once
// The plain dialog: a 64 x 64 picture beside a word-wrapped message, "OK" (the default, result
// mrYes) and "Close" (mrCancel). Escape and the window's close give mrCancel. Descendants set the
// caption, the message and the button texts, and may give OK an action of its own (OKBtnClick).
// Texts are translated when they are set; each show puts a line on the debug console.
//
// Main thread only.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace lw {

class TDialogTemplate : public QDialog {
    Q_OBJECT
public:
    explicit TDialogTemplate(QWidget* Parent = nullptr);

    // The message label's text.
    QString Text() const;
    void SetText(const QString& T);

    QWidget* Panel1 = nullptr;
    QLabel* Image321 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* Button_Close = nullptr;

    void reject() override; // Escape, the window's close: mrCancel

protected:
    // OK: ends the dialog with mrYes.
    virtual void OKBtnClick();
    void showEvent(QShowEvent* E) override;
};

} // namespace lw
