#pragma once
// The frame stepper: once per frame it decides which simulation passes run and in which order
// (deposition while the brush paints, the fluid passes, the full-mode passes, the frame end), and it
// holds the deposition state and the pass switches the settings window sets. One instance,
// SimStepper. Main thread only.
//
// The stepper renders nothing itself: every pass goes through a TSimFramePasses (the module's
// renderers in the program, a recording fake in tests), and everything it asks of the brush, the
// main window, the panels and the paper dryer goes through TSimStepperHost (an empty entry gives the
// default written beside it), so the whole decision logic runs without a GL context.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "uBrushSurface.h"
#include "uGLFBORenderer.h"
#include "uSettingDefs.h"
#include "uSimStillness.h"
#include "uSimWetArea.h"
#include "uTypes.h"

namespace lw {

class TModPaintSim;
class TSettingsModel;

// Brush state first, paper state second.
enum TDepositionState : uint8_t { dsDryOnDry = 0, dsWetOnDry = 1, dsDryOnWet = 2, dsWetOnWet = 3 };
const char* DepositionStateName(TDepositionState s);

// The renderers a frame can run, named as the module names them (SimPassName).
enum class TSimPass : uint8_t {
    FootprintUpdate,
    DryMaskUpdate,
    WetMaskUpdate,
    ColorUpdate,
    AdvectPass1,
    AdvectPass2,
    LBMUpdate,
    Stamp2D,
    Stamp2DDryPaint,
};
const char* SimPassName(TSimPass p);

// What a frame renders or sets in motion. The neighbours that are not built yet have no-op defaults.
class TSimFramePasses {
public:
    virtual ~TSimFramePasses() = default;
    virtual void Render(TSimPass pass) = 0;
    // The brush's link meshes and tip stripe that the next deposition render draws.
    virtual void SetBrushMeshInUse(TMeshInUse) {}
    virtual void SetTipStripeMode(TStripeMode) {}
    // Full mode and the frame end.
    virtual void BlurPassAsNeeded(int32_t /*frame*/, bool /*force*/) {}
    virtual void BlurPaint(int32_t /*count*/, bool /*scissored*/, bool /*force*/) {}
    virtual void CaptureAdjusterSource() {}
    virtual void FlowMaskProgress(int32_t /*patternType*/, int32_t /*frame*/) {}
    virtual void PaintLiftProgress(int32_t /*frame*/) {}
    virtual void QuarterModePass() {}
    virtual void UpdateActiveLayerSDF() {}
    virtual void GenerateLayerSDF(int32_t /*layer*/) {}
};

// The module's renderers: each pass renders its FBO through RenderPass; the copies go through the
// active layer set.
class TModuleFramePasses : public TSimFramePasses {
public:
    explicit TModuleFramePasses(TModPaintSim& sim) : FSim(sim) {}
    void Render(TSimPass pass) override;
    // Hooks of later work (blur manager, flow-mask generator, lifter, SDF generator, quarter mode).
    std::function<void(TMeshInUse)> OnSetBrushMeshInUse;
    std::function<void(TStripeMode)> OnSetTipStripeMode;
    std::function<void(int32_t frame, bool force)> OnBlurPassAsNeeded;
    std::function<void(int32_t count, bool scissored, bool force)> OnBlurPaint;
    std::function<void()> OnCaptureAdjusterSource;
    std::function<void(int32_t patternType, int32_t frame)> OnFlowMaskProgress;
    std::function<void(int32_t frame)> OnPaintLiftProgress;
    std::function<void()> OnQuarterModePass;
    std::function<void()> OnUpdateActiveLayerSDF;
    std::function<void(int32_t layer)> OnGenerateLayerSDF;
    void SetBrushMeshInUse(TMeshInUse m) override {
        if (OnSetBrushMeshInUse) OnSetBrushMeshInUse(m);
    }
    void SetTipStripeMode(TStripeMode m) override {
        if (OnSetTipStripeMode) OnSetTipStripeMode(m);
    }
    void BlurPassAsNeeded(int32_t frame, bool force) override {
        if (OnBlurPassAsNeeded) OnBlurPassAsNeeded(frame, force);
    }
    void BlurPaint(int32_t count, bool scissored, bool force) override {
        if (OnBlurPaint) OnBlurPaint(count, scissored, force);
    }
    void CaptureAdjusterSource() override;
    void FlowMaskProgress(int32_t patternType, int32_t frame) override {
        if (OnFlowMaskProgress) OnFlowMaskProgress(patternType, frame);
    }
    void PaintLiftProgress(int32_t frame) override {
        if (OnPaintLiftProgress) OnPaintLiftProgress(frame);
    }
    void QuarterModePass() override {
        if (OnQuarterModePass) OnQuarterModePass();
    }
    void UpdateActiveLayerSDF() override {
        if (OnUpdateActiveLayerSDF) OnUpdateActiveLayerSDF();
    }
    void GenerateLayerSDF(int32_t layer) override {
        if (OnGenerateLayerSDF) OnGenerateLayerSDF(layer);
    }

private:
    TModPaintSim& FSim;
};

// What the stepper reads of and tells its neighbours.
struct TSimStepperHost {
    // Main window.
    std::function<bool()> UserPanning;                // false
    std::function<bool()> MovingLayer;                // a layer is moved with the pointer: false
    std::function<bool()> QuickStroke;                // a quick-stroke stroke is in progress: false
    std::function<bool()> CtrlPressed;                // false
    std::function<float()> StiffnessSetting;          // brush panel stiffness: 0
    std::function<void()> CheckStraightenBrush;       // nothing
    std::function<void(int32_t frame)> UpdateCaption; // nothing
    std::function<TDim2D()> PaperPlaneSize;           // scene units (GLPaperSize): 10 x 10
    // Paper.
    std::function<bool()> PaperBusy;          // false
    std::function<bool()> QuarterModeEnabled; // false
    // Brush head and loading.
    std::function<bool()> BrushStroking;       // false
    std::function<bool()> BrushTouching;       // touches the paper: false
    std::function<bool()> SprayerMode;         // false
    std::function<bool()> Simple2D;            // pigment-adjuster or blender mode (2-D stamp path): false
    std::function<bool()> PigmentAdjusterOn;   // false
    std::function<bool()> BlenderOn;           // false
    std::function<bool()> PusherMode;          // false
    std::function<bool()> EraserActive;        // eraser or pigment adjuster selected: false
    std::function<bool()> EraserErasing;       // the eraser is erasing: false
    std::function<bool()> ApplyToActivePaint;  // brush panel: true
    std::function<bool()> ApplyToSettledPaint; // brush panel: true
    std::function<bool()> NeedsSettledPaintRefresh; // the mode needs a settled-paint refresh: false
    std::function<float()> FootprintWater;          // per-frame water of the footprint deposit: 0
    // The footprint drew the lattice and waits to be drawn again over the paint map's size (a
    // lattice coarser than the paint map): false
    std::function<bool()> FootprintPaintPassPending;
    std::function<float()> BrushSimWetness;         // wetness as simulation input: 0
    // (use tip stripes, footprint above the main-mesh threshold) from the brush head; (false, false).
    std::function<std::pair<bool, bool>(TDim2D dryMaskDim, TDim2D paperPlane, int32_t rectThres,
                                        int32_t rectThresMainMesh, float stripeMul)>
        ShouldUseStripe;
    std::function<void()> UpdateFeibai;                 // feibai variation and stripe enable state
    std::function<void()> FeibaiKeepLast;               // the variation becomes the last one
    std::function<void(float length)> OnStrokeProgress; // brush loading, horizontal motion length
    std::function<float()> MotionLength;                // horizontal length of the brush motion: 0
    std::function<void()> ResetUpdating;                // brush loading, after every step
    std::function<void()> TickExpression;               // after the wet-mask pass
    std::function<TMyRect(TDim2D paintDim)> StrokeRect; // texels; empty: the whole map
    // Neighbours of later work.
    std::function<void()> SettleOverlayTick;
    std::function<void()> DryerProgress;            // the paper dryer's progress, after every step
    std::function<bool()> DryerApplyingMoisture;    // false
    std::function<void(bool record)> DryCompletely; // the paper dryer, on a lock release
    std::function<void()> SettlerResetAutoRegional;
    std::function<bool()> BlurManagerEnabled;       // false
    std::function<void()> RefreshSettledPaintCache; // screen cache: bottom stack and active layer
    std::function<void()> MarkBottomStackDirty;     // after the blender's passes
    std::function<void()> SFXTick;
    std::function<void(double dt)> ParticleProgress; // the ink drops, before every frame
    // A failure inside a frame; empty: the message goes to the console.
    std::function<void(const std::string& message)> OnGPUException;
};

class TSimStepper {
public:
    TSimStepper() = default;
    ~TSimStepper() { UnbindSettings(); }
    TSimStepper(const TSimStepper&) = delete;
    TSimStepper& operator=(const TSimStepper&) = delete;

