#pragma once
// Where the settle-paint overlay meets the rest of the program: the main window's settle action and
// power-saving park, its quick-stroke mode, the settle itself (through the main window's paint
// operations, with the file manager's busy state), the brush panel's switch, countdown bar and
// settling-timer button, the settings window's settling-timer button, layer removal, the tool-window
// toggler and the "_extra" settings file. Part of the program's composition at start-up, after the
// settings window is initialised; the returned guard writes the overlay's placement and sliders into
// the "_extra" file (the settings window saves it as it goes) and unbinds everything it bound.
#include <memory>

namespace lw {

class TFormHUDSettlePaint;
class TFormMain;
class TFormSettings;
class TModPaintSim;

[[nodiscard]] std::shared_ptr<void> BindSettleOverlay(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim,
                                                      TFormHUDSettlePaint& Form);

} // namespace lw
