/*
 * Hands textures and uniforms to the texture-operation, layer-transfer and conversion programs
 * whenever one of them is applied. BindTexOpShaders registers the handlers by name; from then on
 * they draw their values from the settings, from the TexOpHost callbacks (with a default for an
 * empty entry), from the active layer's ping-pong maps and from the input of the running pass.
 * Handlers that need the layer maps go through LM(), which throws without an initialised paper.
 * ApplyLightBoxing and QuarterPassOverActiveSet start passes themselves, so they need TexOp to
 * exist and the handlers to be bound first.
 */
#include "uTexOpBindings.h"

#include <epoxy/gl.h>

#include <cstdio>

#include "GLMatLibPingPong.h"
#include "uCacheCompositing.h"
#include "uConsole.h"
#include "uGLState.h"
#include "uGLUtils.h"
#include "uPaintSim.h"
#include "uPanelValues.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimDeposition.h"
#include "uSimLayers.h"
#include "uTexOpShaders.h"

namespace lw {

namespace {

using S = TSettingsCtl;
using P = TPaperMatCtl;

// A control's value, or its default when the module reads no settings.
float F(const TModPaintSim& sim, TSettingId id) {
    return sim.Settings.Float(id);
}
bool B(const TModPaintSim& sim, TSettingId id) {
    return sim.Settings.Bool(id);
}
int I(const TModPaintSim& sim, TSettingId id) {
    return sim.Settings.Int(id);
}
// Switches become 0 or 1 so that they can share a float vector with slider values.
float B01(const TModPaintSim& sim, TSettingId id) {
    return B(sim, id) ? 1.0f : 0.0f;
}

TLayerManager& LM() {
    // Throws rather than returning null because the callers dereference the result at once. Paper
    // is tested first; the layer manager is reached through it.
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    return *Paper->LayerManager;
}
TGLTexture& Ping(TGLMatLibPingPong* p, const char* name) {
    // The index is passed on unchecked, so the name has to be one the library holds.
    return *p->PingTex(p->IndexOf(name));
}
TDim2D PaintDim() {
    return Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{256, 256};
}

// ---- parameter groups

// The active layer's alpha as the display shows it (1 in lite-only mode, 0 while snapped).
float ActiveLayerAlpha(const TModPaintSim& sim) {
    // Lite mode and the snapped state are answered before LM() is called, so neither needs an
    // initialised paper. A paper without an active layer counts as opaque.
    if (sim.SystemMode() == smLite) return 1.0f;
    if (sim.TexOpHost.LayersSnappedForAA && sim.TexOpHost.LayersSnappedForAA()) return 0.0f;
    TCustomPaintLayer* l = LM().ActiveLayer();
    return l ? l->PaintLayerInfo.LayerAlphaWithToggle() : 1.0f;
}

// The artwork's layer blend: the artwork information's when it is wired, else the layers panel's
// sliders that it stores.
TVector3f LayerBlend(const TModPaintSim& sim) {
    if (CacheDisplayHost.Artwork) return CacheDisplayHost.Artwork().LayerBlend;
    return {F(sim, TLayersCtl::FrameImageSlider_Layer_Overall_Blend),
            F(sim, TLayersCtl::FrameImageSlider_Layer_Pale_Transparency),
            F(sim, TLayersCtl::FrameImageSlider_Pale_Color_Fade_Thres)};
}

TVector4f FBSamplingDry4(const TModPaintSim& sim) {
    // Three cases: sampling off gives zeros, sampling without variation repeats the first slider
    // in the four components, and with variation each component has its own slider.
    if (!B(sim, P::CheckBox_FB_SDF_Sample_Delta)) return TVector4f(0.0f);
    if (!B(sim, P::CheckBox_SDF_Dry_Sample_Vary))
        return TVector4f(F(sim, P::FrameSlider_SDF_Sample_Delta_Dry0));
    return {F(sim, P::FrameSlider_SDF_Sample_Delta_Dry0), F(sim, P::FrameSlider_SDF_Sample_Delta_Dry1),
            F(sim, P::FrameSlider_SDF_Sample_Delta_Dry2), F(sim, P::FrameSlider_SDF_Sample_Delta_Dry3)};
}
TVector4f FBSamplingDry4x(const TModPaintSim& sim) {
    // Depends on the variation switch alone. With sample deltas switched off it can still carry
    // slider values while FBSamplingDry4 returns zeros.
    if (!B(sim, P::CheckBox_SDF_Dry_Sample_Vary)) return TVector4f(1.0f);
    return {F(sim, P::FrameSlider_SDF_Sample_Delta_Dry0x), F(sim, P::FrameSlider_SDF_Sample_Delta_Dry1x),
            F(sim, P::FrameSlider_SDF_Sample_Delta_Dry2x), F(sim, P::FrameSlider_SDF_Sample_Delta_Dry3x)};
}

// The boundary vector of the boundary and edge group.
TVector4f BoundaryVector(const TModPaintSim& sim) {
    // The paper is prepared for the view's scale of that moment (kept for a painting played elsewhere).
    const float scale = sim.PaperPreparedViewScale();
    // The first and last components drop to 0 when their switch is off. The softness widens as the
    // view scale shrinks: softness 0.5 at scale 2 gives 0.2 + 0.25 = 0.45, at scale 1 it gives
    // 0.7. A scale of 0 is taken as 1 to avoid dividing by zero.
    return {B(sim, P::CheckBox_boundaryTrimming) ? F(sim, P::FrameSlider_Boundary_Threshold) : 0.0f,
            F(sim, P::FrameSlider_Boundary_Softness) * 0.4f + 0.5f / (scale != 0.0f ? scale : 1.0f), 0.0f,
            B(sim, P::CheckBox_Fibrous_Edge) ? F(sim, P::FrameSlider_Fibrous_Min_Cut) : 0.0f};
}

TGLTexture* PaperHeightField(TModPaintSim& sim) {
    TGLTexture& hf = sim.Tex("MLInput", "PaperHeightField");
    // A texture without a size has no height data yet; null lets the merge values tell that apart
    // from a real field.
    return hf.Width() > 0 && hf.Height() > 0 ? &hf : nullptr;
}

TTextureOp* RunningOp() {
    return ActiveTextureOp();
}

// ---- handlers

void ShOpLightBoxApply(TGLSLShader& sh) {
    const TLightBoxParams& in = PassInputOrDefault<TLightBoxParams>();
    if (in.Source) sh.SetTexture("uSrcTex", *in.Source);
    sh.SetUniform("uDegree", in.Degree);
    if (Console) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "LightBoxDegree %.3f", static_cast<double>(in.Degree));
        Console->Display(buf);
    }
}

