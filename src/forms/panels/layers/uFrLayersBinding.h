#pragma once
// The layers page, its layer list and the painting, bound together by the composition root: the
// page's and the list's hosts, the layer operations' callbacks into the list, the display's
// questions about the list, the thumbnails' render rule and the page's after-restore steps.
namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

void BindLayersPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

} // namespace lw
