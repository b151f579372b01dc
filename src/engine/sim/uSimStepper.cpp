// The frame stepper: the order of the simulation passes within one frame.
#include "uSimStepper.h"

#include <chrono>
#include <exception>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uPaintSim.h"
#include "uPanelValues.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimLayers.h"
#include "uSimScene.h"

namespace lw {

namespace {

// The stepper's reads of the program-wide paper.
bool StepperPaperBusy() {
    // With no paper this reads as not busy, so a host without one is not held up.
    return Paper && Paper->IsBusy();
}

TDim2D StepperPaintDim() {
    return Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{0, 0};
}

TDim2D StepperDryMaskDim() {
    return Paper ? Paper->PaintSimDimensons.GetDryMaskDim() : TDim2D{0, 0};
}

// Null until the layer manager is initialised. Otherwise the active set's paint map gives its raw
// ping or raw pong library, whichever side the caller asks for.
TGLMaterialLibrary* StepperPaintMapLib(bool ping) {
    if (!Paper || !Paper->LayerManager->Initialized()) return nullptr;
    TGLMatLibPingPong* pm = Paper->LayerManager->ActiveMLPPSet().PaintMap;
    return ping ? pm->RawPing() : pm->RawPong();
}

} // namespace

// Default-constructed, so Module and Passes are null until a host wires them. StepFrame returns
// early while Passes is null.
TSimStepper SimStepper;

const char* DepositionStateName(TDepositionState s) {
    switch (s) {
    case dsDryOnDry:
        return "dsDryOnDry";
    case dsWetOnDry:
        return "dsWetOnDry";
    case dsDryOnWet:
        return "dsDryOnWet";
    case dsWetOnWet:
        return "dsWetOnWet";
    }
    return "?";
}

const char* SimPassName(TSimPass p) {
    switch (p) {
    case TSimPass::FootprintUpdate:
        return "FBOFootprintUpdate";
    case TSimPass::DryMaskUpdate:
        return "FBODryMaskUpdate";
    case TSimPass::WetMaskUpdate:
        return "FBOWetMaskUpdate";
    case TSimPass::ColorUpdate:
        return "FBOColorUpdate";
    case TSimPass::AdvectPass1:
        return "FBOAdvectPass1";
    case TSimPass::AdvectPass2:
        return "FBOAdvectPass2";
    case TSimPass::LBMUpdate:
        return "FBOLBMUpdate";
    case TSimPass::Stamp2D:
        return "FBOStamp2D";
    case TSimPass::Stamp2DDryPaint:
        return "FBOStamp2DDryPaint";
    }
    return "?";
}

// ---------------------------------------------------------------------------------------------------
// The module's renderers

namespace {
// The module's renderer of a pass, without a lookup by name: this runs several times a frame.
TGLFBORenderer& PassFBO(TModPaintSim& sim, TSimPass pass) {
    switch (pass) {
    case TSimPass::FootprintUpdate:
        return sim.FBOFootprintUpdate;
    case TSimPass::DryMaskUpdate:
        return sim.FBODryMaskUpdate;
    case TSimPass::WetMaskUpdate:
        return sim.FBOWetMaskUpdate;
    case TSimPass::ColorUpdate:
        return sim.FBOColorUpdate;
    case TSimPass::AdvectPass1:
        return sim.FBOAdvectPass1;
    case TSimPass::AdvectPass2:
        return sim.FBOAdvectPass2;
    case TSimPass::LBMUpdate:
        return sim.FBOLBMUpdate;
    case TSimPass::Stamp2D:
        return sim.FBOStamp2D;
    case TSimPass::Stamp2DDryPaint:
        return sim.FBOStamp2DDryPaint;
    }
    // Reached for a value outside the enum, since each named pass returned above.
    return sim.FBO(SimPassName(pass));
}
} // namespace

void TModuleFramePasses::Render(TSimPass pass) {
    TGLFBORenderer& fbo = PassFBO(FSim, pass);
    // The RenderPass hook gets the renderer when it is set; otherwise the FBO renders itself.
    if (RenderPass)
        RenderPass->Render(fbo);
    else
        fbo.Render();
}

void TModuleFramePasses::CaptureAdjusterSource() {
    if (OnCaptureAdjusterSource) OnCaptureAdjusterSource();
}

// ---------------------------------------------------------------------------------------------------
// Settings and small operations

// A stepper bound to no model (the pass-recording tests) reads each control's table default.
float TSimStepper::SettingF(TSettingsCtl id) const {
    return Settings ? Settings->Float(id) : static_cast<float>(SettingDef(id).Default);
}

bool TSimStepper::SettingB(TSettingsCtl id) const {
    return Settings ? Settings->Bool(id) : SettingDef(id).Default != 0.0;
}

// For a combo box the table default is the item index, stored as a double and cut to an integer
// here.
int32_t TSimStepper::SettingI(TSettingsCtl id) const {
    return Settings ? Settings->Index(id) : static_cast<int32_t>(SettingDef(id).Default);
}

int32_t TSimStepper::SystemModeValue() const {
    return Module ? static_cast<int32_t>(Module->SystemMode()) : FallbackSystemMode;
}
bool TSimStepper::FullMode() const {
    return SystemModeValue() == smFull;
}
bool TSimStepper::LiteMode() const {
    const int32_t m = SystemModeValue();
    return m == smLite || m == smLitePlus;
}

void TSimStepper::Init(TModPaintSim* module) {
    Module = module;
    // The stepper outlives a module: nothing of an earlier module's frames (a stroke, a lock, the
    // deposition state, the skip count) reaches the new one, so two runs from start are alike.
    // The host's fixed time step and the settings bound later stay.
    FrameCount = 0;
    AdvectionScheme = 1;
    WasStroking = StraightenCheckPending = false;
    WetAreaLock = 0;
    // With StepEnabled false, Step runs no frame until it is forced, a single frame is requested
    // or single-frame mode is switched off. One completed frame is enough to keep the loop
    // running, because EndFrame sets StepEnabled to the opposite of SingleFrameMode.
    SingleFrameMode = StepEnabled = false;
    PigmentAdjusterTime = 0.0;
    PigmentAdjusterFrames = 0;
    FluidFrame = ScissorFlow = false;
    ScissorBox = {};
    WetArea.Reset();
    Stillness.Reset();
    // No layer has a null key, so the next look for stillness treats its layer as a new one and
    // starts over.
    FStillnessKey = nullptr;
    if (module && module->PaintChange()) module->PaintChange()->Forget();
    FWetBoxOn = FExternalWrite = false;
    ScissorRects.clear();
    DepositionState = dsWetOnWet;
    BrushWet = PaperWet = DryOnDryEnabled = false;
    LastDeltaTime = 0.0;
    FrameInProgress = false;
    ColorPassEnabled = WetMaskPassEnabled = DryMaskPassEnabled = LBMPassEnabled = true;
    // The first deposit therefore renders the dry mask even when its switch is off or the brush is
    // too wet to qualify. UpdateDryMaskAsNeeded clears the request after that render.
    DryMaskUpdateRequested = true;
    FluidFrameDivisor = 1;
    SlowFrame = false;
    SlowFrameInterval = 5;
    SkipFrameCounter = 0;
    UseStripeThisFrame = FootprintAboveMainMeshThres = false;
    LastFootprintMs = LastDryMaskMs = 0.0;
    ElapsedTime = 0.0;
}

// Entering the mode stops the loop at once. RequestSingleFrame then opens it for one frame, and
// EndFrame closes it again.
void TSimStepper::SetSingleFrameProgress(bool v) {
    SingleFrameMode = v;
    StepEnabled = !v;
}

void TSimStepper::SetAdvectionScheme(uint8_t s) {
    AdvectionScheme = s;
    // Scheme 2 keeps the colour pass on the raw ping for inspection; the others render into pong.
    if (Module) Module->Scene().SetAdvectionScheme(s, StepperPaintMapLib(s == 2));
}

// Either branch recomputes the state exactly once. Switching the mode off also marks the paper
// wet, so a later switch on starts from wet paper unless SetPaperWet says otherwise; BrushWet is
// kept.
void TSimStepper::SetDryOnDryModeEnabled(bool v) {
    DryOnDryEnabled = v;
    if (!v)
        SetPaperWet(true);
    else
        UpdateDepositionState();
}

void TSimStepper::SetBrushWet(bool v) {
    BrushWet = v;
    UpdateDepositionState();
}

void TSimStepper::SetPaperWet(bool v) {
    PaperWet = v;
    UpdateDepositionState();
}

// The two wet flags count only while dry-on-dry is enabled. A wet brush on dry paper then gives
// dsWetOnDry; with the mode off the same flags give dsWetOnWet, so the wet-mask and water passes
// are not held back by the state.
void TSimStepper::UpdateDepositionState() {
    if (DryOnDryEnabled)
        DepositionState =
            BrushWet ? (PaperWet ? dsWetOnWet : dsWetOnDry) : (PaperWet ? dsDryOnWet : dsDryOnDry);
    else
        DepositionState = dsWetOnWet;
    if (Console) Console->DebugMsg(DepositionStateName(DepositionState), 3);
}

void TSimStepper::SetWetAreaLock(int32_t lock, bool record) {
    if (lock == WetAreaLock) return;
    // Only a change from a non-zero lock to 0 is a release. Going from 1 to 2 changes the lock but
    // dries nothing.
    const bool released = WetAreaLock != 0 && lock == 0;
    // Stored before the dryer is called, so anything the dryer reads from the stepper already sees
    // the lock as released.
    WetAreaLock = lock;
    if (released && Host.DryCompletely) Host.DryCompletely(record);
}

void TSimStepper::BlurPaint(int32_t count, bool scissored, bool force) {
    if (Passes) Passes->BlurPaint(count, scissored, force);
}

// Three cases: no scissor when neither source is active, the single stroke box when ScissorFlow is
// on, else the wet area's rectangles. ScissorFlow wins over the wet area, and PrepareWetArea
// leaves FWetBoxOn off in that case.
void TSimStepper::ApplyScissorBox(TGLFBORenderer& fbo) const {
    if (!ScissorFlow && !FWetBoxOn)
        fbo.DisableScissor();
    else if (ScissorFlow)
        fbo.SetScissorBox(ScissorBox);
    else
        fbo.SetScissorRects(ScissorRects);
}

void TSimStepper::BindSettings(TSettingsModel& model) {
    // Drops the earlier subscriptions first, so binding twice does not make each change apply
    // twice.
    UnbindSettings();
    Settings = &model;
    FBoundModel = &model;
    using S = TSettingsCtl;
    // Applies the control's current value if asked, then subscribes for later changes. The
    // subscription holds its own copy of the function, since it outlives this call, and it reads
    // the model through FBoundModel, so it does nothing once that is null.
    auto bind = [&](TSettingId id, std::function<void(TSettingsModel&, TSettingId)> apply, bool applyNow) {
        if (applyNow) apply(model, id);
        FSettingTokens.push_back(model.OnChange(id, [this, apply](TSettingId changed) {
            if (FBoundModel) apply(*FBoundModel, changed);
        }));
    };
    bind(
        S::CheckBox_Color_Advection_Enabled,
        [this](TSettingsModel& m, TSettingId i) { ColorPassEnabled = m.Bool(i); }, true);
    bind(
        S::CheckBox_Mask_Evolution_Enabled,
        [this](TSettingsModel& m, TSettingId i) { WetMaskPassEnabled = m.Bool(i); }, true);
    bind(
        S::CheckBox_Dry_Mask_Evolution_Enabled,
        [this](TSettingsModel& m, TSettingId i) { DryMaskPassEnabled = m.Bool(i); }, true);
    bind(
        S::CheckBox_WaterFlow_LBM_Enabled,
        [this](TSettingsModel& m, TSettingId i) { LBMPassEnabled = m.Bool(i); }, true);
    bind(
        S::CheckBox_ScissorFlow, [this](TSettingsModel& m, TSettingId i) { ScissorFlow = m.Bool(i); }, true);
    bind(
        S::FrameSlider_FlowSimFreq,
        [this](TSettingsModel& m, TSettingId i) { SetFluidFrameDivisor(m.Int(i)); }, true);
    bind(
        S::FrameSlider_WetMask_Sync_Interval,
        [this](TSettingsModel& m, TSettingId i) { SetSlowFrameInterval(m.Int(i)); }, true);
    bind(
        S::ComboBoxEx_Advection_Scheme,
        [this](TSettingsModel& m, TSettingId i) {
            // Clamped before the narrowing cast: an index of -1 would otherwise become 255. It
            // gives scheme 0 instead.
            SetAdvectionScheme(static_cast<uint8_t>(std::clamp(m.Index(i), 0, 2)));
        },
        true);
    // This control and the next are not applied at binding. Their setters do more than store a
    // switch: they would change the paper state or start and stop the loop, so they act only on a
    // real change.
    bind(
        S::CheckBox_DryOnDryModeEnabled,
        [this](TSettingsModel& m, TSettingId i) { SetDryOnDryModeEnabled(m.Bool(i)); }, false);
    bind(
        S::CheckBox_singleFrameProgress,
        [this](TSettingsModel& m, TSettingId i) { SetSingleFrameProgress(m.Bool(i)); }, false);
}

void TSimStepper::UnbindSettings() {
    // The tokens belong to the model that issued them, so they are returned to that model before
    // the pointer is cleared.
    if (FBoundModel)
        for (int t : FSettingTokens)
            FBoundModel->Unsubscribe(t);
    FSettingTokens.clear();
    FBoundModel = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// One frame

void TSimStepper::Step(double DeltaTime, bool Force) {
    // Replaced before the clock is advanced, so ElapsedTime, the particles and the frame all see
    // the same step.
    if (FixedTimeStep > 0.0) DeltaTime = FixedTimeStep;
    ElapsedTime += DeltaTime;
    // While the view is panned the clock has already moved on, but no frame runs, FrameCount
    // stands still, and the brush-loading reset and dryer calls at the end are skipped too.
    if (Is(Host.UserPanning)) {
        if (Passes) Passes->GenerateLayerSDF(0);
        return;
    }
    const bool touchPause = Module && Module->WPauseSimForTouchManipulation;
    // Force overrides a stopped loop but not a touch manipulation, which holds back forced steps
    // as well.
    if ((Force || StepEnabled) && !touchPause) {
        // The first failure skips whatever is left in this block. The two host calls after it
        // still run, as they do on a step where the simulation is stopped.
        try {
            if (Host.ParticleProgress) Host.ParticleProgress(DeltaTime);
            StepFrame(DeltaTime, false);
            // Also reached when StepFrame returned early, for instance while the skip counter runs
            // down, so the settle countdown goes on.
            if (Host.SettleOverlayTick) Host.SettleOverlayTick();
        } catch (const std::exception& e) {
            ReportGPUFailure(e);
        }
    }
    if (Host.ResetUpdating) Host.ResetUpdating();
    if (Host.DryerProgress) Host.DryerProgress();
}

void TSimStepper::RestFrame() {
    if (!StepEnabled || Is(Host.UserPanning) || (Module && Module->WPauseSimForTouchManipulation)) return;
    try {
        if (Host.SettleOverlayTick) Host.SettleOverlayTick();
    } catch (const std::exception& e) {
        // A settle the countdown started failed on the GPU: reported as a step's failure is.
        ReportGPUFailure(e);
    }
}

void TSimStepper::ReportGPUFailure(const std::exception& e) {
    if (Host.OnGPUException)
        Host.OnGPUException(e.what());
    else if (Console)
        Console->Display(std::string("Error in GPU operation: ") + e.what(), 1);
}

void TSimStepper::StepFrame(double DeltaTime, bool ForceDeposit) {
    // The host's answer takes the place of the program-wide paper. Without one, the paper is asked
    // only when a module is bound. A busy paper returns before the skip counter is touched, so
    // such frames do not use it up.
    if (Host.PaperBusy ? Host.PaperBusy() : (Module && StepperPaperBusy())) return;
    // A counter of 3 makes the next three calls return here and the fourth run. FrameCount does
    // not advance meanwhile, so the every n-th frame passes keep their phase.
    if (SkipFrameCounter > 0) {
        --SkipFrameCounter;
        return;
    }
    if (!Passes) return;
    LastDeltaTime = DeltaTime;
    FrameInProgress = true;
    // A frame that fails part-way still ends: the main window waits on FrameInProgress.
    struct TFrameEnd {
        bool& Flag;
        // Runs during unwinding as well, which covers a pass that throws; on the normal path
        // EndFrame has already cleared the flag.
        ~TFrameEnd() { Flag = false; }
    } frameEnd{FrameInProgress};

    // Must come before the stripe decision below, because it updates the stripe enable state.
    if (Host.UpdateFeibai) Host.UpdateFeibai();
    UseStripeThisFrame = FootprintAboveMainMeshThres = false;
    if (Host.ShouldUseStripe) {
        const TDim2D dryDim = StepperDryMaskDim();
        const TDim2D plane = Host.PaperPlaneSize ? Host.PaperPlaneSize() : TDim2D{10, 10};
        const auto f = Host.ShouldUseStripe(
            dryDim, plane,
            static_cast<int32_t>(std::nearbyint(SettingF(TSettingsCtl::FrameSlider_Stripe_Rect_Thres))),
            static_cast<int32_t>(
                std::nearbyint(SettingF(TSettingsCtl::FrameSlider_Stripe_Rect_Thres_MainMesh))),
            SettingF(TSettingsCtl::FrameSlider_Stripe_Mul));
        UseStripeThisFrame = f.first;
        FootprintAboveMainMeshThres = f.second;
    }
    // The stamp is compared before the deposit and taken again after it. The first call catches
    // writes by others since the stepper last looked; the second accepts the deposit's own writes.
    // Without the first, the new stamp would hide a foreign write and water outside the box would
    // be missed.
    if (Deposits(ForceDeposit)) {
        Stillness.Moved();
        NoteWetMapWrites();
        Deposit();
        KeepWetMapsStamp();
    }
    RunPasses(Is(Host.DryerApplyingMoisture), DeltaTime, ForceDeposit, ShouldSkipFluid(), DepositionState);
    EndFrame();
}

// WasStroking still holds the previous frame's value here, so a stroke gets one more deposit on
// the frame after the brush stops. ForceDeposit passes every condition, the layer move included.
bool TSimStepper::Deposits(bool ForceDeposit) const {
    if (ForceDeposit) return true;
    const bool useBuffer = Module ? Module->FUseFootprintBuffer : true;
    return (Is(Host.BrushStroking) || WasStroking || Is(Host.SprayerMode)) && useBuffer &&
           !Is(Host.MovingLayer);
}

void TSimStepper::Deposit() {
    // No ping-to-pong copy of the footprint's maps ahead of it: the footprint pass itself copies
    // ping into pong under its scissor box before it draws and copies back only that box
    // (TSimDeposition::PreparePong), so a copy of the whole map here would only repeat that work.
    const float water = Host.FootprintWater ? Host.FootprintWater() : 0.0f;
    // Water below 0.5 permits the multi-pass renders; the limit for the dry mask is lower, 0.2.
    // With water 0.3 this is true but DryQualifies is false unless the dry mask is set to update
    // at all times, so the footprint is drawn in a single pass. With 0.1 both hold.
    const bool Qualifies = water < 0.5f || Is(Host.EraserActive) || LiteMode();
    // The dry mask is rendered ahead of the footprint, and its answer also decides the footprint's
    // multi-pass.
    const bool DryQualifies = UpdateDryMaskAsNeeded(Qualifies);
    if (!Is(Host.Simple2D)) {
        // An erasing eraser touches the active paint only if the brush panel applies it there.
        // When it is not erasing the footprint is drawn regardless.
        const bool run = Is(Host.EraserErasing) ? Is(Host.ApplyToActivePaint, true) : true;
        if (run) {
            RenderFootprint(SettingB(TSettingsCtl::CheckBox_MultiPass_Footprint) && Qualifies &&
                            DryQualifies && FullMode());
            GrowWetAreaByDeposit();
        }
    }
    // Reported in the 2-D stamp modes too, where no footprint was drawn.
    if (Host.OnStrokeProgress) Host.OnStrokeProgress(Host.MotionLength ? Host.MotionLength() : 0.0f);
}

// The result says whether the deposit is dry enough, not whether a render took place: a pending
// request or an active eraser can render the mask while this returns false.
bool TSimStepper::UpdateDryMaskAsNeeded(bool Qualifies) {
    const float water = Host.FootprintWater ? Host.FootprintWater() : 0.0f;
    bool DryQualifies = water < 0.2f || SettingB(TSettingsCtl::CheckBoxAlwaysUpdateDryMask);
    if ((WetAreaLock == 1 && !Is(Host.CtrlPressed)) || Is(Host.PusherMode) || Is(Host.Simple2D))
        DryQualifies = false;
    // The eraser stands in for dryness but still obeys the pass switch. A pending request
    // overrides both.
    if ((DryMaskPassEnabled && (DryQualifies || Is(Host.EraserActive))) || DryMaskUpdateRequested) {
        RenderDryMaskUpdate(Qualifies && SettingB(TSettingsCtl::CheckBox_MultiPass_FB));
        // Cleared after the render, so a render that throws leaves the request pending for a later
        // deposit.
        DryMaskUpdateRequested = false;
    }
    return DryQualifies;
}

namespace {
// Wall time on a monotonic clock. It does not itself wait for the GPU, so it need not cover work
// still queued there.
double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

// With MultiPass the back mesh is drawn first as a render of its own, then the front mesh. Stripes
// are switched on between the two and so affect the front render alone.
void TSimStepper::RenderDryMaskUpdate(bool MultiPass) {
    const auto t0 = std::chrono::steady_clock::now();
    if (MultiPass) {
        Passes->SetBrushMeshInUse(uhBack);
        Render(TSimPass::DryMaskUpdate);
    }
    if (UseStripeThisFrame) Passes->SetTipStripeMode(usNormal);
    Passes->SetBrushMeshInUse(uhFront);
    Render(TSimPass::DryMaskUpdate);
    // Reset here so that the stripe mode does not carry over into the footprint, which picks its
    // own.
    Passes->SetTipStripeMode(usNone);
    LastDryMaskMs = MsSince(t0);
    // Comes after the mask is rendered, so the cache is rebuilt from the new mask.
    if (Is(Host.NeedsSettledPaintRefresh) && Is(Host.ApplyToSettledPaint, true) &&
        Host.RefreshSettledPaintCache)
        Host.RefreshSettledPaintCache();
}

void TSimStepper::RenderFootprint(bool MultiPass) {
    const auto t0 = std::chrono::steady_clock::now();
    // Unlike the dry mask, the multi-pass footprint draws back and front within one render call.
    Passes->SetBrushMeshInUse(MultiPass ? uhBackAndFront : uhFront);
    if (UseStripeThisFrame) Passes->SetTipStripeMode(usAA);
    Render(TSimPass::FootprintUpdate);
    // Asked after the first render, since it is that render which leaves the second pending. The
    // mesh and stripe mode stay set until both are done.
    if (Is(Host.FootprintPaintPassPending)) Render(TSimPass::FootprintUpdate);
    Passes->SetTipStripeMode(usNone);
    LastFootprintMs = MsSince(t0);
}

// A quick stroke leaves out the fluid passes to save frame time, unless the pusher or pigment
// adjuster is on or FluidFrame demands them.
bool TSimStepper::ShouldSkipFluid() const {
    return Is(Host.QuickStroke) && !Is(Host.PusherMode) && !Is(Host.PigmentAdjusterOn) && !FluidFrame;
}

void TSimStepper::RunPasses(bool DryerApplying, double DeltaTime, bool ForceDeposit, bool SkipFluid,
                            TDepositionState State) {
    // The setter already keeps this at 1 or more, but the field is public and a 0 would divide by
    // zero below.
    const int32_t interval = std::max(1, SlowFrameInterval);
    // With an interval of 5, frames 0, 5 and 10 are slow. While the dryer applies moisture the
    // even frames are slow as well, so 0, 2, 4, 5, 6, 8 and 10. Outside full mode or under a
    // wet-area lock none is.
    SlowFrame = FullMode() && WetAreaLock == 0 &&
                (FrameCount % interval == 0 || (DryerApplying && FrameCount % 2 == 0));
    // The pigment adjuster and the blender replace the fluid step: they stamp in 2-D further down,
    // in full mode.
    if (!Is(Host.PigmentAdjusterOn) && !Is(Host.BlenderOn)) FluidStep(SkipFluid, State);
    if (FullMode() && !SkipFluid) {
        if (Is(Host.BlurManagerEnabled)) Passes->BlurPassAsNeeded(FrameCount, ForceDeposit);
        if (Is(Host.PigmentAdjusterOn))
            PigmentAdjusterStep(DeltaTime, SettingF(TSettingsCtl::FrameSlider_rubber_Sync_Freq));
        if (Is(Host.BlenderOn)) BlenderStep();
        Passes->FlowMaskProgress(SettingI(TSettingsCtl::ComboBox_FlowPatternType), FrameCount);
        Passes->PaintLiftProgress(FrameCount);
    }
}

void TSimStepper::FluidStep(bool SkipFluid, TDepositionState State) {
    const int32_t divisor = std::max(1, FluidFrameDivisor);
    // A divisor of 3 runs the fluid passes on frames 0, 3 and 6. The frames between still deposit
    // and still run the full-mode passes.
    if (divisor > 1) {
        if (FrameCount % divisor == 0) FluidPasses(SkipFluid, DepositionState);
    } else {
        FluidPasses(SkipFluid, State);
    }
}

TWetAreaBox* TSimStepper::ActiveWetArea() {
    if (!Paper || !Paper->LayerManager->Initialized()) return nullptr;
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    if (!set.LBM) return nullptr;
    // Each layer's area is keyed by its water map set, so switching layers switches the box with
    // it.
    return &WetArea.For(set.LBM, StepperPaintDim());
}

void TSimStepper::GrowWetAreaByDeposit() {
    TSimDeposition* dep = Module ? Module->Deposition() : nullptr;
    TWetAreaBox* box = ActiveWetArea();
    if (!dep || !box) return;
    const TDim2D paint = StepperPaintDim();
    const TDim2D d = dep->WrittenDim();
    // No written size is known, so the deposit could be anywhere and the whole map is taken as
    // wet.
    if (d.Width <= 0 || d.Height <= 0) {
        box->MarkWhole(paint);
        return;
    }
    // The footprint's map may be the smaller lattice: cover every paint texel its rectangle touches.
    const double sx = static_cast<double>(paint.Width) / d.Width, sy = static_cast<double>(paint.Height) / d.Height;
    const TMyRect& r = dep->WrittenRect();
    // The low edges round down and the high edges up. With 1000 paint texels over 300 written
    // ones, the scale is 3.33 and a span of 10 to 11 becomes 33 to 37, which loses no partly
    // covered texel.
    box->Grow({static_cast<int32_t>(std::floor(r.Left * sx)), static_cast<int32_t>(std::floor(r.Top * sy)),
               static_cast<int32_t>(std::ceil(r.Right * sx)), static_cast<int32_t>(std::ceil(r.Bottom * sy))},
              paint);
}

// Two map sets with two sides each, and a pointer and a write count per side, fill the eight
// slots. A flip swaps the pointers and a write in place raises a count, so either shows. A missing
// map leaves zeros.
TSimStepper::TWetMapsStamp TSimStepper::WetMapsStamp() const {
    TWetMapsStamp s{};
    if (!Paper || !Paper->LayerManager->Initialized()) return s;
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    size_t k = 0;
    for (auto [pp, name] : {std::pair{set.WetMask, "MaskMap"}, std::pair{set.LBM, "Dist0Map"}}) {
        const int i = pp ? pp->IndexOf(name) : -1;
        for (TGLTexture* t : {i >= 0 ? pp->PingTex(i) : nullptr, i >= 0 ? pp->PongTex(i) : nullptr}) {
            s[k++] = reinterpret_cast<uintptr_t>(t);
            s[k++] = t ? t->WriteCount() : 0;
        }
    }
    return s;
}

void TSimStepper::NoteWetMapWrites() {
    const TWetMapsStamp now = WetMapsStamp();
    // The flag is raised here but not lowered; it stays up across frames until PrepareWetArea has
    // measured the whole map.
    if (now != FWetMapsSeen) FWetMapsWritten = true;
    FWetMapsSeen = now;
}

void TSimStepper::KeepWetMapsStamp() {
    FWetMapsSeen = WetMapsStamp();
}

// Returning true with FWetBoxOn off means the passes run unscissored. Order matters: find foreign
// writes, measure if needed, widen for special modes, then spread by this frame's reach.
bool TSimStepper::PrepareWetArea() {
    FWetBoxOn = false;
    ScissorRects.clear();
    TWetAreaBox* box = ActiveWetArea();
    TSimFlowPasses* flow = Module ? Module->FlowPasses() : nullptr;
    if (!box || !flow) return true;
    const TDim2D paint = StepperPaintDim();
    if (!WetAreaScissor || ScissorFlow || !FullMode()) {
        // The passes run elsewhere than the box, which is not kept meanwhile: water may go anywhere.
        box->MarkWhole(paint);
        return true;
    }
    // Compares against the stamp left by the last deposit or fluid frame, before this frame's
    // passes change the maps again.
    NoteWetMapWrites();
    // The maps were written outside the stepper (cleared, dried, loaded): the whole map runs while
    // the module asks for frames, and is measured once it stops asking.
    const bool external = Module->SkipEarlyExit;
    if (external || FWetMapsWritten) Stillness.Moved();
    if (external) box->MarkWhole(paint);
    else if (FExternalWrite)
        FWetMapsWritten = true;
    // Remembering the last value turns the end of the external writes into one measurement: a
    // frame with SkipEarlyExit set marks the whole map, and the first frame without it raises
    // FWetMapsWritten and measures.
    FExternalWrite = external;
    if (!external) {
        bool measured = false;
        if (FWetMapsWritten) {
            // Written by someone else (undo, a layer change, an import): water may be anywhere.
            box->Set(flow->MeasureWetArea(), paint);
            FWetMapsWritten = false;
            measured = true;
        } else if (!box->Empty() && WetArea.MeasureDue()) {
            // Water stays inside the box: only the box is looked at, and a dry page is never measured.
            const TMyRect within = box->Box();
            box->Set(flow->MeasureWetArea(&within), paint);
            measured = true;
        }
        // Tells the area's schedule whether the water covers more than a quarter of the page. On a
        // 1024 x 1024 page, 300000 wet texels give 1200000 against 1048576, so true. The products
        // are formed in double to stay clear of integer overflow.
        if (measured)
            WetArea.Measured(!box->Empty() && 4.0 * static_cast<double>(box->Region().Area()) >
                                                  static_cast<double>(paint.Width) * paint.Height);
        // Measured before this frame's passes: what they can reach is added below.
    }
    // Modes whose programs wet, dry or move what lies beyond the water (and the wet-mask repairs)
    // run over the whole map, whatever a measurement just found.
    if (flow->UseLBMFlowEx() || flow->UseColorFlow2Ex() || Module->WetMaskRepairPending() ||
        Is(Host.DryerApplyingMoisture) || WetAreaLock != 0)
        box->MarkWhole(paint);
    if (box->Empty()) return false;
    // One frame moves water one lattice texel (and the rim and pigment one paint texel beyond it).
    const TDim2D lbm = Paper->PaintSimDimensons.GetLBMDim();
    // Paint texels per lattice cell, rounded up: 1000 over 300 gives 1299 / 300 = 4. An unknown
    // lattice width falls back to 1.
    const int32_t cell = lbm.Width > 0 ? std::max(1, (paint.Width + lbm.Width - 1) / lbm.Width) : 1;
    // The spread stays in the stored box, so the box keeps growing frame by frame until the next
    // measurement pulls it in. Skipping it would cut off water at the scissor's edge.
    box->Spread(cell, 1, paint);
    const TMyRect r = box->Box();
    FWetBoxOn = true;
    ScissorBox = {r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
    ScissorRects = box->Region().Rects();
    // A region that covers the whole page needs no scissor, so ApplyScissorBox switches it off.
    if (box->Region() == TRectRegion({0, 0, paint.Width, paint.Height})) FWetBoxOn = false;
    return true;
}

void TSimStepper::FluidPasses(bool SkipFluid, TDepositionState State) {
    // A skipped fluid frame does not prepare the area at all, so the box neither spreads nor gets
    // measured while the water stands still.
    if (!SkipFluid && !PrepareWetArea()) {
        // Dry paper: no pass would change a texel. What counts the wet-mask frames still counts.
        if (WetMaskPassEnabled && Host.TickExpression) Host.TickExpression();
        return;
    }
    if (ScissorFlow) {
        const TDim2D paint = StepperPaintDim();
        const TMyRect r = Host.StrokeRect ? Host.StrokeRect(paint) : TMyRect{0, 0, paint.Width, paint.Height};
        // Right and bottom edges become width and height; an inverted rectangle is cut to size 0
        // rather than a negative one.
        ScissorBox = {r.Left, r.Top, std::max(0, r.Right - r.Left), std::max(0, r.Bottom - r.Top)};
    }
    const float wetness = Host.BrushSimWetness ? Host.BrushSimWetness() : 0.0f;
    // The wet mask goes first, then colour, then water. The dry-on-dry state drops the wet mask
    // and the water but leaves colour running. Lite mode also needs a brush with some wetness.
    if (!SkipFluid && State != dsDryOnDry && (!LiteMode() || wetness > 0.0f)) RenderWetMaskUpdate();
    // Lite ink is CMY density, which the colour transport does not read: it moves with the lite
    // water in the wet-mask pass.
    RenderColorAndLBM(ColorPassEnabled && !LiteMode(), LBMPassEnabled && State != dsDryOnDry, SkipFluid);
    if (!SkipFluid) {
        // Accepts the writes of these passes as the stepper's own; otherwise the next frame would
        // take them for foreign ones and measure the whole map.
        KeepWetMapsStamp();
        LookForStillness();
    }
}

void TSimStepper::LookForStillness() {
    TWetAreaBox* box = ActiveWetArea();
    TSimPaintChange* change = Module ? Module->PaintChange() : nullptr;
    if (!box || !change || box->Empty()) return;
    const void* key = Paper->LayerManager->ActiveMLPPSet().LBM;
    if (key != FStillnessKey) {
        // Another layer: what was kept of the last one says nothing about this one.
        FStillnessKey = key;
        Stillness.Moved();
    }
    // Looks are spaced by the stepped clock rather than real time, and cover just the wet box.
    if (!Stillness.LookDue(ElapsedTime)) return;
    Stillness.Looked(ElapsedTime, change->Measure(box->Box()));
}

void TSimStepper::RenderColorAndLBM(bool Color, bool LBM, bool SkipFluid) {
    if (SkipFluid) return;
    if (Color) RenderColorAdvection();
    if (LBM) {
        Render(TSimPass::LBMUpdate);
        if (Host.SettlerResetAutoRegional) Host.SettlerResetAutoRegional();
    }
}

// Public, so it checks Passes itself. With the pass switched off the expression does not tick
// either.
void TSimStepper::RenderWetMaskUpdate() {
    if (!WetMaskPassEnabled || !Passes) return;
    Render(TSimPass::WetMaskUpdate);
    if (Host.TickExpression) Host.TickExpression();
}

void TSimStepper::RenderColorAdvection() {
    if (!Passes) return;
    // Scheme 0 moves the colour in one pass; the other schemes need both advection passes, in this
    // order.
    if (AdvectionScheme == 0) {
        Render(TSimPass::ColorUpdate);
    } else {
        Render(TSimPass::AdvectPass1);
        Render(TSimPass::AdvectPass2);
    }
}

void TSimStepper::BlenderStep() {
    if (!Is(Host.BrushTouching)) return;
    Render(TSimPass::Stamp2D);
    Render(TSimPass::Stamp2DDryPaint);
    if (Host.MarkBottomStackDirty) Host.MarkBottomStackDirty();
}

void TSimStepper::PigmentAdjusterStep(double DeltaTime, float SyncFrequency) {
    // Time adds up whether or not the brush touches, so the source may be captured while the brush
    // is lifted. A due capture comes before this frame's stamp.
    PigmentAdjusterTime += DeltaTime;
    PigmentAdjusterFrames += 1;
    if (PigmentAdjusterSyncDue(PigmentAdjusterTime, SyncFrequency)) {
        Passes->CaptureAdjusterSource();
        PigmentAdjusterTime = 0.0;
        PigmentAdjusterFrames = 0;
    }
    if (Is(Host.BrushTouching)) Render(TSimPass::Stamp2D);
}

void TSimStepper::EndFrame() {
    if (StraightenCheckPending) {
        // The check is made only at a stiffness of exactly 1, but the request is used up either
        // way.
        if (Host.StiffnessSetting && Host.StiffnessSetting() == 1.0f && Host.CheckStraightenBrush)
            Host.CheckStraightenBrush();
        StraightenCheckPending = false;
    }
    if (Is(Host.QuarterModeEnabled)) Passes->QuarterModePass();
    Passes->UpdateActiveLayerSDF();
    StepEnabled = !SingleFrameMode;
    // Advanced after the passes, so the first frame ran as number 0 and the caption below shows 1
    // for it.
    FrameCount += 1;
    if (Module) Module->CountEarlyExitSkippedFrame();
    if (SingleFrameMode && Host.UpdateCaption) Host.UpdateCaption(FrameCount);
    if (Host.FeibaiKeepLast) Host.FeibaiKeepLast();
    // Stored at the very end of the frame, which is what lets the next frame's Deposits see the
    // stroke that has just finished.
    WasStroking = Is(Host.BrushStroking);
    if (Host.SFXTick) Host.SFXTick();
    FrameInProgress = false;
}

// Does not check Passes: StepFrame has done so for the frame's own passes, and the public render
// methods do it themselves.
void TSimStepper::Render(TSimPass p) {
    Passes->Render(p);
}

} // namespace lw