void ShOpPaperTextureApply(TModPaintSim& sim, TGLSLShader& sh) {
    sh.SetTexture("uPaperHeightField", sim.Tex("MLInput", "PaperHeightField"));
    const float mod =
        sim.TexOpHost.TextureHighlightModulation ? sim.TexOpHost.TextureHighlightModulation() : 1.0f;
    // The artwork's modulation is scaled to a tenth, so an unwired host gives 0.1 here.
    sh.SetUniform("uHighlight", TVector2f(F(sim, P::FrameSlider_Hightlight_Threshold), mod * 0.1f));
    sh.SetUniform("uBoundary", BoundaryVector(sim));
    sh.SetUniform("uPrepMode", static_cast<float>(sim.FPrepPaperTextureMode));
}

void ShOpDisorderMapApply(TModPaintSim& sim, TGLSLShader& sh) {
    sh.SetTexture("uDisorderMap", sim.Tex("MLInput", "DisorderMap"));
    sh.SetTexture("uPinningMap", sim.Tex("MLInput", "PinningMap"));
}

void ShOpSoftenApply(TModPaintSim& sim, TGLSLShader& sh) {
    sh.SetTexture("uAggreMap", Ping(LM().ActiveMLPPSet().LBM, "AggreMap"));
    sh.SetUniform("uThreshold", F(sim, S::FrBarSpinEdit_AggreSoften_Thres));
    const TDim2D d = PaintDim();
    // The pitch is one texel of the paint map in texture coordinates: 1 / 256 = 0.0039 for a map
    // 256 wide.
    sh.SetUniform("uPitch",
                  TVector2f(1.0f / static_cast<float>(d.Width), 1.0f / static_cast<float>(d.Height)));
}

