/*
 * Finds the colour under a scene position and hands it to the brush, keeping the ring, material
 * and hint in step with the tool's state. SampleColor leaves its result in FCurrentColor, and
 * PickColor later loads that stored colour without sampling again, so a pick is as fresh as the
 * last SampleColor call. Scene objects may be null or arrive late, so writes to them are guarded
 * and SetSceneObjects replays the present state onto new ones. Where the Sampler,
 * PaintMapClearColor, AlphaMode or Loading members are set, they take precedence over the
 * program's globals.
 */
#include "uEyeDropper.h"

#include <algorithm>
#include <vector>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimBase.h"

namespace lw {

namespace {

// The bound is strict: a sample with alpha exactly 0.2 is rejected and the search moves on to the
// next source.
bool OpaqueTest(const TVector4f& c) {
    return c.a > 0.2f;
}
// Rejects fully transparent samples and those whose channels sum to exactly 3, as pure white (1,
// 1, 1) does. The comparison is exact, so a near-white such as (1, 1, 0.99) still counts as paint.
bool PaintTest(const TVector4f& c) {
    return c.r + c.g + c.b != 3.0f && c.a != 0.0f;
}

} // namespace

TEyeDropper::TEyeDropper(TGLDisk* aGLOutterRing, TGLDisk* aGLInnerRing, TGLBaseSceneObject* aHalfWayPart,
                         TGLLibMaterial* aMat, TEyeDropperHint* aBrushHint)
    : FGLOutterRing(aGLOutterRing), FGLInnerRing(aGLInnerRing), FHalfWayPart(aHalfWayPart), FMat(aMat),
      FBrushHint(aBrushHint) {
    if (FGLOutterRing) FGLOutterRing->Visible = false;
    // FEnabled starts false, so the hint is brought into line with it; its callback runs only if
    // the flag was still set.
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
        // SetHintDisplay reports changes only, so the flag is first set to the opposite value to
        // make the next call notify the new hint even when its flag already matched.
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
    // The flag is written before the callback runs, so a listener that reads it back sees the new
    // value.
    FBrushHint->EyeDropperDisplay = v;
    if (changed && FBrushHint->OnDisplayChange) FBrushHint->OnDisplayChange(v);
}

void TEyeDropper::SetEnabled(bool v) {
    // Setting the same value again stops here, so OnEnabledChange fires for real changes only, and
    // after the ring and hint have been updated.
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
        // Both arcs are centred on 90 degrees: 45 + 90 / 2 = 90 here, and 37.5 + 105 / 2 = 90 with
        // the stroke down. The pressed arc therefore grows evenly to both sides, and its radius
        // grows from 0.5 to 0.55.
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
        // The scene's second coordinate goes to z; the holder's y is left as it was.
        holder.Position.z = aScenePos.y;
        // The ring is rescaled inversely to the scene scale, so a scale of 4 gives 2 / 4 = 0.5.
        // Zero and negative scales are ignored and leave the last size in place.
        if (aSceneScale != FSceneScale && aSceneScale > 0) {
            FSceneScale = aSceneScale;
            FGLOutterRing->Scale = glm::vec3(2 / aSceneScale);
        }
    }
}

