#pragma once
// The paint layers of a painting and the one shared set of simulation textures the active layer
// lives in. Every other layer keeps a compact copy of its content in four textures of its own
// library; the layer manager moves content between the two forms (layout: docs/layers.md).
// Main thread only (it owns the GL context).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uErrors.h"
#include "uGLFBORenderer.h"
#include "uGLMaterial.h"
#include "uGLMemoryViewer.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uSimBase.h"
#include "uTypes.h"

namespace lw {

// Called before anything writes a paint layer's own textures or moves the layers (an encoding, a
// clear, an undo's restore, a layer added, deleted or merged): a save still reading them reads the
// rows it has not read yet first. Empty: nothing to do.
extern std::function<void()> BeforeLayerTexturesChange;
inline void NoteLayerTexturesChange() {
    if (BeforeLayerTexturesChange) BeforeLayerTexturesChange();
}

class TGLMatLibPingPong;
class TCustomPaintLayer;
class TLayerList;
class TLayerManager;

// The six programs of the layer transfers.
enum TLayerShaderKind : int { lsSave, lsSaveDM, lsLoad, lsLoadDM, lsMerge, lsMergeDM };

// The values the merge programs take besides their textures (docs/layers.md). The defaults are the
// controls' defaults: what a merge uses when no simulation module hands its settings.
struct TLayerMergeValues {
    // (FB reduce multiplier for the merge, for the top layer, patch remap t0, t1).
    TVector4f MergeVector{0.93f, 0.93f, 0.0f, 0.1f};
    float AlphaMode = 3.0f;
    // Dry sampling: offsets in texture units (x0, y0, x1, y1) and the tap weights.
    TVector4f DrySampling{0.0f};
    TVector4f DrySamplingX{1.0f};
    // Overall blend, gouache, gouache transparency, the active layer's alpha (1 without alpha).
    TVector4f LayerBlend{0.5f, 0.0f, 0.0f, 1.0f};
    // Dry touch: imprint (graininess, softness, 1 - fill / 4) and remap (focus, t0 or -1, t1).
    TVector3f DryTouchImprint{0.7f - 0.00001f, 0.2f + 0.00001f, 1.0f};
    TVector3f DryTouchRemap{1.5f, -1.0f, 1.0f};
    // Paper texture: plane size, scaling output, (swap XY, shift x, shift y).
    TVector2f PaperPlaneSize{10.0f, 10.0f};
    TVector4f PaperTexScaling{1.0f, 1.0f, 0.01f, 0.0f};
    TVector3f PaperTexSwapShift{0.0f};
    TGLTexture* PaperHeightField = nullptr; // none: flat paper
    // (2 x alpha fix + thin only, settle thresholds 0, 1, 2 / 10).
    TVector4f SettledAlphaFix{3.0f, 0.3f, 0.5f, 0.1f};
    TVector4f MarkMode{0.0f};

    // Hands the values to a merge program (the dry-mask merge takes no alpha fix).
    void Apply(TGLSLShader& Shader, bool DryMaskPass) const;
};

// A layer index outside the list.
class ELayerIndexError : public ELumiwash {
public:
    explicit ELayerIndexError(const std::string& msg) : ELumiwash(msg) {}
};

// What the layers need of the simulation module. The module fills it when it wires the paper;
// every empty entry has the default noted.
struct TSimServices {
    std::function<TVector4f()> PaintMapClearColor; // (0, 0, 0, 0)
    std::function<float()> DefaultApartValue;      // 0.5
    std::function<int32_t()> ArtworkFileVersion;   // -1: an artwork not saved yet
    std::function<float()> AlphaMode;              // 3 (straight RGBA)
    // Picks the shader for a pass; by default the root object's material gets it.
    std::function<void(TGLSLShader& Shader, TGLBaseSceneObject* Root)> SelectShader;
    // Merge and paper operations reach further simulation work through these (nothing when empty).
    std::function<void(int32_t LayerIndex)> RegenerateDistanceMap;
    std::function<void()> ClearSupPaintMap;
    std::function<void()> MarkCachesDirty;
    std::function<void()> StepOnce;
    std::function<void()> SettleActivePaint;
    // Paper operations.
    std::function<bool()> IsLiteMode;                          // false
    std::function<void()> SkipStepperEarlyExit;                // the next frame runs even when idle
    std::function<void(TVector2f Delta)> TranslateExtraImages; // overlay and underlay, when loaded
    // The load converts a layer stored in an older form (the module's FConvertLayerFormat): false.
    std::function<bool()> ConvertLayerFormat;
    // The component that runs a layer transfer (the simulation module's); empty, nullptr or a
    // component without a program: the manager's own, which takes TLayerMergeValues' defaults.
    std::function<TGLSLShader*(TLayerShaderKind Kind)> LayerShader;

