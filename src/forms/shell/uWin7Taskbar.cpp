/*
 * Keeps one owned taskbar object in a function-local static and forwards progress to it; while the
 * slot is empty, the progress functions return false.
 */
#include "uWin7Taskbar.h"

#include <exception>

namespace lw {

namespace {
std::unique_ptr<TTaskbar>& Shared() {
    static std::unique_ptr<TTaskbar> taskbar;
    return taskbar;
}
} // namespace

void CreateTaskbar(QWidget*) {}

void FreeTaskbar() {
    try {
        Shared().reset();
    } catch (const std::exception&) {
    }
}

void SetSharedTaskbar(std::unique_ptr<TTaskbar> Taskbar) {
    FreeTaskbar();
    Shared() = std::move(Taskbar);
}

TTaskbar* SharedTaskbar() {
    return Shared().get();
}

bool SetTaskbarProgressState(int State) {
    if (!Shared()) return false;
    Shared()->SetProgressState(State);
    return true;
}

bool SetTaskbarProgress(int Value, int Max) {
    if (!Shared()) return false;
    // The state goes first, so that a value reported after an error or a pause shows as ordinary
    // progress.
    Shared()->SetProgressState(tpsNormal);
    Shared()->SetProgress(Value, Max);
    return true;
}

} // namespace lw
