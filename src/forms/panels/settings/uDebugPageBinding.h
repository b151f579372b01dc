#pragma once
// Binds the developer page's rows that reach the main window, the settle overlay and the file
// manager (the simulation binds its own), and the page's background colour button.
namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

void BindDebugPage(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

} // namespace lw
