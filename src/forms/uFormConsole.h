#pragma once
// The debug console's window: the coloured log, the solver-data view, the status bar and the debug
// options menu over the headless TConsole model. Its one-second timer moves the lines other threads
// handed over into the log.
#include <QWidget>

#include "uConsole.h"

class QTextEdit;
class QStatusBar;
class QLabel;
class QMenu;
class QTimer;
class QAction;

namespace lw {

class TFormConsole : public QWidget {
    Q_OBJECT
public:
    // The view of Model (not owned; it outlives the window).
    explicit TFormConsole(TConsole& Model, QWidget* Parent = nullptr);
    ~TFormConsole() override;

    TConsole& Model() { return FModel; }
    bool DebugWMPointerMode() const;
    // The console has the input focus in the active window of this program.
    bool FormInFocus() const;
    void HideAtScreenEdge();
    void Reveal();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnModelChange(TConsoleChange C);
    void AppendLine(const TConsoleLine& L);
    void Rebuild();
    void UpdateSolverTimer();

    TConsole& FModel;
    QTextEdit* FMemo;
    QTextEdit* FOptData;
    QStatusBar* FStatusBar;
    QLabel* FSlot0;
    QMenu* FMenu;
    QAction *FDebugForces, *FDebugOptData, *FPowerNotifications, *FWMPointer;
    QTimer* FTimerBuffer;
    QTimer* FTimerRealtime;
};

} // namespace lw
