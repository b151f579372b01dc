#pragma once
// Where the system-information window, the user console and the benchmark meet the rest of the
// program: the Help menu's "System Information...", the App Menu's Information button, the stylus
// (its packets, its pen events over the window's stylus group, its pointer messages logged in the
// user console), the shortcut dialog's game-controller reader, the usage-data module's report and
// mail, the main window's canvas size and simulation for the benchmark, the suspend-and-resume
// registration and the display orientation, the toolkit's stylus and touch devices in the device
// status, and the "bench" switch. Part of the program's composition at start-up, after the main
// window's initialisation; the returned guard unbinds everything and frees the windows.
#include <memory>

namespace lw {

class TFormMain;
class TFormSettings;
class TDialogShortcut;
class TInputManager;
class TSettingsModel;

// Settings, Model and Shortcuts may be nullptr (tests of the main window alone). Bench: the "bench"
// switch was given (the benchmark runs once the event loop turns).
[[nodiscard]] std::shared_ptr<void> BindSystemInfo(TFormMain& Main, TFormSettings* Settings, TSettingsModel* Model,
                                                   TDialogShortcut* Shortcuts, TInputManager& Input, bool Bench);

// The first-stage part (the main window's InitFirst): the display-orientation query and the
// stylus's portrait-native flag.
void BindDisplayOrientation(TInputManager& Input);

} // namespace lw
