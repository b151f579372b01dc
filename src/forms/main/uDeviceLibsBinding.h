#pragma once
// The devices behind their own libraries, bound into the program: the dial's events and its pause
// around console lines, the frame loop's dial, colour-capture and hand-tracking steps, the settings
// window's dial switch, and the hand-tracking console opened from the developer page.
//
// Main thread only.
#include <memory>

namespace lw {

class TFormMain;
class TFormSettings;
class TInputManager;

// Before the input manager's initialisation (its failing dial start reaches the window).
std::shared_ptr<void> BindDialEvents(TFormMain& Main, TInputManager& Input);
// After the settings window's restore.
std::shared_ptr<void> BindDeviceLibraries(TFormMain& Main, TFormSettings& Settings, TInputManager& Input);

} // namespace lw
