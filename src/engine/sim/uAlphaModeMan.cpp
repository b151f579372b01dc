/*
 * Holds the program's alpha mode, passes it on to the brush loading and converts stored paint on
 * the GPU. A mode change is stored first, then applied to the brush loading, then announced. The
 * multiply and unmultiply operations change only pixels and leave the mode as it is, while the
 * RGBA conversion changes the pixels and then the mode.
 */
#include "uAlphaModeMan.h"

#include <algorithm>

#include "GLMatLibPingPong.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uLibLoading.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimBase.h"
#include "uSimLayers.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uHookCall.h"

namespace lw {

TAlphaModeMan AlphaModeMan;

namespace {

bool Premultiplied(TArtworkAlphaMode m) {
    return m == laPreMultipliedRGBA || m == laRGBAPMOnlyForWetPaint;
}

} // namespace

void TAlphaModeMan::ApplyTo(TBrushLoading& loading) const {
    loading.PreMultiplyAlphaMode = Premultiplied(FAlphaMode);
    loading.ArtworkAlphaMode = FAlphaMode;
}

void TAlphaModeMan::SetAlphaMode(TArtworkAlphaMode mode) {
    // Setting the present mode raises no event, so a listener that sets the same mode again cannot
    // loop.
    if (mode == FAlphaMode) return;
    FAlphaMode = mode;
    if (BrushHead && BrushHead->BrushLoading) ApplyTo(*BrushHead->BrushLoading);
    if (FOnChange) FOnChange(nullptr);
}

void TAlphaModeMan::MultiplyAlpha(bool inverse) {
    if (!Paper || !Paper->LayerManager || !TexOp) return;
    const TActiveLayerMLPPSet s = Paper->LayerManager->ActiveMLPPSet();
    const TMultiplyAlphaMode mode = inverse ? maInverveMultiplyAlpha : maMultiplyAlpha;
    auto one = [mode](TGLMatLibPingPong* set, const char* name) {
        if (!set) return;
        const int i = set->IndexOf(name);
        TexOp->MultiplyAlpha(*set->PingTex(i), mode);
        // The result is written to ping, so pong must take a copy or the two sides would hold
        // different alpha.
        set->CopyPingToPong(i);
    };
    one(s.PaintMap, "PaintMap");
    one(s.DryPaint, "DryPaintMap");
}

void TAlphaModeMan::MultiplyAlphaPaintMaps() {
    MultiplyAlpha(false);
}
void TAlphaModeMan::UnmultiplyAlphaPaintMaps() {
    MultiplyAlpha(true);
}

void TAlphaModeMan::ConvertToRGBA(float value) {
    TModPaintSim* sim = ModPaintSim;
    if (!sim || !Paper) return;
    const TLayerOpsHooks& h = sim->LayerOps;
    if (h.ScreenHint) h.ScreenHint(_("Converting to RGBA mode..."));
    TWaitCursorHook wait(h.WaitCursor);
    // The undo step has to be saved before the conversion, while the layers still hold their old
    // colour.
    if (UndoManager) {
        TUndoOperation op;
        op.ActionType = uaToRGBAMode;
        op.WholeDryMask = true;
        UndoManager->SaveToUndo(true, op, true);
    }
    if (h.RenderNow) h.RenderNow();
    if (CacheManager) CacheManager->UpdateAllCache();
    if (ProcessMessagesHandler) ProcessMessagesHandler();
    sim->ConvertFormatToRGBA(value);
    // The mode follows the pixels, so listeners hear of the change only after the stored colour
    // has been converted. If the mode was already laPreMultipliedRGBA, this call raises nothing.
    SetAlphaMode(laPreMultipliedRGBA);
    if (CacheManager) CacheManager->SetDirtyByContent(true);
    if (h.ScreenHintDone) h.ScreenHintDone(_("RGBA conversion done"));
}

} // namespace lw
