#pragma once
// The layers page, its layer list and the painting, bound together by the composition root: the
// page's and the list's hosts, the layer operations' callbacks into the list, the display's
// questions about the list, the thumbnails' render rule and the page's after-restore steps.
namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;
class TExtraImage;
struct TDim2D;

void BindLayersPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);
// The extra images alone rendered into Image's own texture at Dim through the snapshotter (the
// picture panels' re-render into the paper's format): every layer at 0, no paper texture or colour,
// Image's toggle 2 and the others 0; the toggles and flags go back however the render ends.
bool RenderExtraImagesInto(TModPaintSim& Sim, TExtraImage& Image, TDim2D Dim);

} // namespace lw
