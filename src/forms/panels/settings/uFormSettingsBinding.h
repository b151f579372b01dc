#pragma once
// Where the settings window meets the main window and the simulation: the main window's and the
// engine's settings-window entries call the panel, and the panel's host entries reach the main
// window. Part of the program's composition at start-up.
namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

void BindSettingsWindow(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);
// Shows the main window and the panel beside it; on a first run the panel takes the right edge of
// the screen and the main window moves to the left edge, narrowed where it would reach the panel.
void ShowSettingsBesideMain(TFormMain& Main, TFormSettings& Settings, bool FirstRun);

} // namespace lw
