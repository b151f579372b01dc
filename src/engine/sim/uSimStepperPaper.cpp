// The stepper's reads of the program-wide paper, kept in their own unit: the paper's header and the
// brush surface's header cannot be included together yet (both define TPoreParameters).
#include "GLMatLibPingPong.h"
#include "uPaper.h"
#include "uSimLayers.h"

namespace lw::detail {

bool StepperPaperBusy() {
    return Paper && Paper->IsBusy();
}

TDim2D StepperPaintDim() {
    return Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{0, 0};
}

TDim2D StepperDryMaskDim() {
    return Paper ? Paper->PaintSimDimensons.GetDryMaskDim() : TDim2D{0, 0};
}

TGLMaterialLibrary* StepperPaintMapLib(bool ping) {
    if (!Paper || !Paper->LayerManager->Initialized()) return nullptr;
    TGLMatLibPingPong* pm = Paper->LayerManager->ActiveMLPPSet().PaintMap;
    return ping ? pm->RawPing() : pm->RawPong();
}

} // namespace lw::detail
