// The 2-D stamp passes: renderer callbacks, the adjuster's capture and the adjuster's apply handlers.
#include "uFullModeStamps.h"

#include "GLMatLibPingPong.h"
#include "uAlphaModeMan.h"
#include "uEffectorManager.h"
#include "uGLFBORenderer.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uGLUtils.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uTexOpShaders.h"

namespace lw {

// Returns the paint factor in x and the blend step in y. At zero pressure x is 1 whatever the
// degree. With pressure 0.5 and degree 1, h is 1.5: darkening has k = 2 and gives 2.5, lightening
// has k = 0 and gives -0.5.
glm::vec2 AdjusterVector(float pressure, float degree, float lerp, bool darken, double frameTime, bool fiveTimes,
                         bool enable) {
    const float h = pressure * 3.0f;
    const float k = darken ? degree * 0.5f + 1.5f : degree * -0.5f + 0.5f;
    // Scaling by the frame time ties the step to elapsed time instead of the number of frames. A
    // lerp of 2 at a frame time of 0.016 gives 0.032, or 0.16 with fiveTimes.
    float second = enable ? lerp * static_cast<float>(frameTime) : 0.0f;
    if (fiveTimes) second *= 5.0f;
    return {(k - 1.0f) * h + 1.0f, second};
}

namespace {
TGLTexture& Ping(TGLMatLibPingPong& set, const char* name) { return *set.PingTex(set.IndexOf(name)); }
TGLTexture& Pong(TGLMatLibPingPong& set, const char* name) { return *set.PongTex(set.IndexOf(name)); }
// Asked for afresh in each callback, so a pass follows a change of the active layer. It throws
// when there is no initialised paper, so callers that should do nothing in that case test for it
// first.
TActiveLayerMLPPSet ActiveSet() {
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    return Paper->LayerManager->ActiveMLPPSet();
}
} // namespace

TFullModeStampPasses::TFullModeStampPasses(TModPaintSim& sim) : FSim(sim) {
    BindRenderers();
    FSim.SetApplyHandler("ShPigmentAdjustApply", [this](TGLSLShader& s) { ShPigmentAdjustApply(s); });
    FSim.SetApplyHandler("ShPigmentAdjustModApply", [this](TGLSLShader& s) { ShPigmentAdjustModApply(s); });
}

// The callbacks and both apply handlers capture this object, while the renderers and the handler
// table belong to the simulation. They are cleared here so that none of them can run on a
// destroyed object.
TFullModeStampPasses::~TFullModeStampPasses() {
    for (TGLFBORenderer* r : {&FSim.FBOStamp2D, &FSim.FBOStamp2DDryPaint}) {
        r->OnBeforeRender = nullptr;
        r->OnSetTextureTargets = nullptr;
        r->OnAfterRender = nullptr;
    }
    FSim.SetApplyHandler("ShPigmentAdjustApply", nullptr);
    FSim.SetApplyHandler("ShPigmentAdjustModApply", nullptr);
}

// Sets up two passes with the same shape: before the draw, choose the input, programs and size;
// then name the pong as target; after the draw, flip so that the result becomes the ping. Reading
// the ping while writing the pong keeps a texture from being source and target at once.
void TFullModeStampPasses::BindRenderers() {
    TGLFBORenderer& a = FSim.FBOStamp2D;
    a.OnBeforeRender = [this](TGLFBORenderer& r) {
        const TActiveLayerMLPPSet set = ActiveSet();
        // The record is a member, so it is still there after this callback returns; the reset
        // drops what the previous pass left in it.
        FPlaneInput = {};
        FPlaneInput.Source0 = &Ping(*set.PaintMap, "PaintMap");
        HandPassInput(FPlaneInput);
        const bool blend = Host.BlenderOn && Host.BlenderOn();
        if (blend) {
            TGLSLShader& b = FSim.Sh("ShPigmentBlend");
            // The tag tells the shared blend program which map it is drawing: 0 for the paint map
            // here, 1 for the dry paint in the other pass.
            b.Tag = 0;
            FSim.SetSimShaders(&FSim.Sh("ShTexSimple"), &b, bcNone);
        } else {
            // The adjuster's program covers the whole map: it finds the stamp through the effector's
            // matrix and copies the paint outside it (a stamp plane drawn over the copied paper
            // plane is covered by the plane, which the scene draws after it).
            FSim.SetSimShaders(&FSim.Sh("ShPigmentAdjust"), nullptr, bcNone);
        }
        // Taken from the paper at each render, so the target size follows a change of the paint
        // map's dimensions.
        r.SetSize(Paper->PaintSimDimensons.GetPaintMapDim());
        r.DisableScissor();
        StampOverPaper();
    };
    // Both modes write the paint map alone: the lattice's AggreMap (another size when the lattice
    // ratio is above 1) is neither a target nor flipped.
    a.OnSetTextureTargets = [](TGLFBORenderer&, TGLTextureArray& t) { t.push_back(&Pong(*ActiveSet().PaintMap, "PaintMap")); };
    a.OnAfterRender = [](TGLFBORenderer& r) {
        ActiveSet().PaintMap->Flip("PaintMap");
        r.DisableScissor();
    };

    TGLFBORenderer& d = FSim.FBOStamp2DDryPaint;
    d.OnBeforeRender = [this](TGLFBORenderer& r) {
        FPlaneInput = {};
        FPlaneInput.Source0 = &Ping(*ActiveSet().DryPaint, "DryPaintMap");
        HandPassInput(FPlaneInput);
        // The dry paint takes part in the blender's mode alone. Otherwise no program is set here,
        // no target is added and nothing is flipped.
        if (Host.BlenderOn && Host.BlenderOn()) {
            TGLSLShader& b = FSim.Sh("ShPigmentBlend");
            b.Tag = 1;
            FSim.SetSimShaders(&FSim.Sh("ShTexSimple"), &b, bcNone);
        }
        r.SetSize(Paper->PaintSimDimensons.GetDryMaskDim());
        r.DisableScissor();
        StampOverPaper();
    };
    // The same condition as in the other two callbacks of this pass. They have to agree within one
    // render: a flip without a written pong would bring stale paint to the front.
    d.OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) {
        if (Host.BlenderOn && Host.BlenderOn()) t.push_back(&Pong(*ActiveSet().DryPaint, "DryPaintMap"));
    };
    d.OnAfterRender = [this](TGLFBORenderer& r) {
        if (Host.BlenderOn && Host.BlenderOn()) ActiveSet().DryPaint->Flip("DryPaintMap");
        r.DisableScissor();
    };
}