TVector4f TEyeDropper::Sample(TGLTexture* tex, const TVector2f& pos, const TVector2f& dim,
                              TGLTexture* out) const {
    if (Sampler) return Sampler(tex, pos, dim, out);
    // With no sampler at all the result is transparent black, which fails both acceptance tests
    // and so leads to the clear-colour fallback.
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
    // The sources in the order they are tried, each with its test.
    struct TTry {
        TGLTexture* Tex;
        TVector2f Dim;
        bool PaintTest;
    };
    std::vector<TTry> tries;
    // In multiply mode white leaves what lies beneath unchanged, so the overlay then gets the
    // paint test, which lets white fall through to the next source.
    if (Overlay) tries.push_back({Overlay, GLOverlayDim, OverLayInMultiplyMode});
    if (aIncludePaintLayers && Paper && Paper->LayerManager) {
        TLayerManager& lm = *Paper->LayerManager;
        for (int i = 0; i < lm.Count(); ++i) {
            TCustomPaintLayer& layer = lm.Layer(i);
            // Layers with no opacity are skipped; written as a negated comparison, the test also
            // skips a NaN alpha.
            if (!(layer.PaintLayerInfo.LayerAlpha > 0)) continue;
            // Within a layer PaintMap is tried ahead of DryPaintMap, so it wins where both hold an
            // acceptable colour.
            if (TGLTexture* t = layer.PaintMap()) tries.push_back({t, GLPaperDim, true});
            if (TGLTexture* t = layer.DryPaintMap()) tries.push_back({t, GLPaperDim, true});
        }
    }
    if (Underlay) tries.push_back({Underlay, GLUnderlayDim, false});
    auto accepts = [](const TTry& t, const TVector4f& c) { return t.PaintTest ? PaintTest(c) : OpaqueTest(c); };

    bool accepted = false;
    TVector4f c{};
    if (Sampler || !PaperSampler) {
        // One source at a time, each sample written into aOutTex, until one is accepted.
        for (const TTry& t : tries) {
            c = Sample(t.Tex, ScenePos, t.Dim, aOutTex);
            if ((accepted = accepts(t, c))) break;
        }
    } else if (!tries.empty()) {
        // Every source is sampled with one read-back (over bare paper all of them are tried, and a
        // read-back each made a pointer move cost a few milliseconds); the first accepted wins as
        // above, and aOutTex ends as the tries one by one leave it: holding the accepted sample, or
        // the last source's when none is.
        std::vector<TPaperSampler::TRequest> requests;
        requests.reserve(tries.size());
        for (const TTry& t : tries)
            requests.push_back({t.Tex, glm::vec2(ScenePos.x, ScenePos.y), glm::vec2(t.Dim.x, t.Dim.y)});
        const TGLTextureFormat format = aOutTex ? aOutTex->Format() : tfRGBA;
        const std::vector<glm::vec4> got = PaperSampler->SampleEach(requests, format);
        // Results are matched to sources by index, so SampleEach has to return one colour per
        // request in request order.
        for (size_t i = 0; i < tries.size(); ++i) {
            c = TVector4f(got[i].r, got[i].g, got[i].b, got[i].a);
            if ((accepted = accepts(tries[i], c))) break;
        }
        if (aOutTex) PaperSampler->Fill(*aOutTex, glm::vec4(c.r, c.g, c.b, c.a));
    }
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
    // Done after the acceptance tests, which need the sampled alpha; forcing it to 1 earlier would
    // let empty paint pass.
    if (CurrentAlphaMode() == laAlphaFromRGB) FCurrentColor.a = 1;
    if (FMat) {
        // The material's texture is switched off for an accepted colour and on for a fallback; the
        // diffuse colour follows FCurrentColor in both cases.
        FMat->TextureEnabled = !accepted;
        FMat->FrontDiffuse = glm::vec4(FCurrentColor.r, FCurrentColor.g, FCurrentColor.b, FCurrentColor.a);
    }
}

void TEyeDropper::PickColor(float aPressure, double aDeltaTime, float aMasterAlpha) {
    // Zero, negative and NaN pressure all end here, without loading paint or notifying.
    if (!(aPressure > 0)) return;
    TVector4f colour = FCurrentColor;
    // The open range avoids dividing by 0 and skips the pointless division by 1. At 0.5, (0.3,
    // 0.2, 0.6, 0.5) becomes (0.6, 0.4, 1.2, 1) and is clamped to (0.6, 0.4, 1, 1). The work is
    // done on a copy, so repeated calls don't brighten FCurrentColor step by step.
    if (aMasterAlpha > 0 && aMasterAlpha < 1) {
        // Undoes the master alpha the paint was laid down with; a colour never leaves 0..1.
        colour = glm::clamp(colour / aMasterAlpha, TVector4f(0.0f), TVector4f(1.0f));
    }
    TBrushLoading* bl = Loading ? Loading : (BrushHead ? BrushHead->BrushLoading.get() : nullptr);
    if (bl) bl->DabLoadColor(colour, aPressure, aDeltaTime, CurrentAlphaMode(), true, FSampleHalfWay);
    // Fires for any positive pressure, even when there was no brush loading to receive the colour.
    if (OnColorPicked) OnColorPicked(this);
}

} // namespace lw
