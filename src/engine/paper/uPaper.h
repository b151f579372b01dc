#pragma once
// The painting's paper: its simulation dimensions, the physical parameters the simulation's passes
// read, the layer manager with the shared simulation textures, and the paper-wide operations that
// are not brush strokes (clear, dry, crop/expand, mirror, move, swap and move layers, negate).
// One instance, Paper, for the program's lifetime. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "uArtworkInfo.h"
#include "uPaperDimensions.h"
#include "uPoreParameters.h"
#include "uSimBase.h"
#include "uSimLayers.h"
#include "uTypes.h"

namespace lw {

enum TPaperClearFlag : unsigned { pcWetPaint = 1u, pcSettledPaint = 2u };
using TPaperClearFlagSet = unsigned; // a combination of TPaperClearFlag values

enum TDryMaskMipmapMode { mmLow, mmHigh, mmDynamic };

struct TEvaporation {
    float Surface = 0.0f;
    float Boundary = 0.0f;
};

// A command appended to a stroke recording; the owner binds it to the recorder, which appends only
// while it is recording. "P" moves all layers, "p" the active layer.
using TPaperRecordCommandEvent = std::function<void(char Command, const std::vector<float>& Params)>;

class TPaper {
public:
    using TGetMemViewerEvent = std::function<TGLMemoryViewer*()>;
    using TNotifyEvent = std::function<void(TPaper* Sender)>;
    using THasContentEvent = std::function<void(bool aHasContent)>;
    using TUpdateSimDimensonsEvent =
        std::function<void(const TPaintSimDimensons& newDimensons, const TCropExpandOp& CropExpandOp)>;

    TPaper();
    ~TPaper();
    TPaper(const TPaper&) = delete;
    TPaper& operator=(const TPaper&) = delete;

    struct TInitParams {
        TLayerManager::TInitParams LayerManager;
        TGLMaterialLibrary* MLPaintMap2 = nullptr; // holds "SupPaintMap"
        TGLMaterialLibrary* MLWetMask2 = nullptr;
    };
    // Hands the simulation's libraries and passes to the layer manager and makes three layers.
    void Init(const TInitParams& p);

    // Queries.
    TCustomPaintLayer* ActiveLayer() const { return LayerManager->ActiveLayer(); }
    TGLTexture* SupPaintMap() const;
    float RelativeScale() const;
    bool NeedRawUnit() const;
    int32_t WidthTiltCount() const { return PaintSimDimensons.TargetPaintMapDim.Width / 64; }
    int32_t HeightTiltCount() const { return PaintSimDimensons.TargetPaintMapDim.Height / 64; }
    int32_t GetActiveLayerMemoryUsage() const;
    int32_t GetInActiveLayerMemoryUsage() const;

