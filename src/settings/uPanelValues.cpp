/*
 * Derives working values from the settings model and keeps dependent settings in step with each
 * other. The free functions read the model on each call and hold no state. TLayersPanelValues and
 * TColorPanelValues subscribe handlers in their constructors; a change to a setting then runs a
 * handler, which adjusts other settings or passes the value on through Hooks. A restore has to run
 * those handlers explicitly so that the dependent state catches up. The handlers capture the
 * object or the model by reference, so the destructors unsubscribe them by their tokens.
 */
#include "uPanelValues.h"

#include <algorithm>
#include <cmath>
#include "uHookCall.h"

namespace lw {

namespace {
using S = TSettingsCtl;
using X = TSFXCtl;
using L = TLayersCtl;
using C = TColorsCtl;

// Adapts a handler that needs no id to OnChange. The caller must keep the returned token if the
// handler is to be removed later.
int Watch(TSettingsModel& m, TSettingId id, std::function<void()> fn) {
    return m.OnChange(id, [fn = std::move(fn)](TSettingId) { fn(); });
}
} // namespace

// --- settings window

std::string_view FlowMaskVelocityTextureName(const TSettingsModel& m) {
    // An index outside the list, such as -1 for no selection, also ends in the default map.
    switch (m.Index(S::ComboBox_FlowMaskVelocityMode)) {
    case 1:
        return "FlowVelMap1";
    case 2:
        return "FlowBump";
    default:
        return "FlowVelMap2";
    }
}

float EffectiveStrokeWetness(const TSettingsModel& m, float computedWetness) {
    return m.Bool(S::CheckBox_ws_override) ? m.Float(S::FrameSlider_ws_Override) : computedWetness;
}

bool DryMaskPassAllowed(const TSettingsModel& m, float strokeWetness) {
    return strokeWetness < 0.2f || m.Bool(S::CheckBoxAlwaysUpdateDryMask);
}

// A forced blur is never skipped, however wet the brush is.
bool SkipWetBlur(const TSettingsModel& m, float brushWetness, bool forced) {
    return !forced && brushWetness > m.Float(S::FrameSlider_Blur_Wetness_Thres);
}

// Zero means colour; otherwise the result is the list index plus one. With the switch on, index 2
// gives 3, and an empty selection (-1) counts as the first entry and gives 1.
int GetGrayMode(const TSettingsModel& m) {
    return m.Bool(S::scGPSwitch_BlackAndWhite) ? std::max(0, m.Index(S::ComboBox_GrayScaleMode)) + 1 : 0;
}

bool FootprintScissoringEnabled(const TSettingsModel& m) {
    return m.Bool(S::CheckBox_Scissoring);
}

// The setting is compared with hundredths of the accumulated time, so a larger value means a
// longer wait: at 50 a sync falls due once the time exceeds 0.5.
bool PigmentAdjusterSyncDue(double accumulatedTime, float syncFrequency) {
    return accumulatedTime * 100.0 > syncFrequency;
}

bool PigmentAdjusterSyncDue(const TSettingsModel& m, double accumulatedTime) {
    return PigmentAdjusterSyncDue(accumulatedTime, m.Float(S::FrameSlider_rubber_Sync_Freq));
}

// Measures the brush against one 64th of the paint map's height. A brush of 32 on a map 1024 high
// gives 32 / 16 = 2, times the scaling setting. The early return keeps a map without height from
// causing a division by zero.
float Stamp2DScale(const TSettingsModel& m, float brushSize, int paintMapHeight) {
    if (paintMapHeight <= 0) return 0.0f;
    return brushSize / (paintMapHeight / 64.0f) * m.Float(S::FrBarSpinEdit_Stamp2D_Scaling);
}

bool DebugTextureEyeOpen(const TSettingsModel& m) {
    return m.Index(S::ComboBox_Debug_Texture_Show_Channel) != 6;
}

// Copies the smoothing value of the chosen brush size into the shared scale factor, so this
// changes the model as well as returning the size.
int BrushPenSwitchSize(TSettingsModel& m, int objectType) {
    const bool small = objectType == 6;
    m.SetFloat(S::FrBarSpinEdit_BrushPenBrushScaleFactor,
               m.Float(small ? S::FrBarSpinEdit_BrushPen_Smoothing_BrushSmall
                             : S::FrBarSpinEdit_BrushPen_Smoothing_BrushBig));
    return small ? 1 : 4;
}

// Maps the slider's 0..1 linearly onto 0.5..1: 0 gives 0.5, 0.5 gives 0.75 and 1 gives 1.
float StainMultiplierFromSlider(float v) {
    return 0.75f + 0.25f * 2.0f * (v - 0.5f);
}

// --- special-effects panel

float GetFlowVectorMultipler(const TSettingsModel& m) {
    // The Suminagashi switch selects which slider counts; the two are never added together. A
    // slider at 0 leaves the multiplier at 1.
    return 1.0f + (m.Bool(X::scGPSwitch_Suminagashi) ? m.Float(X::FrameSlider_SuminagashiFlowRange)
                                                     : m.Float(X::FrameSlider_SuperFlow));
}

bool SuminagashiLUTEnabled(const TSettingsModel& m) {
    return m.Bool(X::scGPSwitch_Suminagashi) && m.Bool(X::CheckBox_LUT);
}

bool SuminagashiAutoWetPaper(const TSettingsModel& m) {
    return m.Bool(X::scGPSwitch_Suminagashi) && m.Bool(X::CheckBox_Suminagashi_AutoWetPaper);
}

float SuminagashiLUTScale(const TSettingsModel& m) {
    return m.Float(X::FrameSlider_SuminagashiLUTScale);
}

// Falls back to mode 0 when the map that the chosen mode needs is not loaded: modes 1 and 2 need
// the effects map, mode 3 the colour map. A selection of -1 becomes 0 as well.
int EffectiveSFXDisplayMode(const TSettingsModel& m, bool sfxMapLoaded, bool colorMapLoaded) {
    const int mode = m.Index(X::ComboBox_SFX_debugMode);
    if ((mode == 1 || mode == 2) && !sfxMapLoaded) return 0;
    if (mode == 3 && !colorMapLoaded) return 0;
    return std::max(mode, 0);
}

void InstallSFXRules(TSettingsModel& m) {
    // A negative stored mode is restored as 1, while other values pass unchanged.
    m.SetRestoreFilter(X::ComboBox_SFX_debugMode, [](double v) { return v < 0 ? 1.0 : v; });
    for (TSettingId id :
         {TSettingId(X::ComboBox_SFX_Count_Mod_Channel), TSettingId(X::ComboBox_SFX_Input_ColorMap_Mode)})
        m.OnChange(id, [&m](TSettingId id) {
            if (m.Index(id) < 0) m.SetValueSilently(id, 0);
        });
}

// --- layers panel

TLayersPanelValues::TLayersPanelValues(TSettingsModel& m) : FModel(m) {
    FTokens.push_back(Watch(m, L::FrameImageSlider_Stain_fr_Bottom, [&m] {
        m.SetFloat(S::FrameSlider_Stain_Src_Multiplier,
                   StainMultiplierFromSlider(m.Float(L::FrameImageSlider_Stain_fr_Bottom)));
    }));
    // The position in this array is the index SetLayerBlend receives, so reordering it would send
    // values to the wrong blend parameter.
    const TSettingId blends[3] = {L::FrameImageSlider_Layer_Overall_Blend,
                                  L::FrameImageSlider_Layer_Pale_Transparency,
                                  L::FrameImageSlider_Pale_Color_Fade_Thres};
    for (int i = 0; i < 3; ++i)
        FTokens.push_back(Watch(m, blends[i], [this, i, id = blends[i]] {
            CallHook(Hooks.SetLayerBlend, i, FModel.Float(id));
            CallHook(Hooks.UpdateAllCache);
            // Only the first two sliders decide what is enabled; the fade threshold has nothing
            // depending on it.
            if (i < 2) UpdateBlendEnabling();
        }));
    for (TSettingId id :
         {TSettingId(L::Switch_Layer_VisibleActivePaint), TSettingId(L::Switch_Layer_VisibleSettledPaint)})
        FTokens.push_back(Watch(m, id, [this] { CallHook(Hooks.UpdateAllCache); }));
    // The stored snap-down mode checks its menu item.
    FTokens.push_back(Watch(m, L::SnapDownMode, [this] { CheckSnapDownItem(); }));
}

// Writes all three menu items each time, so checking one clears the others. The clamp turns -1
// into 0 and 7 into 2.
void TLayersPanelValues::CheckSnapDownItem() {
    const int mode = std::clamp(FModel.Index(L::SnapDownMode), 0, 2);
    FModel.SetBool(L::ShiftbyOne1, mode == sdOneLayer);
    FModel.SetBool(L::AllLayers1, mode == sdAllLayers);
    FModel.SetBool(L::ShelveAlllayersasFile1, mode == sdAllLayersAsFile);
}

TLayersPanelValues::~TLayersPanelValues() {
    for (int t : FTokens)
        FModel.Unsubscribe(t);
}

// The sliders form a chain. An overall blend of 1 disables both others; at 0.6 the pale
// transparency is enabled, and the fade threshold joins it only once that transparency is above 0.
void TLayersPanelValues::UpdateBlendEnabling() {
    auto& m = FModel;
    const bool gouache = m.Float(L::FrameImageSlider_Layer_Overall_Blend) < 1.0f;
    m.SetEnabled(L::FrameImageSlider_Layer_Pale_Transparency, gouache);
    m.SetEnabled(L::FrameImageSlider_Pale_Color_Fade_Thres,
                 gouache && m.Float(L::FrameImageSlider_Layer_Pale_Transparency) > 0.0f);
}

// Reads the menu checks rather than the stored index, and falls back to one layer when none is
// checked.
TSnapDownMode TLayersPanelValues::SnapDownMode() const {
    if (FModel.Bool(L::ShiftbyOne1)) return sdOneLayer;
    if (FModel.Bool(L::AllLayers1)) return sdAllLayers;
    if (FModel.Bool(L::ShelveAlllayersasFile1)) return sdAllLayersAsFile;
    return sdOneLayer;
}

// When the stored index already equals the mode, the checks are rewritten directly, because the
// menu items may have changed without it.
void TLayersPanelValues::SetSnapDownMode(TSnapDownMode mode) {
    // Radio items: checking one clears the others.
    if (FModel.Index(L::SnapDownMode) != mode)
        FModel.SetIndex(L::SnapDownMode, mode);
    else
        CheckSnapDownItem();
}

bool TLayersPanelValues::ActivePaintVisible() const {
    return FModel.Bool(L::Switch_Layer_VisibleActivePaint);
}
bool TLayersPanelValues::SettledPaintVisible() const {
    return FModel.Bool(L::Switch_Layer_VisibleSettledPaint);
}
bool TLayersPanelValues::GetSettleBeforeMerge() const {
    return FModel.Bool(L::SettlePaintOnMerge);
}

// Goes through the slider, so its handler recomputes the stain multiplier: from 0.5, a delta of
// 0.1 gives 0.6 and a multiplier of 0.8.
void TLayersPanelValues::SetStainDelta(float d) {
    FModel.SetFloat(L::FrameImageSlider_Stain_fr_Bottom,
                    FModel.Float(L::FrameImageSlider_Stain_fr_Bottom) + d);
}

// The first-run reset comes before the handlers run, so they pass on the zero, which makes the
// stain multiplier 0.5.
void TLayersPanelValues::ApplyRestored(bool firstRun) {
    if (firstRun) FModel.SetFloat(L::FrameImageSlider_Stain_fr_Bottom, 0.0f);
    // The stored mode decides the menu's check (missing or unreadable: one layer).
    CheckSnapDownItem();
    for (TSettingId id : {TSettingId(L::FrameImageSlider_Stain_fr_Bottom),
                          TSettingId(L::FrameImageSlider_Layer_Overall_Blend),
                          TSettingId(L::FrameImageSlider_Layer_Pale_Transparency),
                          TSettingId(L::FrameImageSlider_Pale_Color_Fade_Thres)})
        FModel.RunChangeHandlers(id);
}

// --- colour panel

TColorPanelValues::TColorPanelValues(TSettingsModel& m) : FModel(m) {
    // The alpha slider is usable only in the user mode; any other mode resets it to 1. Running
    // this handler after a restore therefore overwrites a stored alpha, which is why
    // TRGBAModeSwitch::ApplyRestored saves the value first and puts it back.
    FTokens.push_back(Watch(m, C::ComboBox_SourceAlphaMode, [this, &m] {
        const int mode = m.Index(C::ComboBox_SourceAlphaMode);
        CallHook(Hooks.SetSourceAlphaMode, mode);
        m.SetEnabled(C::FrameSlider_Alpha, mode == SourceAlphaUser);
        if (mode != SourceAlphaUser) SetUserAlpha(1.0f);
    }));
    // Until SettingsInitialized is set, changes to the master alpha stay in the model and do not
    // reach the hook.
    FTokens.push_back(Watch(m, C::FrameSlider_MasterAlpha, [this, &m] {
        if (SettingsInitialized) CallHook(Hooks.SetMasterAlpha, m.Float(C::FrameSlider_MasterAlpha));
    }));
    // The "Paling" slider also triggers this handler through TRGBAModeSwitch, and what gets
    // recorded is still the blend's value.
    FTokens.push_back(Watch(m, C::FrameImageSlider_Color_Blend, [this, &m] {
        CallHook(Hooks.RecordDeposition, m.Float(C::FrameImageSlider_Color_Blend));
    }));
    // Applies the same enabling chain as TLayersPanelValues::UpdateBlendEnabling, but to the
    // colour panel's own settings.
    for (TSettingId id : {TSettingId(C::FrameImageSlider_Layer_Overall_Blend),
                          TSettingId(C::FrameImageSlider_Layer_Pale_Transparency)})
        FTokens.push_back(Watch(m, id, [this, &m] {
            CallHook(Hooks.UpdateAllCache);
            const bool gouache = m.Float(C::FrameImageSlider_Layer_Overall_Blend) < 1.0f;
            m.SetEnabled(C::FrameImageSlider_Layer_Pale_Transparency, gouache);
            m.SetEnabled(C::FrameImageSlider_Pale_Color_Fade_Thres,
                         gouache && m.Float(C::FrameImageSlider_Layer_Pale_Transparency) > 0.0f);
        }));
    for (TSettingId id : {TSettingId(C::FrameImageSlider_Pale_Color_Fade_Thres),
                          TSettingId(C::CheckBox_CurrentGlazeSeparateBlend)})
        FTokens.push_back(Watch(m, id, [this] { CallHook(Hooks.UpdateAllCache); }));
}

TColorPanelValues::~TColorPanelValues() {
    for (int t : FTokens)
        FModel.Unsubscribe(t);
}

TLayerBlendParam TColorPanelValues::GetLayerBlendParam() const {
    return {FModel.Float(C::FrameImageSlider_Layer_Overall_Blend),
            FModel.Float(C::FrameImageSlider_Layer_Pale_Transparency),
            FModel.Float(C::FrameImageSlider_Pale_Color_Fade_Thres)};
}

// The hook gets the value read back from the model, so it matches the slider even when the
// argument was out of range.
void TColorPanelValues::SetUserAlpha(float a) {
    FModel.SetFloat(C::FrameSlider_Alpha, a); // clamps to the slider's range
    CallHook(Hooks.SetUserAlpha, FModel.Float(C::FrameSlider_Alpha));
}

void TColorPanelValues::UserMasterAlphaAdjust(float delta) {
    FModel.SetFloat(C::FrameSlider_MasterAlpha, FModel.Float(C::FrameSlider_MasterAlpha) + delta);
}

// The remainder wraps the last entry round to the first; with four entries, 3 is followed by 0.
void TColorPanelValues::CycleAlphaMode() {
    const int count = SettingItemCount(SettingDef(C::ComboBox_SourceAlphaMode));
    SetSourceAlphaMode((SourceAlphaMode() + 1) % count);
}

// Type 0 sets the deposition blend and type 1 the deposit on saturated paper; other types are
// ignored.
void TColorPanelValues::SetDepositionParam(int type, float value) {
    if (!std::isfinite(value)) return; // a broken replayed command changes nothing
    if (type == 0)
        SetDepositionBlend(value);
    else if (type == 1)
        FModel.SetFloat(TPaperMatCtl::FrameImageSlider_Color_Deposit_On_Saturated_Paper, value);
}

// Brings the panel in line with the artwork's mode. The switch is written before the list because
// its handling, ApplyRGBAModeSwitch, puts the default RGBA mode into that list; the second write
// then leaves the artwork's actual mode there. Swapping the two could leave the wrong mode
// showing.
void TColorPanelValues::OnAlphaModeChange(int artworkAlphaMode) {
    FModel.SetBool(C::Switch_RGBAMode, artworkAlphaMode != ArtworkAlphaFromRGB);
    FModel.SetIndex(S::ComboBox_ArtworkAlphaMode, artworkAlphaMode);
    if (artworkAlphaMode == ArtworkAlphaFromRGB) MakeOldRGBCompatible();
}

// Also called when the user declines a conversion. Turning the switch off can run
// ApplyRGBAModeSwitch again, but a request for the RGB mode never asks a question, so this does
// not prompt a second time.
void TColorPanelValues::MakeOldRGBCompatible() {
    FModel.SetBool(C::Switch_RGBAMode, false);
    SetSourceAlphaMode(SourceAlphaRGBOnly);
}

// Only a move to an RGBA mode in an artwork that is not new and blank can need converting: version
// 19 does, version 20 does not. The limit must agree with kFirstRGBAFileVersion, which
// SwitchToArtworkAlphaMode tests separately.
bool RGBASwitchNeedsConversion(int requested, int current, int fileVersion, bool isNewBlankArtwork) {
    if (requested == current || isNewBlankArtwork || requested == ArtworkAlphaFromRGB) return false;
    return fileVersion < 20;
}

} // namespace lw
