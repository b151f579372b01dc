#pragma once
// The paint the brush carries: a colour gradient from root to tip (a base gradient the user edits
// and dab loading changes, and the working gradient after the user's adjustments and alpha rules),
// the deposit colour, the water (TMasterWetness) and dab loading from a palette or the canvas. The
// working gradient is kept as the loading texture, 128 x 1 RGBA bytes the simulation samples along
// the tuft (1 x 1 of the deposit colour in the separate mono mode).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "uArtworkAlphaMode.h"
#include "uBrushRecording.h"
#include "uGradientRamp.h"
#include "uGradientStorage.h"
#include "uMasterWetness.h"
#include "uTypes.h"
#include "uUtilsColor.h"

namespace lw {

struct TVeryEasyWetness;

enum TLoadingColorMode { mcGradient, cmMonoFromGradient, mcMonoSeparate };
enum TSourceAlphaMode { aaAutoAlpha, aaUserAlpha, aaRGBOnly };

// One user adjustment in [-1, 1] and its two-decimal rounding, which the adjustments read.
struct TValueAdjustment {
    float FAdjustment = 0;
    float FAdjustmentRounded = 0;
    bool IsZero() const { return FAdjustment == 0; }
    void Reset() {
        if (FAdjustment != 0) FAdjustment = 0, FAdjustmentRounded = 0;
    }
    void SetValue(float x);
};

struct TAdjustments {
    TValueAdjustment AdjustmentHue, AdjustmentLightness, AdjustmentSaturation, AdjustmentShift;
    float MasterAlpha = 1;
};

// The texture image handed to the GL side. Bytes are R, G, B, A per texel, row by row; Revision
// grows with every rewrite.
struct TLoadingTexture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Bytes;
    uint64_t Revision = 0;
};

class TBrushLoading {
public:
    using TLoadingChangeEvent = std::function<void(TBrushLoading* Sender)>;

    TBrushLoading();
    TBrushLoading(const TBrushLoading&) = delete;
    TBrushLoading& operator=(const TBrushLoading&) = delete;

    // Binds the colour panel's working and base gradients.
    void Init(TGradientRamp* GradientEditor_Color, TGradientRamp* aGradientEditor_Color_Base);
    // The editors' owner goes (the colour panel closes): a loading bound to either forgets both, so
    // nothing reads them once freed; the next Init binds new ones.
    void ReleaseGradients(const TGradientRamp* editor) {
        if (editor && (FGradientEditor_Color == editor || FGradientEditor_Color_Base == editor))
            FGradientEditor_Color = FGradientEditor_Color_Base = nullptr;
    }

    // A recorded node of the base gradient (a stroke file's 'l' line). The recorder writes every node
    // in order from the first and not their places, so node i makes the gradient i + 1 nodes long,
    // spread evenly from root (0) to tip (1), and gives node i its colour: a played run of n nodes
    // leaves the recorded gradient whatever the gradient held before. False (nothing changes) for a
    // node below 0, past kMaxRecordedNodes or past the gradient's end (a gap in the run).
    static constexpr int kMaxRecordedNodes = 256;
    static bool LoadRecordedNode(TGradientRamp& Base, int aNode, TColor32 aColor);

