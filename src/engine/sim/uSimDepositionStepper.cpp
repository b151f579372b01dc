// Ties the deposition passes and the frame stepper together (kept apart from the paper's header,
// which cannot yet be included with the brush surface's).
#include "uSimDeposition.h"
#include "uSimStepper.h"

namespace lw {

void TSimDeposition::BindStepper(TSimStepper& stepper) {
    Host.DryOnDry = [&stepper] { return stepper.DepositionState == dsDryOnDry; };
    Host.FrameTime = [&stepper] { return stepper.LastDeltaTime; };
    if (!stepper.Host.FootprintWater)
        stepper.Host.FootprintWater = [this] { return CurrentFootprintWater(); };
    if (!stepper.Host.EraserActive)
        stepper.Host.EraserActive = [this] { return Host.EraserActive && Host.EraserActive(); };
}

} // namespace lw
