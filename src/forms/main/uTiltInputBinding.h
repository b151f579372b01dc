#pragma once
// The tilt sources without a tilt pen, bound into the program: the phone tilt sensor (its readings
// reach the main thread through the event loop; the settings window's "Setup" shows its dialog;
// the main window pauses it and stops it at the end) and the brush tilt pad of the App Menu.
//
// Main thread only.
#include <memory>

namespace lw {

class TFormMain;
class TFormSettings;
class TInputManager;
class TSettingsModel;

// Before the settings window's restore (its after-restore step makes the dialog).
std::shared_ptr<void> BindTiltInput(TFormMain& Main, TFormSettings& Settings, TInputManager& Input);
// After the settings window's restore (the pad's toggle row is known by then).
std::shared_ptr<void> BindBrushTiltPad(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model);

} // namespace lw
