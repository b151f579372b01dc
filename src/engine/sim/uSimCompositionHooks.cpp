// The engine's live hosts, for the start-up self-check of empty hooks.
#include "uAutoSettler.h"
#include "uBlurPassMan.h"
#include "uBrushHead.h"
#include "uBrushSettings.h"
#include "uCacheCompositing.h"
#include "uExtraImage.h"
#include "uFullModeStamps.h"
#include "uHookRegistry.h"
#include "uPaintSim.h"
#include "uPaintSimParticles.h"
#include "uPaper.h"
#include "uSimComposition.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimMisc.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uUndoManager.h"
#include "uUndoRestore.h"
#include "uVisShaders.h"

namespace lw {

// Hands the callback hosts of the paint simulation, its modules and the composition itself to the
// registry, which can then look them over for empty hooks. Modules reached through a pointer are
// tested first, and one that is null is passed over without any report, so the call belongs after
// they have been created. Hosts held by value or by reference need no such test.
void TSimComposition::WatchHosts(THookRegistry& r) const {
    const TModPaintSim& sim = FSim;
    r.Watch(sim.Host);
    r.Watch(sim.LayerOps);
    r.Watch(sim.TexOpHost);
    r.Watch(sim.ExtraImageOps);
    // This list is written by hand: a module that gains a host needs its own line here, with a
    // null test if it is optional.
    if (sim.Deposition()) r.Watch(sim.Deposition()->Host);
    if (sim.FlowPasses()) r.Watch(sim.FlowPasses()->Host);
    if (sim.StrokeEvents()) r.Watch(sim.StrokeEvents()->Host);
    if (sim.UndoRestore()) r.Watch(sim.UndoRestore()->Hooks);
    if (sim.Particles()) r.Watch(sim.Particles()->Host);
    if (sim.BrushSettings()) r.Watch(sim.BrushSettings()->Host());
    if (Paper) r.Watch(Paper->ArtworkInfoLinks);
    if (BrushHead) r.Watch(BrushHead->Host);
    if (UndoManager) r.Watch(UndoManager->MainWindow);
    if (PaperDryer) r.Watch(PaperDryer->Host);
    if (FColorBlur) r.Watch(FColorBlur->Host);
    if (FStampPasses) r.Watch(FStampPasses->Host);
    r.Watch(PaperTextures.Hooks);
    r.Watch(PaperMat.Hooks);
    r.Watch(Layers.Hooks);
    r.Watch(Colors.Hooks);
    r.Watch(RGBASwitch.Hooks);
    r.Watch(SimStepper.Host);
    r.Watch(SettleOverlay.Host);
    r.Watch(CacheDisplayHost);
    r.Watch(VisDisplayHost);
    r.Watch(ExtraImageHost);
}

} // namespace lw
