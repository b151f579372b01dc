#pragma once
// Engine inputs computed from the settings window, the effects, layers and colour panels: the
// getters the simulation, the main window and the brush loading call, and the change rules those
// panels apply between their own values. Engine objects are reached through hooks.
#include "uSettingsModel.h"
#include "uTypes.h"

namespace lw {

// --- settings window -------------------------------------------------------------------------

// The flow-mask velocity texture that ComboBox_FlowMaskVelocityMode selects.
std::string_view FlowMaskVelocityTextureName(const TSettingsModel& m);
// The stroke wetness the footprint passes and the dry-mask decision use.
float EffectiveStrokeWetness(const TSettingsModel& m, float computedWetness);
// Whether the dry-mask pass may run for a stroke of this wetness.
bool DryMaskPassAllowed(const TSettingsModel& m, float strokeWetness);
// Whether the blur at stroke end is skipped for a brush of this wetness.
bool SkipWetBlur(const TSettingsModel& m, float brushWetness, bool forced);
// Footprint scissoring: the deposition passes and the brush layer keep to the brush's rectangle
// (in sprayer mode the drops' rectangle) while the switch is checked.
bool FootprintScissoringEnabled(const TSettingsModel& m);
// Whether the pigment adjuster's source copies are due: the accumulated time (seconds) x 100 is past
// the sync frequency (FrameSlider_rubber_Sync_Freq).
bool PigmentAdjusterSyncDue(double accumulatedTime, float syncFrequency);
bool PigmentAdjusterSyncDue(const TSettingsModel& m, double accumulatedTime);
// The 2-D stamp's scale on a brush dimension change; 0 while there is no paint map.
float Stamp2DScale(const TSettingsModel& m, float brushSize, int paintMapHeight);
// The debug texture's eye is open unless the channel list shows "Off".
bool DebugTextureEyeOpen(const TSettingsModel& m);
// The brush-pen device switched its brush: copies the big or small brush factor into the scale
// factor and returns the brush size the brush panel takes (1 for the small brush, 4 otherwise).
int BrushPenSwitchSize(TSettingsModel& m, int objectType);
// The grey view: 0 while "Black && White" is off, else the grey-scale list's item index + 1.
int GetGrayMode(const TSettingsModel& m);
// The layers panel's stain slider value mapped onto FrameSlider_Stain_Src_Multiplier.
float StainMultiplierFromSlider(float v);

// --- special-effects panel -------------------------------------------------------------------

// 1 + the marbling flow when marbling is on, else 1 + the super flow.
float GetFlowVectorMultipler(const TSettingsModel& m);
bool SuminagashiLUTEnabled(const TSettingsModel& m);
bool SuminagashiAutoWetPaper(const TSettingsModel& m);
float SuminagashiLUTScale(const TSettingsModel& m);
// What the effects visualisation shows: 0 none, 1 raw map, 2 applied inputs, 3 colour map; the
// modes that need a map fall back to 0 while it is not loaded.
int EffectiveSFXDisplayMode(const TSettingsModel& m, bool sfxMapLoaded, bool colorMapLoaded);
// Installs the effects panel's rules: a stored negative display mode restores as 1; the count
// channel and colour-map lists without a selection take their first item.
void InstallSFXRules(TSettingsModel& m);

// --- layers panel ----------------------------------------------------------------------------

enum TSnapDownMode { sdOneLayer, sdAllLayers, sdAllLayersAsFile };

struct TLayersHooks {
    std::function<void(int, float)> SetLayerBlend; // artwork info LayerBlend[index]
    std::function<void()> UpdateAllCache;
};

class TLayersPanelValues {
public:
    explicit TLayersPanelValues(TSettingsModel& m); // installs the panel's change rules
    ~TLayersPanelValues();
    TLayersPanelValues(const TLayersPanelValues&) = delete;
    TLayersPanelValues& operator=(const TLayersPanelValues&) = delete;

