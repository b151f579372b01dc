#pragma once
// What the brush reads of the paper it paints on and asks of it. The brush owns this interface; the
// simulation binds it to the program's paper (TPaperForBrush), so the brush never sees the paper's
// classes.
#include "uPoreParameters.h"
#include "uTypes.h"

namespace lw {

class TGLMatLibPingPong;

class IBrushPaper {
public:
    virtual ~IBrushPaper() = default;
    virtual float Absorbance() const = 0;
    // The tip constraint reads them; the brush panel writes two of them.
    virtual TPoreParameters& PoreParameters() = 0;
    virtual TDim2D DryMaskDim() const = 0;
    virtual int TargetPaintMapHeight() const = 0;
    virtual float RelativeScale() const = 0;
    // The active layer's dry-paint set (nullptr before the layers exist).
    virtual TGLMatLibPingPong* ActiveDryPaint() const = 0;
    // After an erasing stroke: the surface wetness and the supplementary paint go.
    virtual void ClearAfterErasing() = 0;
};

} // namespace lw
