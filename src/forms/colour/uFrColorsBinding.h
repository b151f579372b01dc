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
// The pans' neighbours (uFrColorsPansBinding.cpp): a captured colour ("-c RRGGBB", pasted hex
// text, the colour-capture device) becomes a pan and is dipped onto the brush; the start page, the
// brush panel's eraser and the brush-pen switch reach the pans page and the simple layout.
void BindColorPans(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model);
// A captured colour, as the main window takes it: the user level goes to 1 from 0, the panel shows
// its pans, and unless the colour is the first pan's it becomes a pan and the brush dips into the
// first pans by the capture mode. Channels are clamped to 0..255.
void OnColorCapture(TFormMain& Main, TFormSettings& Settings, int R, int G, int B, int CaptureMode);

} // namespace lw
