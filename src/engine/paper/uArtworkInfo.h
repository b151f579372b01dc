#pragma once
// The description of a painting that is stored with it: file version, system mode, render mode,
// layer blends, paper texture degree and tint, granulation, base colour, big reference image, quarter
// mode and a few rendering settings. The paper holds the one current record (Paper->ArtworkInfo).
//
// The artwork information file ("Main" section of an INI file) is written and read by the free
// functions at the end; what the file carries of other objects (layers, the artwork alpha mode, the
// overlay and underlay controls) goes through TArtworkInfoLinks.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "uArtworkAlphaMode.h"
#include "uErrors.h"
#include "uPaperDimensions.h"
#include "uQuarterModeMan.h"
#include "uSystemMode.h"
#include "uTypes.h"
#include "uUtilsColor.h"

namespace lw {

class TIniFile;

enum TAlphaMode : uint8_t { amNoAlpha, amTranslucent, amBlend, amMasked };
enum TPaperTexMode : uint8_t { ptFullPaperTex, ptMarkOnly, ptNoPaperTex };
enum TPaperColorMode : uint8_t { pcFullColor, pcBaseColorOnly, pcTintColorOnly, pcNoColor };

struct TRenderMode {
    TAlphaMode AlphaMode = amNoAlpha;
    TPaperTexMode PaperTexMode = ptFullPaperTex;
    TPaperColorMode PaperColorMode = pcFullColor;

    void Assign(TAlphaMode aAlphaMode, TPaperTexMode aPaperTexMode, TPaperColorMode aPaperColorMode) {
        AlphaMode = aAlphaMode;
        PaperTexMode = aPaperTexMode;
        PaperColorMode = aPaperColorMode;
    }
    void Assign(TAlphaMode aAlphaMode, TPaperTexMode aPaperTexMode) {
        Assign(aAlphaMode, aPaperTexMode, pcFullColor);
    }
    void SetAlphaMode(TAlphaMode m) { AlphaMode = m; }
    void SetPaperTexMode(TPaperTexMode m) { PaperTexMode = m; }
    void SetPaperColorMode(TPaperColorMode m) { PaperColorMode = m; }
    friend bool operator==(const TRenderMode&, const TRenderMode&) = default;
};

TRenderMode MakeRenderMode(TAlphaMode aAlphaMode, TPaperTexMode aPaperTexMode,
                           TPaperColorMode aPaperColorMode);
// Paper texture off when NoTex is set, else full.
TRenderMode MakeRenderModeNoTex(TAlphaMode aAlphaMode, bool NoTex, TPaperColorMode aPaperColorMode);
// No texture and no colour when NoPaper is set, else full texture and full colour.
TRenderMode MakeRenderModeNoPaper(TAlphaMode aAlphaMode, bool NoPaper);

struct TGranulationParam {
    bool FDisabled = false;
    float FUserGranulation = 0.2f;
    float FMarkTexDeg = 0.2f;
    float FTexBias = 0.5f;
    float FPale_Mod = 0.5f - 0.5f * 0.01f;
    float FBlank_Mod = 0.000001f;
    bool FPerLayer = false;

    void SetUserGranulation(float x);
    void SetTexBias(float x);
    void SetBlank_Mod(float aBlank_mod);
    void SetDisabled(bool aDisabled) { FDisabled = aDisabled; }
    void SetPerLayer(bool v) { FPerLayer = v; }
    // 0 while disabled.
    float Granulation() const { return FDisabled ? 0.0f : FMarkTexDeg; }
    // (effective granulation, texture bias, pale modifier, blank modifier) for the shaders.
    TVector4f GetShaderParams() const { return TVector4f(Granulation(), FTexBias, FPale_Mod, FBlank_Mod); }

private:
    void Recompute(float g);
};

struct TBigReference {
    std::string Filename;
    TVector2f Position{0.0f, 0.0f};
    float Scale = 1.0f;
    float Alpha = 1.0f;
    float Lightbox = 5.0f;
};

struct TBaseColor {
    bool FNotBlank = false;
    TVector4f FBaseColorRaw{1.0f, 1.0f, 1.0f, 1.0f};
    bool FBaseColorEnabled = true;
    TRenderMode RenderMode; // kept equal to the artwork's render mode

