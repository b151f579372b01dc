#pragma once
// Which program draws what in each view-cache pass, and what each display handler binds: the
// active-layer display (ShPaintVisCache, ShPaintVisCacheSP), the layer render (ShLayerRender), the
// composites (ShCacheComposite, -Ex, -Export, -Export2, ShCacheDirect), the whole-view and layer
// thumbnails (ShMainThumb, ShLayerThumb) and the quick-stroke composite (ShCompNewStroke); the
// shared parameter groups they hand over; the render-to-bitmap bracket; the screen cache's set-up
// by the simulation module. The optical model of the programs is docs/optics.md.
#include <functional>
#include <string_view>

#include "uCacheManager.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uTypes.h"

namespace lw {

class TModPaintSim;

// What the artwork information holds for the display (the artwork information fills it through
// CacheDisplayHost.Artwork; until then the defaults of a new artwork).
struct TArtworkDisplayValues {
    TVector3f LayerBlend{0.5f, 0.0f, 0.0f};
    TVector3f PaperTint{1.0f, 1.0f, 1.0f};
    float TextureDegree = 0.5f;    // 0 when the paper texture is off
    bool PaperTexMarkOnly = false; // the render mode's paper-texture mode is ptMarkOnly
    int RenderAlphaMode = 0;       // TAlphaMode of the render mode: 0 amNoAlpha
    // TGranulationParam.GetShaderParams: (effective granulation, bias, pale modifier, blank modifier).
    TVector4f Granulation{0.2f, 0.5f, 0.5f - 0.5f * 0.01f, 0.000001f};
    bool GranulationPerLayer = false;
    TVector4f BaseColor{1.0f, 1.0f, 1.0f, 0.0f};             // GetBaseColor
    TVector4f BaseColorForFinalComp{1.0f, 1.0f, 1.0f, 1.0f}; // GetBaseColorForFinalComp(not export)
    TVector4f BaseColorForExport{1.0f, 1.0f, 1.0f, 1.0f};    // GetBaseColorForFinalComp(export)
    bool BaseColorVisuallyBlank = true;
};

// What the display needs of the artwork information, the main window and its dialogs.
struct TCacheDisplayHost {
    std::function<TArtworkDisplayValues()> Artwork;
    // The main window's "CacheComposite" material (its shader follows UpdateCacheCompositeShader).
    TGLLibMaterial* CacheCompositeMaterial = nullptr;
    std::function<bool()> ImageExportRunning; // false
    std::function<float()> CheckerScale;      // 4
    std::function<bool()> BrushErasing;       // false
    // While erasing, the eraser-residue view shows (the user's choice, flipped while Shift is held).
    std::function<bool()> EraserResidueView; // false
    std::function<bool()> PaperDryerDrying;   // false
    std::function<float()> PixelScaling;      // 1 (screen pixels per paper texel)
    std::function<bool()> LayersSnappedForAA; // false
    // The render-to-bitmap bracket's effects on the main window.
    std::function<void()> FreezeViewer;
    std::function<void()> MeltViewer;
    std::function<bool()> InUndoRedo;                // false
    std::function<bool()> GetRenderHiddenDebugPlane; // false
    std::function<void(bool)> SetRenderHiddenDebugPlane;
};
extern TCacheDisplayHost CacheDisplayHost;
// The part of the paper the cached stacks hold while one tile of an export renders: its top-left
// corner in paper texture coordinates and the paper's size in tiles (full / tile); all zero: the
// whole paper.
extern glm::vec4 CacheStackWindow;

TArtworkDisplayValues ArtworkDisplay();

// Binds the display handlers to the module's components and fills ViewCacheServices.
void BindCacheDisplay(TModPaintSim& sim);
// The whole-view thumbnail ("MainThumb") brought up to date and copied into target (sized to it) by a
// draw that runs on the GPU after the call returns: the picture of the painting a save puts beside
// the artwork. False without an initialised thumbnail cache.
bool WholeViewThumbnailToTexture(TModPaintSim& sim, TGLTexture& target);

// ---- shader choice
bool GetApplyShiftedSettledPaintShader(const TModPaintSim& sim);
TGLSLShader* GetCurrentPaintVisCacheShader(TModPaintSim& sim, bool ShiftedSP);
// The active-layer pass's program (debug, lite, shifted settled paint, else the render mode's).
TGLSLShader* ChooseActiveLayerShader(TModPaintSim& sim);
bool NeedCacheCompositePostRender(const TModPaintSim& sim);
bool UseCacheCompositeEx(const TModPaintSim& sim);
void UpdateCacheCompositeShader(TModPaintSim& sim, bool LiteMode, bool Ex);
void UpdateCacheCompositeShader(TModPaintSim& sim);
// The "NewStrokeBG" pass's composite (loads the work-around program on first need).
TGLSLShader* ChooseNewStrokeBGShader(TModPaintSim& sim);

// ---- render-to-bitmap bracket (counted; only the outermost pair freezes and melts)
void ScreenCacheBeforeRenderToBitmap(TModPaintSim& sim, bool fFreezeGlsceneViewer);
void ScreenCacheAfterRenderToBitmap(TModPaintSim& sim, bool fFreezeGlsceneViewer);

// ---- parameter groups and their pure parts
// Layer blend (the artwork's three values, w: the active layer's alpha with the flag, else 1).
void SetLayerBlend(TGLSLShader& s, const TModPaintSim& sim, const TArtworkDisplayValues& a, bool withAlpha);
// The colour panel's blend when its separate-glaze switch is on, else the layer blend without alpha.
void SetColorPanelLayerBlend(TGLSLShader& s, const TModPaintSim& sim, const TArtworkDisplayValues& a);
// The paper height field and its scale onto the paint map.
void SetPaperHeightField(TGLSLShader& s, TModPaintSim& sim);
// Granulation: the artwork's vector.
void SetGranulation(TGLSLShader& s, const TModPaintSim& sim, const TArtworkDisplayValues& a);
// Thumbnail pair of layer i: (1 in a thumbnail generator's pass else 0, hidden-layer test, 0, 0).
TVector4f ThumbPair(const TModPaintSim& sim, int layer);
// The alpha of layer i as the display shows it (1 in smLite, 0 while snapped for anti-aliasing).
float DisplayLayerAlpha(const TModPaintSim& sim, int i);
// (r, g, b, t) of the paper tint group.
TVector4f PaperTintVector(const TArtworkDisplayValues& a, bool textureFlag, bool tintFlag);
// The stack buffer a layer pass reads as the accumulation below it (-1: none). Three-stack:
// TopStack 0, Active 1, BotStack 2, Temp 3. Per-layer: the layer below's buffer, unless that is the
// active layer's (the stacks never take in the active layer) or there is none.
int LayerRenderUnderlayStack(bool threeStack, int activeIndex, int L, int layerCount);
// The three composite inputs of a cache (top, active, bottom) and their presence flags.
struct TCacheStackInputs {
    TGLTexture* Top = nullptr;
    TGLTexture* Active = nullptr;
    TGLTexture* Bottom = nullptr;
    TVector2f Flags{0.0f, 0.0f};
};
TCacheStackInputs CacheStackInputs(TViewCache& cache, int activeIndex);
// The screen cache's target caching rate from the rendering-limit choice text ("10" .. "240");
// text that is not a number gives 20.
int ScreenCacheTargetFPS(std::string_view text);

// A stand-in for the main window's paper plane and paper library, for headless runs (tools, tests,
// benchmarks): a plane on the paper that fills the simulation camera's view of the paper, drawn
// with the material "PaperVis"; "CacheComposite" is the composite material.
class TPaperDisplayScene {
public:
    TPaperDisplayScene();
    // Sizes the plane to the paper's aspect as the camera frames it.
    void FitToPaper(TDim2D paintDim, TGLCamera& camera);
    TGLMaterialLibrary Library{"MLPaper"};
    TGLDummyCube Root{"DCPaperVis"};
    TGLPlane* Plane = nullptr;
};

// ---- the screen cache's set-up by the module
struct TScreenCacheSetup {
    TGLCamera* MainViewCamera = nullptr; // nullptr: the simulation camera
    TGLBaseSceneObject* PaperPlane = nullptr;
    TGLBaseSceneObject* SnapshotRoot = nullptr; // nullptr: the paper plane
    TGLFBORenderer* FBOBrushLayer = nullptr;
    TDim2D ViewerSize{1024, 768};
    int LayerCount = 3;
};
void InitScreenCaching(TModPaintSim& sim, TScreenCache& cache, int TargetFPS, bool EmbeddedRendering,
                       bool SelfTimer, const TScreenCacheSetup& setup);
// Replaces the manager's screen cache by a new one (at position 0) and initialises it.
void ReCreateScreenCache(TModPaintSim& sim, int TargetFPS, bool EmbeddedRendering, bool SelfTimer,
                         const TScreenCacheSetup& setup);
// Initialises a thumbnail cache (Thumbnailing: with "MainThumb"; Thumbnailing2: checker thumbnails).
void InitThumbnailCache(TModPaintSim& sim, TThumbnailViewCache& cache, bool withMainThumb,
                        const TScreenCacheSetup& setup);

} // namespace lw