    TVector4f GetPaintMapClearColor() const;
    float GetDefaultApartValue() const;
    TVector4f GetDryMaskClearColor() const;       // (apart, 0, 0, 0)
    TVector4f GetPackedDryMaskClearColor() const; // (apart, 0, apart, 0)
    TVector4f GetDryAttribClearColor() const;     // (apart, 0, 0, 0)
    // The packed dry-mask form is used for new artworks (-1) and versions 15 and later.
    bool UsePackedDryMask() const;
};

// The five ping-pong sets of the active layer. References only: copying copies the references.
struct TActiveLayerMLPPSet {
    TGLMatLibPingPong* PaintMap = nullptr; // "PaintMap", "DampPaintMap"
    TGLMatLibPingPong* LBM = nullptr;      // "AggreMap", "Dist0Map", "Dist1Map", "Dist2Map"
    TGLMatLibPingPong* WetMask = nullptr;  // "MaskMap"
    TGLMatLibPingPong* DryPaint = nullptr; // "DryPaintMap", "DryMaskMap", "DryAttribMap"
    TGLMatLibPingPong* FlowMask = nullptr; // "FlowMaskMap"

    struct TWriters {
        TGLFBORenderer* LBMUpdate = nullptr;
        TGLFBORenderer* ColorUpdate = nullptr;
        TGLFBORenderer* AdvectPass2 = nullptr;
        TGLFBORenderer* FootprintUpdate = nullptr;
        TGLFBORenderer* SDFGen = nullptr;
        TGLFBORenderer* DampPaintExchange = nullptr;
        TGLFBORenderer* WetMaskUpdate = nullptr;
        TGLFBORenderer* DryMaskUpdate = nullptr;
        TGLFBORenderer* FlowMaskUpdate = nullptr;
    };
    // Creates the five ping-pong objects over the libraries (freeing any present) and registers the
    // writers. The caller owns the objects and frees them with FreeMLPP.
    void CreateMLPP(TGLMaterialLibrary& aMLLBM, TGLMaterialLibrary& aMLPaintMap,
                    TGLMaterialLibrary& aMLWetMask, TGLMaterialLibrary& aMLDryMask,
                    TGLMaterialLibrary& aMLFlowMask, const TWriters& Writers);
    void FreeMLPP();
    bool IsSet() const { return PaintMap != nullptr; }

    void ClearContent(bool fActivePaint, bool fSettledPaint, const TSimServices& Services) const;
    // On PaintMap, LBM, WetMask and DryPaint, in that order (FlowMask takes no part).
    void CopyPingToPong() const;
    void CopyPongToPing() const;
    void PingPongFlipAll() const;
};

struct TLayerSourceTextureSet {
    TActiveLayerMLPPSet ActiveMLPPSet;
    TGLMaterialLibrary* MLTempSDF = nullptr;
};

struct TContentFlags {
    bool FWetLayer = false;
    bool FDryLayer = false;
    void Clear() { FWetLayer = FDryLayer = false; }
    bool Empty() const { return !FWetLayer && !FDryLayer; }
    bool HasContent() const { return FWetLayer || FDryLayer; }
    void SetWetLayer(bool v) { FWetLayer = v; }
    void SetDryLayer(bool v) { FDryLayer = v; }
};

enum TLayerType { ltInk, ltNagashi, ltPencil, ltOil };
enum TLayerActivity { ltActive, ltInactive };

struct TLayerBlend {
    float Overall_Blend = 0.0f;
    float Guache = 0.0f;
    float GuacheTrans = 0.0f;
};

struct TPaintLayerInfo {
    std::string LayerName;
    TLayerType LayerType = ltInk;
    TLayerBlend LayerBlend;
    float LayerAlpha = 0.0f;
    bool LayerVisible = false;
    uint32_t LayerColor = 0; // $00BBGGRR
    bool IsBlank = false;
    float LayerToggle = 0.0f;

