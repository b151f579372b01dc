// The flow-mask generator: its record, its operations and the five flow programs' apply handlers.
#include "uFlowMaskGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GLMatLibPingPong.h"
#include "uGLFBORenderer.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimStepper.h"
#include "uTexOpShaders.h"

namespace lw {

// The one shared instance. The apply handlers below read their parameters (SecondOrder, PadValue,
// Stage, the velocity factors) from this global rather than from a caller, so these must be set
// before a pass is run.
TFlowMaskGenerator FlowMaskGenerator;

// Maps levels 0 to 5 to an interval, for example level 3 to 10. Any level outside that range gives
// 0, so callers have to cope with a zero interval.
int32_t TFlowMaskGenerator::IntervalOfLevel(int32_t level) {
    static constexpr int32_t intervals[] = {1, 3, 5, 10, 15, 20};
    return level >= 0 && level < 6 ? intervals[level] : 0;
}

// Runs the work of one frame for the chosen pattern type; any type other than 1 and 2 means the
// ordinary mask. Nothing happens while the generator is disabled, not due or without passes.
void TFlowMaskGenerator::Progress(int32_t patternType, int32_t frame) {
    if (!Enabled || !IsDue(frame) || !Passes) return;
    if (patternType == 1) {
        GeneratePattern();
    } else if (patternType == 2) {
        GenerateStreams(1);
    } else {
        // The bump map comes first because velocity mode 2 reads it as the velocity source; in the
        // other order the mask would advance on the previous bump map.
        if (Passes->BumpEnabled()) GenerateBump();
        GenerateMask(PassCount);
    }
}

void TFlowMaskGenerator::Clear() {
    if (Passes) Passes->Clear();
}
void TFlowMaskGenerator::ClearDensity() {
    if (Passes) Passes->ClearDensity();
}
void TFlowMaskGenerator::GenerateBump() {
    if (Passes) Passes->GenerateBump();
}
void TFlowMaskGenerator::GenerateMask(int32_t count) {
    if (Passes) Passes->GenerateMask(count);
}
void TFlowMaskGenerator::GenerateStreams(int32_t count) {
    // Rounds are counted even when no passes are attached; a negative count adds nothing.
    StreamRounds += std::max(count, 0);
    if (Passes) Passes->GenerateStreams(count);
}
void TFlowMaskGenerator::RunStage(int32_t stage) {
    // Puts Stage back to 0 on every way out, including an exception from the pass, since ActiveSet
    // throws when the paper is not initialised. Otherwise later mask and pad passes, which share
    // the same program, would run with a leftover stage.
    struct TBack {
        int32_t& Stage;
        ~TBack() { Stage = 0; }
    } back{Stage};
    Stage = stage;
    if (Passes) Passes->RunStage();
}

// Runs one round of streams when the settings select pattern type 2, the type Progress treats as
// streams, or whatever the type when force is set.
void RegenerateFlowStreams(const TSettingsModel& settings, bool force) {
    if (!force && settings.Index(TSettingsCtl::ComboBox_FlowPatternType) != 2) return;
    FlowMaskGenerator.GenerateStreams(1);
}
void TFlowMaskGenerator::GeneratePattern() {
    if (Passes) Passes->GeneratePattern();
}
void TFlowMaskGenerator::Pad(int32_t count) {
    // ShFlowMask2Apply hands PadValue to the shader as uPad while the passes run. It has to be
    // back at 0 afterwards, because GenerateMask and RunStage use the same program.
    PadValue = 1.0f;
    if (Passes) Passes->Pad(count);
    PadValue = 0.0f;
}

// Names the library and material that hold the velocity map for a mode. Mode 2 reads the map
// GenerateBump writes; 0 and any unknown index fall back to FlowVelMap2.
TFlowVelocitySource FlowVelocitySource(int32_t index) {
    switch (index) {
    case 1:
        return {"MLInput", "FlowVelMap1"};
    case 2:
        return {"MLPaintMap2", "FlowBump"};
    default:
        return {"MLInput", "FlowVelMap2"};
    }
}

// ---------------------------------------------------------------------------------------------------

namespace {
using S = TSettingsCtl;
// Ping is the side the passes read and Pong the side they draw into, so a shader does not sample
// its own target. After a draw the result has to reach Ping, by a flip or a copy, before the next
// pass can read it.
TGLTexture& Ping(TGLMatLibPingPong& set, const char* name) { return *set.PingTex(set.IndexOf(name)); }
TGLTexture& Pong(TGLMatLibPingPong& set, const char* name) { return *set.PongTex(set.IndexOf(name)); }
// Looks the set up afresh at each use, so passes and handlers follow the layer that is active at
// that moment. Throws before the paper is initialised, so callers need not check for it.
TActiveLayerMLPPSet ActiveSet() {
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    return Paper->LayerManager->ActiveMLPPSet();
}
} // namespace

// Installs the apply handlers and the callbacks of FBOFlowMaskUpdate. Some of them capture this
// object, so the destructor has to take them out again before it goes away.
TFlowMaskPasses::TFlowMaskPasses(TModPaintSim& sim) : FSim(sim) {
    BindHandlers();
    TGLFBORenderer& r = FSim.FBOFlowMaskUpdate;
    r.OnBeforeRender = [this](TGLFBORenderer& fbo) {
        FSim.SetSimShaders(&FSim.Sh("ShTexSimple"), &FSim.Sh("ShFlowMask1"), bcNone);
        const TDim2D dbl = Paper->PaintSimDimensons.GetDoublePaintDim();
        fbo.SetSize(dbl);
        TMyRect box{0, 0, dbl.Width, dbl.Height};
        // The whole double-size map is drawn unless the host supplies a stroke rectangle for that
        // size.
        if (SimStepper.Host.StrokeRect) box = SimStepper.Host.StrokeRect(dbl);
        // Turns corners into origin and size: a box with left 100, top 50, right 300 and bottom
        // 200 becomes {100, 50, 200, 150}.
        fbo.SetScissorBox({box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top});
        FPlaneInput.Source0 = &Ping(*ActiveSet().FlowMask, "FlowMaskMap");
        HandPassInput(FPlaneInput);
    };
    r.OnSetTextureTargets = [](TGLFBORenderer&, TGLTextureArray& t) {
        t.push_back(&Pong(*ActiveSet().FlowMask, "FlowMaskMap"));
    };
    r.OnAfterRender = [](TGLFBORenderer& fbo) {
        // The flip makes the side just drawn the current mask, and the scissor set before the
        // render is lifted again.
        ActiveSet().FlowMask->Flip("FlowMaskMap");
        fbo.DisableScissor();
    };
}

TFlowMaskPasses::~TFlowMaskPasses() {
    // This list has to match the names in BindHandlers; a handler left behind would call into a
    // destroyed object.
    for (const char* h : {"ShFlowMask1Apply", "ShFlowMask2Apply", "ShFlowPatternApply", "ShFlowStreamsApply",
                          "ShFlowBumpApply"})
        FSim.SetApplyHandler(h, nullptr);
    TGLFBORenderer& r = FSim.FBOFlowMaskUpdate;
    r.OnBeforeRender = nullptr;
    r.OnSetTextureTargets = nullptr;
    r.OnAfterRender = nullptr;
}

bool TFlowMaskPasses::BumpEnabled() const {
    return FSim.Settings.Bool(S::CheckBox_FlowBump_Enabled);
}

// Each handler forwards to a member function that fills in the uniforms and textures of the
// program with the matching name.
void TFlowMaskPasses::BindHandlers() {
    auto bind = [this](const char* name, void (TFlowMaskPasses::*fn)(TGLSLShader&)) {
        FSim.SetApplyHandler(name, [this, fn](TGLSLShader& s) { (this->*fn)(s); });
    };
    bind("ShFlowMask1Apply", &TFlowMaskPasses::ShFlowMask1Apply);
    bind("ShFlowMask2Apply", &TFlowMaskPasses::ShFlowMask2Apply);
    bind("ShFlowPatternApply", &TFlowMaskPasses::ShFlowPatternApply);
    bind("ShFlowStreamsApply", &TFlowMaskPasses::ShFlowStreamsApply);
    bind("ShFlowBumpApply", &TFlowMaskPasses::ShFlowBumpApply);
}

void TFlowMaskPasses::Clear() {
    if (!TexOp) return;
    ActiveSet().FlowMask->ClearAllTextures(glm::vec4(0.0f));
    // FlowMaskSMap lives in MLPaintMap2 and not in the layer's ping-pong set, so it needs a clear
    // of its own.
    TexOp->ClearTexture(FSim.Tex("MLPaintMap2", "FlowMaskSMap"));
}

void TFlowMaskPasses::ClearDensity() {
    if (!TexOp) return;
    const glm::vec4 g(0.0f, 1.0f, 0.0f, 0.0f);
    // Unlike Clear, this works on the Ping side of the mask only and leaves the other maps of the
    // set alone.
    TGLTexture& mask = Ping(*ActiveSet().FlowMask, "FlowMaskMap");
    TexOp->ClearTexture(mask, glm::vec4(0.0f), g, &mask);
    TGLTexture& s = FSim.Tex("MLPaintMap2", "FlowMaskSMap");
    TexOp->ClearTexture(s, glm::vec4(0.0f), g, &s);
}

void TFlowMaskPasses::GenerateBump() {
    if (TexOp) TexOp->ProcessTexture(FSim.Tex("MLPaintMap2", "FlowBump"), FSim.Sh("ShFlowBump"), false);
}

// Advances the mask by count steps; zero or a negative count does nothing. Each step ends in a
// flip, so the next one starts from its result and Ping holds the newest mask at the end.
void TFlowMaskPasses::GenerateMask(int32_t count) {
    if (!TexOp) return;
    TGLMatLibPingPong& fm = *ActiveSet().FlowMask;
    for (int32_t i = 0; i < count; ++i) {
        // The second-order step first writes an intermediate result to FlowMaskSMap, which
        // ShFlowMask2 then reads next to the unflipped mask. With second order off the map is not
        // refreshed, and ShFlowMask2Apply sends a correction of 0.
        if (FlowMaskGenerator.SecondOrder)
            TexOp->ProcessTexture(FSim.Tex("MLPaintMap2", "FlowMaskSMap"), FSim.Sh("ShFlowMask1"), false);
        TexOp->ProcessTexture(Pong(fm, "FlowMaskMap"), FSim.Sh("ShFlowMask2"), false);
        fm.Flip("FlowMaskMap");
    }
}

void TFlowMaskPasses::Pad(int32_t count) {
    if (!TexOp) return;
    TGLMatLibPingPong& fm = *ActiveSet().FlowMask;
    for (int32_t i = 0; i < count; ++i) {
        // The same program as in GenerateMask, without the intermediate pass; what sets it apart
        // is the PadValue of 1 that the generator holds during the call.
        TexOp->ProcessTexture(Pong(fm, "FlowMaskMap"), FSim.Sh("ShFlowMask2"), false);
        fm.Flip("FlowMaskMap");
    }
}

void TFlowMaskPasses::RunStage() {
    if (!TexOp) return;
    TGLMatLibPingPong& fm = *ActiveSet().FlowMask;
    // A single pass of the mask program; the generator's RunStage has set the Stage that the
    // handler passes on.
    TexOp->ProcessTexture(Pong(fm, "FlowMaskMap"), FSim.Sh("ShFlowMask2"), false);
    fm.Flip("FlowMaskMap");
}

void TFlowMaskPasses::GenerateStreams(int32_t count) {
    if (!TexOp) return;
    TGLMatLibPingPong& fm = *ActiveSet().FlowMask;
    for (int32_t i = 0; i < count; ++i) {
        TexOp->ProcessTexture(Pong(fm, "FlowMaskMap"), FSim.Sh("ShFlowStreams"), false);
        // The result is copied back to Ping instead of flipped, so both sides hold the same mask
        // and the next round builds on it.
        TexOp->CopyTexture(Ping(fm, "FlowMaskMap"), Pong(fm, "FlowMaskMap"));
    }
}

void TFlowMaskPasses::GeneratePattern() {
    if (!TexOp) return;
    TGLMatLibPingPong& dp = *ActiveSet().DryPaint;
    // The pattern is written to the layer's dry attribute map, not to the flow mask. As with the
    // streams it is drawn into Pong and copied back, because the handler reads the Ping side
    // during the draw.
    TexOp->ProcessTexture(Pong(dp, "DryAttribMap"), FSim.Sh("ShFlowPattern"), false);
    TexOp->CopyTexture(Ping(dp, "DryAttribMap"), Pong(dp, "DryAttribMap"));
}


// ---------------------------------------------------------------------------------------------------
// Apply handlers

namespace {
// The size of one texel, in texture coordinates, of a map twice the paint map's size: a paint map
// 512 wide gives 1 / 1024.
glm::vec2 DoublePitch() {
    const TDim2D d = Paper->PaintSimDimensons.GetPaintMapDim();
    return {1.0f / (2.0f * float(d.Width)), 1.0f / (2.0f * float(d.Height))};
}
} // namespace

// Sets what the two mask programs share. ShFlowMask1Apply and ShFlowMask2Apply both call it, so a
// change here affects both halves of a second-order step.
void TFlowMaskPasses::FlowCommonApply(TGLSLShader& s) {
    const TSettingsModel& m = FSim.Settings;
    const int32_t mode = m.Index(S::ComboBox_FlowMaskVelocityMode);
    const TFlowVelocitySource src = FlowVelocitySource(mode);
    s.SetTexture("uVelocityMap", FSim.Tex(src.Library, src.Material));
    s.SetTexture("uDist0Map", Ping(*ActiveSet().LBM, "Dist0Map"));
    s.SetUniform("uVelMul", glm::vec2(FlowMaskGenerator.VelocityMul0, FlowMaskGenerator.VelocityMul1 * 0.0025f));
    const TDim2D d = Paper->PaintSimDimensons.GetPaintMapDim();
    // Scales the velocity map's coordinates with the paper, so its pattern keeps its size in
    // pixels. At setting 1 a paint map of 1024 x 512 gives 2 across and 2 * 512 / 1024 = 1 down,
    // which also keeps the pattern unstretched.
    const float sc = m.Float(S::FrBarSpinEdit_FlowMaskVelMapTCScale) * (2.0f * float(d.Width) / 1024.0f);
    // The last two components carry -1 when their option is off, which keeps "off" apart from a
    // setting of 0.
    s.SetUniform("uFlowCommon",
                 glm::vec4(sc, sc * float(d.Height) / float(d.Width),
                           m.Bool(S::CheckBox_FlowMask_Mincut) ? m.Float(S::FrBarSpinEdit_FlowMask_MinCut) : -1.0f,
                           m.Index(S::ComboBox_FlowMask_Preset) == 1 ? m.Float(S::FrBarSpinEdit_FlowMask_Preset) : -1.0f));
    // The shift and scale settings apply to the stored velocity maps; for the generated bump map
    // of mode 2 zeros are sent instead.
    s.SetUniform("uVelRemap", mode == 2 ? glm::vec4(0.0f)
                                        : glm::vec4(m.Float(S::FrBarSpinEdit_FlowMask_VelMapRemapShiftX),
                                                    m.Float(S::FrBarSpinEdit_FlowMask_VelMapRemapShiftY),
                                                    m.Float(S::FrBarSpinEdit_FlowMask_VelMapRemapScaleX),
                                                    m.Float(S::FrBarSpinEdit_FlowMask_VelMapRemapScaleY)));
    s.SetUniform("uThreshold", FlowMaskGenerator.Threshold);
}

// Serves both the intermediate pass of GenerateMask and the draw through FBOFlowMaskUpdate, so
// changes here reach both.
void TFlowMaskPasses::ShFlowMask1Apply(TGLSLShader& s) {
    const TSettingsModel& m = FSim.Settings;
    s.SetTexture("uFlowMaskMap", Ping(*ActiveSet().FlowMask, "FlowMaskMap"));
    s.SetUniform("uBumpEnabled", m.Bool(S::CheckBox_FlowBump_Enabled) ? 1.0f : 0.0f);
    s.SetUniform("uAdvectScale", m.Float(S::FrBarSpinEdit_Flow_Bump_Advect_Scaler));
    s.SetUniform("uDoublePitch", DoublePitch());
    FlowCommonApply(s);
}

// Serves GenerateMask, Pad and RunStage alike. uPad and uStage tell the three uses apart, which is
// why the generator resets both values after use.
void TFlowMaskPasses::ShFlowMask2Apply(TGLSLShader& s) {
    const TSettingsModel& m = FSim.Settings;
    s.SetTexture("uFlowMaskMap", Ping(*ActiveSet().FlowMask, "FlowMaskMap"));
    s.SetTexture("uFlowMaskSMap", FSim.Tex("MLPaintMap2", "FlowMaskSMap"));
    s.SetUniform("uSource", glm::vec4(m.Float(S::FrBarSpinEdit_FlowMask_SrcStrength), m.Float(S::FrBarSpinEdit_FlowMask_SrcThres),
                                      m.Float(S::FrBarSpinEdit_FlowMaskDissipateRate) * 0.1f, 0.001f));
    // A correction of 0 goes with first-order steps, where FlowMaskSMap still holds whatever an
    // earlier pass left in it.
    s.SetUniform("uCorrection",
                 FlowMaskGenerator.SecondOrder ? m.Float(S::FrBarSpinEdit_FlowMask_Advect_Correction) : 0.0f);
    s.SetUniform("uDebug", m.Index(S::ComboBox_FlowMask_debug));
    s.SetUniform("uBumpEnabled", m.Bool(S::CheckBox_FlowBump_Enabled) ? 1.0f : 0.0f);
    s.SetUniform("uAdvectScale", m.Float(S::FrBarSpinEdit_Flow_Bump_Advect_Scaler));
    s.SetUniform("uDoublePitch", DoublePitch());
    s.SetUniform("uPad", FlowMaskGenerator.PadValue);
    s.SetUniform("uStage", FlowMaskGenerator.Stage);
    FlowCommonApply(s);
}

void TFlowMaskPasses::ShFlowPatternApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = ActiveSet();
    s.SetTexture("uNoiseMap", FSim.Tex("MLInput", "NoiseMap"));
    s.SetTexture("uDist0Map", Ping(*set.LBM, "Dist0Map"));
    s.SetTexture("uDryAttribMap", Ping(*set.DryPaint, "DryAttribMap"));
    s.SetUniform("uPattern", glm::vec2(FlowMaskGenerator.NormalizedU, 0.0f));
}