void ShOpQuarterApply(TModPaintSim& sim, TGLSLShader& sh) {
    // The source comes through the module because QuarterPassOverActiveSet changes it before each
    // pass. It is null outside that loop, and then no texture is set.
    if (sim.FQuarterInputTex) sh.SetTexture("uSrcTex", *sim.FQuarterInputTex);
    // Without a running operation the shift is 0 and the scale 1, which leaves the texture
    // coordinates as they are.
    sh.SetUniform("uShiftScale", RunningOp() ? RunningOp()->TCShiftScale : TVector4f(0.0f, 0.0f, 1.0f, 1.0f));
    const TQuarterParam q =
        sim.TexOpHost.QuarterTransform ? sim.TexOpHost.QuarterTransform() : TQuarterParam{};
    sh.SetUniform("uQuarterTL", q.TL);
    sh.SetUniform("uQuarterTR", q.TR);
    sh.SetUniform("uQuarterBL", q.BL);
    sh.SetUniform("uQuarterBR", q.BR);
    sh.SetUniform("uLS", q.LS);
    sh.SetUniform("uTranspose", q.Transpose);
}

void ShUndoDistApply(TModPaintSim& sim, TGLSLShader& sh) {
    sh.SetTexture("uDist0Map", Ping(LM().ActiveMLPPSet().LBM, "Dist0Map"));
    sh.SetUniform("uParams", TVector2f(F(sim, P::FrameSlider_AdvectMod), F(sim, P::FrameSlider_Omega)));
}

void ShClearSupPaintApply(TModPaintSim& sim, TGLSLShader& sh) {
    sh.SetTexture("uPaintMapBar", sim.Tex("MLPaintMap2", "PaintMapBar"));
    sh.SetTexture("uDist0Map", Ping(LM().ActiveMLPPSet().LBM, "Dist0Map"));
}

void ShConvertFormatApply(TGLSLShader& sh) {
    const TFormatConverter& c = PassInputOrDefault<TFormatConverter>();
    // The source list may be empty, hold one entry or hold null entries, so both slots are tested
    // before use. uHasSource1 is sent each time; otherwise a value from an earlier two-source
    // conversion would remain in the program.
    const bool two = c.FConvertFormatSource.size() > 1 && c.FConvertFormatSource[1];
    if (!c.FConvertFormatSource.empty() && c.FConvertFormatSource[0])
        sh.SetTexture("uSource0", *c.FConvertFormatSource[0]);
    if (two) sh.SetTexture("uSource1", *c.FConvertFormatSource[1]);
    sh.SetUniform("uHasSource1", two ? 1 : 0);
    sh.SetUniform("uMode", static_cast<float>(c.FConvertFormatMode));
    sh.SetUniform("uParam", TVector4f(c.FConvertFormatParam[0], c.FConvertFormatParam[1],
                                      c.FConvertFormatParam[2], c.FConvertFormatParam[3]));
    // The flow-map conversion packs the aggregates as the layer form does unless told a range. The
    // high-definition program shares this handler and has no flow maps to pack.
    if (sh.HasUniform("uFlowPackScale")) sh.SetUniform("uFlowPackScale", TLayerManager::FlowPackScale());
}

void ShOnImportDryMaskApply(TGLSLShader& sh) {
    sh.SetTexture("uDryMaskMap", Ping(LM().ActiveMLPPSet().DryPaint, "DryMaskMap"));
    // The wet mask it rewrites in place: what the loaded strokes do not touch is kept.
    sh.SetTexture("uMaskMap", Ping(LM().ActiveMLPPSet().WetMask, "MaskMap"));
}

// Indexed directly by TLayerShaderKind in BindTexOpShaders, so the order of the names has to
// follow the order of that enumeration.
const char* const kLayerComponents[6] = {"ShLayerSave",   "ShLayerSaveDM", "ShLayerLoad",
                                         "ShLayerLoadDM", "ShLayerMerge",  "ShLayerMergeDM"};

} // namespace

