#pragma once
// Menu items and groups of the settings window that follow another part of the program: the
// "Separate Windows" menu's Console item shows and closes the debug console and is ticked while it
// shows; the App Menu's file actions are disabled while a file operation runs in the background;
// Paste is enabled while the clipboard holds what it takes, checked at each change of the clipboard;
// the panel and its separate pages fade where they cover the main window once the pointer has been
// on the canvas for a moment, and wait for the stroke's end before they roll out.
// Part of the program's composition at start-up; main thread only.
namespace lw {

class TFormConsole;
class TFormMain;
class TFormSettings;

void BindConsoleMenuItem(TFormSettings& Settings, TFormConsole& Console);
void BindFileBusyToActionBar(TFormSettings& Settings);
void BindPasteEnabled(TFormMain& Main, TFormSettings& Settings);
void BindPanelHover(TFormMain& Main, TFormSettings& Settings);

} // namespace lw