    // ---- fields, in the order the rest of the program knows them
    TModPaintSim* Module = nullptr;
    uint8_t AdvectionScheme = 1;
    int32_t FrameCount = 0;
    bool WasStroking = false;
    bool StraightenCheckPending = false;
    int32_t WetAreaLock = 0;
    bool DryMaskUpdateRequested = false;
    bool SingleFrameMode = false;
    bool StepEnabled = false;
    double PigmentAdjusterTime = 0.0;
    int32_t PigmentAdjusterFrames = 0;
    bool FluidFrame = false;
    bool ScissorFlow = false;
    TGLScissorBox ScissorBox;
    // The wet area's rectangles (paint texels, GL's x, y, right, top); ScissorBox is the box around
    // them.
    std::vector<TMyRect> ScissorRects;
    TDepositionState DepositionState = dsWetOnWet;
    bool BrushWet = false;
    bool PaperWet = false;
    bool DryOnDryEnabled = false;
    double LastDeltaTime = 0.0;
    bool FrameInProgress = false;
    bool ColorPassEnabled = true;
    bool WetMaskPassEnabled = true;
    bool DryMaskPassEnabled = true;
    bool LBMPassEnabled = true;
    int32_t FluidFrameDivisor = 1;
    bool SlowFrame = false;
    int32_t SlowFrameInterval = 5;

