// The paint settler's and the paint lifter's part of the composition root.
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimComposition.h"
#include "uSimFlowPasses.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uUndoManager.h"

namespace lw {

void TSimComposition::BindSettlerAndLifter() {
    TModPaintSim& sim = FSim;
    if (TSimFlowPasses* f = sim.FlowPasses())
        f->Host.SettlerVector = [] { return PaintSettler ? PaintSettler->SettlerVector() : glm::vec4(0.0f); };
    SimStepper.Host.SettlerResetAutoRegional = [] {
        if (PaintSettler) PaintSettler->ResetAutoRegionalInitFlag();
    };
    if (TModuleFramePasses* p = sim.FramePasses())
        p->OnPaintLiftProgress = [](int32_t frame) {
            if (PaintLifter) PaintLifter->ProgressLift(frame);
        };
    if (TSimStrokeEvents* s = sim.StrokeEvents())
        s->Host.MaskOutSettledPaint = [](bool saveUndo) {
            if (PaintLifter) PaintLifter->FBMaskOutSettledPaint(saveUndo);
        };
    sim.LayerOps.SettleTopLayer = [] {
        if (PaintSettler) PaintSettler->SettlePaint(1.0f, false, false);
    };
    if (UndoManager) {
        UndoManager->OnDoSettlePaint = [](float degree) {
            if (PaintSettler) PaintSettler->SettlePaint(degree, false, false);
        };
        UndoManager->OnDoLiftPaint = [](float degree) {
            if (PaintLifter) PaintLifter->Rewet(true, degree, false);
        };
    }
    if (TPaintLifter* l = sim.Lifter())
        l->OnAfterLiftPaint = [&sim](TPaintLifter*) {
            if (sim.Host.MarkCachesDirtyByContent) sim.Host.MarkCachesDirtyByContent();
        };
    if (Paper) {
        TSimServices& services = Paper->LayerManager->Services;
        services.SettleActivePaint = [] {
            if (PaintSettler) PaintSettler->SettlePaint(1.0f, false, false);
        };
        services.StepOnce = [] { SimStepper.Step(0.0, false); };
    }
}

} // namespace lw
