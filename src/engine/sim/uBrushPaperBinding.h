#pragma once
// The brush's view of the paper, bound to a TPaper (see IBrushPaper), and the brush's undo steps
// bound to the undo history.
#include <functional>

#include "uBrushPaper.h"
#include "uUndoOperation.h"

namespace lw {

class TBrushHead;
class TPaper;
enum TBrushUndoKind : uint8_t;

class TPaperForBrush final : public IBrushPaper {
public:
    explicit TPaperForBrush(TPaper& paper) : FPaper(paper) {}
    float Absorbance() const override;
    TPoreParameters& PoreParameters() override;
    TDim2D DryMaskDim() const override;
    int TargetPaintMapHeight() const override;
    float RelativeScale() const override;
    TGLMatLibPingPong* ActiveDryPaint() const override;
    void ClearAfterErasing() override;
    TPaper& Paper() const { return FPaper; }

private:
    TPaper& FPaper;
};

// The undo action the history saves for a stroke of the given kind.
TUndoAction UndoActionOf(TBrushUndoKind kind);

// The head's undo hooks go to the program's UndoManager (looked up when a stroke starts or ends);
// quarter gives the quarter a stroke's step is saved for (empty: none).
void BindBrushUndo(TBrushHead& head, std::function<TQuarter()> quarter);

} // namespace lw
