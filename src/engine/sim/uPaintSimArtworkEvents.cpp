// The simulation's part in saving and loading an artwork.
#include "GLMatLibPingPong.h"
#include "uBrushHead.h"
#include "uPaintSim.h"
#include "uPaper.h"

namespace lw {

namespace {
// A null return covers every case where nothing needs converting: no paper or brush head, another
// brush mode, or a set without DryPaintMap. Both handlers then do nothing.
TGLMatLibPingPong* ActiveDryPaint() {
    if (!Paper || !Paper->LayerManager || !BrushHead || !BrushHead->InPigmentAdjustmentOrBlenderModes())
        return nullptr;
    TGLMatLibPingPong* set = Paper->LayerManager->ActiveMLPPSet().DryPaint;
    return set && set->IndexOf("DryPaintMap") >= 0 ? set : nullptr;
}
} // namespace

void TModPaintSim::OnBeforeArtworkFileIO() {
    if (TGLMatLibPingPong* set = ActiveDryPaint()) set->ConvertToFormat("DryPaintMap", tfRGBA);
}

void TModPaintSim::OnAfterArtworkFileIO() {
    // Mode and set are looked up afresh here, so the map goes back to the temporary format only if
    // they still qualify after the file work.
    if (TGLMatLibPingPong* set = ActiveDryPaint())
        set->ConvertToFormat("DryPaintMap", FPigmentAdjustmentTempTexFormat);
}

} // namespace lw