void TFlowMaskPasses::ShFlowStreamsApply(TGLSLShader& s) {
    const TSettingsModel& m = FSim.Settings;
    s.SetTexture("uDist0Map", Ping(*ActiveSet().LBM, "Dist0Map"));
    s.SetTexture("uFlowMaskMap", Ping(*ActiveSet().FlowMask, "FlowMaskMap"));
    s.SetTexture("uFlowMaskSMap", FSim.Tex("MLPaintMap2", "FlowMaskSMap"));
    s.SetUniform("uDoublePitch", DoublePitch());
    // The first value is cut to a whole number before it is sent, so 7.9 counts as 7; the octaves
    // below are cut the same way.
    s.SetUniform("uStreams", glm::vec4(float(int(m.Float(S::FrBarSpinEdit_FlowMask_EroItt))),
                                       float(m.Index(S::ComboBox_FlowPattern_Mode)), m.Float(S::FrBarSpinEdit_FlowMask_F0Scale),
                                       m.Float(S::FrBarSpinEdit_FlowPattern_Noise_Ampitude)));
    // The third component is -1 when remapping is off; the fourth is sent either way.
    s.SetUniform("uSeeds", glm::vec4(m.Float(S::FrBarSpinEdit_FlowPattern_Seed0), m.Float(S::FrBarSpinEdit_FlowPattern_Seed1),
                                     m.Bool(S::CheckBox_FlowMask_Streams_Remap) ? m.Float(S::FrBarSpinEdit_FlowPattern_Remap0) : -1.0f,
                                     m.Float(S::FrBarSpinEdit_FlowPattern_Remap1)));
    s.SetUniform("uGradient", glm::vec4(m.Float(S::FrBarSpinEdit_FlowMask_GradientScale), 0.0f, 0.0f, 0.0f));
    s.SetUniform("uStreamDebug", glm::vec4(m.Bool(S::CheckBox_FlowMask_Streams_DebugGenHF) ? 1.0f : 0.0f,
                                           m.Bool(S::CheckBox_FlowMask_Streams_DebugRemap) ? 1.0f : 0.0f, 0.0f, 0.0f));
    s.SetUniform("uOctaves", int(m.Float(S::FrBarSpinEdit_FlowPattern_Noise_Octaves)));
}

