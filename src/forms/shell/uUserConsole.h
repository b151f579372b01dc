#pragma once
// The user console: a second, simpler log window, where the pen's data stream is written while the
// user moves the pen over the canvas. A floating tool panel (it rolls up and fades like the others)
// over a console model of its own: no time stamps, colour codes 1 to 7 as the debug console's and
// any other code black, no version line. Its pop-up menu has Clear and Copy; the panel menu keeps
// only its fade items. Size, place and fade degree are kept under its own section of the placement
// storage; a stored place off every screen is brought back onto one.
//
// Main thread only.
#include <QPointer>

#include <memory>

#include "uConsole.h"
#include "uFormDockableRollUp.h"

class QMenu;
class QStatusBar;
class QLabel;
class QTextEdit;
class QTimer;

namespace lw {

class TUserConsole : public TFormDockableRollUp {
    Q_OBJECT
public:
    explicit TUserConsole(QWidget* Owner = nullptr);
    ~TUserConsole() override;

    TConsole& Model() { return FModel; }
    // A line without time stamp: colour codes 1 to 7 as the debug console's, 8 and any other black.
    void Display(const std::string& Msg, uint8_t colorCode = 0, bool NoDuplicate = false);
    // The placement storage (nullptr: nothing is kept); restores size, place and fade.
    void Init(TPanelStorage* Storage);
    // The status bar's first panel.
    void SetStatus(const QString& Text);
    QString Status() const;
    QTextEdit* Memo() const { return FMemo; }
    // The alpha the window is drawn with, from the fade degree (255 off).
    int AppliedAlpha() const { return FAppliedAlpha; }

protected:
    void closeEvent(QCloseEvent* E) override;

private:
    void ApplyAlpha();
    void OnModelChange(TConsoleChange C);
    void Rebuild();

    TConsole FModel;
    QTextEdit* FMemo;
    QStatusBar* FStatusBar;
    QLabel* FStatus0;
    QMenu* FPopupMenu;
    QTimer* FTimerBuffer;
    int FAppliedAlpha = 255;
};

// The one user console, once created (nullptr before and after).
TUserConsole* UserConsole();
// Creates it on first use with Storage (later calls return the one there is).
TUserConsole* EnsureUserConsole(TPanelStorage* Storage, QWidget* Owner = nullptr);
void FreeUserConsole();

} // namespace lw
