#pragma once

namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

// The composition root's binding of the main window's small neighbours' questions whose owners are
// built: the canvas after a layer or paint operation, the brush pose's fader question, the tilt
// thumbnail's monitor resolution, the whole-view window's main window, storage and console, the
// keys' debug lines and the settings window's content-dirty mark.
void BindWindowHooks(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

} // namespace lw
