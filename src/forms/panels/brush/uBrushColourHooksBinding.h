#pragma once

namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

// The composition root's binding of what the brush and colour panels ask of each other, of the paper
// panel and of the brush's display: a colour pick releases the eraser and "Translate", the tag colour
// colours the brush ring, the deposit colour follows the gradient, the size and water hints show near
// the brush, the sprayer's aim follows "Dispersion". Call after both panels are bound.
void BindBrushColourHooks(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

} // namespace lw