    void SetBaseColor(TColor c);
    void SetBaseColorEnabled(bool v) { FBaseColorEnabled = v; }
    TVector4f GetBaseColor() const;
    TColor GetBaseTColor() const;
    TVector4f GetBaseColorForFinalComp(bool IsExport) const;
    bool VisuallyBlank() const { return !(FBaseColorEnabled && FNotBlank); }

private:
    bool Shown() const;
};

// A second temporary render mode before the first was restored.
class ERenderModeBracket : public ELumiwash {
public:
    explicit ERenderModeBracket(const std::string& msg) : ELumiwash(msg) {}
};

class TArtworkInfo {
public:
    using TNotifyEvent = std::function<void(void* Sender)>;

    TArtworkInfo() = default;
    TArtworkInfo(const TArtworkInfo&) = delete;
    TArtworkInfo& operator=(const TArtworkInfo&) = delete;

    // System mode.
    bool IsFullMode() const { return SystemMode == smFull; }
    bool IsLiteMode() const { return SystemMode == smLite || SystemMode == smLitePlus; }
    bool IsLiteModeOnly() const { return SystemMode == smLite; }
    bool IsLiteModePlus() const { return SystemMode == smLitePlus; }
    void SetLiteMode(bool v) { SystemMode = v ? smLite : smFull; }

    // Render mode.
    TAlphaMode AlphaMode() const { return FRenderMode.AlphaMode; }
    void SetAlphaMode(TAlphaMode m);
    TPaperTexMode PaperTexMode() const { return FRenderMode.PaperTexMode; }
    void SetPaperTexMode(TPaperTexMode m);
    const TRenderMode& RenderMode() const { return FRenderMode; }
    void SetRenderMode(const TRenderMode& r);
    // A bracket around exports and snapshots: a second call before RestoreRenderMode raises
    // ERenderModeBracket and changes nothing. The layer alphas are not used here.
    void TempApplyRenderMode(const TRenderMode& aRenderMode);
    void TempApplyRenderMode(const TRenderMode& aRenderMode, const std::vector<float>& LayerAlphas);
    void RestoreRenderMode();
    bool AlreadyTempAppliedRenderMode() const { return FAlreadyTempAppliedRenderMode; }

    // Paper.
    TColor PaperTint() const { return FPaperTint; }
    void SetPaperTint(TColor c) { FPaperTint = c; }
    TColor GetPaperTint() const { return FRenderMode.PaperColorMode == pcFullColor ? FPaperTint : clWhite; }
    float TextureDegree() const { return FTextureDegree; }
    float RawTextureDegree() const { return FRawTextureDegree; }
    float TextureDegreeWithToggle() const {
        return FRenderMode.PaperTexMode == ptFullPaperTex ? FRawTextureDegree : 0.0f;
    }
    // Values above 1 are the legacy codes 1 .. 4 (0.3, 0.55, 0.8, 1.05).
    void SetTextureDegree(float x);
    float NorminalHLDeg() const { return FNorminalHLDeg; }
    void SetNorminalHLDeg(float x);
    float TextureHighLightMod() const { return FTextureHighLightMod; }
    float PaperDryTouchRemap() const { return FPaperDryTouchRemap; }
    void SetPaperDryTouchRemap(float x) { FPaperDryTouchRemap = x; }
    TGranulationParam& GranulationParam() { return FGranulationParam; }
    const TGranulationParam& GranulationParam() const { return FGranulationParam; }

    TNotifyEvent OnLayerCountChange;
    TNotifyEvent OnAlphaModeChange;
    TNotifyEvent OnTextureDegreeChange;

    int32_t ArtworkFileVersion = -1; // -1: nothing read yet
    int32_t SystemMode = smFull;
    std::array<float, 3> LayerBlend{0.5f, 0.0f, 0.0f};
    int32_t DataFormat = 0;
    std::string PaperProfileName;
    int32_t ActivevLayerIndex = 0;
    float EdgeDarkening = 0.5f;
    float EdgeRoughness = 0.5f;
    TBigReference BigReference;
    TQuarterModeMan QuarterModeMan;
    TBaseColor BaseColor;

private:
    void RecomputeHighLightMod();

