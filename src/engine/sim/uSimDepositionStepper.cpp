// Ties the deposition passes and the frame stepper together (kept apart from the paper's header,
// which cannot yet be included with the brush surface's).
#include "uPaintSim.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimStepper.h"

namespace lw {

// Links the stepper and the passes through callbacks that read live values at each call: the
// passes take deposition state and frame time from the stepper and give it footprint water and
// eraser state. The callbacks hold references, so both sides must outlive their use.
void TSimDeposition::BindStepper(TSimStepper& stepper) {
    Host.DryOnDry = [&stepper] { return stepper.DepositionState == dsDryOnDry; };
    Host.FrameTime = [&stepper] { return stepper.LastDeltaTime; };
    if (!stepper.Host.FootprintWater)
        stepper.Host.FootprintWater = [this] { return CurrentFootprintWater(); };
    // Host.EraserActive is looked up at call time, so it may be set after binding; while empty it
    // counts as not erasing.
    if (!stepper.Host.EraserActive)
        stepper.Host.EraserActive = [this] { return Host.EraserActive && Host.EraserActive(); };
}

} // namespace lw

namespace lw {

void ConnectSimStepper(TSimStepper& stepper, TModPaintSim& sim, TSimDeposition& deposition,
                       TSimFlowPasses* flow) {
    deposition.BindStepper(stepper);
    sim.Host.StepperFrameBody = [&stepper] { stepper.StepFrame(0.0, true); };
    if (!flow) return;
    TFlowPassHost& h = flow->Host;
    h.FrameCount = [&stepper] { return stepper.FrameCount; };
    h.WetAreaLock = [&stepper] { return stepper.WetAreaLock; };
    h.SlowFrame = [&stepper] { return stepper.SlowFrame; };
    h.ClearSlowFrame = [&stepper] { stepper.SlowFrame = false; };
    h.AdvectionScheme = [&stepper] { return stepper.AdvectionScheme; };
    h.ApplyScissorBox = [&stepper](TGLFBORenderer& fbo) { stepper.ApplyScissorBox(fbo); };
    // Copied here, not looked up later: a stepper CtrlPressed set after this call does not reach
    // the flow passes.
    if (!h.CtrlPressed && stepper.Host.CtrlPressed) h.CtrlPressed = stepper.Host.CtrlPressed;
}

} // namespace lw
