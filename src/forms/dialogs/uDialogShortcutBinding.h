#pragma once
// The shortcut dialog in the running program: its logic's neighbours (the main window's actions, the
// clear, the joystick handler, the middle-button menu, the settings window's barrel box), the main
// window's remote keys and right click, the keys and mouse buttons that raise rows (browser, mail
// and media keys, the mouse's back and forward buttons, the pen's top-button keys), the settings
// window's "Shortcuts" button, and the file "Shortcuts.cfg" read now.
//
// Call after the main window's Init (its HUD, cursor manager and pointer logic exist). The returned
// object keeps the key and mouse filter; free it before the main window.
#include <memory>

namespace lw {

class TDialogShortcut;
class TFormMain;
class TFormSettings;
class TSettingsModel;

std::shared_ptr<void> BindShortcutDialog(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model,
                                         TDialogShortcut& Dialog);

} // namespace lw