void TFullModeStampPasses::StampOverPaper() {
    // In the blender's mode the stamp plane draws with the brush program of the pass: it takes the
    // brush meshes' material (the library the passes set their programs in).
    if (FSim.GLInkingStamp2D && FSim.GLTuftMesh) FSim.GLInkingStamp2D->Material = FSim.GLTuftMesh->Material;
}

// Takes the copy of the paint that ShPigmentAdjustApply later binds as uSourceMap, so it has to
// run before the adjusting passes that should start from this state.
void TFullModeStampPasses::CaptureAdjusterSource() {
    if (!TexOp || !Paper || !Paper->LayerManager->Initialized()) return;
    const TActiveLayerMLPPSet set = ActiveSet();
    // The pings hold the current state: only the textures a pass wrote flip, so a pong may be stale.
    TGLTexture& dpf = FSim.Tex("MLPaintMap2", "DryPaintMapFloat");
    TGLTexture& dry = Ping(*set.DryPaint, "DryPaintMap");
    // DryPaintMapFloat is 1 x 1 while it is switched off; the size test then skips the copy.
    if (dpf.Width() == dry.Width() && dpf.Height() == dry.Height()) TexOp->CopyTexture(dpf, dry);
    TexOp->CopyTexture(FSim.Tex("MLPaintMap2", "SupPaintMap"), Ping(*set.PaintMap, "PaintMap"));
}

