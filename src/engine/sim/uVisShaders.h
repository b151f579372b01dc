#pragma once
// The display handlers of the simulation module's drawing components: the paint display in its
// full, lite, oil, floating-ink and debug forms, the lite layer display, the new-stroke renders,
// the brush tufts and their loading indicators, the handle's wetness indicator, the effects map,
// the texture inspector, the moisture thumbnail and the eye-dropper sample; the display parameter
// groups they share with the cache handlers (uCacheCompositing.h); the floating-ink and debug
// visualisation switches. The programs follow the optical model of docs/optics.md.
//
// What the display needs of the main window, the brush, the panels and the extra images that are
// not built (or not reachable from here) comes through VisDisplayHost; an empty entry gives the
// neutral value written beside it.
#include <functional>
#include <vector>

#include "uGLShader.h"
#include "uGLTexture.h"
#include "uTypes.h"

namespace lw {

class TModPaintSim;
class TSettingsModel;

class TPaperMaterialValues;

// The oil panel's values (TFrOilPaint), at the panel's defaults.
struct TOilPaintValues {
    float Diffuse = 0.5f, Specular = 0.5f, Shininess = 1.0f, Vz = 1.0f;
    TVector3f Light{0.0f, 1.0f, 1.0f};
    TVector3f Eye{0.0f, 0.0f, 1.0f};
    float BumpMapDelta = 1.0f;
    float SampleSmoothDelta = 1.0f;
    float Diag = 0.0f;
    int RidgeMode = 0;
    float RidgeRemap = 1.0f, Remap2 = 1.01f;
    int OilMode = 0, OilDebugMode = 0;
    float SampleCenterWeight = 1.0f;
};
// The oil panel's rows of the settings model as the visualisation pass reads them.
TOilPaintValues OilPaintValuesOf(const TSettingsModel& m);

// One extra image (overlay or underlay) as the display groups read it.
struct TExtraImageView {
    TGLTexture* Texture = nullptr; // nullptr: not loaded
    float Alpha = 0.0f;            // GetRefImageAlpha
    bool LightBoxed = false;       // underlay
    bool VexelRendering = false;
    bool BlendMultiply = false; // underlay
    int BlendMode = 0;          // overlay
    bool FlipH = false, FlipV = false;
};

struct TVisDisplayHost {
    // Main window.
    std::function<bool()> BrushOutline;             // false (program-wide brush-outline flag)
    std::function<float()> BrushOpacity;            // 1 (TFormMain.GetGLBrushOpacity)
    std::function<TVector4f()> ShadowPlaneColor;    // (0, 0, 0, 0.3)
    std::function<TGLTexture*()> TuftVisRGBA;       // MLTuft "TuftVisRGBA"; nullptr: the vertex colour
    std::function<TGLTexture*()> TuftDryMap;        // MLTuft "DryMap"; nullptr: none
    std::function<TGLTexture*()> TuftLoadingUI;     // MLIcons "TuftLoadingUI"
    std::function<TGLTexture*()> LoadingWaterDrop;  // MLIcons "TuftLoadingWaterDrop"
    std::function<TGLTexture*()> TexVisMap;         // MLMisc "TexVisMap" (a colour ramp)
    std::function<TGLTexture*()> EyeDropperSample;  // MLMisc "EyeDropperSample"
    std::function<TVector2f()> HUDLoadingColorSize; // (1, 1)
    std::function<float()> HUDLoadingWaterAlpha;    // 1
    std::function<float()> WetnessIndicatorAlpha;   // 1
    std::function<bool()> MediumHandle;             // false
    std::function<bool()> FerruleTopVisible;        // false (DGLBeforeFerruleTop)
    bool SecondaryMesh = false;                     // the module's secondary-mesh flag
    std::function<float()> DPIScale;                // 1
    std::function<bool()> PanningOrTouchRender;     // false (view panned / touch render pending)
    std::function<bool()> SpeedWhilePanning;        // false (system settings' box)
    std::function<bool()> DryingHint;               // true (system settings' drying-hint box)
    std::function<TGLTexture*()> InspectedTexture;  // the texture inspector's material texture
    // Brush.
    std::function<float()> BrushWaterLevel;                  // 0 (the loading's water level, 0..1)
    std::function<float()> BrushWetness;                     // the water level
    std::function<int()> EraserControl;                      // 0 (ecOff 0, ecErase 1, ecRub 2)
    std::function<bool()> EraserErasing;                     // false (TEraser.IsErasing)
    std::function<bool()> PusherMode;                        // false
    std::function<int()> PigmentAdjusterMode;                // 0 (paOff)
    std::function<float()> FirstTuftRootTurn;                // 0 (radians)
    std::function<float()> TuftLength;                       // 1
    std::function<float()> BrushWidth;                       // 1 (the head's FWidth)
    std::function<TGLTexture*()> LoadingTexture;             // nullptr: a flat brush colour
    std::function<std::vector<TVector4f>()> BrushColorArray; // the loading's colour array; empty: black
    std::function<float()> FootprintWater;                   // 0
    std::function<TVector2f()> TipSplit;                     // (0, 0)
    // Panels.
    TPaperMaterialValues* PaperMat = nullptr;   // nullptr: the paper panel's vectors are zero
    std::function<TOilPaintValues()> OilPaint;  // TOilPaintValues{} (the panel's defaults)
    std::function<bool()> NewUIMode;            // true (layer panel FNewUIMode)
    std::function<bool(int)> ThumbLayerVisible; // true
    std::function<bool()> SFXMapLoaded;         // false
    std::function<bool()> SFXColorMapLoaded;    // false
    std::function<TVector2f()> SFXImageAlphas;  // (1, 1)
    std::function<TVector4f()> SFXChannel2;     // (0, 0, 1, 0)
    std::function<TVector4f()> SFXSourceSink;   // (1, 0, 0, 0)
    // Extra images (not built: both absent).
    std::function<TExtraImageView()> Underlay;
    std::function<TExtraImageView()> Overlay;
    // The paper panel's floating-ink auto-wet (Action_WetWholePaper of the main window).
    std::function<void()> WetWholePaper;
};
extern TVisDisplayHost VisDisplayHost;

// Binds every display handler of this module to its components (and ShPaintVisOil and
// ShLayerThumb, which the start-up table leaves without programs, to theirs). Call after
// BindCacheDisplay.
void BindVisShaders(TModPaintSim& sim);

// ---- module operations
// Floating-ink mode: the cached-rendering choice follows (3 on, 0 off), the paper is wetted when
// the effects panel asks, the caches are marked dirty.
void SetSuminagashiMode(TModPaintSim& sim, bool value);
// Steps ComboBox_Debug_Paper_Vis to its next (previous) item, wrapping; the module's debug mode
// follows the choice.
void CycleDebugVisMode(TModPaintSim& sim, bool Reverse);

// ---- parameter groups used by the cache handlers too
// Underlay image group: T given: mode 2 and T; else neutral (0) or, snapped, (1, 0, 0, 0).
void SetUnderlayImageGroup(TGLSLShader& s, TModPaintSim& sim, bool snapped, TGLTexture* T, bool topStack);
void SetOverlayImageGroup(TGLSLShader& s, TModPaintSim& sim, bool zeroAlpha);
// The dry-touch group of the paint display with the paper panel's dry-sampling remap and the wet
// trim, and the active layer's dry mask it reads.
void SetDisplayDryTouch(TGLSLShader& s, TModPaintSim& sim);

// ---- pure parts
// The render-mode index m of the settled-paint parameters.
int SettledPaintRenderModeIndex(bool speedWhilePanning, bool panning, bool exporting, float pixelScaling,
                                int comboIndex);
struct TSettledPaintParams {
    TVector4f P1, P2, P3, P4;
    float WetDryTransit = 0.0f;
    TVector3f SecondDryRender{0.0f};
};
TSettledPaintParams SettledPaintParams(const TModPaintSim& sim, int m);
// Underlay / overlay mode vectors and the aspect fit.
struct TExtraImageGroup {
    TVector4f Mode{0.0f};
    TGLTexture* Texture = nullptr;
    TVector2f Flips{0.0f};
    TVector2f Scale{1.0f};
};
TExtraImageGroup UnderlayImageGroup(bool liteOnly, const TExtraImageView& img, TDim2D paintDim, bool snapped,
                                    TGLTexture* T, bool topStack);
TExtraImageGroup OverlayImageGroup(bool liteOnly, const TExtraImageView& img, TDim2D paintDim, bool zeroAlpha,
                                   bool ignoreTexAlpha);
// Tuft mode: eraser control, 3 in lite mode when off, 4 in pusher mode.
int TuftMode(int eraserControl, bool liteMode, bool pusher);
// Stripe tone for pigment-adjuster mode 2 (A) and the simple display (S).
TVector2f StripeTone(bool adjusterMode2, bool simple);
// The handle's wetness indicator: first value, and the colour.
float HandleWaterLevelValue(float water, bool mediumHandle, bool secondaryMesh);
TVector3f HandleWaterColor(bool erasing, bool adjusterOn);
// The new-stroke wetness triple (w the footprint water, t the backtrace dry threshold).
TVector3f NewStrokeWetness(float w, float t);
// (scale, bias, 1 / DPI scale).
TVector3f VisualisationBias(bool useBiasScale, float scale, float bias, float dpiScale);
// The hidden-layer test of the thumbnail pair; DisplayHiddenLayerTest asks the layer panel.
float HiddenLayerTest(bool newUIMode, bool layerVisible);
float DisplayHiddenLayerTest(const TModPaintSim& sim, int layer);

} // namespace lw
