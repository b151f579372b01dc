// The composition root's part for the distance maps and the full-mode passes (colour blur, the
// pigment adjuster's 2-D stamp, flow masks).
#include <cmath>
#include <utility>

#include "uBlurPassMan.h"
#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uFlowMaskGenerator.h"
#include "uFullModeStamps.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSDFGenerator.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uSimFlowPasses.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"

namespace lw {

namespace {
// Joins the distance-map generator, the colour blur, the 2-D stamps and the flow masks to the
// simulation by installing callbacks on its frame passes, flow passes, stroke events and the
// stepper. BindFullModePasses creates each pass object only if it is missing but installs the
// callbacks on every call. Some of those callbacks hold raw pointers to the pass objects, so
// UnbindFullModePasses clears them before it destroys the objects. StepperStrokeRect serves both
// the distance maps and the blur: it returns the stepper's stroke rectangle, or the whole map when
// no hook supplies one.
TMyRect StepperStrokeRect(TDim2D paint) {
    if (SimStepper.Host.StrokeRect) return SimStepper.Host.StrokeRect(paint);
    return {0, 0, paint.Width, paint.Height};
}
} // namespace

// May be called more than once. The module's frame passes, flow passes and stroke events are each
// tested for null, so a later call fills in hooks for a part that was absent earlier.
void TSimComposition::BindFullModePasses() {
    TModPaintSim& sim = FSim;
    TSettingsModel& m = sim.Settings;

    // ---- distance maps
    if (SDFGenerator.Module() != &sim) {
        SDFGenerator.Bind(sim);
        // Sized at once only if a paper exists; otherwise the size arrives later through the
        // SizeSDFGenerator hook set below.
        if (Paper) SDFGenerator.SetDimensions(Paper->PaintSimDimensons.GetPaintMapDim());
    }
    SDFGenerator.DebugMode = [] { return Console && Console->InDebugMode; };
    SDFGenerator.StrokeRect = StepperStrokeRect;
    sim.Host.GenerateDistanceMap = [](int layer) { SDFGenerator.GenerateForLayer(layer); };
    sim.Host.SizeSDFGenerator = [](TDim2D paint) { SDFGenerator.SetDimensions(paint); };
    if (TModuleFramePasses* fp = sim.FramePasses()) {
        fp->OnUpdateActiveLayerSDF = [] { SDFGenerator.UpdateActiveLayer(ScreenCaching); };
        fp->OnGenerateLayerSDF = [](int32_t layer) { SDFGenerator.GenerateForLayer(layer); };
    }
    if (Paper && Paper->LayerManager->Initialized()) {
        TLayerManager& lm = *Paper->LayerManager;
        // Brings the maps and caches level with the layers that already exist; the wrapped events
        // below only cover later additions and deletions.
        SDFGenerator.MatchLayerCount(lm.Count());
        if (CacheManager) CacheManager->MatchLayerCount(lm.Count());
        // One map and one buffer of each view cache per layer: they follow the list (a layer panel
        // bound later keeps this). A layer the caches do not hold is never shown.
        auto follow = [](TLayerManager::TNotifyEvent prior) {
            // The earlier handler is kept and runs first. The count is read from the sender at the
            // time of the event, so the same wrapper serves both adding and deleting.
            return [prior](TLayerManager* sender) {
                if (prior) prior(sender);
                if (!sender) return;
                SDFGenerator.MatchLayerCount(sender->Count());
                if (CacheManager) CacheManager->MatchLayerCount(sender->Count());
            };
        };
        // Wrapping again on a later call would put a wrapper around the wrapper, and the chain
        // would grow with every bind.
        if (!FLayerEventsWrapped) {
            lm.OnAddNewLayer = follow(lm.OnAddNewLayer);
            lm.OnDeleteLayer = follow(lm.OnDeleteLayer);
            FLayerEventsWrapped = true;
        }
    }

    // ---- colour blur
    if (!FColorBlur) {
        FColorBlur = std::make_unique<TColorBlurPasses>(sim);
        TColorBlurHost& h = FColorBlur->Host;
        h.WetAreaLock = [] { return SimStepper.WetAreaLock; };
        h.BrushSimWetness = [] { return SimStepper.Host.BrushSimWetness ? SimStepper.Host.BrushSimWetness() : 0.0f; };
        h.StrokeRect = StepperStrokeRect;
        // These take the setting id only to match the OnChange signature, which lets the same
        // lambdas serve as handlers and be called directly for the initial values.
        auto mode = [&m](TSettingId) { BlurPassMan.SetComboItem(m.Index(TSettingsCtl::ComboBox_Blur_Mode)); };
        auto count = [&m](TSettingId) { BlurPassMan.SetPassCount(m.Int(TSettingsCtl::SpinEdit_Blur_Pass_Count)); };
        auto enabled = [&m](TSettingId) { BlurPassMan.SetEnabled(m.Bool(TSettingsCtl::CheckBox_BlurPassEnabled)); };
        FTokens.push_back(m.OnChange(TSettingsCtl::ComboBox_Blur_Mode, mode));
        FTokens.push_back(m.OnChange(TSettingsCtl::SpinEdit_Blur_Pass_Count, count));
        FTokens.push_back(m.OnChange(TSettingsCtl::CheckBox_BlurPassEnabled, enabled));
        mode(TSettingsCtl::ComboBox_Blur_Mode);
        count(TSettingsCtl::SpinEdit_Blur_Pass_Count);
        // Mode and pass count start from their rows, but the enabled state does not: the checkbox
        // is ignored until it next changes.
        BlurPassMan.SetEnabled(true); // the module turns the blur on at start-up
        // No passes are pending at the start; RearmBlurPasses below is what sets them going.
        BlurPassMan.RemainingPasses = 0;
    }
    TColorBlurPasses* blur = FColorBlur.get();
    // The stepper is a global, so its hook is set only when it is driving this simulation.
    if (SimStepper.Module == &sim) SimStepper.Host.BlurManagerEnabled = [] { return BlurPassMan.Enabled; };
    if (TModuleFramePasses* fp = sim.FramePasses()) {
        fp->OnBlurPassAsNeeded = [blur](int32_t frame, bool force) { blur->BlurPassAsNeeded(frame, force); };
        fp->OnBlurPaint = [blur](int32_t count, bool scissored, bool force) { blur->BlurPaint(count, scissored, force); };
    }
    if (TSimFlowPasses* f = sim.FlowPasses())
        f->Host.BlurParams = [&m] {
            // The components are a constant 0, the shader pass count, the wetness threshold and an
            // on/off flag. With 3 shader passes, a threshold of 0.2 and the blur on, this gives
            // (0, 3, 0.2, 1).
            return glm::vec4(0.0f, float(BlurPassMan.ShaderPassCount), m.Float(TSettingsCtl::FrameSlider_Blur_Wetness_Thres),
                             BlurPassMan.Enabled ? 1.0f : 0.0f);
        };
    if (TSimStrokeEvents* e = sim.StrokeEvents()) {
        e->Host.ColorBlurMode = [] { return int32_t(BlurPassMan.Mode); };
        e->Host.BlurPassCount = [&m] { return m.Int(TSettingsCtl::SpinEdit_Blur_Pass_Count); };
        // Assigns the full pass count instead of adding to it, so repeated calls do not pile up
        // passes.
        e->Host.RearmBlurPasses = [] { BlurPassMan.RemainingPasses = BlurPassMan.PassCount; };
    }

    // ---- 2-D stamps: the pigment adjuster (and the blender's renderer callbacks)
    if (!FStampPasses) {
        FStampPasses = std::make_unique<TFullModeStampPasses>(sim);
        TStampPassHost& h = FStampPasses->Host;
        // False both when the hook is unset and when it reports that the blender is off.
        h.BlenderOn = [] { return SimStepper.Host.BlenderOn && SimStepper.Host.BlenderOn(); };
        h.Darken = [] { return BrushHead && BrushHead->PigmentAdjusterMode() == paDarken; };
        h.PenPressure = [] { return BrushHead ? BrushHead->Pressure() : 0.0f; };
        h.ApplyToActivePaint = [&m] { return m.Bool(TBrushCtl::Switch_Brush_ApplyTo_ActivePaint); };
        h.FrameTime = [] { return SimStepper.LastDeltaTime; };
    }
    TFullModeStampPasses* stamps = FStampPasses.get();
    if (TModuleFramePasses* fp = sim.FramePasses())
        fp->OnCaptureAdjusterSource = [stamps] { stamps->CaptureAdjusterSource(); };
    if (TSimStrokeEvents* e = sim.StrokeEvents()) {
        e->Host.SetupDryPaintMapFloat = [stamps](bool on) { stamps->SetupDryPaintMapFloat(on); };
        e->Host.ConvertDryPaintMap = [stamps](bool toFloat) { stamps->ConvertDryPaintMap(toFloat); };
    }

    // ---- flow masks
    if (!FFlowMask) {
        FFlowMask = std::make_unique<TFlowMaskPasses>(sim);
        TFlowMaskGenerator& g = FlowMaskGenerator;
        // g is a reference, so this resets the global generator itself. It must come before the
        // handlers run, or it would wipe the values they push.
        g = TFlowMaskGenerator{};
        using S = TSettingsCtl;
        // Each entry copies one row into the generator. The pass count is rounded to the nearest
        // whole number, with halves away from zero, so 2.5 gives 3.
        const std::pair<TSettingId, std::function<void()>> handlers[] = {
            {S::CheckBox_FlowMask_Enabled, [&m] { FlowMaskGenerator.Enabled = m.Bool(S::CheckBox_FlowMask_Enabled); }},
            {S::ComboBox_FlowMask_Gen_Interval,
             [&m] { FlowMaskGenerator.SetIntervalLevel(m.Index(S::ComboBox_FlowMask_Gen_Interval)); }},
            {S::FrBarSpinEdit_FlowMask_passcount,
             [&m] { FlowMaskGenerator.PassCount = int32_t(std::lround(m.Float(S::FrBarSpinEdit_FlowMask_passcount))); }},
            {S::FrBarSpinEdit_FlowMaskVelMul0,
             [&m] { FlowMaskGenerator.SetVelocityWeight(m.Float(S::FrBarSpinEdit_FlowMaskVelMul0)); }},
            {S::FrBarSpinEdit_FlowMask_Thres, [&m] { FlowMaskGenerator.Threshold = m.Float(S::FrBarSpinEdit_FlowMask_Thres); }},
            {S::CheckBox_FlowMask_2ndorder_correction,
             [&m] { FlowMaskGenerator.SecondOrder = m.Bool(S::CheckBox_FlowMask_2ndorder_correction); }},
            {S::FrBarSpinEdit_FlowPattern_u_Normalized,
             [&m] { FlowMaskGenerator.NormalizedU = m.Float(S::FrBarSpinEdit_FlowPattern_u_Normalized); }},
        };
        // fn is copied into the subscription because the table is local. Calling it straight away
        // as well starts the generator from the current rows.
        for (const auto& [id, fn] : handlers) {
            FTokens.push_back(m.OnChange(id, [fn = fn](TSettingId) { fn(); }));
            fn();
        }
        // Has to stay after the loop, which has just set this field from its row. A later edit of
        // the row replaces the 0.5.
        g.NormalizedU = 0.5f; // the module's start-up value
    }
    FlowMaskGenerator.Passes = FFlowMask.get();
    if (TModuleFramePasses* fp = sim.FramePasses())
        fp->OnFlowMaskProgress = [](int32_t type, int32_t frame) { FlowMaskGenerator.Progress(type, frame); };
}

// Clears the hooks that lead to the blur, stamp and flow-mask objects first, then destroys them.
// The layer events and the distance-map hooks stay installed.
void TSimComposition::UnbindFullModePasses() {
    TModPaintSim& sim = FSim;
    if (TModuleFramePasses* fp = sim.FramePasses()) {
        fp->OnBlurPassAsNeeded = nullptr;
        fp->OnBlurPaint = nullptr;
        fp->OnCaptureAdjusterSource = nullptr;
        fp->OnFlowMaskProgress = nullptr;
    }
    if (TSimStrokeEvents* e = sim.StrokeEvents()) {
        e->Host.SetupDryPaintMapFloat = nullptr;
        e->Host.ConvertDryPaintMap = nullptr;
    }
    // The test must come before FFlowMask is reset: afterwards get() would be null, the comparison
    // would fail and the generator would keep a dangling pointer. Passes belonging to another
    // owner are left alone.
    if (FlowMaskGenerator.Passes == FFlowMask.get()) FlowMaskGenerator.Passes = nullptr;
    FColorBlur.reset();
    FStampPasses.reset();
    FFlowMask.reset();
    // The generator is unbound only if it still serves this simulation, so a binding made by
    // another module survives.
    if (SDFGenerator.Module() == &sim) SDFGenerator.Unbind();
}

} // namespace lw