    // ---- companion values
    // While above 0 each frame body only counts it down (100 after a layer move or swap).
    int32_t SkipFrameCounter = 0;
    bool UseStripeThisFrame = false;
    bool FootprintAboveMainMeshThres = false;
    // Frame time used in place of the cadencer's delta when above 0 (playback, benchmarks).
    double FixedTimeStep = 0.0;
    // Seconds of frame time stepped since Init (the fixed step per frame when one is set): the
    // clock of what a replay times by frames, such as the brush loading's dab delay.
    double ElapsedTime = 0.0;
    // Milliseconds of the last footprint and dry-mask renders (one shared stopwatch).
    double LastFootprintMs = 0.0;
    double LastDryMaskMs = 0.0;
    // Smallest system mode used while no module is bound (tests).
    int32_t FallbackSystemMode = 2; // smFull

    TSimStepperHost Host;
    TSimFramePasses* Passes = nullptr;
    // Where each layer may hold water; with WetAreaScissor the fluid passes run over it alone (and
    // not at all on dry paper) while ScissorFlow is off.
    TSimWetArea WetArea;
    bool WetAreaScissor = true;
    // Whether the active layer's wet paint has come to rest (looked at while its wet area is not
    // empty): still paint lets the frame loop park with the paper wet.
    TPaintStillness Stillness;
    // The settings read each frame (nullptr: every control at its default).
    TSettingsModel* Settings = nullptr;

