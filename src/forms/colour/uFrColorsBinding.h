#pragma once
// Where the colour panel meets the rest of the program, bound once at start-up: the frame loop's
// overlay entries, the simulation's loading events, the brush's wetness keys (Q and W), the main
// window's Colour menu that shows the panel in its own window, and the panel's storages.
namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;
class TSettingsModel;

void BindColorPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim, TSettingsModel& Model);
// The Colour menu's "Paint Load panel": the panel in its own window, shown and raised; the first
// time (no stored placement) beside the main window.
void ShowColorPanel(TFormMain& Main, TFormSettings& Settings);

} // namespace lw