// Gathers the values on each call, so a changed slider takes effect at the next merge. withAlpha
// is true for the plain merge and false for the DM merge, which then gets a blend alpha of 1
// without the active layer being asked.
TLayerMergeValues LayerMergeValues(TModPaintSim& sim, bool withAlpha) {
    TLayerMergeValues v;
    v.MergeVector = {F(sim, S::FrBarSpinEdit_FB_reduce_multiplier_LayerMerge),
                     F(sim, S::FrBarSpinEdit_FB_reduce_multiplier_top),
                     F(sim, S::FrBarSpinEdit_SP_Patch_Remap0), F(sim, S::FrBarSpinEdit_SP_Patch_Remap1)};
    v.AlphaMode = static_cast<float>(AlphaModeMan.GetAlphaMode());
    const TDim2D d = PaintDim();
    const TVector4f dry = FBSamplingDry4(sim);
    // The deltas are in paint-map pixels and are turned into texture coordinates, x and z by the
    // width, y and w by the height: 2 pixels on a map 1000 wide become 0.002.
    v.DrySampling = {dry.x / static_cast<float>(d.Width), dry.y / static_cast<float>(d.Height),
                     dry.z / static_cast<float>(d.Width), dry.w / static_cast<float>(d.Height)};
    v.DrySamplingX = FBSamplingDry4x(sim);
    v.LayerBlend = TVector4f(LayerBlend(sim), withAlpha ? ActiveLayerAlpha(sim) : 1.0f);
    // Dry touch without the remap and without the wet trim.
    v.DryTouchImprint = {F(sim, P::FrameSlider_Graininess) - 0.00001f,
                         F(sim, P::FrameSlider_Softness) + 0.00001f,
                         1.0f - 0.25f * F(sim, P::FrameSlider_Imprint_Fill)};
    v.DryTouchRemap = {F(sim, P::FrameSlider_Dry_Thin_Focus), -1.0f,
                       F(sim, P::FrBarSpinEdit_DrySampleRemap1)};
    v.PaperPlaneSize = sim.TexOpHost.GLPaperSize ? sim.TexOpHost.GLPaperSize() : TVector2f(10.0f, 10.0f);
    v.PaperTexScaling = PaperTextureScaling.Output;
    v.PaperTexSwapShift = {B01(sim, P::scSwitch_PaperTextue_FlipXY), F(sim, P::FrameSlider_PaperTexShiftX),
                           F(sim, P::FrameSlider_PaperTexShiftY)};
    v.PaperHeightField = PaperHeightField(sim);
    // Two switches packed into one number: 0 for neither, 1 for thin only, 2 for the fix alone, 3
    // for both. The last threshold slider works at a tenth of its shown value.
    v.SettledAlphaFix = {2.0f * B01(sim, S::CheckBox_SP_AlphaFix) +
                             B01(sim, S::CheckBox_SP_AlphaFix_thinOnly),
                         F(sim, S::FrBarSpinEdit_SP_SettleThre0), F(sim, S::FrBarSpinEdit_SP_SettleThre1),
                         F(sim, S::FrBarSpinEdit_SP_SettleThre2) / 10.0f};
    v.MarkMode = AlphaModeMan.GetAlphaMode() == 0 ? TVector4f(1.0f, 1.0f, 1.0f, 0.0f) : TVector4f(0.0f);
    return v;
}