    // ---- operations
    void Init(TModPaintSim* module);
    void Step(double DeltaTime, bool Force);
    void StepOnce() { Step(1.0, true); }
    // A frame of the loop while the paint is at rest: nothing is simulated, but the settle countdown
    // (which counts frames) counts this one, where a step would (not while the user paused the
    // simulation, the view is panned or a touch manipulation holds it).
    void RestFrame();
    void StepFrame(double DeltaTime, bool ForceDeposit);
    void RequestSingleFrame() { StepEnabled = true; }
    void SetSingleFrameProgress(bool v);
    // The passes that run every n-th frame (slow frames, the fluid divisor, blur, flow mask, lift,
    // the blender's parity) count from here again: a stroke recording played from its start meets
    // them on the same frames however long the program ran before.
    void RestartFrameCycle() { FrameCount = 0; }
    void SetAdvectionScheme(uint8_t s);
    void SetDryOnDryModeEnabled(bool v);
    void SetBrushWet(bool v);
    void SetPaperWet(bool v);
    void OnBrushWetnessChange(float wetness) { SetBrushWet(wetness > 0.06f); }
    void SetWetAreaLock(int32_t lock, bool record);
    void SetFluidFrame(bool v) { FluidFrame = v; }
    void SetFluidFrameDivisor(int32_t v) { FluidFrameDivisor = std::max(1, v); }
    void SetSlowFrameInterval(int32_t v) { SlowFrameInterval = std::max(1, v); }
    void BlurPaint(int32_t count, bool scissored, bool force);
    // Sets or clears the scissor of a fluid pass from ScissorFlow and ScissorBox.
    void ApplyScissorBox(TGLFBORenderer& fbo) const;
    void RenderWetMaskUpdate();
    void RenderColorAdvection();
    bool ShouldSkipFluid() const;
    // The settings-window controls that write the stepper directly (pass switches, fluid divisor,
    // wet-mask interval, scissor flow, advection scheme, dry-on-dry, single-frame stepping).
    // The model must stay alive until UnbindSettings (or the stepper's end).
    void BindSettings(TSettingsModel& model);
    void UnbindSettings();

    bool FullMode() const;
    bool LiteMode() const;

    // The wet maps (wet mask and water, both sides of each) as textures and write counts: any write
    // or flip changes it.
    using TWetMapsStamp = std::array<uint64_t, 8>;

private:
    // A failed GPU pass goes to the host's handler, or to the console when there is none.
    void ReportGPUFailure(const std::exception& e);
    bool Deposits(bool ForceDeposit) const;
    void Deposit();
    bool UpdateDryMaskAsNeeded(bool Qualifies);
    void RenderDryMaskUpdate(bool MultiPass);
    void RenderFootprint(bool MultiPass);
    void RunPasses(bool DryerApplying, double DeltaTime, bool ForceDeposit, bool SkipFluid,
                   TDepositionState State);
    void FluidStep(bool SkipFluid, TDepositionState State);
    void FluidPasses(bool SkipFluid, TDepositionState State);
    // Sets the fluid passes' box from the active layer's wet area; false when its paper holds no water.
    bool PrepareWetArea();
    void GrowWetAreaByDeposit();
    TWetAreaBox* ActiveWetArea();
    // After the fluid passes: a look at how much the paint moved, when one is due.
    void LookForStillness();
    const void* FStillnessKey = nullptr; // the layer whose paint Stillness is about
    bool FWetBoxOn = false;
    bool FExternalWrite = false; // the module's SkipEarlyExit at the last fluid frame
    // The wet maps (wet mask and water, both sides) as the stepper's own passes left them: their
    // textures and write counts. Anything else that writes or flips them (undo, a layer change, an
    // import, a repair) changes the stamp, and the whole map is measured at the next fluid frame.
    TWetMapsStamp WetMapsStamp() const;
    void NoteWetMapWrites(); // before the stepper writes them: did anyone else?
    void KeepWetMapsStamp(); // after it wrote them
    TWetMapsStamp FWetMapsSeen{};
    bool FWetMapsWritten = false; // written behind the stepper's back since its last measurement
    void RenderColorAndLBM(bool Color, bool LBM, bool SkipFluid);
    void BlenderStep();
    void PigmentAdjusterStep(double DeltaTime, float SyncFrequency);
    void UpdateDepositionState();
    void EndFrame();
    void Render(TSimPass p);
    int32_t SystemModeValue() const;
    float SettingF(TSettingsCtl id) const;
    bool SettingB(TSettingsCtl id) const;
    int32_t SettingI(TSettingsCtl id) const;
    bool Is(const std::function<bool()>& f, bool def = false) const { return f ? f() : def; }

    TSettingsModel* FBoundModel = nullptr;
    std::vector<int> FSettingTokens;
};

extern TSimStepper SimStepper;

} // namespace lw
