#pragma once
// The eye dropper: while enabled a ring follows the pointer over the canvas and shows the colour
// under it; pressing the pen dab-loads that colour into the brush for as long as the pressure lasts.
// Sources are tried in a fixed order (overlay, paint layers from the top, underlay). The ring, the
// half-way indicator, the sample material and the brush hint are the main window's; the eye dropper
// only writes the few values below into them. Main thread only: sampling renders and reads back.
#include <functional>

#include "uArtworkAlphaMode.h"
#include "uBrushBase.h"
#include "uGLDisk.h"
#include "uGLMaterial.h"
#include "uGLTexture.h"

namespace lw {

class TPaper;
class TBrushLoading;

// The brush hint's eye-dropper display: the flag, and the hint told of each change.
struct TEyeDropperHint {
    bool EyeDropperDisplay = false;
    std::function<void(bool shown)> OnDisplayChange;
};

struct TEyeDropperInclude {
    bool Reference = false;
    bool PaintLayers = false;
    bool Background = false;
};

class TEyeDropper {
public:
    using TNotifyEvent = std::function<void(TEyeDropper* Sender)>;
    // Colour of texMap at a scene point of a plane of the given scene size; the sample goes into out.
    using TSampler =
        std::function<TVector4f(TGLTexture* texMap, TVector2f scenePos, TVector2f dim, TGLTexture* out)>;

    // Hides the outer ring; the hint's eye-dropper display off. Any object may be null. The outer
    // ring's parent carries the position (the ring itself when it has none).
    TEyeDropper(TGLDisk* aGLOutterRing, TGLDisk* aGLInnerRing, TGLBaseSceneObject* aHalfWayPart,
                TGLLibMaterial* aMat, TEyeDropperHint* aBrushHint);
    // The main window hands over its scene objects once its scene exists: they take the present
    // state (shown while enabled, the ring's shape, the hint's display) and follow it from then on.
    void SetSceneObjects(TGLDisk* aGLOutterRing, TGLDisk* aGLInnerRing, TGLBaseSceneObject* aHalfWayPart,
                         TGLLibMaterial* aMat, TEyeDropperHint* aBrushHint);
    TGLDisk* OutterRing() const { return FGLOutterRing; }
    TGLDisk* InnerRing() const { return FGLInnerRing; }
    TGLBaseSceneObject* HalfWayPart() const { return FHalfWayPart; }
    TGLLibMaterial* SampleMaterial() const { return FMat; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool SampleHalfWay() const { return FSampleHalfWay; }
    void SetSampleHalfWay(bool v);
    bool StrokeDown() const { return FStrokeDown; }
    void SetStrokeDown(bool v);
    const TEyeDropperInclude& EyeDropperInclude() const { return FEyeDropperInclude; }
    void SetEyeDropperInclude(const TEyeDropperInclude& v) { FEyeDropperInclude = v; }
    void SetReference(bool v) { FEyeDropperInclude.Reference = v; }
    void SetPaintLayers(bool v) { FEyeDropperInclude.PaintLayers = v; }
    void SetBackground(bool v) { FEyeDropperInclude.Background = v; }
    const TVector4f& CurrentColor() const { return FCurrentColor; }
    TGLTexture* SampleTex() const { return FMat ? &FMat->Texture : nullptr; }
    const TVector2f& ScenePos() const { return FScenePos; }

    void UpdatePosition(const TVector2f& aScenePos, float aSceneScale);
    void SampleColor(TPaper* Paper, bool aIncludePaintLayers, TGLTexture* Overlay, TGLTexture* Underlay,
                     bool OverLayInMultiplyMode, const TVector2f& ScenePos, const TVector2f& GLPaperDim,
                     const TVector2f& GLOverlayDim, const TVector2f& GLUnderlayDim, TGLTexture* aOutTex);
    // Colours are divided by a master alpha in (0, 1) and then clamped to 0..1.
    void PickColor(float aPressure, double aDeltaTime, float aMasterAlpha);

    TNotifyEvent OnEnabledChange;
    TNotifyEvent OnColorChange; // the owner's
    TNotifyEvent OnColorPicked;

    // Empty: the program's paper sampler.
    TSampler Sampler;
    // Empty: the simulation's paint-map clear colour and alpha mode, else (0, 0, 0, 0) and
    // laAlphaFromRGB.
    std::function<TVector4f()> PaintMapClearColor;
    std::function<TArtworkAlphaMode()> AlphaMode;
    // Empty: the program's brush head's loading.
    TBrushLoading* Loading = nullptr;

private:
    void UpdateRingShape();
    TVector4f Sample(TGLTexture* tex, const TVector2f& pos, const TVector2f& dim, TGLTexture* out) const;
    TArtworkAlphaMode CurrentAlphaMode() const;

    void SetHintDisplay(bool v);
    TGLDisk* FGLOutterRing;
    TGLDisk* FGLInnerRing;
    TGLBaseSceneObject* FHalfWayPart;
    TGLLibMaterial* FMat;
    TVector2f FScenePos{};
    bool FEnabled = false;
    TVector4f FCurrentColor{};
    float FSceneScale = 0;
    TEyeDropperHint* FBrushHint;
    bool FSampleHalfWay = false;
    bool FStrokeDown = false;
    TEyeDropperInclude FEyeDropperInclude;
};

} // namespace lw
