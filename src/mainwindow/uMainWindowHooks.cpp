// The main window's host entries that are still empty. An empty entry answers neutrally (its comment in
// uMainWindow.h says how); the program's self-check names the issue that fills each.
#include "uMainWindow.h"
#include "uMainWindowHookQuery.h"

namespace lw {

std::vector<std::string> TMainWindow::EmptyHostHooks() const {
    return EmptyMainWindowEntries(Host);
}

} // namespace lw
