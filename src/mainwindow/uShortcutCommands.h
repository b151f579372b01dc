#pragma once
// What the shortcut commands do to the main window (the dispatcher of uShortcuts.h raises them): the
// window's actions by name, the panels through TPanelCommands, the brush head and its loading. The
// composition root binds it as the setup's OnCommand. Main thread only.
#include "uShortcuts.h"

namespace lw {

class TMainWindow;

// Runs a raised command (the held commands only set their flags, which the dispatcher did); any
// command but saNone wakes the window.
void RunShortcutCommand(TMainWindow& W, const TShortcutSetupHost& Host, TShortcutAssigment A, bool Pressed);

} // namespace lw
