#pragma once
// The brush-pen sensor in the running program: loads its library after the main window's
// initialisation (TMainWindow::StartBrushPen), polls it with the input manager, tells it when input
// rests, gives it the system mouse for contacts over the interface, and lets the panels read it.
namespace lw {

class TFormMain;
class TFormSettings;
class TInputManager;

// The device's side: the input manager's poll and idle, the system mouse, the interface check and
// the canvas's client coordinates.
void BindBrushPenDevice(TFormMain& Main, TInputManager& Input);
// BindBrushPenDevice, the panels' readers, then the library's start-up; true when it loaded.
bool BindBrushPen(TFormMain& Main, TFormSettings& Settings, TInputManager& Input);

} // namespace lw
