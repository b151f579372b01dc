#pragma once
// View caches: the rendered appearance of the layer stack kept in frame-buffer textures, so that
// the main view, exports and thumbnails do not re-render every layer every frame. The layers above
// the active layer (top stack) and below it (bottom stack) are re-rendered only when marked dirty;
// the active layer is re-rendered at every cache render. The composite pass (uCacheCompositing.h)
// reads the cached buffers.
//
// Per-layer mode holds one buffer per layer; three-stack mode holds four: "TopStack", "Active",
// "BotStack", "Temp". Buffers hold films (docs/optics.md): rgb the film's colour over white paper,
// alpha its body share; a stack pass lays one layer over the accumulation so far, which it reads
// from the buffer the previous pass wrote. Main thread only (it owns the GL context).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "uGLFBORenderer.h"
#include "uGLMaterial.h"
#include "uGLMemoryViewer.h"
#include "uGLPassChanges.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uTypes.h"
#include "uViewCacheRegulator.h"

namespace lw {

class TViewCache;

// Owns its renderers; removing one frees it.
class TFBORendererList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TGLFBORenderer& operator[](int i) const { return *FItems.at(static_cast<size_t>(i)); }
    TGLFBORenderer* At(int i) const { return i >= 0 && i < Count() ? FItems[static_cast<size_t>(i)].get() : nullptr; }
    TGLFBORenderer& Add(std::string name);
    void Delete(int i);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TGLFBORenderer>> FItems;
};

// What the caches need of the simulation module and the main window; filled by the module
// (BindViewCacheServices in uCacheCompositing.h). Empty entries: the default noted.
struct TViewCacheServices {
    std::function<TGLSLShader*()> ActiveLayerShader;        // the active layer's display (nullptr)
    std::function<TGLSLShader*()> LayerRenderShader;        // every other layer (nullptr)
    std::function<TGLSLShader*()> MainThumbShader;          // the whole-view thumbnail (nullptr)
    std::function<TGLSLShader*(bool sMode)> NewStrokeShader; // the "NewStroke" pass (nullptr)
    std::function<TGLSLShader*()> NewStrokeBGShader;        // the composite of "NewStrokeBG" (nullptr)
    // The stroke's region on the paper plane (x0, z0, x1, z1 in scene units) when the "NewStroke"
    // pass may draw only there; false: the whole pass.
    std::function<bool(glm::vec4& sceneRect)> NewStrokeSceneRect;
    std::function<bool()> LiteMode;                         // false
    std::function<int()> LayerManagerActiveIndex;           // the rendering cache's active index
    std::function<bool()> HasMemViewer;                     // true
    std::function<float()> BigRefToggle;                    // 0
    std::function<bool()> MainWindowShowing;                // false: UpdateAllCache does nothing
    std::function<bool()> PanViewOrContent;                 // false
    std::function<int()> ActiveLayerSPIndex;                // the first inactive layer below the active
    // Main window objects whose visibility passes save and restore (each may be null).
    TGLBaseSceneObject* BigRefPlane = nullptr;
    TGLBaseSceneObject* BigRefProxy = nullptr;
    TGLBaseSceneObject* OverlayProxy = nullptr;
    // The main window's toggles that show or hide those objects around a render (each shows its
    // object only when the image is loaded); empty: the object's visibility is set as asked.
    std::function<void(bool)> ToggleBigRef;               // BigRefPlane (view caches)
    std::function<void(bool)> ToggleBigRefForScreenCache; // BigRefProxy
    std::function<void(bool)> ToggleGLProxyOverlay;       // OverlayProxy
    // The object whose render event renders the cache inside the scene render.
    TGLBaseSceneObject* PaintLayerObject = nullptr;
    // For a partial active pass: whether t is one of the active layer's maps (read at the paper's
    // texture coordinates) and its ping-pong twin; how many texels around a changed texel the
    // program reads (below 0: unknown, the pass draws whole). Empty: the pass draws whole.
    std::function<bool(TGLTexture& t, TGLTexture*& twin)> LayerMapTwin;
    std::function<int(TGLSLShader& program)> ActivePassReach;
};
extern TViewCacheServices ViewCacheServices;