    void Init() {
        LayerAlpha = 1.0f;
        LayerToggle = 1.0f;
        LayerVisible = true;
    }
    float LayerAlphaWithToggle() const {
        return static_cast<float>(double(LayerAlpha) * double(LayerToggle) * (LayerVisible ? 1.0 : 0.0));
    }
};

// Names of a layer's own textures, in library order.
inline constexpr const char* LyFlowMap = "Ly0FlowMap";
inline constexpr const char* LyPaintMap = "Ly0PaintMap";
inline constexpr const char* LyDryMaskMap = "Ly0DryMaskMap";
inline constexpr const char* LyDryPaintMap = "Ly0DryPaintMap";

// The render passes that move content between the shared set and a layer's own textures. A layer's
// wet textures are all at the paint-map size, so the save and the merge are one pass each; the load
// runs as two passes with the same program: one over the paint-map sized targets and one (the
// *Lattice pass) over the lattice-sized ones, so that each target is written at its own size
// whatever the lattice ratio.
struct TLayerPasses {
    TGLFBORenderer* LayerSave = nullptr;
    TGLFBORenderer* LayerLoad = nullptr;
    TGLFBORenderer* LayerLoadLattice = nullptr;
    TGLFBORenderer* LayerLoadDM = nullptr;
    TGLFBORenderer* LayerMerge = nullptr;
    TGLFBORenderer* LayerMergeDM = nullptr;
    // Run as a whole-texture operation; resolved at each use (the module's component or the own).
    std::function<TGLSLShader&()> ShLayerSaveDM;
};

class TCustomPaintLayer {
public:
    TCustomPaintLayer(const TLayerSourceTextureSet& MainTextures, TLayerList* aOwner,
                      TLayerActivity aActivity, const TSimServices* Services);
    virtual ~TCustomPaintLayer();
    TCustomPaintLayer(const TCustomPaintLayer&) = delete;
    TCustomPaintLayer& operator=(const TCustomPaintLayer&) = delete;

    virtual void SetActivity(TLayerActivity Value) { FActivity = Value; }
    virtual void ClearContent();
    TLayerActivity Activity() const { return FActivity; }
    bool Initialized() const { return FInitialized; }

    void ClearInactiveBuffer();
    TGLTexture* BufferTex(const std::string& TexName);
    TGLTexture* PaintMap();
    TGLTexture* DryMaskMap();
    TGLTexture* DryPaintMap();
    static std::string GetFolderName(int32_t aLayerIndex);
    std::string FolderName() const { return GetFolderName(LayerIndex()); }
    int32_t LayerIndex() const;
    int32_t GetMemoryUsage() const; // MB

    void AssignInactiveBuffer(TCustomPaintLayer& aSrcLayer);
    void CopyTo(TCustomPaintLayer& aTargetLayer);

    // The transfers (docs/layers.md).
    void Read(const TLayerPasses& Passes, TGLMemoryViewer* MemViewer, const TLayerSourceTextureSet& Src);
    void Write(const TLayerPasses& Passes, TGLMemoryViewer* MemViewer, const TLayerSourceTextureSet& Src);
    void Merge(const TLayerPasses& Passes, TGLMemoryViewer* MemViewer, const TLayerSourceTextureSet& Src,
               TCustomPaintLayer& aActiveLayer);

    void CropExpand(const TMargin4i& Delta, int32_t DryMaskRatio);
    void FlipHorizontal();
    void FlipVertical();
    void Translate(TVector2f LTexSpaceDelta);
    void NegateColor();
    void NegateColorEx(bool DryPaintToo);
    void UpdateDryMaskMapMipmap(bool doSetTextureFilter);
    // Rebuilds the own library from the shared set (which clears the layer).
    void BuildOwnLibrary(const TLayerSourceTextureSet& MainTextures);

    TVector3f MonoColorRGB() const { return FMonoColor; }
    void SetMonoColorRGB(TVector3f c) { FMonoColor = c; }

    TContentFlags ContentFlags;
    TActiveLayerMLPPSet ActiveMLPPSet;
    TPaintLayerInfo PaintLayerInfo;
    TGLMaterialLibrary MatLib;

private:
    friend class TLayerList;
    friend class TLayerManager;
    TVector4f ClearColorOf(int TexIndex) const;

