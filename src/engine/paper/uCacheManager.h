#pragma once
// The screen cache (the picture of the main view, the new-stroke display and image export), the
// thumbnail caches (layer thumbnails and the whole-view picture) and the cache manager that the
// rest of the program calls when the painting's content or the view changes. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "uViewCache.h"

namespace lw {

using TOnRenderToBitmap = std::function<void(TViewCache& Sender, bool aFreezeBuffer)>;

struct TScreenCacheInitParams {
    TViewCacheInitParams Base; // Base.Camera is the main view's camera; ThreeStackMode is ignored
    TGLCamera* CameraSim = nullptr;                   // frames the whole paper (exports)
    TGLBaseSceneObject* RootObjectForExport = nullptr; // the snapshot root
    TGLFBORenderer* FBOBrushLayer = nullptr;          // the main window's brush-layer pass (not owned)
};

// The framebuffer box of the "NewStroke" pass around a region of the paper plane (x0, z0, x1, z1)
// seen through the camera, two pixels wider on every side, within the width x height target.
TGLScissorBox NewStrokeScissorBox(const TGLCamera& camera, int width, int height, const glm::vec4& sceneRect);

class TScreenCache : public TViewCache {
public:
    TScreenCache();

    void Init(const TScreenCacheInitParams& p);
    using TViewCache::Init;

    void RenderContent() override;
    TGLFBORenderer& CreateLayerFBO(TFBORendererList& list, const std::string& bufferName, glm::vec4 bg,
                                   bool allocate) override;
    TGLFBORenderer& CreateExtraFBO(int index, const std::string& name) override;
    void BeforeRenderActiveLayer(TGLFBORenderer& fbo) override;
    void BeforeRenderOtherLayer(TGLFBORenderer& fbo) override;
    void SetDimension(int newWidth, int newHeight, float aTexScale, bool doClear) override;
    using TViewCache::SetDimension;
    void RenderNow(bool ForcedRender) override;

    // The export render: the painting at aWidth x aHeight through the export camera, read from
    // "NewStrokeBG". False (with the message in LastRenderError) on failure; the cache's size,
    // camera and flags are restored in every case.
    bool RenderToBitmap(int aWidth, int aHeight, TPixels32& aTargetBitmap, bool WithAlpha, bool ApplyOverlay,
                        bool ApplyBigRef);
    bool RenderToTexture(int aWidth, int aHeight, TGLTexture* aTargetTexture, bool WithAlpha, bool ApplyOverlay,
                         bool ApplyBigRef);
    // The export render of a painting whose every layer is hidden (each layer's factor 0): the
    // pictures over and under the paper alone, at aWidth x aHeight through the export camera,
    // straight into aTargetTexture (resized to that). The composite reads no stack, so no layer
    // pass runs and the layer buffers keep their size and content: the same picture as
    // RenderToTexture with every layer at 0, without the layer passes and the resizing. False
    // (with the message in LastRenderError) on failure; camera, size and flags restored in every case.
    bool RenderPicturesToTexture(int aWidth, int aHeight, TGLTexture& aTargetTexture, bool WithAlpha,
                                 bool ApplyOverlay, bool ApplyBigRef);
    // A pictures-only render is under way: the composite takes no stack and no active layer.
    bool RenderingPicturesOnly() const { return FRenderingPicturesOnly; }
    void RenderNowWithReferenceImages(bool ApplyOverlay, bool ApplyBigRef);
    void RenderScreenContent(bool ActiveLayerSettledPaintOnly);
    void RenderNewStrokeLayer();
    void PreSetRenderToBitmapDim(int aWidth, int aHeight);
    void RestoreDimBeforeRenderToBitmap();
    void CheckAndFixTextureSize();

    bool NewStrokeMode() const { return FNewStrokeMode; }
    void SetNewStrokeMode(bool v);
    bool NewStrokeSMode() const { return FNewStrokeSMode; }
    void SetNewStrokeSMode(bool v) { FNewStrokeSMode = v; }
    void SetNewStrokeEraserMode(bool v) { FNewStrokeEraserMode = v; }
    bool ToggleCamera() const { return FToggleCamera; }
    void SetToggleCamera(bool v);
    bool NeedBrushLayer() const { return FNeedBrushLayer; }
    void SetNeedBrushLayer(bool v);
    TGLLibMaterial* GetBrushLayerTexMat();
    bool UseExportCamera() const { return FUseExportCamera; }
    bool ActiveLayerSettledPaintOnly() const { return FActiveLayerSettledPaintOnly; }
    bool ApplyOverlay() const { return FApplyOverlay; }
    bool ApplyBigRef() const { return FApplyBigRef; }
    bool FirstTime() const { return FFirstTime; }
    TGLFBORenderer* FBOBrushLayer() const { return FFBOBrushLayer; }