// Switching off, or having no paper, shrinks the texture to 1 x 1 instead of deleting it, so
// lookups by name still find it.
void TFullModeStampPasses::SetupDryPaintMapFloat(bool on) {
    TGLTexture& t = FSim.Tex("MLPaintMap2", "DryPaintMapFloat");
    if (on && Paper) SetupTexture(&t, Paper->PaintSimDimensons.GetDryMaskDim(), FSim.FPaintMapTexFormat);
    else SetupTexture(&t, {1, 1}, FSim.FPaintMapTexFormat);
}

// Changes the storage format of the active layer's dry paint: the adjuster's temporary format on
// true, tfRGBA on false.
void TFullModeStampPasses::ConvertDryPaintMap(bool toFloat) {
    if (!Paper || !Paper->LayerManager->Initialized()) return;
    ActiveSet().DryPaint->ConvertToFormat("DryPaintMap", toFloat ? FSim.FPigmentAdjustmentTempTexFormat : tfRGBA);
}

// Host callbacks may be unset. Pressure and frame time then count as 0 and darkening as off, but a
// missing ApplyToActivePaint counts as yes, so the blend step is kept.
glm::vec2 TFullModeStampPasses::Vector(bool fiveTimes) const {
    const TSettingsModel& m = FSim.Settings;
    return AdjusterVector(Host.PenPressure ? Host.PenPressure() : 0.0f, m.Float(TSettingsCtl::FrameSlider_Rubber_Degree),
                          m.Float(TSettingsCtl::FrameSlider_Rubber_Lerp), Host.Darken && Host.Darken(),
                          Host.FrameTime ? Host.FrameTime() : 0.0, fiveTimes,
                          !Host.ApplyToActivePaint || Host.ApplyToActivePaint());
}

void TFullModeStampPasses::ShPigmentAdjustApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = ActiveSet();
    s.SetTexture("uPaintMap", Ping(*set.PaintMap, "PaintMap"));
    // This program reads AggreMap as uModMap, while ShPigmentAdjustModApply binds the paint map
    // under the same name.
    s.SetTexture("uModMap", Ping(*set.LBM, "AggreMap"));
    s.SetTexture("uSourceMap", FSim.Tex("MLPaintMap2", "SupPaintMap"));
    if (EffectorManager && EffectorManager->Stamp2D)
        s.SetTexture("uStampHF", EffectorManager->Stamp2D->HeightFieldTexture());
    // Without an effector manager the identity matrix is set, so the uniform does not keep a value
    // from an earlier draw.
    s.SetUniform("uEffectorMatrix", EffectorManager ? EffectorManager->GetEffectorModelMatrix() : glm::mat4(1.0f));
    const TVector2f g = FSim.GLPaperSize();
    s.SetUniform("uPaperSize", glm::vec2(g.x, g.y));
    s.SetUniform("uAdjuster", Vector(false));
    s.SetUniform("uPenPressure", Host.PenPressure ? Host.PenPressure() : 0.0f);
    s.SetUniform("uAlphaMode", static_cast<float>(AlphaModeMan.GetAlphaMode()));
}

void TFullModeStampPasses::ShPigmentAdjustModApply(TGLSLShader& s) {
    s.SetTexture("uModMap", Ping(*ActiveSet().PaintMap, "PaintMap"));
    if (EffectorManager && EffectorManager->Stamp2D)
        s.SetTexture("uStampHF", EffectorManager->Stamp2D->HeightFieldTexture());
    s.SetUniform("uEffectorMatrix", EffectorManager ? EffectorManager->GetEffectorModelMatrix() : glm::mat4(1.0f));
    const TVector2f g = FSim.GLPaperSize();
    s.SetUniform("uPaperSize", glm::vec2(g.x, g.y));
    // The second component is five times the one ShPigmentAdjustApply sets for the same pen and
    // settings; the first is equal.
    s.SetUniform("uAdjuster", Vector(true));
    s.SetUniform("uPenPressure", Host.PenPressure ? Host.PenPressure() : 0.0f);
}

} // namespace lw
