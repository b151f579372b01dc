// The paper dryer's and the effects frame counter's part of the composition root.
#include "uCacheCompositing.h"
#include "uConsole.h"
#include "uPaintSim.h"
#include "uSimComposition.h"
#include "uSimFlowPasses.h"
#include "uSimMisc.h"
#include "uSimStepper.h"
#include "uUndoManager.h"
#include "uVisShaders.h"

namespace lw {

namespace {
glm::vec4 Vec(const std::array<float, 4>& a) {
    return {a[0], a[1], a[2], a[3]};
}
} // namespace

void TSimComposition::BindPaperDryerAndEffects() {
    TModPaintSim& sim = FSim;
    if (TPaperDryer* d = PaperDryer) {
        TPaperDryerHost& h = d->Host;
        h.Step = [] { SimStepper.Step(0.0, false); };
        h.SaveUndo = [] {
            if (UndoManager)
                UndoManager->SaveToUndo(
                    true, MakeUndoOperation(uaActiveLayerSanSP, kWholeTextureRect, true, qtUndefined, 0),
                    false);
        };
        // The module's record hook appends only while a recording runs.
        h.RecordCommand = [&sim](char c, const std::vector<float>& p) { sim.RecordCommand(c, p); };
        h.SetDryingFlash = [this, &sim](bool on) {
            if (sim.FDryingFlashOn == on) return;
            sim.FDryingFlashOn = on;
            if (sim.Initialized() && CacheDisplayHost.CacheCompositeMaterial) UpdateCacheCompositeShader(sim);
            if (OnDryingFlashChanged) OnDryingFlashChanged();
        };
        h.ConsoleLine = [](const std::string& t) {
            if (Console) Console->Display(t);
        };
        // Playing is the stroke recorder's; its binding sets it.

        TSimStepperHost& s = SimStepper.Host;
        s.DryerProgress = [] {
            if (PaperDryer) PaperDryer->OnProgressSimluation();
        };
        s.DryerApplyingMoisture = [] { return PaperDryer && PaperDryer->IsApplyingMoistureDelta(); };
        s.DryCompletely = [](bool record) {
            if (PaperDryer) PaperDryer->DryCompletely(record);
        };
        CacheDisplayHost.PaperDryerDrying = [] { return PaperDryer && PaperDryer->DryingInProgress(); };
        if (TSimFlowPasses* f = sim.FlowPasses()) {
            f->Host.DryingState = [] { return PaperDryer ? PaperDryer->DryingState() : dsNone; };
            f->Host.MoistureDelta = [] { return PaperDryer ? PaperDryer->GetMoistureDelta() : 0.0f; };
        }
        VisDisplayHost.WetWholePaper = [] {
            if (PaperDryer) PaperDryer->WetWholePaper();
        };
    }

    // The effects frame counter.
    SimStepper.Host.SFXTick = [] { SFXMan.Tick(); };
    if (TSimFlowPasses* f = sim.FlowPasses()) {
        TFlowPassHost& h = f->Host;
        h.SFXActive = [] { return SFXMan.IsActive(); };
        h.SFXSourceSink = [] { return Vec(SFXMan.GetSourceSinkChannelArray()); };
        h.SFXBlockChannel = [] { return Vec(SFXMan.GetChannelArray(siBlock)); };
        h.SFXChannel1Multiplier = [] { return SFXMan.GetMultiplier(siSink); };
        h.SFXShouldApplySrcColMap = [] { return SFXMan.ShouldApplySrcColMap(); };
    }
    VisDisplayHost.SFXMapLoaded = [] { return SFXMan.SFXMapTextureLoaded; };
    // The oil panel's rows, read at every draw of the oil visualisation.
    VisDisplayHost.OilPaint = [&sim] { return OilPaintValuesOf(sim.Settings); };
    VisDisplayHost.SFXColorMapLoaded = [] { return SFXMan.SrcColMapTextureLoaded; };
    VisDisplayHost.SFXChannel2 = [] { return Vec(SFXMan.GetChannelArray(siBlock)); };
    VisDisplayHost.SFXSourceSink = [] { return Vec(SFXMan.GetSourceSinkChannelArray()); };
    // The dry-paper event: the paper dries at once. The main window adds its leave-idle through
    // OnDryPaperResetIdle; the effects panel binds the tick, reset and control-code events.
    SFXMan.SetOnDryPaper([this] {
        if (OnDryPaperResetIdle) OnDryPaperResetIdle();
        if (PaperDryer) PaperDryer->DryCompletely();
    });
}

} // namespace lw
