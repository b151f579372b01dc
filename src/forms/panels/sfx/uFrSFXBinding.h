#pragma once
// The special-effects page bound to the running program by the composition root: its host (undo
// step, clearing and wetting, frame advance, the visualisation plane over the paper, marbling, the
// export dialog in sequence mode), the effects frame counter's events, its presets and storages, and
// what the display asks of it; and the oil-paint panel beside it.
namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

void BindSFXPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);
// The oil-paint panel: its oil switch into the settings window's oil mode, its storages.
void BindOilPaintPanel(TFormSettings& Settings);

} // namespace lw