    TOnRenderToBitmap OnBeforeRenderToBitmap;
    TOnRenderToBitmap OnAfterRenderToBitmap;
    bool ExportWithTiling = false;
    bool UseIntelWorkAround = false;
    // The message of the last failed export render.
    std::string LastRenderError;

protected:
    int BottomStackStart() const override { return FThreeStackMode ? FLayerCount : FLayerCount - 1; }
    TGLCamera* ActivePassCamera(TGLFBORenderer& fbo) override;
    bool ActivePassMayBePartial() const override {
        return !FIsExporting && !FUseExportCamera && !FToggleCamera && !FRenderWithReferenceImages;
    }

private:
    bool RenderToTarget(int aWidth, int aHeight, TPixels32* bitmap, TGLTexture* texture, bool toTexture,
                        bool WithAlpha, bool ApplyOverlay, bool ApplyBigRef);
    void SetCameraFor(TGLFBORenderer& fbo);
    void SaveRefVisibility(bool showOverlay, bool showBigRef);
    void RestoreRefVisibility();

    bool FNewStrokeMode = false;
    bool FNewStrokeEraserMode = false;
    bool FUseExportCamera = false;
    TGLCamera* FGLCameraExport = nullptr;
    TGLCamera* FGLCameraUserView = nullptr;
    TGLBaseSceneObject* FRootObjectForExport = nullptr;
    bool FToggleCamera = false;
    bool FRenderWithReferenceImages = false;
    bool FRenderingPicturesOnly = false;
    bool FFirstTime = false;
    TDim2D FSaveDim;
    bool FApplyOverlay = false;
    bool FApplyBigRef = false;
    bool FNewStrokeSMode = false;
    bool FActiveLayerSettledPaintOnly = false;
    bool FNeedBrushLayer = false;
    TGLFBORenderer* FFBOBrushLayer = nullptr;
    bool FSavedRefVisible[3] = {false, false, false};
};

class TThumbnailViewCache : public TViewCache {
public:
    TThumbnailViewCache();

    // Init without the three-stack mode, then the per-layer downscaling and thumbnail materials.
    void Init2(const TViewCacheInitParams& p);

    TGLFBORenderer& CreateLayerFBO(TFBORendererList& list, const std::string& bufferName, glm::vec4 bg,
                                   bool allocate) override;
    TGLFBORenderer& CreateExtraFBO(int index, const std::string& name) override;
    void ResizeBuffers(int newWidth, int newHeight, float aTexScale, bool doClear) override;
    void SetDimension(int newWidth, int newHeight, float aTexScale, bool doClear) override;
    using TViewCache::SetDimension;
    void AddLayer(int aIndex) override;
    void DeleteLayer(int aIndex) override;

    void SetFrameDim(int FrameWidth, int FrameHeight);
    TDim2D FrameDim() const { return FFrameDim; }
    bool UsingFrame() const { return FUsingFrame; }
    // The paper's paint-map size fitted into the frame.
    TDim2D GetEmbeddedDim(TDim2D aFrameDim) const;
    // Layer i's thumbnail resized on the GPU to fit ThumbSize and read back; empty when there is none.
    TPixels32 CreateBitmapFromThumb2(int i, int ThumbSize);
    // Below GPUTextureMinSize the GPU resize goes to that size and the CPU scales down further.
    TPixels32 CreateBitmapFromThumb2(int i, int ThumbSize, int GPUTextureMinSize);
    TGLMaterialLibrary& MLCacheSm() { return FMLCacheSm; }

private:
    TDim2D FFrameDim;
    bool FUsingFrame = false;
    TGLMaterialLibrary FMLCacheSm{"ThmSmLayers"};
};

class TCacheManager {
public:
    void Add(TViewCache* c) { FItems.push_back(c); }
    void Insert(int i, TViewCache* c) { FItems.insert(FItems.begin() + i, c); }
    void Remove(TViewCache* c);
    int Count() const { return static_cast<int>(FItems.size()); }
    TViewCache* operator[](int i) const { return FItems.at(static_cast<size_t>(i)); }

    TViewCache* ActiveCache() const;
    bool IsBusy() const { return ActiveCache() != nullptr; }
    void SetDirtyByContent(bool v);
    void SetDirtyByView(bool v);
    // Every content-changing operation ends here (only while the main window shows).
    void UpdateAllCache();
    // For a change of the final composite only (the grey view): the screen cache keeps what it
    // holds (the canvas composes its layers as it draws, with the composite chosen then); the other
    // caches compose their own picture and render their active layer and extras again, their layer
    // stacks (which do not depend on it) staying.
    void UpdateFinalComposite();
    void OnActiveLayerIndexChange(int aActiveLayerIndex);
    // Every cache holds as many layers as the painting (layers added, deleted or loaded).
    void MatchLayerCount(int aLayerCount);
    bool SimplifiedMode() const { return FSimplifiedMode; }
    void SetSimplifiedMode(bool v);
    bool Validate() const;
    void UpdateBrushLayerCache();
    void RenderArtwork(int aWidth, int aHeight, int aMode, bool aLayeredMode);

private:
    std::vector<TViewCache*> FItems;
    bool FSimplifiedMode = false;
};

// The program's caches (nullptr until CreateGlobalViewCaches).
extern TScreenCache* ScreenCaching;
extern TThumbnailViewCache* Thumbnailing;
extern TThumbnailViewCache* Thumbnailing2;
extern TCacheManager* CacheManager;

void CreateGlobalViewCaches();
void FreeGlobalViewCaches();

} // namespace lw
