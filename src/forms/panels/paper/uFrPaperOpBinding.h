#pragma once
// The paper-operations page and the paper-tilt thumbnail, bound by the composition root: the page's
// host (paper dryer, wet-area lock, settle and lift, quarter mode, tilt controller), the main window's
// actions and the K key, the playback of 'm', 'k' and 't', the readers of the page's buttons, and the
// thumbnail's gravity, recorder and moisture textures.
namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

void BindPaperOpPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

} // namespace lw