    bool FInitialized = false;
    TLayerList* FOwner = nullptr;
    TLayerActivity FActivity = ltInactive;
    TVector3f FMonoColor{0.0f};
    const TSimServices* FServices = nullptr;
};

// Owns its layers; a layer removed from the list is freed.
class TLayerList {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TCustomPaintLayer& operator[](int32_t i) const;
    TCustomPaintLayer* At(int32_t i) const {
        return (i >= 0 && i < Count()) ? FItems[size_t(i)].get() : nullptr;
    }
    int32_t IndexOf(const TCustomPaintLayer* l) const;
    void Insert(int32_t i, std::unique_ptr<TCustomPaintLayer> l);
    void Add(std::unique_ptr<TCustomPaintLayer> l) { Insert(Count(), std::move(l)); }
    void Delete(int32_t i);
    void Exchange(int32_t i, int32_t j);
    void Move(int32_t src, int32_t dst);
    void Clear() { FItems.clear(); }
    int32_t GetMemoryUsage() const;
    void UpdateDimensions(const TLayerSourceTextureSet& MainTextures);

private:
    void Check(int32_t i, const char* what) const;
    std::vector<std::unique_ptr<TCustomPaintLayer>> FItems;
};

class TLayerManager {
public:
    using TOnLayerExchange = std::function<void(int32_t Index0, int32_t Index1)>;
    using TNotifyEvent = std::function<void(TLayerManager* Sender)>;
    using TOnActiveLayerChange = std::function<void(int32_t aActiveLayerIndex)>;

    TLayerManager();
    ~TLayerManager();
    TLayerManager(const TLayerManager&) = delete;
    TLayerManager& operator=(const TLayerManager&) = delete;

    struct TInitParams {
        TGLMaterialLibrary* MLLBM = nullptr;
        TGLMaterialLibrary* MLPaintMap = nullptr;
        TGLMaterialLibrary* MLWetMask = nullptr;
        TGLMaterialLibrary* MLDryMask = nullptr;
        TGLMaterialLibrary* MLFlowMask = nullptr;
        TActiveLayerMLPPSet::TWriters Writers;
        TGLMaterialLibrary* MLTemp = nullptr;
        TGLCamera* Camera = nullptr;
        TGLBaseSceneObject* RootObject = nullptr;
    };
    // Builds the shared set and the passes and creates layer 0 (active) and layer 1; nothing when
    // already initialised.
    void Init(const TInitParams& p);
    bool Initialized() const { return FInitialized; }

    TSimServices Services;

    int32_t Count() const { return FLayers.Count(); }
    TLayerList& Layers() { return FLayers; }
    TCustomPaintLayer& Layer(int32_t i) { return FLayers[i]; }

    int32_t AppendNewLayer();
    void InsertNewLayer(int32_t aIndex);
    void AddLayers(int32_t aAddedCount);
    static std::string GetDefaultLayerName(int32_t aCurrentCount);
    void DeleteLayer(int32_t aIndex);
    void DeleteLayerFromTail();
    void DeleteLayers(int32_t aDeletedCount);
    void SetLayerCount(int32_t aCount);
    void ClearContent();

    TCustomPaintLayer* ActiveLayer() const { return FLayers.At(FActiveLayerIndex); }
    TCustomPaintLayer* LayerLoadSrcLayer() const { return FLayers.At(FLayerLoadSrcLayerIndex); }
    TCustomPaintLayer* FirstInactiveLayer() const;
    TCustomPaintLayer* InactiveLayerUA() const { return FirstInactiveLayer(); }
    int32_t ActiveLayerSPIndex() const;
    TCustomPaintLayer* FirstInactiveLayerBelowActive() const { return FLayers.At(ActiveLayerSPIndex()); }
    TActiveLayerMLPPSet ActiveMLPPSet() const { return FSourceTextureSet.ActiveMLPPSet; }
    const TLayerSourceTextureSet& SourceTextureSet() const { return FSourceTextureSet; }
    int32_t GetNextActiveLayerIndex(int32_t aTobeDeletedIndex,
                                    int32_t& NewActiveLayerIndexBeforeDeletion) const;

    int32_t ActiveLayerIndex() const { return FActiveLayerIndex; }
    // Switches the active layer (save, load, event); an index that is the current one, negative,
    // or not below the layer count changes nothing.
    void SetActiveLayerIndex(int32_t Value);
    void DoSetActiveLayerIndex(int32_t Value, bool callOnActiveLayerIndexChange);
    void JustSetActiveLayerIndex(int32_t aIndex) { FActiveLayerIndex = aIndex; }
    void SetActiveLayerIndexWithoutConversion(int32_t aLayerIndex);
    void AssignInactiveBufferFromActiveLayer(TGLMemoryViewer* MemViewer = nullptr);
    void AssignInactivetoActive(int32_t aLayerIndex, TGLMemoryViewer* MemViewer = nullptr);
    void ConvertLayerToActive(int32_t aIndex, TGLMemoryViewer* MemViewer = nullptr);
    void ConvertLayerToInActive(int32_t aIndex, TGLMemoryViewer* MemViewer = nullptr);
    void MakeSureOnlyOneActiveLayer(int32_t aActiveLayerIndex, bool callOnActiveLayerIndexChange);