    TLayersHooks Hooks;
    TSnapDownMode SnapDownMode() const;
    void SetSnapDownMode(TSnapDownMode mode);
    bool ActivePaintVisible() const;
    bool SettledPaintVisible() const;
    bool GetSettleBeforeMerge() const;
    void SetStainDelta(float d);
    // Runs the slider rules once, as after a restore (on a first run the stain slider starts at 0).
    void ApplyRestored(bool firstRun);

private:
    void UpdateBlendEnabling();
    // The menu item of the stored snap-down mode checked, the others not.
    void CheckSnapDownItem();
    TSettingsModel& FModel;
    std::vector<int> FTokens;
};

// --- colour panel: alpha modes and blends ----------------------------------------------------

// Item indices of ComboBox_SourceAlphaMode and ComboBox_ArtworkAlphaMode (the brush loading's
// TSourceAlphaMode and TArtworkAlphaMode have the same numbering).
constexpr int SourceAlphaAuto = 0, SourceAlphaUser = 1, SourceAlphaRGBOnly = 2;
constexpr int ArtworkAlphaFromRGB = 0, ArtworkPreMultipliedRGBA = 1;

struct TLayerBlendParam {
    float OverallBlend = 0;
    float GouacheOpaque = 0;
    float PaleColorFade = 0;
};

struct TColorsHooks {
    std::function<void(int)> SetSourceAlphaMode; // brush loading
    std::function<void(float)> SetUserAlpha;     // brush loading
    std::function<void(float)> SetMasterAlpha;   // brush loading, then its adjustments again
    std::function<void(float)> RecordDeposition; // records 'd' 0 value while recording
    std::function<void()> UpdateAllCache;
};

class TColorPanelValues {
public:
    explicit TColorPanelValues(TSettingsModel& m); // installs the panel's change rules
    ~TColorPanelValues();
    TColorPanelValues(const TColorPanelValues&) = delete;
    TColorPanelValues& operator=(const TColorPanelValues&) = delete;

    TColorsHooks Hooks;
    bool SettingsInitialized = false; // the master alpha reaches the brush only once set

    TVector2f BlendParams() const { return {FModel.Float(TColorsCtl::FrameImageSlider_Color_Blend), 0.0f}; }
    TLayerBlendParam GetLayerBlendParam() const;
    bool CurrentGlazeSeparateBlend() const {
        return FModel.Bool(TColorsCtl::CheckBox_CurrentGlazeSeparateBlend);
    }
    int SourceAlphaMode() const { return FModel.Index(TColorsCtl::ComboBox_SourceAlphaMode); }
    void SetSourceAlphaMode(int mode) { FModel.SetIndex(TColorsCtl::ComboBox_SourceAlphaMode, mode); }
    float UserAlpha() const { return FModel.Float(TColorsCtl::FrameSlider_Alpha); }
    void SetUserAlpha(float a);
    float MasterAlpha() const { return FModel.Float(TColorsCtl::FrameSlider_MasterAlpha); }
    void UserMasterAlphaAdjust(float delta);
    void CycleAlphaMode();
    bool InRGBAMode() const { return FModel.Bool(TColorsCtl::Switch_RGBAMode); }
    float DepositionBlend() const { return FModel.Float(TColorsCtl::FrameImageSlider_Color_Blend); }
    void SetDepositionBlend(float v) { FModel.SetFloat(TColorsCtl::FrameImageSlider_Color_Blend, v); }
    // A replayed 'd': type 0 the deposition blend, type 1 the paper's seep slider, others nothing.
    void SetDepositionParam(int type, float value);
    // The artwork alpha mode changed (an artwork was loaded, an undo): the RGBA switch and the
    // settings window's alpha-mode list follow; RGB mode makes the panel RGB-only.
    void OnAlphaModeChange(int artworkAlphaMode);
    void MakeOldRGBCompatible();

private:
    TSettingsModel& FModel;
    std::vector<int> FTokens;
};

// Whether switching the artwork to `requested` needs the user's consent to convert it: only a
// saved artwork older than file version 20 moving to an RGBA mode does.
bool RGBASwitchNeedsConversion(int requested, int current, int fileVersion, bool isNewBlankArtwork);

} // namespace lw
