#include "uEyeDropper.h"

#include <algorithm>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimBase.h"

namespace lw {

namespace {

bool OpaqueTest(const TVector4f& c) {
    return c.a > 0.2f;
}
bool PaintTest(const TVector4f& c) {
    return c.r + c.g + c.b != 3.0f && c.a != 0.0f;
}

} // namespace

TEyeDropper::TEyeDropper(TGLDisk* aGLOutterRing, TGLDisk* aGLInnerRing, TGLBaseSceneObject* aHalfWayPart,
                         TGLLibMaterial* aMat, TEyeDropperHint* aBrushHint)
    : FGLOutterRing(aGLOutterRing), FGLInnerRing(aGLInnerRing), FHalfWayPart(aHalfWayPart), FMat(aMat),
      FBrushHint(aBrushHint) {
    if (FGLOutterRing) FGLOutterRing->Visible = false;
    SetHintDisplay(false);
}

void TEyeDropper::SetSceneObjects(TGLDisk* aGLOutterRing, TGLDisk* aGLInnerRing, TGLBaseSceneObject* aHalfWayPart,
                                  TGLLibMaterial* aMat, TEyeDropperHint* aBrushHint) {
    FGLOutterRing = aGLOutterRing;
    FGLInnerRing = aGLInnerRing;
    FHalfWayPart = aHalfWayPart;
    FMat = aMat;
    FBrushHint = aBrushHint;
    FSceneScale = 0; // the next position update sizes the new ring
    if (FGLOutterRing) FGLOutterRing->Visible = FEnabled;
    if (FHalfWayPart) FHalfWayPart->Visible = FEnabled && FSampleHalfWay;
    UpdateRingShape();
    if (FBrushHint) {
        FBrushHint->EyeDropperDisplay = !FEnabled; // the present state is told once
        SetHintDisplay(FEnabled);
    }
    if (FMat) {
        FMat->FrontDiffuse = glm::vec4(FCurrentColor.r, FCurrentColor.g, FCurrentColor.b, FCurrentColor.a);
    }
}

void TEyeDropper::SetHintDisplay(bool v) {
    if (!FBrushHint) return;
    const bool changed = FBrushHint->EyeDropperDisplay != v;
    FBrushHint->EyeDropperDisplay = v;
    if (changed && FBrushHint->OnDisplayChange) FBrushHint->OnDisplayChange(v);
}

void TEyeDropper::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    if (FGLOutterRing) FGLOutterRing->Visible = v;
    if (!v && FHalfWayPart) FHalfWayPart->Visible = false;
    SetHintDisplay(v);
    if (OnEnabledChange) OnEnabledChange(this);
}

void TEyeDropper::SetSampleHalfWay(bool v) {
    FSampleHalfWay = v;
    if (FHalfWayPart) FHalfWayPart->Visible = v;
    UpdateRingShape();
}

void TEyeDropper::SetStrokeDown(bool v) {
    FStrokeDown = v;
    UpdateRingShape();
}

void TEyeDropper::UpdateRingShape() {
    if (!FGLOutterRing) return;
    TGLDisk& r = *FGLOutterRing;
    if (!FSampleHalfWay) {
        r.SweepAngle = 360;
    } else if (!FStrokeDown) {
        r.SweepAngle = 90, r.StartAngle = 45, r.OuterRadius = 0.5f;
    } else {
        r.SweepAngle = 105, r.StartAngle = 37.5f, r.OuterRadius = 0.55f;
    }
}

void TEyeDropper::UpdatePosition(const TVector2f& aScenePos, float aSceneScale) {
    FScenePos = aScenePos;
    if (FGLOutterRing) {
        TGLBaseSceneObject& holder = FGLOutterRing->Parent() ? *FGLOutterRing->Parent() : *FGLOutterRing;
        holder.Position.x = aScenePos.x;
        holder.Position.z = aScenePos.y;
        if (aSceneScale != FSceneScale && aSceneScale > 0) {
            FSceneScale = aSceneScale;
            FGLOutterRing->Scale = glm::vec3(2 / aSceneScale);
        }
    }
}

