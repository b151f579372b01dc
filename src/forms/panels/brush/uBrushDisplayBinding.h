#pragma once
#include <functional>

namespace lw {

class TBrushUILevel;
class TBrushVisuals;
class TFormMain;
class TFormSettings;
class TModPaintSim;

// The display level's brush parameter change: the scene object that marks the brush top follows the
// current handle model and the level at once, then the main window shows the brush (moved to the
// view's centre when asked).
void BindBrushDisplayLevel(TBrushUILevel& Level, TBrushVisuals& Visuals,
                           std::function<void(bool moveToScreenCenter)> OnBrushParamChange);

// The composition root's binding of the brush's display: the brush panel's and the engine's brush
// parameter changes show the brush at once in the view's centre; the brush visuals read the chosen
// detail level, show the system pointer while the brush is faded out and give the shadow its alpha;
// the display level gives the screen cache its brush layer. Call after the App Menu page is bound.
void BindBrushDisplay(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

} // namespace lw