    float FTextureDegree = 0.5f;
    float FRawTextureDegree = 0.5f;
    TColor FPaperTint = clWhite;
    TGranulationParam FGranulationParam;
    bool FAlreadyTempAppliedRenderMode = false;
    TRenderMode FSavedRenderMode;
    TRenderMode FRenderMode;
    float FTextureHighLightMod = 1.0f;
    float FNorminalHLDeg = 1.0f;
    float FPaperDryTouchRemap = 1.0f;
};

// ---- the artwork information file

// What the file carries of one layer.
struct TArtworkLayerValues {
    std::string Name;
    float Alpha = 1.0f;
    bool Visible = true;
    TColor Color = 0;
    bool Wet = true; // content flags
    bool Dry = true;
};

// The layer panel's overlay and underlay controls.
struct TOverlayUnderlayValues {
    int32_t OverlayLightBoxLevel = -1;
    int32_t OverlayBlendMode = 0;
    bool UnderlayVoxelMode = true;
    float OverlayAlpha = 1.0f;
    bool OverlayVisible = true;
    float UnderlayAlpha = 1.0f;
    bool UnderlayVisible = true;
};

// The objects the file reaches beyond the artwork information. Empty entries: the file writes the
// default noted and reading leaves the object alone.
struct TArtworkInfoLinks {
    std::function<int32_t()> LayerCount;                  // 3
    std::function<void(int32_t)> SetLayerCount;           // the user's layer-count change
    std::function<TArtworkLayerValues(int32_t)> GetLayer; // defaults of TArtworkLayerValues
    std::function<void(int32_t, TColor)> SetLayerColor;
    std::function<void(int32_t, bool Wet, bool Dry)> SetLayerContent;
    std::function<TArtworkLayerValues()> GetActiveLayer; // content flags of the active layer
    std::function<void(bool Wet, bool Dry)> SetActiveLayerContent;
    std::function<void(int32_t, const std::string&, float Alpha, bool Visible)> SetLayerNameAlphaVisible;
    std::function<std::string(int32_t)> DefaultLayerName; // "Layer <i + 1>"
    std::function<TArtworkAlphaMode()> ArtworkAlphaMode;  // laPreMultipliedRGBA
    std::function<void(TArtworkAlphaMode)> SetArtworkAlphaMode;
    std::function<void()> MakeOldRGBCompatible;              // the colour panel, for old paintings
    std::function<void(bool)> SetGranulationPerLayerSwitch;  // the paper panel's switch
    std::function<TOverlayUnderlayValues()> OverlayUnderlay; // defaults of the record
    std::function<void(const TOverlayUnderlayValues&)> SetOverlayUnderlay;
    std::function<bool()> DebugMode; // false
    std::function<void(const std::string&)> ConsoleDisplay;
};

// A file whose values cannot describe a painting (a side outside 64 .. the largest texture, a layer
// count below 1 other than -1). Nothing was stored.
class EArtworkInfoError : public ELumiwash {
public:
    explicit EArtworkInfoError(const std::string& msg) : ELumiwash(msg) {}
};

inline constexpr int32_t kArtworkInfoCurrentVersion = 28;

// Writes the file (CP1252 below version 12, UTF-8 with byte-order mark from 12 on), replacing the old
// one only when complete. False, with the reason in *error, when it could not be written.
bool SaveArtworkInfoToINIFile(const std::filesystem::path& FileName, int32_t ArtworkFileVersion,
                              const TArtworkInfo& Info, const TPaintSimDimensons& Dims,
                              const TArtworkInfoLinks& Links, std::string* error = nullptr);
// False when the file does not exist (nothing read). Raises EArtworkInfoError, storing nothing, when
// its values cannot describe a painting.
bool LoadArtworkInfoFromINIFile(const std::filesystem::path& FileName, TPaintSimDimensons& Dims,
                                TArtworkInfo& Info, int32_t& ReadVersion, const TArtworkInfoLinks& Links);
// The old line-based "ArtworkInfo.txt". False when the file does not exist.
bool LoadArtworkInfoFromTextFile(const std::filesystem::path& FileName, TPaintSimDimensons& Dims,
                                 TArtworkInfo& Info, int32_t& Version);
// The same readers on content already in memory (a file read once and checked).
void LoadArtworkInfoFromINI(const TIniFile& ini, TPaintSimDimensons& Dims, TArtworkInfo& Info,
                            int32_t& ReadVersion, const TArtworkInfoLinks& Links);
void LoadArtworkInfoFromText(const std::string& bytes, TPaintSimDimensons& Dims, TArtworkInfo& Info,
                             int32_t& Version);

} // namespace lw