    void SwapLayers(int32_t Index0, int32_t Index1, TGLMemoryViewer* MemViewer);
    void MoveLayer(int32_t SrcIndex, int32_t DstIndex, TGLMemoryViewer* MemViewer);
    void MergeLayers(TGLMemoryViewer* MemViewer);
    void CropExpand(const TMargin4i& Delta, int32_t DryMaskRatio);

    bool SelectActiveLayerMode() const { return FSelectActiveLayerMode; }
    void SetSelectActiveLayerMode(bool v);
    bool UseMipMap() const { return FUseMipMap; }
    void SetUseMipMap(bool v);
    void UpdateMipmap(bool doSetTextureFilter);
    void UpdateDimensions(TDim2D PaintMapDim, TDim2D DryMaskDim, bool SetActualTextureDim);
    void RefreshBottomLayer();

    int32_t FBOLayerSaveTargetLayerIndex = 0;
    int32_t LayerLoadSrcLayerIndex() const { return FLayerLoadSrcLayerIndex; }
    bool UsePongAsOutput() const { return FUsePongAsOutput; }
    const TLayerPasses& Passes() const { return FPasses; }

    // The program a layer pass runs: the services' component when it has a program, else the own.
    TGLSLShader& LayerShader(TLayerShaderKind Kind);
    // Binds the textures a layer program reads (the shared set's ping side, the load-source layer,
    // the layer below the active one), the part of the load under way (uPart: 0 paint-map targets,
    // 1 lattice targets, with the lattice's size) and, for the save and load, the pack scales and the
    // alpha mode.
    void BindPassInputs(TLayerShaderKind Kind, TGLSLShader& Shader);
    // Puts a stored flow map into the layer's "Ly0FlowMap": a copy when Src has its size (the paint
    // map's); a flow map kept per lattice texel (the older form, lattice size) is up-sampled, the wet
    // mask smoothly and the aggregates per lattice texel (docs/layers.md).
    void StoreFlowMap(TCustomPaintLayer& Layer, TGLTexture& Src);
    // The layer the dry-mask merge reads: the first inactive layer below the active one in
    // select-active-layer mode, else the first inactive layer.
    TCustomPaintLayer* MergeDMTargetLayer() const;
    // The range our layer form packs both aggregate channels in (+-, docs/layers.md): they are the
    // x and y parts of the flow velocity, capped at 0.25 lattice texels per frame.
    static float FlowPackScale() { return 0.25f; }
    // The older stored form packed the first aggregate channel in +-0.012 and the second in +-0.004;
    // the load reads it while the services ask for a format conversion.
    static TVector2f FlowPackScales() { return {0.012f, 0.004f}; }

    TOnLayerExchange OnLayerExchange;
    TNotifyEvent OnAddNewLayer;
    TNotifyEvent OnDeleteLayer;
    TOnActiveLayerChange OnActiveLayerIndexChange;

private:
    std::unique_ptr<TCustomPaintLayer> NewLayer(TLayerActivity a);
    void CheckIndex(int32_t i, const char* what) const;
    void ConfigurePasses(TGLCamera* cam, TGLBaseSceneObject* root);
    void LoadTargets(TGLTextureArray& targets, int part) const; // 0 paint, 1 lattice, 2 dry mask
    void SelectShader(TGLSLShader& sh);

    TLayerList FLayers;
    TLayerSourceTextureSet FSourceTextureSet;
    std::unique_ptr<TGLFBORenderer> FFBOLayerSave, FFBOLayerLoad, FFBOLayerLoadLattice, FFBOLayerLoadDM,
        FFBOLayerMerge, FFBOLayerMergeDM;
    // The own programs, in TLayerShaderKind order.
    std::unique_ptr<TGLSLShader> FOwnShaders[6];
    // StoreFlowMap's up-sampling program (made at its first use) and the source it reads.
    std::unique_ptr<TGLSLShader> FFlowUpsample;
    TGLTexture* FFlowUpsampleSource = nullptr;
    int32_t FPassPart = 0;
    TLayerPasses FPasses;
    TGLBaseSceneObject* FRootObject = nullptr;
    int32_t FLayerLoadSrcLayerIndex = 1;
    bool FUsePongAsOutput = false;
    bool FAutoFlipAfterWrite = false;
    bool FUseMipMap = false;
    int32_t FActiveLayerIndex = 0;
    bool FInitialized = false;
    bool FSelectActiveLayerMode = false;
};

} // namespace lw
