/*
 * Gives the brush access to a paper and to the undo history without tying it to either.
 * TPaperForBrush forwards each query to the TPaper it refers to, which must outlive it, and
 * BindBrushUndo fills the brush head's hooks with lambdas that reach the global UndoManager.
 */
#include "uBrushPaperBinding.h"

#include "GLMatLibPingPong.h"
#include "uBrushHead.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uUndoManager.h"

namespace lw {

float TPaperForBrush::Absorbance() const {
    return FPaper.Absorbance;
}

TPoreParameters& TPaperForBrush::PoreParameters() {
    return FPaper.PoreParameters;
}

TDim2D TPaperForBrush::DryMaskDim() const {
    return FPaper.PaintSimDimensons.GetDryMaskDim();
}

int TPaperForBrush::TargetPaintMapHeight() const {
    return FPaper.PaintSimDimensons.TargetPaintMapDim.Height;
}

float TPaperForBrush::RelativeScale() const {
    return FPaper.RelativeScale();
}

TGLMatLibPingPong* TPaperForBrush::ActiveDryPaint() const {
    // Before the layer manager exists there is no dry paint, and callers get null.
    if (!FPaper.LayerManager) return nullptr;
    return FPaper.LayerManager->ActiveMLPPSet().DryPaint;
}

void TPaperForBrush::ClearAfterErasing() {
    FPaper.ClearSurfaceWetness();
    FPaper.ClearSupPaintMap();
}

TUndoAction UndoActionOf(TBrushUndoKind kind) {
    switch (kind) {
    case buActiveLayer:
        return uaActiveLayer;
    case buLift:
        return uaLift;
    case buSettle:
        return uaSettle;
    case buActiveLayerSanSP:
        // Leaves the switch for the final return, which also covers a value outside the enum.
        break;
    }
    return uaActiveLayerSanSP;
}

void BindBrushUndo(TBrushHead& head, std::function<TQuarter()> quarter) {
    TBrushHeadHost& h = head.Host;
    h.UndoEnabled = [] { return UndoManager && UndoManager->Enabled(); };
    h.UndoSavesAtStrokeUp = [] { return UndoManager && UndoManager->FlagSaveUnodoOnStrokeUp; };
    // The step is saved with an empty rectangle; the area goes separately through SaveToUndoPart2
    // below. Without a manager both do nothing.
    h.SaveStrokeUndo = [quarter = std::move(quarter)](const TBrushUndoStep& step) {
        if (!UndoManager) return;
        const TUndoOperation op = MakeUndoOperation(UndoActionOf(step.Kind), TMyRect{}, step.WholeDryMask,
                                                    quarter ? quarter() : qtUndefined, 0);
        UndoManager->SaveToUndo(true, op, false);
    };
    h.SaveToUndoPart2 = [](const TMyRect& R) {
        if (UndoManager) UndoManager->SaveToUndoPart2(R);
    };
}

} // namespace lw