// The cache whose pass is running (nullptr outside cache passes); the display handlers read it.
TViewCache* RenderingViewCache();
// The picture fitted into maxSide x maxSide (box filter; keeps the aspect).
TPixels32 DownscaleBitmap(const TPixels32& src, int maxSide);

// Whether the cache pass under way is a thumbnail generator's (false outside cache passes); the
// display handlers read it.
bool IsThumbnailPass();

struct TViewCacheInitParams {
    TGLMaterialLibrary* MLCacheFixed = nullptr; // the extra targets' library (not owned, may be null)
    TGLCamera* Camera = nullptr;
    TGLMemoryViewer* MemViewer = nullptr;
    TGLBaseSceneObject* RootObject = nullptr;
    std::string LayerNamePrefix = "Layer";
    int LayerCount = 3;
    std::vector<std::string> FixedNames;
    bool UseMipmap = true;
    bool Transparent = true;
    bool IncludeCheckerThumb = false;
    bool AutoRenderExtras = false;
    bool ThreeStackMode = false;
};

class TViewCache {
public:
    using TNotifyDimensionsEvent = std::function<void(int newWidth, int newHeight)>;
    using TNotifyEvent = std::function<void(TViewCache& Sender)>;
    // Raised after every stack, active or extra pass (for diagnostics and tests).
    using TPassEvent = std::function<void(TViewCache& Sender, const TGLFBORenderer& fbo, int layerIndex)>;

    TViewCache();
    virtual ~TViewCache();
    TViewCache(const TViewCache&) = delete;
    TViewCache& operator=(const TViewCache&) = delete;

    // ---- the virtual operations, in slot order
    virtual void RenderContent();
    virtual TGLFBORenderer& CreateLayerFBO(TFBORendererList& list, const std::string& bufferName, glm::vec4 bg,
                                           bool allocate);
    virtual TGLFBORenderer& CreateExtraFBO(int index, const std::string& name);
    virtual void ResizeBuffers(int newWidth, int newHeight, float aTexScale, bool doClear);
    virtual void BeforeRenderActiveLayer(TGLFBORenderer& fbo);
    virtual void AfterRenderActiveLayer(TGLFBORenderer& fbo);
    virtual void BeforeRenderOtherLayer(TGLFBORenderer& fbo);
    virtual void AfterRenderOtherLayer(TGLFBORenderer& fbo);
    virtual void BeforeRenderTopStack(TGLFBORenderer& fbo);
    virtual void AfterRenderTopStack(TGLFBORenderer& fbo);
    virtual void Init(const TViewCacheInitParams& p);
    virtual void SetDimension(int newWidth, int newHeight, float aTexScale, bool doClear);
    virtual void RenderNow(bool ForcedRender);
    virtual void AddLayer(int aIndex);
    virtual void DeleteLayer(int aIndex);
    // Adds or drops layer buffers at the end until the cache holds Count layers, and marks both
    // stacks dirty (each layer's buffer is an accumulation that the next render redoes whole).
    void MatchLayerCount(int Count);

    void SetDimension(TDim2D d, bool doClear = true) { SetDimension(d.Width, d.Height, 1.0f, doClear); }

    // ---- renders
    // The in-context render (from the scene's paint-layer object): dirty stacks, active, extras.
    void Render();
    void RenderBottomStack();
    void UpdateLayer(int aLayerIndex);
    void UpdateExtra(int aExtraIndex);
    void TriggerRender();
    void Progress(double deltaTime, double newTime);
    void WaitUntillRenderingFinished();
    void ClearContent();