    // Dimensions. Invalid sizes raise EInvalidDimensions and change nothing.
    bool ApplyPaintSimDimensons(const TPaintSimDimensons& newDimensons);
    void ApplyPaintSimDimensons();
    void ApplyPaintSimDimensons(const TCropExpandOp& CropExpandOp);
    void CropExpand(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
    void CropExpand(const TMargin4i& Delta) { CropExpand(Delta.Left, Delta.Top, Delta.Right, Delta.Bottom); }
    bool RecoverToValidDim();

    // Paper operations.
    void ClearContent(bool aClearActiveLayerOnly, TPaperClearFlagSet aClearFlagSet);
    void ClearSupPaintMap();
    void ClearSurfaceWetness();
    void DryAll();
    void FlipHorizontal(bool AllLayers);
    void FlipVertical(bool AllLayers);
    void SwapLayers();
    void SwapLayers(int32_t Index0, int32_t Index1);
    void MoveLayer(int32_t SrcIndex, int32_t DstIndex);
    void NegateColor();
    void TranslateBegin(bool AllLayer);
    void Translate(TVector2f SceneDelta, float GLPaperWidth, float GLPaperHeight);
    void TranslateEnd();

    // Settings and events.
    float ColorSeepDegreeUserInput() const { return FColorSeepDegreeUserInput; }
    void SetColorSeepDegreeUserInput(float x);
    float ColorSeepDegree() const { return FColorSeepDegree; }
    float ColorSeepDegreeDryStroke() const { return FColorSeepDegreeDryStroke; }
    float SizeFactorForDither() const { return FSizeFactorForDither; }
    float SizeFactorForStreak() const { return FSizeFactorForStreak; }
    TDryMaskMipmapMode DryMaskMipmapMode() const { return FDryMaskMipmapMode; }
    void SetDryMaskMipmapMode(TDryMaskMipmapMode m);
    void SetMipMapping(int32_t aLevel) { SetDryMaskMipmapMode(static_cast<TDryMaskMipmapMode>(aLevel)); }
    void UpdateDryMaskMapMipmap(bool doSetTextureFilter);
    bool HasContent() const { return FHasContent; }
    void SetHasContent(bool v);
    void OnStrokeDown();
    void OnBrushIdle();
    void OnStrokeUp() {}
    void OnUndoRedoRestore();

    bool IsBusy() const { return FIsBusy; }
    bool IsTranslating() const { return FIsTranslating; }
    bool WrapAround() const { return FWrapAround; }
    // A wrapping paper repeats its paint maps (the active one and every layer's copy) at the edges;
    // otherwise they clamp.
    void SetWrapAround(bool v);
    bool RawUnit() const { return FRawUnit; }
    void SetRawUnit(bool v) { FRawUnit = v; }
    TVector2f TexSpaceDelta() const { return LTexSpaceDelta; }

    // The snapped move of one translate step in scene units (texel grid Dw x Dh).
    static TVector2f SnapSceneDelta(TVector2f SceneDelta, float GLPaperWidth, float GLPaperHeight, TDim2D Grid);

    TVector3f TintColor{1.0f, 1.0f, 1.0f};
    TGetMemViewerEvent OnGetMemViewer;
    TNotifyEvent OnMipMapChange;
    THasContentEvent OnHasContentChange;
    TUpdateSimDimensonsEvent OnUpdateSimDimensons;
    TPaperRecordCommandEvent OnRecordCommand;

    // Artwork information (uPaperArtworkInfo.cpp). ArtworkInfoLinks reach the layers through the
    // layer manager; the owner binds the entries for objects outside the paper.
    TArtworkInfo ArtworkInfo;
    TArtworkInfoLinks ArtworkInfoLinks;
    bool SaveInfoToINIFile(const std::filesystem::path& FileName, int32_t aArtworkFileVersion,
                           std::string* error = nullptr);
    bool LoadInfoFromINIFile(const std::filesystem::path& FileName, TPaintSimDimensons& Dims, TArtworkInfo& Info,
                             int32_t& ReadVersion);
    bool LoadArtworkInfoFromTextFile(const std::filesystem::path& FileName, TPaintSimDimensons& Dims,
                                     TArtworkInfo& Info, int32_t& Version);
    // Grows the shorter side so that the paper is square, as a user operation (OnUserCropExpand).
    void MakeSquarePaper();
    std::function<void(const TMargin4i& Delta)> OnUserCropExpand;

    TPaintSimDimensons PaintSimDimensons;
    TPoreParameters PoreParameters;
    TEvaporation Evaporation;
    float uFlowLayerCapacity = 1.0f;
    float Absorbance = 0.5f;
    bool SomePartIsWet = false;
    std::unique_ptr<TLayerManager> LayerManager;

private:
    void BindArtworkInfo();
    // Sets FIsBusy for the scope and clears it on every exit; false when another operation runs.
    class TBusyScope;
    void UpdateSizeFactors();
    void Record(char c, std::vector<float> params);
    const TSimServices& Services() const { return LayerManager->Services; }
    void RegenerateDistanceMap(int32_t LayerIndex);
    TGLTexture* Dist0Ping(bool pong) const;

    bool FWrapAround = false;
    bool FIsBusy = false;
    bool FIsTranslating = false;
    bool FTranslateAllLayer = false;
    TVector2f LTexSpaceDelta{0.0f, 0.0f};
    TDryMaskMipmapMode FDryMaskMipmapMode = mmLow;
    bool FRawUnit = false;
    float FColorSeepDegreeUserInput = 0.0f;
    float FColorSeepDegree = 0.0f;
    float FColorSeepDegreeDryStroke = 0.0f;
    float FSizeFactorForDither = 0.0f;
    float FSizeFactorForStreak = 0.0f;
    TGLMaterialLibrary* FMLPaintMap2 = nullptr;
    TGLMaterialLibrary* FMLWetMask2 = nullptr;
    bool FHasContent = false;
};

// The program's paper (nullptr until the simulation module creates it).
extern TPaper* Paper;

} // namespace lw