void TFlowMaskPasses::ShFlowBumpApply(TGLSLShader& s) {
    const TSettingsModel& m = FSim.Settings;
    const int32_t bulkMode = m.Index(S::ComboBox_FlowBump_BulkMode);
    // The distribution map is bound for bulk mode 0 only; the other modes take their direction
    // from the angle setting.
    if (bulkMode == 0) s.SetTexture("uDist0Map", Ping(*ActiveSet().LBM, "Dist0Map"));
    // Whole degrees become radians, so 90.7 is cut to 90 and gives about 1.571. In bulk mode 0 the
    // value is -1 instead of an angle.
    const float a = bulkMode != 0
                        ? float(int(m.Float(S::FrBarSpinEdit_FlowAngle))) * std::numbers::pi_v<float> / 180.0f
                        : -1.0f;
    const TDim2D d = Paper->PaintSimDimensons.GetPaintMapDim();
    // Ties the bump coordinates to the paper's height: setting 1 gives 2 at a height of 1024 and 1
    // at 512. uBumpTC multiplies the horizontal part by the aspect ratio, so bumps are not
    // stretched on wide paper.
    const float c = m.Float(S::FrBarSpinEdit_Flow_Bump_TCScale) * 2.0f * float(d.Height) / 1024.0f;
    const float aspect = float(d.Width) / float(d.Height);
    const float b = m.Float(S::FrBarSpinEdit_FlowBump_Bulk_Strength);
    // Stays at 40000 while the option is off. When it is on, the setting is squared, so 10 gives
    // 100 and 39 gives 1521, but from 40 (a square of 1600) the value jumps to 20000.
    float att = 40000.0f;
    if (m.Bool(S::CheckBox_Flow_bump_Applied)) {
        const float v = m.Float(S::FrBarSpinEdit_Flow_Bump_Attenuation);
        att = v * v >= 1600.0f ? 20000.0f : v * v;
    }
    // The multiplier is sent as its complement, so 0.25 becomes 0.75, and the same number goes
    // into both components of uDownstream.
    const float down = 1.0f - m.Float(S::FrBarSpinEdit_Flow_Bump_DownStream_Multiplier);
    const float u = m.Float(S::FrBarSpinEdit_FlowBump_u_Scale);
    s.SetUniform("uBulkAngle", a);
    s.SetUniform("uBumpRadius", m.Float(S::FrBarSpinEdit_Flow_Bump_Size));
    s.SetUniform("uBumpTC", glm::vec4(aspect * c, c, 1.0f, 1.0f));
    // The bulk vector is the strength times (-sin, -cos) of the angle: 0 degrees gives (0, -b) and
    // 90 degrees about (-b, 0). The raw angle follows as the third component.
    s.SetUniform("uBulk", glm::vec3(b * -std::sin(a), b * -std::cos(a), a));
    s.SetUniform("uAttenuation", att);
    s.SetUniform("uDownstream", glm::vec2(down, down));
    s.SetUniform("uBumpDelta", m.Float(S::FrBarSpinEdit_Flow_Bump_Delta));
    s.SetUniform("uBumpVis", glm::vec2(m.Float(S::FrBarSpinEdit_FlowBump_Vis_ArrowTCScale),
                                       m.Float(S::FrBarSpinEdit_FlowBump_Vis_VectorScale) * 100.0f));
    // Converts the scale into texels of the double-size map, the same unit as DoublePitch: u = 1
    // on a paint map 512 wide gives 1 / 1024.
    s.SetUniform("uUScale", glm::vec2(u / (2.0f * float(d.Width)), u / (2.0f * float(d.Height))));
    s.SetUniform("uBumpDebug", glm::ivec2(m.Index(S::ComboBox_Flow_Bump_debug), m.Bool(S::CheckBox_FlowBump_Vis) ? 1 : 0));
}

} // namespace lw
