#pragma once
// The panels' operations the main window's keys, wheel and menus run (TPanelCommands), bound to the
// panels that exist; and the keys' window entries, bound to the Qt shell. Part of the program's
// composition at start-up (called by BindSettingsWindow, after the panels are bound).
namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

void BindPanelCommands(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

} // namespace lw
