#pragma once
// Where the brush panel meets the main window, the simulation and playback: the engine's and the
// main window's entries that wait for the panel, the panel's own neighbours, its storages, the
// "Cycle Eraser" and "Cycle Brush Profile" actions of the Paint menu. Part of the program's
// composition at start-up (called by BindSettingsWindow).
namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

void BindBrushPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

} // namespace lw
