#pragma once
// The main window's touch handling and gravity sensor bound into the program: the settings window's
// view buttons go up at a touch, the one-finger mode shows its controls, the gravity sensor tilts the
// paper-tilt thumbnail, warns once when it cannot start, pauses with the other sensors and feeds the
// system-information dialog and the paper panel.
//
// Main thread only.
#include <memory>

namespace lw {

class TDialogSystemSettings;
class TFormMain;
class TFormSettings;

// After the settings window, the system settings dialog and the tilt input are bound.
std::shared_ptr<void> BindTouchAndSensors(TFormMain& Main, TFormSettings& Settings,
                                          TDialogSystemSettings& SystemSettings);
// The G-sensor's use changed: the system settings would keep the screen's orientation while it is in
// use; this platform does not change the orientation, so only the console hears of it.
void GSensorInUseChanged(bool GSensorInUse);

} // namespace lw