TVector4f TEyeDropper::Sample(TGLTexture* tex, const TVector2f& pos, const TVector2f& dim,
                              TGLTexture* out) const {
    if (Sampler) return Sampler(tex, pos, dim, out);
    if (!PaperSampler) return TVector4f(0.0f);
    const glm::vec4 c = PaperSampler->Sample(tex, glm::vec2(pos.x, pos.y), glm::vec2(dim.x, dim.y), out);
    return TVector4f(c.r, c.g, c.b, c.a);
}

TArtworkAlphaMode TEyeDropper::CurrentAlphaMode() const {
    if (AlphaMode) return AlphaMode();
    return AlphaModeMan.GetAlphaMode();
}

void TEyeDropper::SampleColor(TPaper* Paper, bool aIncludePaintLayers, TGLTexture* Overlay,
                              TGLTexture* Underlay, bool OverLayInMultiplyMode, const TVector2f& ScenePos,
                              const TVector2f& GLPaperDim, const TVector2f& GLOverlayDim,
                              const TVector2f& GLUnderlayDim, TGLTexture* aOutTex) {
    bool accepted = false;
    TVector4f c{};
    auto tryTex = [&](TGLTexture* tex, const TVector2f& dim, bool paintTest) {
        if (accepted || !tex) return;
        c = Sample(tex, ScenePos, dim, aOutTex);
        accepted = paintTest ? PaintTest(c) : OpaqueTest(c);
    };
    tryTex(Overlay, GLOverlayDim, OverLayInMultiplyMode);
    if (aIncludePaintLayers && Paper && Paper->LayerManager) {
        TLayerManager& lm = *Paper->LayerManager;
        for (int i = 0; i < lm.Count() && !accepted; ++i) {
            TCustomPaintLayer& layer = lm.Layer(i);
            if (!(layer.PaintLayerInfo.LayerAlpha > 0)) continue;
            tryTex(layer.PaintMap(), GLPaperDim, true);
            tryTex(layer.DryPaintMap(), GLPaperDim, true);
        }
    }
    tryTex(Underlay, GLUnderlayDim, false);
    if (accepted) {
        FCurrentColor = c;
    } else if (PaintMapClearColor) {
        FCurrentColor = PaintMapClearColor();
    } else if (ModPaintSim) {
        const glm::vec4 k = ModPaintSim->GetPaintMapClearColor();
        FCurrentColor = TVector4f(k.r, k.g, k.b, k.a);
    } else {
        FCurrentColor = TVector4f(0.0f);
    }
    if (CurrentAlphaMode() == laAlphaFromRGB) FCurrentColor.a = 1;
    if (FMat) {
        FMat->TextureEnabled = !accepted;
        FMat->FrontDiffuse = glm::vec4(FCurrentColor.r, FCurrentColor.g, FCurrentColor.b, FCurrentColor.a);
    }
}

void TEyeDropper::PickColor(float aPressure, double aDeltaTime, float aMasterAlpha) {
    if (!(aPressure > 0)) return;
    TVector4f colour = FCurrentColor;
    if (aMasterAlpha > 0 && aMasterAlpha < 1) {
        // Undoes the master alpha the paint was laid down with; a colour never leaves 0..1.
        colour = glm::clamp(colour / aMasterAlpha, TVector4f(0.0f), TVector4f(1.0f));
    }
    TBrushLoading* bl = Loading ? Loading : (BrushHead ? BrushHead->BrushLoading.get() : nullptr);
    if (bl) bl->DabLoadColor(colour, aPressure, aDeltaTime, CurrentAlphaMode(), true, FSampleHalfWay);
    if (OnColorPicked) OnColorPicked(this);
}

} // namespace lw