    // ---- state
    bool ThreeStackMode() const { return FThreeStackMode; }
    void SetThreeStackMode(bool v);
    int ActiveLayerIndex() const { return FActiveLayerIndex; }
    void SetActiveLayerIndex(int v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool Paused() const { return FPaused; }
    void SetPaused(bool v);
    bool RenderFlag() const { return FRenderFlag; }
    void SetRenderFlag(bool v);
    bool UsingSelfTimer() const { return FUsingSelfTimer; }
    void SetUsingSelfTimer(bool v);
    bool ExtraBufferEnabled() const { return FExtraBufferEnabled; }
    void SetExtraBufferEnabled(bool v);
    bool TopStackDirty() const { return FTopStackDirty; }
    bool BotStackDirty() const { return FBotStackDirty; }
    void SetDirty(bool v) { FTopStackDirty = FBotStackDirty = v; }
    void MarkBottomStackDirty() { FBotStackDirty = true; }
    bool IsRendering() const { return FIsRendering; }
    bool Initialized() const { return FInitialized; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int TexWidth() const { return FTexWidth; }
    int TexHeight() const { return FTexHeight; }
    int CurrentLayerIndex() const { return FCurrentLayerIndex; }
    bool IsRenderingTopStack() const { return FIsRenderingTopStack; }
    bool IsExporting() const { return FIsExporting; }
    bool IsExportingWithAlpha() const { return FIsExporting && FIsExportingWithAlpha; }
    // Number of layer renderers (one per layer, or four in three-stack mode).
    int LayerCount() const { return FBOLayers.Count(); }
    int KnownLayerCount() const { return FLayerCount; }
    // This cache's current layer differs from the active index of the cache rendering now.
    bool RenderingInactiveLayer() const;

    // ---- buffers
    static std::string LayerName(const std::string& prefix, int i);
    std::string LayerName(int i) const { return LayerName(FLayerNamePrefix, i); }
    std::string LayerStackName(int i) const { return LayerName(i); }
    std::string LayerThumbName(int i) const { return "Thm" + LayerName(i); }
    // Buffer i (three-stack: by position; per-layer: by name); nullptr when i is out of range.
    TGLTexture* TexLayerStack(int i);
    TGLTexture* TexLayerThumb(int i);
    TGLMaterialLibrary& MLCache() { return FMLCache; }
    TGLMaterialLibrary* MLCacheExtras() const { return FMLCacheExtras; }
    TGLMaterialLibrary* MLCacheThumb() const { return FMLCacheThumb.get(); }
    TFBORendererList& LayerFBOs() { return FBOLayers; }
    TFBORendererList& ExtraFBOs() { return FBOExtras; }
    void SetFBOExtraRootObject(int Index, TGLBaseSceneObject* aRootObject);
    void SetFBOExtraRootBackgroundColor(int Index, glm::vec4 c);
    int GetMemoryUsage() const; // MB
    // Layer i - 1's thumbnail read back and fitted into ThumbSize; empty when there is none.
    TPixels32 CreateBitmapFromThumb(int i, int ThumbSize);

    TGLMemoryViewer* MemViewer() const { return FDummyMemViewer; }
    TGLCamera* Camera() const { return FGLCamera; }
    TGLBaseSceneObject* RootObject() const { return FRootObject; }

    glm::vec4 FBackgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 FBackgroundColorExtra{0.0f, 0.0f, 0.0f, 1.0f};
    TNotifyDimensionsEvent OnDimensionChange;
    TNotifyEvent FBeforeRenderBaseLayer;
    // RenderNow was entered again while this cache was rendering (the second call renders nothing).
    TNotifyEvent OnRecursion;
    TPassEvent OnPass;

    // The active layer's pass draws only the part of the cache that the layer's maps changed since
    // its last render, when nothing else it draws with changed (and nothing when nothing changed).
    bool PartialActivePass = false;
    // Draws the active pass whole while keeping the partial pass's bookkeeping (to compare the two).
    bool ForceWholeActivePass = false;
    struct TActivePassCounts {
        int Whole = 0, Part = 0, Skipped = 0;
    };
    const TActivePassCounts& ActivePassCounts() const { return FActivePassCounts; }
    const char* ActivePassWhyWhole() const { return FActiveChanges.WhyWhole(); }

    bool EmbeddedRendering = true;
    std::unique_ptr<TViewCacheRegulator> Regulator;
    bool ViewDependent = false;
    bool IsThumbnailGenerator = false;
    bool SimplifiedMode = false;
    bool Ready = false;
    std::string Name;
    bool FThumbReady = true;

protected:
    enum TRole { roTopStack = 0, roActive = 1, roOther = 2 };
    void WireRole(TGLFBORenderer& fbo, TRole role);
    void SetTargets(TGLFBORenderer& fbo, TRole role, TGLTextureArray& targets);
    void AllocateBuffer(TGLLibMaterial& m, bool clear);
    TGLLibMaterial& AddBuffer(TGLMaterialLibrary& lib, const std::string& name);
    void SetMLThumbnailsLayerCount(int count);
    void ResizeLibrary(TGLMaterialLibrary& lib, bool force, bool doClear);
    // The material whose shader a pass replaces: the pass root's own, else its first descendant's.
    static TGLLibMaterial* PaperVisMaterial(TGLBaseSceneObject* root);
    void SaveAndSetShader(TGLFBORenderer& fbo, TGLSLShader* sh);
    void RestoreShader(TGLFBORenderer& fbo);
    void SaveBigRefAndShow(bool show);
    void RestoreBigRef();

    // The stack passes.
    void RenderTopStackPasses(bool raiseBaseLayerEvent);
    void RenderBottomStackPasses(bool raiseBaseLayerEvent);
    void RenderActivePass();
    void RenderExtraPasses();
    void RenderPass(TGLFBORenderer& fbo, int layerIndex, bool raiseBaseLayerEvent);
    // The last layer the bottom stack renders (one more for the base in a three-stack screen cache).
    virtual int BottomStackStart() const { return FLayerCount - 1; }
    // The camera the active pass will draw through (its before-render event may change the FBO's).
    virtual TGLCamera* ActivePassCamera(TGLFBORenderer& fbo) { return fbo.Camera; }
    // Whether the active pass may draw in part now (not while exporting, say).
    virtual bool ActivePassMayBePartial() const { return !FIsExporting; }

    bool FInited = false;
    TGLMemoryViewer* FDummyMemViewer = nullptr;
    TGLMaterialLibrary FMLCache{"MLLayers"};
    TGLMaterialLibrary* FMLCacheExtras = nullptr;
    TFBORendererList FBOLayers;
    TFBORendererList FBOExtras;
    bool FThreeStackMode = false;
    bool FEnabled = false;
    bool FSavedEnabled = false;
    TGLSLShader* FSavePaperVisShader = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    bool FUsingSelfTimer = false;
    bool FBotStackDirty = true;
    bool FTopStackDirty = true;
    bool FRenderFlag = false;
    bool FNoCheckerThumb = true;
    bool FAutoRenderExtras = false;
    bool FExtraBufferEnabled = false;
    bool FUseMipmap = false;
    TGLCamera* FGLCamera = nullptr;
    TGLBaseSceneObject* FRootObject = nullptr;
    bool FTransparent = false;
    std::string FLayerNamePrefix = "Layer";
    int FCurrentLayerIndex = 0;
    int FActiveLayerIndex = 0;
    bool FIsRendering = false;
    bool FPaused = false;
    float FTexScale = 1.0f;
    int FTexWidth = 0;
    int FTexHeight = 0;
    bool FSavedBigRefVisible[2] = {false, false};
    bool FSavedOverlayVisible = false;
    bool FIsExporting = false;
    bool FIsExportingWithAlpha = false;
    int FLayerCount = 0;
    bool FIsRenderingTopStack = false;
    std::unique_ptr<TGLMaterialLibrary> FMLCacheThumb;
    bool FApplyBeforeRenderBaseLayer = true;
    bool FInitialized = false;

private:
    TGLPlanePassChanges::TKind CheckActivePass(TGLFBORenderer& fbo, TGLTextureArray& targets, int box[4]);
    TGLPlanePassChanges FActiveChanges;
    TActivePassCounts FActivePassCounts;
};

} // namespace lw
