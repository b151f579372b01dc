#pragma once
// The progress shown on the main window's taskbar button. The desktops this program runs on give an
// application no such button to draw on, so no taskbar exists unless one is installed (tests install a
// recording one): every function then reports false and does nothing.
//
// Main thread only.
#include <memory>

class QWidget;

namespace lw {

enum TTaskbarProgressState : int {
    tpsNone = 0,
    tpsIndeterminate = 1,
    tpsNormal = 2,
    tpsError = 3,
    tpsPaused = 4
};

class TTaskbar {
public:
    virtual ~TTaskbar() = default;
    virtual void SetProgressState(int State) = 0;
    virtual void SetProgress(int Value, int Max) = 0;
};

// Made once by the main window while it is created: there is no taskbar button here, so none is made.
void CreateTaskbar(QWidget* MainForm);
// Drops the shared taskbar (an error while it goes is swallowed).
void FreeTaskbar();
// Installs a taskbar (replacing any); nullptr is the same as FreeTaskbar.
void SetSharedTaskbar(std::unique_ptr<TTaskbar> Taskbar);
TTaskbar* SharedTaskbar();

// False when no taskbar exists, else true.
bool SetTaskbarProgressState(int State);
// State normal with the value out of Max; false when no taskbar exists.
bool SetTaskbarProgress(int Value, int Max);

} // namespace lw
