/*
 * Carries the paper panel's easy sliders over to its advanced controls and to the engine, and
 * works out the numbers the simulation reads back. The constructor subscribes rules through Watch;
 * a rule reads the model, writes derived values into it and calls hooks. A derived write can set
 * off the rule of the control it lands on, which is how Absorbency reaches the paper's boundary
 * evaporation. The getters read the model at the moment of the call, except for the streak
 * factors, which UpdateStreakFactors computes and stores. The rules and the destructor use the
 * model by reference, so it must outlive this object.
 */
#include "uPaperMatValues.h"
#include "uHookCall.h"

namespace lw {

namespace {
using P = TPaperMatCtl;

} // namespace

// The rules look up Hooks when a value changes, not when they are installed, so the owner can
// assign the hooks after construction. Nothing is passed on here for the values the model already
// holds.
TPaperMaterialValues::TPaperMaterialValues(TSettingsModel& model) : FModel(model) {
    auto& m = FModel;
    Watch(P::FrameImageSlider_Granulation, [this, &m] {
        if (SkipApplySavedParams) return;
        const float v = m.Float(P::FrameImageSlider_Granulation);
        CallHook(Hooks.SetUserGranulation, v);
        // The bias has something to act on only while there is granulation, so its slider is
        // disabled at 0.
        m.SetEnabled(P::FrameImageSlider_GranulationBias, v > 0);
        CallHook(Hooks.UpdateAllCache);
    });
    Watch(P::FrameImageSlider_GranulationBias, [this, &m] {
        if (SkipApplySavedParams) return;
        CallHook(Hooks.SetTexBias, m.Float(P::FrameImageSlider_GranulationBias));
        CallHook(Hooks.UpdateAllCache);
    });
    Watch(P::FrameImageSlider_Paper_Texture, [this, &m] {
        if (SkipApplySavedParams) return;
        CallHook(Hooks.SetTextureDegree, m.Float(P::FrameImageSlider_Paper_Texture));
        CallHook(Hooks.UpdateAllCache);
    });
    // This rule has no SkipApplySavedParams test: even a restore that passes nothing on must bring
    // pinning and evaporation in line with the absorbency.
    Watch(P::FrameImageSlider_Absorbance, [this, &m] {
        const float v = m.Float(P::FrameImageSlider_Absorbance);
        // The hook comes first because Absorbance() below may read the value back from the paper
        // through GetAbsorbance; called later, the evaporation would be computed from the old
        // absorbency. For v = 0.5 the pinning base becomes 0.1 + 1.1 * 0.5 = 0.65; v = 1 gives 0.1
        // and v = 0 gives 1.2.
        CallHook(Hooks.SetAbsorbance, v);
        // The pinning base takes the slider position 1 - v of its 0.1 .. 1.2 range.
        m.SetFloat(P::FrameSlider_Pinning_Base, static_cast<float>(0.1 + 1.1 * (1.0 - v)));
        m.SetFloat(P::FrameSlider_EvaporBoundary,
                   EvaporBoundary(m.Float(P::FrameImageSlider_Boundary_Roughness), Absorbance()));
    });
    // One slider sets four advanced ones. At v = 0.8 the degree is 0.2, the scale 3.5 and the
    // disorder 0; at v = 1 the degree is 0.25 and the disorder 0.03.
    Watch(P::FrameImageSlider_Boundary_Roughness, [this, &m] {
        if (SkipApplySavedParams) return;
        const float v = m.Float(P::FrameImageSlider_Boundary_Roughness);
        m.SetFloat(P::FrameSlider_Rougher_Degree, 0.25f * v);
        m.SetFloat(P::FrameSlider_Rougher_Scale, 3.5f);
        // Exact comparison: the disorder comes in only at the very top of the slider, so 0.99
        // still counts as 0.
        const float b = v == 1.0f ? 1.0f : 0.0f;
        m.SetFloat(P::FrameSlider_Pinning_Disorder, 0.03f * b);
        // Absorbency uses the roughness value here, Roughness only whether it is at its top.
        m.SetFloat(P::FrameSlider_EvaporBoundary, EvaporBoundary(b, Absorbance()));
        CallHook(Hooks.SetEdgeRoughness, v);
        CallHook(Hooks.SetDirtyByContent);
    });
    Watch(P::FrameImageSlider_Boundary_Darkening, [this, &m] {
        if (SkipApplySavedParams) return;
        const float v = m.Float(P::FrameImageSlider_Boundary_Darkening);
        CallHook(Hooks.SetEdgeDarkening, v);
        // Two straight pieces that meet at v = 0.5, where both give 0.15. The lower half rises
        // gently and the upper one steeply, for fine control of weak darkening: after the halving,
        // 0.5 stores 0.075 and 1 stores 0.5.
        const double pos = v <= 0.5f ? 0.3 * v : 0.15 + 1.7 * (v - 0.5);
        m.SetFloat(P::FrameSlider_BoundaryDarkening, static_cast<float>(pos * 0.5));
        CallHook(Hooks.SetDirtyByContent);
    });
    Watch(P::FrameImageSlider_Pigment_Hindrance, [this, &m] {
        CallHook(Hooks.SetPigmentHindrance, 0.32f * m.Float(P::FrameImageSlider_Pigment_Hindrance));
    });
    // This rule and the next mirror the two controls, so that either one can be moved and both
    // show the same number.
    Watch(P::FrameImageSlider_Viscosity,
          [&m] { m.SetFloat(P::FrameSlider_Hindrance_Base, m.Float(P::FrameImageSlider_Viscosity)); });
    Watch(P::FrameSlider_Hindrance_Base,
          [&m] { m.SetFloat(P::FrameImageSlider_Viscosity, m.Float(P::FrameSlider_Hindrance_Base)); });
    Watch(P::FrameImageSlider_Color_Deposit_On_Saturated_Paper, [this, &m] {
        const float v = m.Float(P::FrameImageSlider_Color_Deposit_On_Saturated_Paper);
        CallHook(Hooks.SetColorSeepDegree, v);
        CallHook(Hooks.RecordDeposition, v);
    });
    // The scaling to the paper's unit lives here alone: the Absorbency and Roughness rules write
    // the unscaled slider value, for example 1.2, and the hook receives 0.005 * 1.2 = 0.006.
    Watch(P::FrameSlider_EvaporBoundary, [this, &m] {
        CallHook(Hooks.SetEvaporationBoundary, 0.005f * m.Float(P::FrameSlider_EvaporBoundary));
    });
    Watch(P::FrameSlider_evapor_Surf,
          [this, &m] { CallHook(Hooks.SetEvaporationSurface, 0.005f * m.Float(P::FrameSlider_evapor_Surf)); });
    Watch(P::FrameSlider_Paper_Texture_Scale,
          [this, &m] { CallHook(Hooks.SetTextureScale, m.Float(P::FrameSlider_Paper_Texture_Scale)); });
    Watch(P::Switch_BoundaryPigment,
          [&m] { m.SetBool(TSettingsCtl::CheckBox_PatchEdgeColor, m.Bool(P::Switch_BoundaryPigment)); });
    // The switch and the tick box follow each other: the switch writes the box through
    // SetDrySamplingRemap, which also tells the artwork description, and the box writes the switch
    // and marks the cached views dirty.
    Watch(P::Switch_DrySampleRemap, [this, &m] { SetDrySamplingRemap(m.Bool(P::Switch_DrySampleRemap)); });
    Watch(P::CheckBox_DrySampleRemap, [this, &m] {
        m.SetBool(P::Switch_DrySampleRemap, m.Bool(P::CheckBox_DrySampleRemap));
        CallHook(Hooks.SetDirtyByContent);
    });
    Watch(P::Switch_GranulationPerLayer, [this, &m] {
        CallHook(Hooks.SetGranulationPerLayer, m.Bool(P::Switch_GranulationPerLayer));
        CallHook(Hooks.SetDirtyByContent);
    });
    // The paper-texture map depends on the fibrous cut and the highlight threshold.
    for (TSettingId id : {TSettingId(P::CheckBox_Fibrous_Edge), TSettingId(P::FrameSlider_Fibrous_Min_Cut),
                          TSettingId(P::FrameSlider_Hightlight_Threshold)})
        Watch(id, [this] { CallHook(Hooks.PrepPaperTextureMap); });
    Watch(P::CheckBox_Paper_Wrap_Around,
          [this, &m] { CallHook(Hooks.SetWrapAround, m.Bool(P::CheckBox_Paper_Wrap_Around)); });
    Watch(P::FrameSlider_HighLight_Alpha,
          [this, &m] { CallHook(Hooks.SetNominalHLDeg, m.Float(P::FrameSlider_HighLight_Alpha)); });
    // Values the cached views are rendered from again.
    for (TSettingId id : {TSettingId(P::FrameSlider_Graininess), TSettingId(P::FrameSlider_Imprint_Fill),
                          TSettingId(P::FrameSlider_Softness), TSettingId(P::FrameSlider_MarkTex_Blank_Mod),
                          TSettingId(P::FrameSlider_MarkTex_Pale_Mod), TSettingId(P::FrBarSpinEdit_EdgeDarken_Thres0)})
        Watch(id, [this] { CallHook(Hooks.UpdateAllCache); });
    // Values the cached views show by content.
    for (TSettingId id :
         {TSettingId(P::CheckBox_BoundaryDarkening), TSettingId(P::FrameSlider_BoundaryDarkening),
          TSettingId(P::FrameSlider_BoundaryDarkeningWidth), TSettingId(P::FrameSlider_Dry_Thin_Focus),
          TSettingId(P::CheckBox_FB_SDF_Sample_Delta), TSettingId(P::FrBarSpinEdit_DrySampleRemap0),
          TSettingId(P::FrBarSpinEdit_DrySampleRemap1), TSettingId(P::CheckBox_Hide_Dry_Layer),
          TSettingId(P::CheckBox_Hide_Wet_Layer), TSettingId(P::CheckBox_Trim_Wet),
          TSettingId(P::ComboBox_Streak_Mode), TSettingId(P::ComboBox_StreakHQ), TSettingId(P::CheckBox_StreakNew),
          TSettingId(P::BarSpinEdit_Streak_NormalizedDeg), TSettingId(P::BarSpinEdit_Streak_ScaleNew),
          TSettingId(P::FrameSlider_Enhancement_Streak_Scale)})
        Watch(id, [this] { CallHook(Hooks.SetDirtyByContent); });
    // All inputs of the streak factors share one recomputation. It writes
    // CheckBox_Enhancement_ScaleAdjusted, which is itself in this list, so UpdateStreakFactors
    // needs its guard against being entered again.
    for (TSettingId id :
         {TSettingId(P::CheckBox_RenderWithDither), TSettingId(P::CheckBox_Streak_Enhancement),
          TSettingId(P::CheckBox_Enhancement_ScaleAdjusted), TSettingId(P::FrameSlider_Flow_Dither_Factor2),
          TSettingId(P::FrameSlider_Flow_Dither_Thres_Exp), TSettingId(P::FrameSlider_Render_Enhance_Master2),
          TSettingId(P::FrameSlider_Streak_Perturb_Factor2)})
        Watch(id, [this] { UpdateStreakFactors(); });
    // Writes only the master value; the streak factors follow through that slider's own rule
    // above.
    Watch(P::scSwitch_ManualToggle, [&m] {
        m.SetFloat(P::FrameSlider_Render_Enhance_Master2, m.Bool(P::scSwitch_ManualToggle) ? 1.0f : 0.0f);
    });
}

// The subscribed rules hold this object's pointer, so they must leave the model before the object
// goes.
TPaperMaterialValues::~TPaperMaterialValues() {
    for (int t : FTokens)
        FModel.Unsubscribe(t);
}

// Drops the id that the model hands to its listeners, since each rule already knows its control,
// and keeps the token for the destructor.
void TPaperMaterialValues::Watch(TSettingId id, std::function<void()> fn) {
    FTokens.push_back(FModel.OnChange(id, [fn = std::move(fn)](TSettingId) { fn(); }));
}

// The paper's own value wins over the slider while the hook is assigned, so the two may differ
// until SetAbsorbance has run.
float TPaperMaterialValues::Absorbance() const {
    return Hooks.GetAbsorbance ? Hooks.GetAbsorbance() : FModel.Float(P::FrameImageSlider_Absorbance);
}

// Falls with both inputs: (0, 0.5) gives 1.2, (1, 0.5) gives 0.8 and (1, 1) gives 0.6. The inputs
// are not clamped.
float TPaperMaterialValues::EvaporBoundary(float x, float a) {
    // Double precision, the first sum rounded to single precision, the result rounded again.
    const float first = static_cast<float>(1.2 - 0.4 * static_cast<double>(x));
    return static_cast<float>(static_cast<double>(first) - 0.4 * (static_cast<double>(a) - 0.5));
}

// Returns strength, width and threshold in that order. The strength needs both the darkening and
// the trimming box, and is ten times the slider: 0.075 gives 0.75. Without the gradual box the
// third value is a fixed 2; with it, a slider at 3 gives 0.7.
TVector3f TPaperMaterialValues::GetBoundaryDarkening() const {
    const auto& m = FModel;
    const bool on = m.Bool(P::CheckBox_BoundaryDarkening) && m.Bool(P::CheckBox_boundaryTrimming);
    return {on ? 10.0f * m.Float(P::FrameSlider_BoundaryDarkening) : 0.0f,
            m.Float(P::FrameSlider_BoundaryDarkeningWidth),
            m.Bool(P::CheckBox_Darken_Gradual) ? 1.0f - 0.1f * m.Float(P::FrameSlider_Darken_Thres) : 2.0f};
}

TVector2f TPaperMaterialValues::GetPinning() const {
    return {FModel.Float(P::FrameSlider_Pinning_Base), FModel.Float(P::FrameSlider_Pinning_Disorder)};
}

// The cube spreads out the low end of the slider: 3 gives 1, 1.5 gives 0.125 and 0.3 gives 0.001.
float TPaperMaterialValues::GetHindranceBase() const {
    const float b = FModel.Float(P::FrameSlider_Hindrance_Base) / 3.0f;
    return b * b * b;
}

bool TPaperMaterialValues::GetDrySamplingRemap() const {
    return FModel.Bool(P::CheckBox_DrySampleRemap);
}

bool TPaperMaterialValues::PaperTextureSwapXY() const {
    return FModel.Bool(P::scSwitch_PaperTextue_FlipXY);
}

// A disabled switch counts as off even while it is still checked.
bool TPaperMaterialValues::GranulationPerLayer() const {
    return FModel.Enabled(P::Switch_GranulationPerLayer) && FModel.Bool(P::Switch_GranulationPerLayer);
}

// With the delta box off the result is zero, whatever the sliders hold. With it on but without
// variation, the first slider alone supplies the value.
TVector4f TPaperMaterialValues::GetFBSamplingDry4() const {
    const auto& m = FModel;
    if (!m.Bool(P::CheckBox_FB_SDF_Sample_Delta)) return TVector4f(0.0f);
    if (!m.Bool(P::CheckBox_SDF_Dry_Sample_Vary))
        return TVector4f(m.Float(P::FrameSlider_SDF_Sample_Delta_Dry0));
    return {m.Float(P::FrameSlider_SDF_Sample_Delta_Dry0), m.Float(P::FrameSlider_SDF_Sample_Delta_Dry1),
            m.Float(P::FrameSlider_SDF_Sample_Delta_Dry2), m.Float(P::FrameSlider_SDF_Sample_Delta_Dry3)};
}

// Depends on the variation box alone and not on the delta box that GetFBSamplingDry4 tests first;
// without variation it is 1.
TVector4f TPaperMaterialValues::GetFBSamplingDry4x() const {
    const auto& m = FModel;
    if (!m.Bool(P::CheckBox_SDF_Dry_Sample_Vary)) return TVector4f(1.0f);
    return {m.Float(P::FrameSlider_SDF_Sample_Delta_Dry0x), m.Float(P::FrameSlider_SDF_Sample_Delta_Dry1x),
            m.Float(P::FrameSlider_SDF_Sample_Delta_Dry2x), m.Float(P::FrameSlider_SDF_Sample_Delta_Dry3x)};
}

float TPaperMaterialValues::BoundaryThreshold() const {
    return FModel.Bool(P::CheckBox_boundaryTrimming) ? FModel.Float(P::FrameSlider_Boundary_Threshold) : 0.0f;
}

float TPaperMaterialValues::FibrousMinCut() const {
    return FModel.Bool(P::CheckBox_Fibrous_Edge) ? FModel.Float(P::FrameSlider_Fibrous_Min_Cut) : 0.0f;
}

// Does nothing before SetInitialized(true), while a pass is already running, or without a paint
// map. In those cases the previous factors stay as they are.
void TPaperMaterialValues::UpdateStreakFactors() {
    if (!FInitialized || FUpdatingStreaks) return;
    const int h = Hooks.GetPaintMapHeight ? Hooks.GetPaintMapHeight() : 0;
    if (h <= 0) return; // no paint map yet: keep the factors until there is one
    FUpdatingStreaks = true;
    const auto& m = FModel;
    const float manual = m.Float(P::FrameSlider_Render_Enhance_Master2);
    const float a = m.Bool(P::CheckBox_Streak_Enhancement)
                        ? 0.01f * m.Float(P::FrameSlider_Streak_Perturb_Factor2) * manual
                        : 0.0f;
    const float d = m.Bool(P::CheckBox_RenderWithDither)
                        ? 0.005f * m.Float(P::FrameSlider_Flow_Dither_Factor2) * manual
                        : 0.0f;
    // Adapts the factors to the map height: 1536 pixels give k = 1, 512 give 3 and 3072 give 0.5.
    // With the perturb slider at 2 and the master at 1, a is 0.02, so a height of 512 stores 0.06.
    const float k = static_cast<float>(512.0 / h * 3.0);
    FStreakPerturbFactors = {a * k, d * k};
    // The factors are stored before the views are marked dirty, so whoever redraws in response
    // reads the new ones. The second call writes controls that have rules of their own; the flag
    // stays set until they have run, and a throwing hook must not leave it set, or later updates
    // would be ignored.
    try {
        CallHook(Hooks.SetDirtyByContent);
        SetEnhancement_ScaleAdjusted(true);
    } catch (...) {
        FUpdatingStreaks = false;
        throw;
    }
    FUpdatingStreaks = false;
}

void TPaperMaterialValues::SetEnhancement_ScaleAdjusted(bool v) {
    FModel.SetBool(P::CheckBox_Enhancement_ScaleAdjusted, v);
    FModel.SetBool(P::CheckBox_Streak_TC_Center, v);
    FModel.SetFloat(P::FrameSlider_Enhancement_Streak_Scale, v ? 0.01f : 0.2f);
}

void TPaperMaterialValues::SetBetaFeature(int level) {
    FModel.SetRange(P::FrameSlider_Paper_Texture_Scale, 1.0, level < 3 ? 32.0 : 100.0);
}

// Callers from outside need not touch the switch: it follows through the tick box's rule.
void TPaperMaterialValues::SetDrySamplingRemap(bool v) {
    FModel.SetBool(P::CheckBox_DrySampleRemap, v);
    CallHook(Hooks.SetDryTouchRemap, v ? 1.0f : 0.0f);
}

} // namespace lw