    // ---- colour ----
    void DabLoadColor(TColor aColor, float Alpha, float Pressure, double DeltaTime,
                      TArtworkAlphaMode aAlphaMode, bool fromDepositedPaint, bool HalfWay);
    void DabLoadColor(const TVector4f& aColor, float Pressure, double DeltaTime, TArtworkAlphaMode aAlphaMode,
                      bool fromDepositedPaint, bool HalfWay);
    void UserLoadDabLoading(TVector4f aNewColor, float Pressure, double DeltaTime,
                            TArtworkAlphaMode aAlphaMode, bool fromDepositedPaint, bool SampleHalfWay,
                            float aLoadStrength);
    void UserSetSingleColor(TColor aColor);
    void UserSetSingleColor(const TVector4f& aNewColor);
    void Clear();
    void SetAdjustments(float aSat, float aVal, float aHue, float aShf, float aMasterAlpha);
    void SetAdjustColorGrdient(float aValue);
    void SetAdjustColorGrdientHue(float aValue);
    void SetAdjustColorGrdientSaturation(float aValue);
    void SetAdjustColorGrdientShift(float aValue);
    // A recorded adjustment: kind 0 lightness, 1 saturation, 2 hue, 3 shift set to the value; another
    // kind or a value that is no number changes nothing.
    void PerformAdjustment(int aKind, float aValue);
    void AdjustColorGrdient(float Delta);
    void AdjustColorGrdientHue(float Delta);
    void AdjustColorGrdientSaturation(float Delta);
    void AdjustColorGrdientShift(float Delta);
    void UpdateAdjustment(bool SkipIfAllZero);
    bool AdjustmentsAreAllZeros() const;
    void ResetAdjustment(bool ForceUpdateColor);
    void UpdateDepositColor(TColor32 asColor32, bool ForceUpdate);
    void UpdateDepositColorFromDelphiColor(TColor asColor);
    void Reload();
    TVector4f GetColorAt(float t) const;
    const TLoadingTexture& LoadingTexture() const { return FLoadingTexture; }
    float DepositColorAlpha() const { return FDepositColorRGBA.a; }
    static TVector4f DeriveAlphaFromRGB(const TVector3f& RGB);
    static TVector4f DeriveAlphaFromRGB(const TVector4f& RGBA) { return DeriveAlphaFromRGB(TVector3f(RGBA)); }
    static TVector4f ReverseSimulatedAlpha(const TVector4f& RGBA);
    // The straight colour of a premultiplied one (RGB divided by alpha; alpha 0 stays as it is).
    static TVector4f Unpremultiplied(const TVector4f& RGBA);
    void OnStrokeDown() { FStrokeDown = true; }
    void OnStrokeDown(const TVector4f& NewColor, float MaxLerp);
    void OnStrokeUp() { FStrokeDown = false; }
    void ResetUpdating() { FIsUpdating = false; }
    // False (and nothing changed) when the stored gradient is missing or incomplete.
    bool LoadColorGradient(const TGradientStorage& aStorageColors);
    void SaveColorGradient(TGradientStorage& aStorageColors) const;
    std::string ConsolidatedAdjustmentAsString() const;
    std::string GetAdjustmentLightnessShiftHintString() const;
    std::string GetAdjustmentSatHueString() const;

    // ---- properties ----
    bool Initialized() const { return FInitialized; }
    void SetInitialized(bool v) { FInitialized = v; }
    TLoadingColorMode ColorMode() const { return FColorMode; }
    void SetColorMode(TLoadingColorMode v);
    bool Flipped() const { return FFlipped; }
    void SetFlipped(bool v);
    TSourceAlphaMode SourceAlphaMode() const { return FSourceAlphaMode; }
    void SetSourceAlphaMode(TSourceAlphaMode v);
    bool TempNoColor() const { return FTempNoColor; }
    void SetTempNoColor(bool v);
    bool NeedDelay() const { return FNeedDelay; }
    void SetNeedDelay(bool v);
    bool StrokeDown() const { return FStrokeDown; }
    bool RYBMode = false;
    float UserAlpha = 0;
    bool PreMultiplyAlphaMode = false;
    TGradientStorage* StorageColors = nullptr;
    const TVector4f& DepositColorRGBA() const { return FDepositColorRGBA; }
    const TVector4f& DepositColorRGBAPM() const { return FDepositColorRGBAPM; }
    const TVector4f& DepositColorCMYA() const { return FDepositColorCMYA; }
    TColor DepositColor() const { return FDepositColor; }
    TColor32 DepositColor32() const { return FDepositColor32; }
    const TVector4f& LastDabColor() const { return FLastDabColor; }
    const std::vector<TColor32>& TargetColors() const { return FTargetColors; }
    TGradientRamp* GradientEditorColor() const { return FGradientEditor_Color; }
    TGradientRamp* GradientEditorColorBase() const { return FGradientEditor_Color_Base; }