void BindTexOpShaders(TModPaintSim& sim) {
    // The handlers keep this raw pointer, so the module must outlive its bound components. They
    // look up the paper afresh at each call and therefore follow a paper that is replaced later.
    TModPaintSim* p = &sim;
    sim.SetApplyHandler("ShLayerSaveApply", [](TGLSLShader& s) { LM().BindPassInputs(lsSave, s); });
    sim.SetApplyHandler("ShLayerSaveDMApply", [](TGLSLShader& s) { LM().BindPassInputs(lsSaveDM, s); });
    sim.SetApplyHandler("ShLayerLoadApply", [](TGLSLShader& s) { LM().BindPassInputs(lsLoad, s); });
    sim.SetApplyHandler("ShLayerLoadDMApply", [](TGLSLShader& s) { LM().BindPassInputs(lsLoadDM, s); });
    sim.SetApplyHandler("ShLayerMergeApply", [p](TGLSLShader& s) {
        LM().BindPassInputs(lsMerge, s);
        LayerMergeValues(*p, true).Apply(s, false);
    });
    sim.SetApplyHandler("ShLayerMergeDMApply", [p](TGLSLShader& s) {
        LM().BindPassInputs(lsMergeDM, s);
        LayerMergeValues(*p, false).Apply(s, true);
    });
    sim.SetApplyHandler("ShOpLightBoxApply", ShOpLightBoxApply);
    sim.SetApplyHandler("ShOpPaperTextureApply", [p](TGLSLShader& s) { ShOpPaperTextureApply(*p, s); });
    sim.SetApplyHandler("ShOpDisorderMapApply", [p](TGLSLShader& s) { ShOpDisorderMapApply(*p, s); });
    sim.SetApplyHandler("ShOpSoftenApply", [p](TGLSLShader& s) { ShOpSoftenApply(*p, s); });
    sim.SetApplyHandler("ShOpQuarterApply", [p](TGLSLShader& s) { ShOpQuarterApply(*p, s); });
    sim.SetApplyHandler("ShUndoDistApply", [p](TGLSLShader& s) { ShUndoDistApply(*p, s); });
    sim.SetApplyHandler("ShClearSupPaintApply", [p](TGLSLShader& s) { ShClearSupPaintApply(*p, s); });
    sim.SetApplyHandler("ShConvertFormatApply", ShConvertFormatApply);
    sim.SetApplyHandler("ShConvertFormatHDApply", ShConvertFormatApply);
    sim.SetApplyHandler("ShOnImportDryMaskApply", ShOnImportDryMaskApply);
    // Unlike the handlers, this service is stored in the layer manager of the paper present now. A
    // paper created afterwards has no such link until binding runs again.
    if (Paper)
        Paper->LayerManager->Services.LayerShader = [p](TLayerShaderKind k) {
            return p->FindShader(kLayerComponents[k]);
        };
}

void ApplyLightBoxing(TModPaintSim& sim, TGLTexture& source, TGLTexture& target, float degree) {
    if (!TexOp) throw ELumiwash("Texture operations are not initialised");
    // A pass that samples the texture it renders into has undefined results in OpenGL, and
    // resizing the target would touch the source before it is read.
    if (&source == &target) throw ELumiwash("The light box needs a target of its own");
    // Format and size have to be settled before the pass draws into the target. The mipmaps follow
    // after it, since they are built from the finished picture.
    target.SetFormat(source.Format());
    target.SetBlankSize(source.Dim());
    target.SetEnabled(true);
    TexOp->ProcessTexture(target, sim.Sh("ShOpLightBox"), false, TLightBoxParams{&source, degree});
    GenerateTextureMipmaps(&target, sim.TexOpHost.MainRenderingContext ? sim.TexOpHost.MainRenderingContext()
                                                                     : TGLContext::Current());
    if (sim.TexOpHost.RepaintMainViewer) sim.TexOpHost.RepaintMainViewer();
}

void QuarterPassOverActiveSet(TModPaintSim& sim) {
    if (!TexOp) throw ELumiwash("Texture operations are not initialised");
    const TActiveLayerMLPPSet set = LM().ActiveMLPPSet();
    TGLSLShader& sh = sim.Sh("ShOpQuarter");
    // Each texture is rendered from its ping side into its pong side, and the library is copied
    // back once its textures are done. Copying inside the inner loop would overwrite ping textures
    // that have not been read yet with stale pong contents.
    for (TGLMatLibPingPong* lib : {set.PaintMap, set.LBM, set.WetMask, set.DryPaint}) {
        for (int i = 0; i < lib->TextureCount(); ++i) {
            sim.FQuarterInputTex = lib->PingTex(i);
            TexOp->ProcessTexture(*lib->PongTex(i), sh, false);
        }
        lib->CopyPongToPing();
    }
    sim.FQuarterInputTex = nullptr;
}

void FootprintScissorRenderCallback(const TModPaintSim& sim) {
    // This only ever switches the test off; with footprint scissoring disabled the GL state is
    // left alone.
    if (sim.FootprintScissoringEnabled()) GLState().SetScissorTest(false);
}

int BlurPassCount(const TModPaintSim& sim) {
    return I(sim, S::SpinEdit_Blur_Pass_Count);
}

void ShFlipApply(TGLSLShader& sh) {
    const TTexSimpleParams& p = PassInputOrDefault<TTexSimpleParams>();
    sh.SetUniform("uMirror", static_cast<int>(p.MirrorMode));
    sh.SetUniform("uShift", p.Shift);
}

void ShOilMaskApply(TGLSLShader&) {}

} // namespace lw
