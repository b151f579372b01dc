#pragma once
// The eye dropper: while enabled a ring follows the pointer over the canvas and shows the colour
// under it; pressing the pen dab-loads that colour into the brush for as long as the pressure lasts.
// Sources are tried in a fixed order (overlay, paint layers from the top, underlay). The ring, the
// half-way indicator, the sample material and the brush hint are the main window's; the eye dropper
// only writes the few values below into them. Main thread only: sampling renders and reads back.
#include <functional>

#include "uArtworkAlphaMode.h"
#include "uBrushBase.h"
#include "uGLTexture.h"

namespace lw {

class TPaper;
class TBrushLoading;

// The ring disc of the main window's scene: a disc with a sweep angle under a parent that carries
// the position.
struct TEyeDropperDisk {
    bool Visible = true;
    float SweepAngle = 360;
    float StartAngle = 0;
    float OuterRadius = 1;
    TVector3f Scale{1.0f};
    TVector3f ParentPos{};
    int PositionNotifications = 0; // coordinate changes of the parent
};

struct TEyeDropperSampleMaterial {
    TVector4f Diffuse{};
    bool TextureEnabled = true;
    TGLTexture* Texture = nullptr;
};

struct TEyeDropperHint {
    bool EyeDropperDisplay = false;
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

    // Hides the outer ring; the hint's eye-dropper display off. Any object may be null.
    TEyeDropper(TEyeDropperDisk* aGLOutterRing, TEyeDropperDisk* aGLInnerRing, TEyeDropperDisk* aHalfWayPart,
                TEyeDropperSampleMaterial* aMat, TEyeDropperHint* aBrushHint);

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
    TGLTexture* SampleTex() const { return FMat ? FMat->Texture : nullptr; }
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

    TEyeDropperDisk* FGLOutterRing;
    TEyeDropperDisk* FGLInnerRing;
    TEyeDropperDisk* FHalfWayPart;
    TEyeDropperSampleMaterial* FMat;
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