    // ---- wetness ----
    TMasterWetness& MasterWetness() { return FMasterWetness; }
    const TMasterWetness& MasterWetness() const { return FMasterWetness; }
    void UserAdjustWetness(float aStepDir, float Pressure, double DeltaTime);
    void UserWetnessAddOneStep();
    void UserWetnessMinusOneStep();
    void ApplyMasterWetnessToEasyLevel();
    bool EasyWetnessLevels() const { return FEasyWetnessLevels; }
    void SetEasyWetnessLevels(bool v);
    void UpdateFineSplitTCMultipler(float WetnessDelta, float spread);
    void UpdateFineSplitTCMultipler(float WetnessDelta) { UpdateFineSplitTCMultipler(WetnessDelta, 0); }
    float FineSplitTCMultipler() const { return FFineSplitTCMultipler; }
    void OnStrokeProgress(float aDeltaDistance);
    // Through OnRecordCommand (the recorder appends it only while recording).
    void RecordCommand(char Command, const std::vector<float>& Params) const;

    // ---- fields the colour panel and the settings write ----
    TAdjustments Adjustments; // kept for the panel; not used here
    TValueAdjustment AdjustmentHue, AdjustmentLightness, AdjustmentSaturation, AdjustmentShift;
    float MasterAlpha = 1;
    float DabLoadStrength = 15.0f;
    // The artwork's alpha mode, set by the simulation; the single-colour load uses it.
    TArtworkAlphaMode ArtworkAlphaMode = laAlphaFromRGB;

    // ---- events and hooks the owners bind ----
    TLoadingChangeEvent OnDepositColorChange;
    TLoadingChangeEvent OnBaseColorChange; // declared for the panel; not fired here
    TWetnessChangeEvent OnMasterWetnessChange;
    TRecordCommandEvent OnRecordCommand;
    // The brush head rebuilds its tuft meshes after a colour change.
    std::function<void()> OnNotifyColorChange;
    // The brush head's very easy wetness and whether it is on.
    TVeryEasyWetness* VeryEasyWetness = nullptr;
    std::function<bool()> OnQueryVeryEasyWetnessOn;
    // Advances the brush head's stroke distance.
    std::function<void(float aDeltaDistance)> OnAdvanceStrokeDistance;
    // Seconds of a steady clock; the dab-loading delay of 150 ms is measured with it. Empty: the
    // program's clock (lw::Clock(), a manual one in tests and replays).
    std::function<double()> Clock;

private:
    void ApplySourceAlpha(TGradientRamp& Editor, TSourceAlphaMode Mode, float aMasterAlpha);
    void SetAllStopsToFirst(TGradientRamp& Editor);
    void RefreshIfInitialized();
    void SetTextureToColor(TColor32 c);
    bool DabLoadingDelayDone() const;
    void MasterWetnessChanged(float aWetness);
    double Now() const;

    bool FInitialized = false;
    TVector4f FDepositColorCMYA{};
    TVector4f FDepositColorRGBA{};
    TVector4f FDepositColorRGBAPM{};
    TVector4f FLastDabColor{};
    TLoadingTexture FLoadingTexture;
    bool FIsUpdating = false;
    TGradientRamp* FGradientEditor_Color = nullptr;
    TGradientRamp* FGradientEditor_Color_Base = nullptr;
    TMasterWetness FMasterWetness;
    TLoadingColorMode FColorMode = mcGradient;
    float FFineSplitTCMultipler = 1;
    std::vector<TColor32> FTargetColors;
    bool FStrokeDown = false;
    bool FEasyWetnessLevels = false;
    TColor FDepositColor = 0;
    TColor32 FDepositColor32 = 0;
    bool FTempNoColor = false;
    float FTempNoColorLightness = 0;
    bool FFlipped = false;
    bool FNeedDelay = false;
    double FDelayStart = 0;
    bool FDabLoadingDelayDone = true;
    TSourceAlphaMode FSourceAlphaMode = aaAutoAlpha;
};

} // namespace lw
