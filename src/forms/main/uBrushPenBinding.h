#pragma once
// The brush-pen sensor in the running program: loads its library after the main window's
// initialisation (TMainWindow::StartBrushPen), polls it with the input manager, tells it when input
// rests, gives it the system mouse for contacts over the interface, and lets the panels read it.
#include <cstdint>
#include <string>

namespace lw {

class TFormMain;
class TFormSettings;
class TInputManager;

// The device's side: the input manager's poll and idle, the system mouse, the interface check and
// the canvas's client coordinates.
void BindBrushPenDevice(TFormMain& Main, TInputManager& Input);
// The device's log: in debug mode the debug console (with the colour code), else a brush-pen log
// window of the main window's own, made and shown with the first line. Nothing before the settings
// window exists. aShowDeltaTime is accepted and not used.
void LogBrushPen(TFormMain& Main, const std::string& aMsg, bool aShowDeltaTime, uint8_t aColorCode);
// The log window shown (made on first use) or hidden ("Logging" on the brush-pen group's debug page).
void ShowBrushPenLog(TFormMain& Main, bool Shown);
// The manager's contact events to the main window's brush-pen handlers, with their labels, actions
// and eraser; the device's log.
void BindBrushPenEvents(TFormMain& Main, TFormSettings& Settings);
// BindBrushPenDevice, the panels' readers, the events, then the library's start-up (the big brush's
// size and the switch's handler once it loaded); true when it loaded.
bool BindBrushPen(TFormMain& Main, TFormSettings& Settings, TInputManager& Input);

} // namespace lw
