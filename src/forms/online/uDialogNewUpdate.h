#pragma once
// The dialog that offers a found release: the running version, an arrow and the new one, a message,
// "What's New" (the update log page) and the buttons "Update" (modal result yes) and "Later" (no).
// Esc closes it as "cancel".
//
// Main thread only.
#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace lw {

class TDialogNewUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TDialogNewUpdate(QWidget* Parent = nullptr);

    // The update log page opens through this (the desktop's browser).
    std::function<void(const std::string& Address)> OpenURL;

    // Fills the dialog and runs it modally; returns its modal result (mrYes, mrNo, mrCancel).
    int ShowDialog(const std::string& aNewVersionStr, const std::string& aCurVersionStr, bool ForceUpdate,
                   const std::string& CustomMsg);
    // The same without running it (tests and screenshots).
    void Prepare(const std::string& aNewVersionStr, const std::string& aCurVersionStr, bool ForceUpdate,
                 const std::string& CustomMsg);

    QWidget* Panel_Dates = nullptr;
    QLabel* Label_Current_Version = nullptr;
    QLabel* Label_Arrow = nullptr;
    QLabel* Label_New_Version = nullptr;
    QLabel* Label_Msg = nullptr;
    QLabel* MessageImage = nullptr;
    QLabel* Label_WhatsNew = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* ButtonNoThanks = nullptr;

protected:
    void showEvent(QShowEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;
};

} // namespace lw
