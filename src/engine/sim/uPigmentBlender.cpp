// The pigment blender (see uPigmentBlender.h).
#include "uPigmentBlender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "GLMatLibPingPong.h"
#include "uAlphaModeMan.h"
#include "uBrushHead.h"
#include "uConsole.h"
#include "uEffectorManager.h"
#include "uErrors.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimStepper.h"

namespace lw {

// The latest blender constructed takes this pointer over; it is null before the first one is made.
TPigmentBlender* PigmentBlender = nullptr;

namespace {

// Throws instead of returning an incomplete set, so callers use DryPaint and PaintMap without
// checking them.
TActiveLayerMLPPSet ActiveSet() {
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    if (!set.IsSet() || !set.DryPaint || !set.PaintMap) throw ELumiwash("The active layer has no maps");
    return set;
}
// The index goes straight to PingTex unchecked, so the name must be one of the set's own maps.
TGLTexture& Ping(TGLMatLibPingPong* set, const char* name) {
    return *set->PingTex(set->IndexOf(name));
}
TStamp2D* Stamp() {
    return EffectorManager && EffectorManager->Stamp2D ? EffectorManager->Stamp2D.get() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The 2-D stroke

float TStroke2D::Length() const {
    const glm::vec2 d = vDelta();
    return std::sqrt(d.x * d.x + d.y * d.y);
}

void TStroke2D::SetStepSizeInTexel(int32_t aStep) {
    if (aStep == FStepSizeInTexel) return;
    FStepSizeInTexel = aStep;
    if (FCurrentPaperDim.Height <= 0) return;
    // For example, a step of 8 texels on a height of 1024 gives 8 / 1024 x 10 = 0.0781 scene
    // units.
    FStepInSceneSpace = static_cast<float>(aStep) / static_cast<float>(FCurrentPaperDim.Height) * 10.0f;
    if (Console) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "StepInSceneSpace %.4f", static_cast<double>(FStepInSceneSpace));
        Console->DebugMsg(buf);
    }
}

// ---------------------------------------------------------------------------------------------------
// The blender

TPigmentBlender::TPigmentBlender(TModPaintSim& sim, TGLMaterialLibrary& aMatLib, TGLSLShader& aPickupShader)
    : FSim(sim), FPickupShader(aPickupShader), MLPPPickup(std::make_unique<TGLMatLibPingPong>(aMatLib)) {
    PigmentBlender = this;
}

TPigmentBlender::~TPigmentBlender() {
    // A newer blender may already have taken the pointer, which must then stay.
    if (PigmentBlender == this) PigmentBlender = nullptr;
}

// The handlers look up the layer, stamp and brush each time they run, so nothing has to be bound
// again when the active layer changes.
void TPigmentBlender::Init() {
    FSim.SetApplyHandler("ShPigmentBlendApply", [this](TGLSLShader& s) { ShPigmentBlendApply(s); });
    FSim.SetApplyHandler("ShPickupApply", [this](TGLSLShader& s) { ShPickupApply(s); });
    FSim.SetApplyHandler("ShSmudgeApply", [this](TGLSLShader& s) { ShSmudgeApply(s); });
}

void TPigmentBlender::SetDimensions(int32_t aWidth, int32_t aHeight) {
    if (aWidth <= 0 || aHeight <= 0) return;
    // Read before the resize, because afterwards the old size is gone and a change could not be
    // detected.
    const TDim2D was = MLPPPickup->GetDim();
    MLPPPickup->SetSizeAndFormat(aWidth, aHeight, tfRGBA);
    // New storage starts empty, not with whatever the driver left in it.
    if ((was.Width != aWidth || was.Height != aHeight) && TexOp) ClearPickup();
}

TDim2D TPigmentBlender::PickupDim() const {
    return MLPPPickup->GetDim();
}

// Reading uses the ping side and writing the pong side; a written picture becomes readable only
// after the flip in PickupPaint.
TGLTexture& TPigmentBlender::GetPickupMap(bool aForWrite) {
    const int i = MLPPPickup->IndexOf("PickupMap");
    return aForWrite ? *MLPPPickup->PongTex(i) : *MLPPPickup->PingTex(i);
}

TGLTexture& TPigmentBlender::SrcPaintMap(bool aFlowPaint) {
    TActiveLayerMLPPSet set = ActiveSet();
    return aFlowPaint ? Ping(set.PaintMap, "PaintMap") : Ping(set.DryPaint, "DryPaintMap");
}

void TPigmentBlender::PickupPaint() {
    TStamp2D* stamp = Stamp();
    if (!stamp || !Paper || !TexOp) return;
    // Set first, so that everything read from the stamp below is read in brush mode.
    stamp->SetTargetMode(stBrush);
    const TDim2D cover = stamp->GetCoverDim(Paper->PaintSimDimensons.GetDryMaskDim());
    // A stamp smaller than one settled texel picks up nothing and keeps the last pickup.
    if (cover.Width <= 0 || cover.Height <= 0) return;
    // A changed cover size clears both sides, so the earlier pickup is there for the pass to read
    // only while the size stays the same.
    SetDimensions(cover);
    TexOp->ProcessTexture(GetPickupMap(true), FPickupShader, true);
    // ShPickupApply binds the ping side while the pass writes pong; the flip then hands the new
    // pickup to later readers such as ShSmudgeApply.
    MLPPPickup->Flip("PickupMap");
}

void TPigmentBlender::ClearPickup() {
    MLPPPickup->ClearAllTextures(glm::vec4(0.0f));
}

// The first component is a factor that is 1 at zero pressure and moves away from it as pressure
// grows. At pressure 0.5 and degree 0, h is 1.5: darkening has k = 1.5 and gives 1.75, the other
// modes have k = 0.5 and give 0.25.
glm::vec2 TPigmentBlender::AdjusterVector(bool aFiveTimes) const {
    const float p = BrushHead ? BrushHead->Pressure() : 0.5f;
    const bool darken = BrushHead && BrushHead->PigmentAdjusterMode() == paDarken;
    const float deg = FSim.Settings.Float(TSettingsCtl::FrameSlider_Rubber_Degree);
    const float h = p * 3.0f;
    const float k = darken ? deg * 0.5f + 1.5f : deg * -0.5f + 0.5f;
    const bool apply = FSim.Settings.Bool(TBrushCtl::Switch_Brush_ApplyTo_ActivePaint);
    // Scaled by the last time step, so the amount follows elapsed time and not the number of
    // frames; zero while the switch is off.
    float second = apply ? FSim.Settings.Float(TSettingsCtl::FrameSlider_Rubber_Lerp) *
                               static_cast<float>(SimStepper.LastDeltaTime)
                         : 0.0f;
    if (aFiveTimes) second *= 5.0f;
    return {(k - 1.0f) * h + 1.0f, second};
}

bool TPigmentBlender::ApplyStamp(TGLSLShader& s) {
    TStamp2D* stamp = Stamp();
    // The handlers ignore this result: without a stamp its uniforms are left as they were and the
    // remaining ones are still set.
    if (!stamp) return false;
    const TVector2f paper = FSim.GLPaperSize();
    // The paper is centred on the scene's origin. On a 10 x 10 paper, a stamp of scale 2 at x 2.5,
    // z -2.5 gets centre (0.75, 0.75) and size (0.2, 0.2).
    const TVector3f at = stamp->ScenePos();
    const float side = stamp->Scale();
    // The stamp's square in paper texture coordinates: x right, y towards -z.
    s.SetUniform("uStampRect",
                 glm::vec4(at.x / paper.x + 0.5f, 0.5f - at.z / paper.y, side / paper.x, side / paper.y));
    s.SetUniform("uStampMatrix", stamp->GetEffectorModelMatrix());
    s.SetUniform("uPaperSize", glm::vec2(paper.x, paper.y));
    s.SetTexture("uHeightField", stamp->HeightFieldTexture());
    return true;
}

void TPigmentBlender::ShPigmentBlendApply(TGLSLShader& s) {
    TActiveLayerMLPPSet set = ActiveSet();
    // The tag selects both the source map and the texel grid in which the stamp's cover is
    // measured below.
    const bool settled = s.Tag == 1;
    s.SetTexture("uSrcMap", settled ? Ping(set.DryPaint, "DryPaintMap") : Ping(set.PaintMap, "PaintMap"));
    ApplyStamp(s);
    s.SetUniform("uAdjuster", AdjusterVector(true));
    s.SetUniform("uPressure", BrushHead ? BrushHead->Pressure() : 0.5f);
    // Alternates between 0 and 1 as the frame count advances.
    s.SetUniform("uParity", static_cast<float>(SimStepper.FrameCount % 2));
    const TPaintSimDimensons& d = Paper->PaintSimDimensons;
    TStamp2D* stamp = Stamp();
    const float c =
        stamp
            ? static_cast<float>(stamp->GetCoverDim(settled ? d.GetDryMaskDim() : d.GetPaintMapDim()).Height)
            : 0.0f;
    // Taken from the paint map even in the settled pass; the minimum of 1 keeps the division below
    // from dividing by zero.
    const float h = static_cast<float>(std::max(d.GetPaintMapDim().Height, 1));
    // The filter width shrinks as the map grows: a cover of 32 on a height of 1024 gives 32 x
    // 0.0009 / 16 = 0.0018.
    s.SetUniform("uBrushSize", glm::vec2(c, c * FilterSize / (h / 64.0f)));
}

void TPigmentBlender::ShPickupApply(TGLSLShader& s) {
    s.SetTexture("uSrcPaintMap", SrcPaintMap(false));
    ApplyStamp(s);
    s.SetTexture("uPickupMap", GetPickupMap(false));
    // Fixed, so a pickup does not depend on how hard the brush is pressed.
    s.SetUniform("uPressure", 1.0f);
}

void TPigmentBlender::ShSmudgeApply(TGLSLShader& s) {
    TActiveLayerMLPPSet set = ActiveSet();
    // The wet paint is bound here, while the pickup map holds paint sampled from the settled map.
    s.SetTexture("uPaintMap", Ping(set.PaintMap, "PaintMap"));
    ApplyStamp(s);
    s.SetTexture("uPickupMap", GetPickupMap(false));
    s.SetUniform("uAdjuster", AdjusterVector(false));
    s.SetUniform("uPressure", BrushHead ? BrushHead->Pressure() : 0.5f);
    s.SetUniform("uAlphaMode", static_cast<float>(AlphaModeMan.GetAlphaMode()));
    // Both stroke nodes must be set through SmudgeStart and SmudgeTo before this runs; equal
    // positions give a zero vector.
    s.SetUniform("uDelta", Stroke2D.vDelta());
}

} // namespace lw
