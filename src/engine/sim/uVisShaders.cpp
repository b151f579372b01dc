/*
 * Supplies the textures and uniforms of the programs that draw to the screen: paint views, layer
 * thumbnails, the brush and its loading displays, effect maps and the texture inspector.
 * BindVisShaders registers one handler per program, loads two programs that may lack sources and
 * enables the components. When a program is applied, its handler combines shared groups such as
 * PaintVisApplyCommon with values from the settings, the active layer's maps and the
 * VisDisplayHost callbacks. Choices that need no GL state sit in plain functions below the
 * handlers. Handlers that depend on layer maps return early while no initialised layer manager
 * exists.
 */
#include "uUtilsMath.h"
#include "uVisShaders.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GLMatLibPingPong.h"
#include "uCacheCompositing.h"
#include "uConsole.h"
#include "uGLUtils.h"
#include "uPanelValues.h"
#include "uPaper.h"
#include "uPaintSim.h"
#include "uPaperMatValues.h"
#include "uSDFGenerator.h"
#include "uSettingsModel.h"
#include "uSimLayers.h"
#include "uSimStepper.h"

namespace lw {

// Callbacks and values of the surrounding program. An empty callback is allowed: the place that
// reads it names the default through Call.
TVisDisplayHost VisDisplayHost;

namespace {

// The result has the type of the default, not of the callback, which is why null textures are
// passed as typed pointers. The default is evaluated even when the callback is present, so a
// nested Call used as default runs each time.
template <class F, class T> T Call(const F& f, T def) {
    return f ? f() : def;
}

float SF(const TModPaintSim& sim, TSettingId id) {
    return sim.Settings.Float(id);
}
bool SB(const TModPaintSim& sim, TSettingId id) {
    return sim.Settings.Bool(id);
}
int SI(const TModPaintSim& sim, TSettingId id) {
    // Reads the selected position of a combo box. Callers that cannot use a negative index have to
    // clamp it themselves.
    return sim.Settings.Index(id);
}
float F01(bool b) {
    return b ? 1.0f : 0.0f;
}

TLayerManager* LM() {
    // Returns null instead of throwing, so a display applied before the paper is ready skips its
    // layer inputs rather than failing the frame.
    return Paper && Paper->LayerManager->Initialized() ? Paper->LayerManager.get() : nullptr;
}
TGLTexture& Ping(TGLMatLibPingPong* p, const char* name) {
    // The looked-up index is used as it is; the name must belong to that library.
    return *p->PingTex(p->IndexOf(name));
}

TDim2D PaintDim() {
    return Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{256, 256};
}
TDim2D LBMDim() {
    return Paper ? Paper->PaintSimDimensons.GetLBMDim() : TDim2D{256, 256};
}
TDim2D DryDim() {
    return Paper ? Paper->PaintSimDimensons.GetDryMaskDim() : TDim2D{256, 256};
}

// Texel sizes of two maps in one vector, the LBM map in xy and the dry mask in zw. A dimension of
// 0 is raised to 1 so that the division stays finite; a 256 x 512 map gives (0.0039, 0.00195).
TVector4f TexelPitches() {
    const TDim2D l = LBMDim(), d = DryDim();
    return {1.0f / std::max(1, l.Width), 1.0f / std::max(1, l.Height), 1.0f / std::max(1, d.Width),
            1.0f / std::max(1, d.Height)};
}

bool Snapped() {
    return Call(CacheDisplayHost.LayersSnappedForAA, false);
}

// ---- groups of the deposition passes the display shares

void SetTipSplit(TGLSLShader& s) {
    s.SetUniform("uTipSplit", Call(VisDisplayHost.TipSplit, TVector2f(0.0f)));
}

// ---- display groups

void SetImprint(TGLSLShader& s, const TModPaintSim& sim) {
    // The small offsets keep the two limits apart when both sliders stand at the same value: 0.5
    // and 0.5 become 0.49999 and 0.50001. The imprint fill lowers the third value from 1 to 0.75
    // at a full slider, for example 0.9 at 0.4.
    s.SetUniform("uImprint", TVector3f(SF(sim, TPaperMatCtl::FrameSlider_Graininess) - 0.00001f,
                                       SF(sim, TPaperMatCtl::FrameSlider_Softness) + 0.00001f,
                                       1.0f - 0.25f * SF(sim, TPaperMatCtl::FrameSlider_Imprint_Fill)));
}

// Imprint vector and dry-sample remap (the dry-touch group without its wet-trim part).
void SetImprintAndRemap(TGLSLShader& s, const TModPaintSim& sim, bool remap) {
    SetImprint(s, sim);
    // Without the remap the middle value is -1 in place of the slider; the other two are sent
    // either way.
    s.SetUniform("uDryRemap",
                 TVector3f(SF(sim, TPaperMatCtl::FrameSlider_Dry_Thin_Focus),
                           remap ? SF(sim, TPaperMatCtl::FrBarSpinEdit_DrySampleRemap0) : -1.0f,
                           SF(sim, TPaperMatCtl::FrBarSpinEdit_DrySampleRemap1)));
}

void SetDryTouch(TGLSLShader& s, const TModPaintSim& sim, bool remap, bool wetTrim) {
    // With wetTrim false the trim uniforms are not reset, they keep whatever the program last
    // received.
    if (wetTrim) {
        s.SetUniform("uWetTrim", TVector3f(SF(sim, TPaperMatCtl::FrameSlider_FeiBai_Wet_Dry_Transit),
                                           SF(sim, TPaperMatCtl::FrameSlider_FeiBai_Mask_Thres),
                                           SF(sim, TPaperMatCtl::FrameSlider_FeiBai_Wet_Mod_Dry)));
        s.SetUniform("uTrimWet", SB(sim, TPaperMatCtl::CheckBox_Trim_Wet) ? 1 : 0);
    }
    SetImprintAndRemap(s, sim, remap);
}

bool PaperRemap(const TModPaintSim& sim) {
    // A wired paper material decides about the remap; the checkbox counts only when there is none.
    return VisDisplayHost.PaperMat ? VisDisplayHost.PaperMat->GetDrySamplingRemap()
                                   : SB(sim, TPaperMatCtl::CheckBox_DrySampleRemap);
}

void SetRenderModeVector(TGLSLShader& s, const TModPaintSim& sim, float a, float b) {
    // a and b fill the first two components; the gray mode and the alpha-mask modulation always
    // come from the settings.
    s.SetUniform("uRenderMode", TVector4f(a, b, static_cast<float>(GetGrayMode(sim.Settings)),
                                          SF(sim, TSettingsCtl::FrameSlider_AlphaMask_Modulation)));
}

void SetPaperTint(TGLSLShader& s, const TArtworkDisplayValues& a, bool textureFlag, bool tintFlag) {
    s.SetUniform("uPaperTint", PaperTintVector(a, textureFlag, tintFlag));
}

void SetVisualisationBias(TGLSLShader& s, const TModPaintSim& sim) {
    s.SetUniform("uVisBias", VisualisationBias(
                                 SB(sim, TSettingsCtl::CheckBox_useBiasScale), SF(sim, TSettingsCtl::SpinEdit_vis_scale),
                                 SF(sim, TSettingsCtl::SpinEdit_vis_bias), Call(VisDisplayHost.DPIScale, 1.0f)));
}

void SetFloatingInkTable(TGLSLShader& s, TModPaintSim& sim) {
    TGLTexture& lut = sim.Tex("MLInput", "SuminagashiLUT");
    // The table is bound even when it is not in use, so the sampler has a texture; uLUTEnabled
    // tells the program whether to read it.
    s.SetTexture("uSuminagashiLUT", lut);
    const float scale = SuminagashiLUTScale(sim.Settings);
    s.SetUniform("uLUTScale", TVector2f(scale, scale));
    // A 1 x 1 table is no table loaded.
    const bool enabled = SuminagashiLUTEnabled(sim.Settings) && lut.Width() > 1;
    s.SetUniform("uLUTEnabled", enabled ? 1 : 0);
}

TVector4f BrushColor0() {
    std::vector<TVector4f> c = Call(VisDisplayHost.BrushColorArray, std::vector<TVector4f>{});
    // An empty colour array gives opaque black, so the callers need no test of their own.
    return c.empty() ? TVector4f(0.0f, 0.0f, 0.0f, 1.0f) : c.front();
}

void SetBrushColor(TGLSLShader& s) { s.SetUniform("uBrushColor", BrushColor0()); }

// ---- handlers

// The textures and groups every paint display shares. Besides the maps the groups name, the
// display reads the wetness (MaskMap) and, unless simplified, the settled paint (DryPaintMap): in
// this layout the settled pigment lives there, not in the dry mask.
void PaintVisApplyCommon(TModPaintSim& sim, TGLSLShader& s, bool simplified) {
    TLayerManager* lm = LM();
    // Returning here leaves the uniforms and textures of the previous draw in place.
    if (!lm) return;
    // The displays (full, simplified, thumbnails, debug) each read their own part of these groups.
    TGLSLShader::TOptionalGroup group(s);
    const TActiveLayerMLPPSet set = lm->ActiveMLPPSet();
    // Each display reads its own choice of these maps.
    auto bind = [&s](const char* name, TGLTexture& t) {
        if (s.HasUniform(name)) s.SetTexture(name, t);
    };
    // The simplified displays skip these four maps. PaintVisSCommon adds the paint map back
    // afterwards, because that is where their ink is.
    if (!simplified) {
        bind("uPaintMap", Ping(set.PaintMap, "PaintMap"));
        bind("uAggreMap", Ping(set.LBM, "AggreMap"));
        bind("uNoiseMap", sim.Tex("MLInput", "NoiseMap"));
        bind("uDryPaintMap", Ping(set.DryPaint, "DryPaintMap"));
    }
    bind("uMaskMap", Ping(set.WetMask, "MaskMap"));
    bind("uDryMaskMap", Ping(set.DryPaint, "DryMaskMap"));
    bind("uDisorderMap", sim.Tex("MLInput", "DisorderMap"));
    SetPaperHeightField(s, sim);
    sim.SetWetDarkeningParam(s);
}

void BindLayerMaps(TGLSLShader& s, TCustomPaintLayer& layer, const char* prefix) {
    const std::string p(prefix);
    // Uniform names are built from prefix and map, so "uLy1" gives uLy1PaintMap, uLy1FlowMap and
    // uLy1DryPaintMap. A buffer the layer does not have is passed over and its sampler keeps the
    // earlier texture; the caller signals missing layers through alpha and order values.
    if (TGLTexture* t = layer.BufferTex(LyPaintMap)) s.SetTexture(p + "PaintMap", *t);
    if (TGLTexture* t = layer.BufferTex(LyFlowMap)) s.SetTexture(p + "FlowMap", *t);
    if (TGLTexture* t = layer.BufferTex(LyDryPaintMap)) s.SetTexture(p + "DryPaintMap", *t);
}

float DryingFlash(const TModPaintSim& sim) {
    // The flash needs three things at once: the hint enabled, the paper dryer running and wet
    // darkening not disabled. Unwired, the hint counts as on but the dryer as idle, so the result
    // is 0.
    if (!Call(VisDisplayHost.DryingHint, true) || !Call(CacheDisplayHost.PaperDryerDrying, false) ||
        sim.WetDarkeningDisabled)
        return 0.0f;
    return SF(sim, TSettingsCtl::FrameSlider_Flash);
}

// Full display of the active layer together with up to two others. The active layer is read from
// the simulation maps, the others from their stored buffers, so the program needs uLayerOrder to
// stack them correctly.
void PaintVisApply(TModPaintSim& sim, TGLSLShader& s) {
    TLayerManager* lm = LM();
    if (!lm) return;
    TGLSLShader::TOptionalGroup group(s); // the display programs read their own part of the groups
    const TArtworkDisplayValues a = ArtworkDisplay();
    PaintVisApplyCommon(sim, s, false);
    const int A = lm->ActiveLayerIndex();
    // The first inactive layer and, with more than two layers, the next one that is not active.
    int idx[2] = {-1, -1};
    // Collects inactive layers from the lowest index up. With three layers and layer 1 active this
    // gives 0 and 2, and uLayerOrder becomes (1, 0, 2); with two layers and layer 0 active it
    // becomes (0, 1, -1).
    for (int i = 0, n = 0; i < lm->Count() && n < 2; ++i)
        if (i != A) idx[n++] = i;
    if (idx[0] >= 0) BindLayerMaps(s, lm->Layer(idx[0]), "uLy1");
    if (idx[1] >= 0 && lm->Count() > 2)
        BindLayerMaps(s, lm->Layer(idx[1]), "uLy2");
    else
        idx[1] = -1;
    s.SetUniform("uLayerOrder",
                 TVector3f(static_cast<float>(A), static_cast<float>(idx[0]), static_cast<float>(idx[1])));
    s.SetTexture("uDist0Map", Ping(lm->ActiveMLPPSet().LBM, "Dist0Map"));
    SetLayerBlend(s, sim, a, true);
    sim.SetWetDarkeningParam(s);
    SetDryTouch(s, sim, PaperRemap(sim), true);
    SetRenderModeVector(s, sim, static_cast<float>(a.RenderAlphaMode), 1.0f);
    SetUnderlayImageGroup(s, sim, Snapped(), nullptr, false);
    SetGranulation(s, sim, a);
    // The texture flag is raised only in the normal view, debug mode 0.
    SetPaperTint(s, a, sim.FDebugVisMode == 0, sim.GetAllowPaperTint());
    s.SetUniform("uFlash", DryingFlash(sim));
    // A slot without a layer gets alpha 0, so stale textures left in its samplers add nothing by
    // weight.
    s.SetUniform("uLayerAlphas", TVector2f(idx[0] >= 0 ? DisplayLayerAlpha(sim, idx[0]) : 0.0f,
                                           idx[1] >= 0 ? DisplayLayerAlpha(sim, idx[1]) : 0.0f));
    s.SetUniform("uBaseColor", a.BaseColor);
}

void PaintVisSCommon(TModPaintSim& sim, TGLSLShader& s) {
    PaintVisApplyCommon(sim, s, true);
    // Lite ink lives in the paint map (CMY density).
    if (TLayerManager* lm = LM()) s.SetTexture("uPaintMap", Ping(lm->ActiveMLPPSet().PaintMap, "PaintMap"));
}

// Lite display: the active layer's ink from the simulation and, in lite-plus mode, one inactive
// layer drawn from its paint buffer in a single colour.
void PaintVisSApply(TModPaintSim& sim, TGLSLShader& s) {
    TLayerManager* lm = LM();
    if (!lm) return;
    TGLSLShader::TOptionalGroup group(s); // the display programs read their own part of the groups
    const TArtworkDisplayValues a = ArtworkDisplay();
    PaintVisSCommon(sim, s);
    float alpha1 = 0.0f;
    TCustomPaintLayer* inactive = lm->FirstInactiveLayer();
    // Lite plus needs both the mode and an inactive layer. If either is missing, uLitePlus and
    // uLayer1Alpha are sent as 0, which clears the values of an earlier draw.
    const bool plus = sim.LiteModePlus() && inactive;
    if (plus) {
        if (TGLTexture* t = inactive->BufferTex(LyPaintMap)) s.SetTexture("uLy1PaintMap", *t);
        s.SetUniform("uMonoColor", inactive->MonoColorRGB());
        alpha1 = DisplayLayerAlpha(sim, 1);
    }
    s.SetUniform("uLitePlus", plus ? 1 : 0);
    s.SetUniform("uLayer1Alpha", alpha1);
    SetLayerBlend(s, sim, a, true);
}

void LayerThumbApply(TModPaintSim& sim, TGLSLShader& s) {
    PaintVisSCommon(sim, s);
    // Without a layer manager the thumbnail flags are taken for layer 0; the common group before
    // it copes with that case by returning.
    s.SetUniform("uThumbFlags", ThumbPair(sim, LM() ? LM()->ActiveLayerIndex() : 0));
    s.SetUniform("uCheckerScale", Call(CacheDisplayHost.CheckerScale, 4.0f));
}

void PaintVisOilApply(TGLSLShader& s) {
    TLayerManager* lm = LM();
    if (!lm) return;
    const TActiveLayerMLPPSet set = lm->ActiveMLPPSet();
    s.SetTexture("uPaintMap", Ping(set.PaintMap, "PaintMap"));
    s.SetTexture("uDryPaintMap", Ping(set.DryPaint, "DryPaintMap"));
    const TOilPaintValues o = Call(VisDisplayHost.OilPaint, TOilPaintValues{});
    s.SetUniform("uOilMaterial", TVector4f(o.Diffuse, o.Specular, o.Shininess, o.Vz));
    // A zero vector has no direction and normalising it would give NaN in the lighting, so it is
    // replaced by (0, 0, 1).
    auto norm = [](TVector3f v) { return glm::length(v) > 0.0f ? glm::normalize(v) : TVector3f(0, 0, 1); };
    s.SetUniform("uLightDir", norm(o.Light));
    s.SetUniform("uEyeDir", norm(o.Eye));
    const TDim2D p = PaintDim(), d = DryDim();
    // The bump distance is given in texels and converted for both maps, since they can differ in
    // size: xy for the paint map, zw for the dry maps. A distance of 2 on a paint map 1000 wide is
    // 0.002.
    s.SetUniform("uBumpDelta",
                 TVector4f(o.BumpMapDelta / std::max(1, p.Width), o.BumpMapDelta / std::max(1, p.Height),
                           o.BumpMapDelta / std::max(1, d.Width), o.BumpMapDelta / std::max(1, d.Height)));
    s.SetUniform("uSmoothDelta", o.SampleSmoothDelta);
    s.SetUniform("uDiag", o.Diag);
    s.SetUniform("uRidge", TVector3f(static_cast<float>(o.RidgeMode), o.RidgeRemap, o.Remap2));
    s.SetTexture("uDryMaskMap", Ping(set.DryPaint, "DryMaskMap"));
    s.SetUniform("uTexelPitch", TexelPitches());
    s.SetUniform("uOilMode", TVector3f(static_cast<float>(o.OilMode), static_cast<float>(o.OilDebugMode),
                                       o.SampleCenterWeight));
}

void PaintVisDebugApply(TModPaintSim& sim, TGLSLShader& s) {
    TLayerManager* lm = LM();
    if (!lm) return;
    TGLSLShader::TOptionalGroup group(s); // each debug view reads its own maps
    const TActiveLayerMLPPSet set = lm->ActiveMLPPSet();
    s.SetTexture("uDist0Map", Ping(set.LBM, "Dist0Map"));
    s.SetTexture("uAggreMap", Ping(set.LBM, "AggreMap"));
    s.SetTexture("uMaskMap", Ping(set.WetMask, "MaskMap"));
    s.SetTexture("uSDF0", ActiveDistanceMap(sim));
    s.SetTexture("uPaintMap", Ping(set.PaintMap, "PaintMap"));
    s.SetTexture("uDryMaskMap", Ping(set.DryPaint, "DryMaskMap"));
    s.SetTexture("uFlowMaskMap", Ping(set.FlowMask, "FlowMaskMap"));
    s.SetTexture("uDisorderMap", sim.Tex("MLInput", "DisorderMap"));
    s.SetUniform("uDebugVisMode", sim.FDebugVisMode);
    const int velMode = SI(sim, TSettingsCtl::ComboBox_FlowMaskVelocityMode);
    // Mode 1 shows the first velocity map and mode 2 the flow bump; every other index, including
    // no selection, falls to the second velocity map. The mode itself is sent too, so the program
    // can interpret the chosen texture.
    s.SetTexture("uVelocityMap", velMode == 1   ? sim.Tex("MLInput", "FlowVelMap1")
                                 : velMode == 2 ? sim.Tex("MLPaintMap2", "FlowBump")
                                                : sim.Tex("MLInput", "FlowVelMap2"));
    s.SetUniform("uVelocityMode", TVector2f(static_cast<float>(velMode),
                                            SF(sim, TSettingsCtl::FrBarSpinEdit_FlowMaskVelMapTCScale)));
    SetVisualisationBias(s, sim);
}

void NewStrokeRenderApply(TModPaintSim& sim, TGLSLShader& s) {
    TLayerManager* lm = LM();
    if (!lm) return;
    const TActiveLayerMLPPSet set = lm->ActiveMLPPSet();
    // The stroke in progress is drawn from the supplementary paint map and not from the layer's
    // paint map. It uses the paper's dry-touch values without the wet trim.
    s.SetTexture("uSupPaintMap", sim.Tex("MLPaintMap2", "SupPaintMap"));
    s.SetTexture("uDist0Map", Ping(set.LBM, "Dist0Map"));
    SetPaperHeightField(s, sim);
    SetImprintAndRemap(s, sim, PaperRemap(sim));
}

// Lite counterpart of NewStrokeRenderApply: the colour comes from the brush as one uniform instead
// of from a paint map, and the wet mask together with the footprint water decides how wet the
// stroke looks.
void NewStrokeRenderSApply(TModPaintSim& sim, TGLSLShader& s) {
    TLayerManager* lm = LM();
    if (!lm) return;
    const TActiveLayerMLPPSet set = lm->ActiveMLPPSet();
    s.SetTexture("uMaskMap", Ping(set.WetMask, "MaskMap"));
    SetPaperHeightField(s, sim);
    SetBrushColor(s);
    SetImprint(s, sim);
    s.SetUniform("uNewStrokeWet",
                 NewStrokeWetness(Call(VisDisplayHost.FootprintWater, 0.0f),
                                  SF(sim, TPaperMatCtl::FrameSlider_BacktraceDryThres)));
}

void SuminagashiApply(TModPaintSim& sim, TGLSLShader& s) {
    TLayerManager* lm = LM();
    if (!lm) return;
    // Starts from the full common group and adds the floating-ink table and the thumbnail flags,
    // so one program can serve the main view and thumbnails.
    PaintVisApplyCommon(sim, s, false);
    s.SetTexture("uDist0Map", Ping(lm->ActiveMLPPSet().LBM, "Dist0Map"));
    s.SetUniform("uThumbFlags", ThumbPair(sim, lm->ActiveLayerIndex()));
    SetFloatingInkTable(s, sim);
    const TArtworkDisplayValues a = ArtworkDisplay();
    SetLayerBlend(s, sim, a, false);
    s.SetUniform("uCheckerScale", Call(CacheDisplayHost.CheckerScale, 4.0f));
}

int CurrentTuftMode(const TModPaintSim& sim) {
    // Unwired callbacks mean no eraser and no pusher, which leaves 3 in lite mode and 0 otherwise.
    return TuftMode(Call(VisDisplayHost.EraserControl, 0), sim.LiteMode(),
                    Call(VisDisplayHost.PusherMode, false));
}

void TuftVisApply(TModPaintSim& sim, TGLSLShader& s) {
    TGLTexture* rgba = Call(VisDisplayHost.TuftVisRGBA, static_cast<TGLTexture*>(nullptr));
    TGLTexture* dry = Call(VisDisplayHost.TuftDryMap, static_cast<TGLTexture*>(nullptr));
    if (rgba) s.SetTexture("uTuftVisRGBA", *rgba);
    if (dry) s.SetTexture("uTuftDryMap", *dry);
    // Both textures are optional. The flags tell the program which samplers hold something from
    // this draw, since an absent texture leaves the old binding in place.
    s.SetUniform("uHasTextures", TVector2f(F01(rgba), F01(dry)));
    const bool outline = Call(VisDisplayHost.BrushOutline, false);
    // The outline view ignores the brush opacity, so the outline stays visible on a transparent
    // brush.
    s.SetUniform("uOpacity", outline ? 1.0f : Call(VisDisplayHost.BrushOpacity, 1.0f));
    // The water level stands in when no separate wetness is wired. The step after it reaches full
    // visual wetness at 0.25 already, with 0.125 giving one half.
    const float wet = Call(VisDisplayHost.BrushWetness, Call(VisDisplayHost.BrushWaterLevel, 0.0f));
    s.SetUniform("uVisualWetness", SmoothStep(0.0f, 0.25f, wet));
    s.SetUniform("uTuftMode", CurrentTuftMode(sim));
    // Radians become turns: a root rotation of pi is sent as 0.5.
    s.SetUniform("uRootTurn",
                 static_cast<float>(Call(VisDisplayHost.FirstTuftRootTurn, 0.0f) / (2.0 * std::numbers::pi)));
    s.SetUniform("uCalliColor", sim.FCalliColorRGB);
    // The uniform means the opposite of the checkbox: a ticked box sends 0.
    s.SetUniform("uNoTex", SB(sim, TSettingsCtl::CheckBox_Brush_Vis_Tex) ? 0.0f : 1.0f);
    s.SetUniform("uStripeTone", StripeTone(Call(VisDisplayHost.PigmentAdjusterMode, 0) == 2, false));
    // The tuft program draws the brush's own colours and declares no alpha mode.
    if (s.HasUniform("uAlphaMode")) s.SetUniform("uAlphaMode", static_cast<float>(AlphaModeMan.GetAlphaMode()));
    SetTipSplit(s);
}

void TuftSimpleApply(TModPaintSim& sim, TGLSLShader& s) {
    TGLTexture* rgba = Call(VisDisplayHost.TuftVisRGBA, static_cast<TGLTexture*>(nullptr));
    if (rgba) s.SetTexture("uTuftVisRGBA", *rgba);
    // This program has no use for the dry map, so the second flag is fixed at 0.
    s.SetUniform("uHasTextures", TVector2f(F01(rgba), 0.0f));
    const bool outline = Call(VisDisplayHost.BrushOutline, false);
    // Slightly below full opacity here, where TuftVisApply uses 1 for the outline.
    s.SetUniform("uOpacity", outline ? 0.95f : Call(VisDisplayHost.BrushOpacity, 1.0f));
    s.SetUniform("uCalliColor", sim.FCalliColorRGB);
    s.SetUniform("uTuftMode", CurrentTuftMode(sim));
    s.SetUniform("uStripeTone", StripeTone(Call(VisDisplayHost.PigmentAdjusterMode, 0) == 2, true));
    s.SetUniform("uOutline", F01(outline));
    // Length over width, divided by 3.14: length 6.28 and width 1 give 2. The lower bound on the
    // width keeps an unset or zero brush width from dividing by zero.
    s.SetUniform("uLengthRatio",
                 static_cast<float>(
                     static_cast<double>(Call(VisDisplayHost.TuftLength, 1.0f)) /
                     std::max(1e-6, static_cast<double>(Call(VisDisplayHost.BrushWidth, 1.0f))) / 3.14));
    s.SetUniform("uChecker", SB(sim, TSettingsCtl::CheckBox_Brush_Vis_Checker) ? 1 : 0);
    SetTipSplit(s);
}

void TuftShadowApply(TGLSLShader& s) {
    TGLTexture* rgba = Call(VisDisplayHost.TuftVisRGBA, static_cast<TGLTexture*>(nullptr));
    if (rgba) s.SetTexture("uTuftVisRGBA", *rgba);
    s.SetUniform("uHasTextures", TVector2f(F01(rgba), 0.0f));
    // The unwired shadow is black at 30 percent opacity.
    s.SetUniform("uShadowColor", Call(VisDisplayHost.ShadowPlaneColor, TVector4f(0.0f, 0.0f, 0.0f, 0.3f)));
    SetTipSplit(s);
}

void TuftLoadingColorApply(TModPaintSim& sim, TGLSLShader& s) {
    TGLTexture* ui = Call(VisDisplayHost.TuftLoadingUI, static_cast<TGLTexture*>(nullptr));
    TGLTexture* load = Call(VisDisplayHost.LoadingTexture, static_cast<TGLTexture*>(nullptr));
    if (ui) s.SetTexture("uLoadingUI", *ui);
    if (load) s.SetTexture("uLoadingTexture", *load);
    s.SetUniform("uHasTextures", TVector2f(F01(ui), F01(load)));
    s.SetUniform("uBrushColor", BrushColor0());
    s.SetUniform("uAlpha", SF(sim, TSettingsCtl::FrBarSpinEdit_alpha));
    const TVector2f size = Call(VisDisplayHost.HUDLoadingColorSize, TVector2f(1.0f));
    // Width over height of the loading display, for example 2 for 200 x 100. A height of 0 counts
    // as square.
    s.SetUniform("uAspect", size.y != 0.0f ? size.x / size.y : 1.0f);
    s.SetUniform("uBands", 4.0f);
    s.SetUniform("uErasing", Call(VisDisplayHost.EraserErasing, false) ? 1 : 0);
}

void TuftLoadingWaterApply(TGLSLShader& s) {
    TGLTexture* drop = Call(VisDisplayHost.LoadingWaterDrop, static_cast<TGLTexture*>(nullptr));
    if (drop) s.SetTexture("uWaterDrop", *drop);
    s.SetUniform("uHasTextures", TVector2f(F01(drop), 0.0f));
    s.SetUniform("uWaterLevel", Call(VisDisplayHost.BrushWaterLevel, 0.0f));
    s.SetUniform("uAlpha", Call(VisDisplayHost.HUDLoadingWaterAlpha, 1.0f));
}

void HandleWaterVisApply(TGLSLShader& s) {
    const TVisDisplayHost& h = VisDisplayHost;
    // SecondaryMesh is a plain value and not a callback. It is read at the moment of applying, so
    // it has to be set for the mesh about to be drawn before its program is applied.
    s.SetUniform("uLevel", HandleWaterLevelValue(Call(h.BrushWaterLevel, 0.0f), Call(h.MediumHandle, false),
                                                 h.SecondaryMesh));
    s.SetUniform("uAlpha", Call(h.WetnessIndicatorAlpha, 1.0f));
    // The ferrule top shows when it is visible and the secondary mesh is being drawn; the primary
    // mesh always gets 0.
    s.SetUniform("uFerruleTop", Call(h.FerruleTopVisible, false) && h.SecondaryMesh ? 1 : 0);
    s.SetUniform("uDryColor", TVector3f(0.5f, 0.5f, 0.5f));
    s.SetUniform("uWaterColor",
                 HandleWaterColor(Call(h.EraserErasing, false), Call(h.PigmentAdjusterMode, 0) != 0));
}

void SFXVisApply(TModPaintSim& sim, TGLSLShader& s) {
    s.SetTexture("uSFXMap", sim.Tex("MLSFX", "SFXMap"));
    s.SetTexture("uSrcColMap", sim.Tex("MLSFX", "SrcColMap"));
    s.SetUniform("uImageAlphas", Call(VisDisplayHost.SFXImageAlphas, TVector2f(1.0f)));
    // The mode is worked out from the settings and from which maps are loaded. Both textures are
    // bound regardless, so the mode alone decides what the program reads.
    const int mode = EffectiveSFXDisplayMode(sim.Settings, Call(VisDisplayHost.SFXMapLoaded, false),
                                             Call(VisDisplayHost.SFXColorMapLoaded, false));
    s.SetUniform("uDisplayMode", mode);
    s.SetUniform("uChannel", Call(VisDisplayHost.SFXChannel2, TVector4f(0.0f, 0.0f, 1.0f, 0.0f)));
    s.SetUniform("uSourceSink", Call(VisDisplayHost.SFXSourceSink, TVector4f(1.0f, 0.0f, 0.0f, 0.0f)));
}

// Remembers the inspected texture's own magnification filter from TexVisApplyEx until
// TexVisUnApply puts it back. There is one slot, so apply and unapply have to alternate.
struct TTexVisFilter {
    TGLTexture* Texture = nullptr;
    TGLMagFilter Filter = maLinear;
};
TTexVisFilter gTexVisFilter;

void TexVisApplyEx(TModPaintSim& sim, TGLSLShader& s) {
    TGLTexture* t = Call(VisDisplayHost.InspectedTexture, static_cast<TGLTexture*>(nullptr));
    if (t) {
        // Without interpolation the texture is shown with hard texel edges. The old filter has to
        // be saved before it is changed, because it belongs to the texture and would otherwise
        // stay nearest for other users of it.
        if (!SB(sim, TSettingsCtl::CheckBox_Vis_Tex_Interpolate)) {
            gTexVisFilter = {t, t->MagFilter()};
            t->SetMagFilter(maNearest);
        }
        s.SetTexture("uTex", *t);
    }
    s.SetUniform("uHasTex", t ? 1 : 0);
    TGLTexture* ramp = Call(VisDisplayHost.TexVisMap, static_cast<TGLTexture*>(nullptr));
    if (ramp) s.SetTexture("uTexVisMap", *ramp);
    s.SetUniform("uHasRamp", ramp ? 1 : 0);
    s.SetUniform("uChannel",
                 SI(sim, TSettingsCtl::ComboBox_Debug_Texture_Show_Channel));
    s.SetUniform("uSpecialVis", SB(sim, TSettingsCtl::CheckBox_UseSpecialVis) ? 1 : 0);
    s.SetUniform("uNegate", SB(sim, TSettingsCtl::CheckBox_UseSpecialVis_Negate) ? 1 : 0);
    SetVisualisationBias(s, sim);
}

void TexVisUnApply(TModPaintSim& sim) {
    if (gTexVisFilter.Texture && !SB(sim, TSettingsCtl::CheckBox_Vis_Tex_Interpolate))
        gTexVisFilter.Texture->SetMagFilter(gTexVisFilter.Filter);
    // Cleared after each use, so that a later unapply cannot reach a texture inspected earlier
    // that may no longer exist.
    gTexVisFilter = {};
}

void ThumbMoistureApply(TGLSLShader& s) {
    TLayerManager* lm = LM();
    if (!lm) return;
    s.SetTexture("uDist0Map", Ping(lm->ActiveMLPPSet().LBM, "Dist0Map"));
    s.SetTexture("uMaskMap", Ping(lm->ActiveMLPPSet().WetMask, "MaskMap"));
}

void EyedropperSampleApply(TGLSLShader& s) {
    TGLTexture* t = Call(VisDisplayHost.EyeDropperSample, static_cast<TGLTexture*>(nullptr));
    if (t) s.SetTexture("uSample", *t);
    s.SetUniform("uHasTextures", TVector2f(F01(t), 0.0f));
    s.SetUniform("uBrightness", 1.0f);
    s.SetUniform("uEdge", 10.0f);
}

// The lite composite: the active layer's buffer over the layers below it (with the layer blend),
// over the paper. The buffers are taken as the cache holds them: in three-stack mode the active
// layer is "Active" and the layers below are "BotStack", not buffers 0 and 1.
void CacheCompositeSApply(TModPaintSim& sim, TGLSLShader& s) {
    if (!ScreenCaching) return;
    const TArtworkDisplayValues a = ArtworkDisplay();
    // The layer manager's index is preferred; the cache's own index serves while there is no
    // initialised paper.
    const int active = LM() ? LM()->ActiveLayerIndex() : ScreenCaching->ActiveLayerIndex();
    const TCacheStackInputs in = CacheStackInputs(*ScreenCaching, active);
    TGLTexture* b0 = in.Active;
    // The lower buffer counts only if the stack flags mark it as present and it is a different
    // texture from the active one; otherwise the same picture would be laid over itself.
    TGLTexture* b1 = in.Flags.y > 0.0f && in.Bottom != in.Active ? in.Bottom : nullptr;
    // Lite-only mode shows the active buffer alone, whatever the cache holds below it.
    const bool two = !sim.LiteModeOnly() && b1;
    if (two) {
        s.SetTexture("uCache1", *b1);
        SetLayerBlend(s, sim, a, true);
    }
    // Sent in both cases, since the second texture and the blend are left from an earlier draw
    // when there is just one layer.
    s.SetUniform("uTwoLayers", two ? 1 : 0);
    if (b0) s.SetTexture("uCache0", *b0);
    s.SetUniform("uStackWindow", CacheStackWindow);
    SetPaperTint(s, a, sim.FDebugVisMode == 0, sim.GetAllowPaperTint() && sim.FDebugVisMode == 0);
    SetPaperHeightField(s, sim);
    // The final composite has its own base colour, separate from the one PaintVisApply uses.
    s.SetUniform("uBaseColor", a.BaseColorForFinalComp);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Shared groups

void SetUnderlayImageGroup(TGLSLShader& s, TModPaintSim& sim, bool snapped, TGLTexture* T, bool topStack) {
    const TExtraImageView img = Call(VisDisplayHost.Underlay, TExtraImageView{});
    // UnderlayImageGroup makes the decisions without GL, and this function only forwards them. The
    // mode is sent even without a texture, so the program learns that there is no picture.
    const TExtraImageGroup g = UnderlayImageGroup(sim.LiteModeOnly(), img, PaintDim(), snapped, T, topStack);
    s.SetUniform("uUnderlayMode", g.Mode);
    if (g.Texture) s.SetTexture("uUnderlay", *g.Texture);
    // The layer passes lay the picture into a stack as it is; the displays place it over the paper.
    if (s.HasUniform("uUnderlayScale")) {
        s.SetUniform("uUnderlayFlips", g.Flips);
        s.SetUniform("uUnderlayScale", g.Scale);
    }
}

void SetOverlayImageGroup(TGLSLShader& s, TModPaintSim& sim, bool zeroAlpha) {
    const TExtraImageView img = Call(VisDisplayHost.Overlay, TExtraImageView{});
    const TExtraImageGroup g =
        OverlayImageGroup(sim.LiteModeOnly(), img, PaintDim(), zeroAlpha, sim.IgnoreOverlayTexAlpha);
    s.SetUniform("uOverlayMode", g.Mode);
    if (g.Texture) s.SetTexture("uOverlay", *g.Texture);
    s.SetUniform("uOverlayFlips", g.Flips);
    s.SetUniform("uOverlayScale", g.Scale);
}

// ---------------------------------------------------------------------------------------------------
// Pure parts

int SettledPaintRenderModeIndex(bool speedWhilePanning, bool panning, bool exporting, float pixelScaling,
                                int comboIndex) {
    // The order of the tests matters: fast panning wins even during an export. After that, a
    // screen view below scale 2 uses index 1, so 1.5 gives 1 on screen but the chosen index in an
    // export. From scale 2 upwards the combo box decides.
    if (speedWhilePanning && panning) return 1;
    if (!exporting && pixelScaling < 2.0f) return 1;
    return comboIndex;
}

TSettledPaintParams SettledPaintParams(const TModPaintSim& sim, int m) {
    TSettledPaintParams p;
    // The knob set follows the combo box and not m. When m was replaced by
    // SettledPaintRenderModeIndex, for instance while panning, the knobs still belong to the mode
    // the user selected.
    const bool vexel5 = SI(sim, TSettingsCtl::ComboBox_SettledPaintRenderMode) == 4;
    const float k1 = vexel5 ? SF(sim, TSettingsCtl::FrBarSpinEditSettleKnob1_vexel5)
                            : SF(sim, TSettingsCtl::FrBarSpinEditSettleKnob1);
    const float k2 =
        vexel5 ? SF(sim, TSettingsCtl::FrBarSpinEditSettleKnob2_Vexel5) : SF(sim, TSettingsCtl::FrBarSpinEditSettleKnob2);
    // The second value falls with the secondary mode: k1 = 0.2 at index 2 gives 0.6, and index 0
    // gives 1 whatever the knob says.
    p.P1 = {static_cast<float>(m),
            1.0f - k1 * static_cast<float>(SI(sim, TSettingsCtl::ComboBox_SettledPaintRenderMode2)),
            SF(sim, TSettingsCtl::FrBarSpinEditSettleKnob0),
            3.0f * SF(sim, TSettingsCtl::FrameSlider_NewRender_ColorDiffThres)};
    // The small addition keeps this value above zero when the knob stands at 0.
    p.P2 = {k2 + 0.0001f, SF(sim, TSettingsCtl::FrBarSpinEditSettleKnob3),
            F01(SB(sim, TSettingsCtl::CheckBox_ApplyPaperTex)), SF(sim, TSettingsCtl::FrBarSpinEdit_SP_Apart)};
    // The central mask is multiplied by its switch, so switching it off sends 0 and keeps the
    // slider's position in the settings.
    p.P3 = {F01(SB(sim, TSettingsCtl::CheckBox_Vexel_V4_5_BlendEnabled)),
            F01(SB(sim, TSettingsCtl::CheckBox_Vexel_O)) * SF(sim, TSettingsCtl::FrBarSpinEdit_Vexel_central_mask),
            F01(SB(sim, TSettingsCtl::CheckBox_Vexel_DiamondSampling)),
            2.0f * SF(sim, TSettingsCtl::FrBarSpinEdit_Vexel45_Blend)};
    p.P4 = {F01(SB(sim, TSettingsCtl::CheckBox_Vexel_L)), F01(SB(sim, TSettingsCtl::CheckBox_Vexel_R)),
            F01(SB(sim, TSettingsCtl::CheckBox_Vexel_B)), F01(SB(sim, TSettingsCtl::CheckBox_Vexel_T))};
    p.WetDryTransit = SF(sim, TSettingsCtl::FrBarSpinEdit_SP_wetDryTransit);
    // These two sliders belong to the settings group and are separate from the paper sliders of
    // the same name that SetImprint reads.
    p.SecondDryRender = {SF(sim, TSettingsCtl::FrameSlider_Graininess) - 0.00001f,
                         SF(sim, TSettingsCtl::FrameSlider_Softness) + 0.00001f, 0.0f};
    return p;
}

TExtraImageGroup UnderlayImageGroup(bool liteOnly, const TExtraImageView& img, TDim2D paintDim, bool snapped,
                                    TGLTexture* T, bool topStack) {
    TExtraImageGroup g;
    // A given texture T takes precedence over everything else and is marked by mode 2. The
    // function returns at once, so neither snapping nor the picture's alpha applies, and the scale
    // keeps its default.
    if (T) {
        g.Mode = {2.0f, 0.0f, 0.0f, 0.0f};
        g.Texture = T;
        g.Flips = {F01(img.FlipH), F01(img.FlipV)};
        return g;
    }
    // The user's picture is left out in lite-only mode and for the top stack, where it would
    // otherwise appear above lower layers.
    if (!liteOnly && img.Texture && !topStack) {
        g.Mode = {img.Alpha, F01(img.LightBoxed), F01(img.VexelRendering), F01(img.BlendMultiply)};
        g.Texture = img.Texture;
        g.Flips = {F01(img.FlipH), F01(img.FlipV)};
        g.Scale = AspectFit(paintDim, img.Texture->Dim());
    }
    // Comes last on purpose: snapping replaces the mode with (1, 0, 0, 0) but keeps texture, flips
    // and scale if a picture was set. It applies without a picture as well.
    if (snapped) g.Mode = {1.0f, 0.0f, 0.0f, 0.0f};
    return g;
}

TExtraImageGroup OverlayImageGroup(bool liteOnly, const TExtraImageView& img, TDim2D paintDim, bool zeroAlpha,
                                   bool ignoreTexAlpha) {
    TExtraImageGroup g;
    // Written as a negated comparison so that a NaN alpha is rejected along with zero and negative
    // ones. The returned group then has its default values.
    if (liteOnly || !img.Texture || !(img.Alpha > 0.0f)) return g;
    // zeroAlpha hides the overlay while its other flags remain set. The second value tells whether
    // the texture's own alpha counts, the reverse of ignoreTexAlpha.
    g.Mode = {zeroAlpha ? 0.0f : img.Alpha, ignoreTexAlpha ? 0.0f : 1.0f, F01(img.VexelRendering),
              static_cast<float>(img.BlendMode)};
    g.Texture = img.Texture;
    g.Flips = {F01(img.FlipH), F01(img.FlipV)};
    g.Scale = AspectFit(paintDim, img.Texture->Dim());
    return g;
}

// The pusher wins over the eraser, and an active eraser wins over lite mode: eraser control 2 in
// lite mode stays 2, control 0 becomes 3.
int TuftMode(int eraserControl, bool liteMode, bool pusher) {
    if (pusher) return 4;
    if (eraserControl == 0 && liteMode) return 3;
    return eraserControl;
}

// In both callers A means pigment-adjuster mode 2, and S is true for the simple tuft program. The
// combined case has to be tested first, or the single tests would catch it.
TVector2f StripeTone(bool A, bool S) {
    if (A && S) return {0.7f, 0.2f};
    if (A) return {0.3f, 0.8f};
    if (S) return {0.0f, 0.2f};
    return {1.0f, 0.8f};
}

// The value runs against the water: w = 1 gives 0 and an empty brush gives the maximum. A medium
// handle on the primary mesh shifts the scale by 0.45, so its empty value is 1 - 0.45 / 1.45 =
// 0.69 instead of 1, while full remains 0.
float HandleWaterLevelValue(float w, bool mediumHandle, bool secondaryMesh) {
    const float a = mediumHandle && !secondaryMesh ? 0.45f : 0.0f;
    return 1.0f - (w + a) / (a + 1.0f);
}

TVector3f HandleWaterColor(bool erasing, bool adjusterOn) {
    // Erasing and pigment adjusting share a greyish tone; normal painting gets a clear blue.
    return erasing || adjusterOn ? TVector3f(0.6f, 0.6f, 0.7f) : TVector3f(0.2f, 0.4f, 0.7f);
}

// The first value is a hard switch, 1 when the water w lies below -t, so it needs a negative
// threshold for non-negative water: t = -0.3 and w = 0.2 give 1. The other two are the same soft
// ramp, 0 up to 0.35, one half at 0.475 and 1 from 0.6.
TVector3f NewStrokeWetness(float w, float t) {
    const float s = SmoothStep(0.35f, 0.6f, w);
    return {-t > w ? 1.0f : 0.0f, s, s};
}

TVector3f VisualisationBias(bool useBiasScale, float scale, float bias, float dpiScale) {
    // The third value is sent whether or not the bias is in use: a DPI scale of 2 gives 0.5. A
    // scale of 0 is treated as 1. With the bias off, scale 1 and bias 0 leave the shown values
    // unchanged.
    const float inv = dpiScale != 0.0f ? 1.0f / dpiScale : 1.0f;
    return useBiasScale ? TVector3f(scale, bias, inv) : TVector3f(1.0f, 0.0f, inv);
}

float HiddenLayerTest(bool newUIMode, bool layerVisible) {
    // Hidden layers are marked only in the old interface; in the new one the result is 0 for a
    // hidden layer too.
    return !newUIMode && !layerVisible ? 1.0f : 0.0f;
}

float DisplayHiddenLayerTest(const TModPaintSim&, int layer) {
    // With nothing wired the layer counts as visible and the interface as new, so the test gives
    // 0.
    const bool visible = VisDisplayHost.ThumbLayerVisible ? VisDisplayHost.ThumbLayerVisible(layer) : true;
    return HiddenLayerTest(Call(VisDisplayHost.NewUIMode, true), visible);
}

// ---------------------------------------------------------------------------------------------------
// Module operations

TOilPaintValues OilPaintValuesOf(const TSettingsModel& m) {
    using O = TOilPaintCtl;
    TOilPaintValues o;
    o.Diffuse = m.Float(O::FrBarSpinEdit_Diffuse);
    o.Specular = m.Float(O::FrBarSpinEdit_Specular);
    o.Shininess = m.Float(O::FrBarSpinEdit_Shininess);
    o.Vz = m.Float(O::FrBarSpinEdit_Vz);
    o.Light = {m.Float(O::FrBarSpinEdit_Lx), m.Float(O::FrBarSpinEdit_Ly), m.Float(O::FrBarSpinEdit_Lz)};
    o.Eye = {m.Float(O::FrBarSpinEdit_Ex), m.Float(O::FrBarSpinEdit_Ey), m.Float(O::FrBarSpinEdit_Ez)};
    o.BumpMapDelta = m.Float(O::FrBarSpinEdit_BumpMapDelta);
    o.SampleSmoothDelta = m.Float(O::FrBarSpinEdit_SampleSmoothDelta);
    o.Diag = m.Float(O::FrBarSpinEdit_Diag);
    // The three combo boxes are clamped because an empty selection can give a negative index,
    // which the oil program would receive as a mode number.
    o.RidgeMode = std::max(0, m.Index(O::ComboBox_RidgeMode));
    o.RidgeRemap = m.Float(O::FrBarSpinEdit_Ridge_Remap);
    o.Remap2 = m.Float(O::FrBarSpinEdit_Remap2);
    o.OilMode = std::max(0, m.Index(O::ComboBox_OilPaint_Mode));
    o.OilDebugMode = std::max(0, m.Index(O::ComboBox_Debug_Mode));
    o.SampleCenterWeight = m.Float(O::FrBarSpinEdit_Sample_Center_Weight);
    return o;
}

// Switches the floating-ink display together with the cached rendering it needs. Leaving the mode
// sets the combo box to 0; the choice made before entering is not restored.
void SetSuminagashiMode(TModPaintSim& sim, bool value) {
    sim.FSuminagashiMode = value;
    const TSettingId id = TSettingsCtl::ComboBox_CachedRendering;
    sim.Settings.SetIndex(id, value ? 3 : 0);
    // Reads the index back from the settings instead of repeating the number, so the module's
    // render mode agrees with what the settings now hold.
    sim.SetRenderMode(static_cast<TRenderCacheMode>(sim.Settings.Index(id)));
    if (value && SB(sim, TSFXCtl::CheckBox_Suminagashi_AutoWetPaper) && VisDisplayHost.WetWholePaper)
        VisDisplayHost.WetWholePaper();
    // The cached pictures were made in the previous mode, so they are marked dirty after the mode
    // and a possible wetting of the paper are in place.
    if (CacheManager) CacheManager->SetDirtyByContent(true);
}

void CycleDebugVisMode(TModPaintSim& sim, bool Reverse) {
    const TSettingId id = TSettingsCtl::ComboBox_Debug_Paper_Vis;
    // The maximum is the last valid index, hence the addition. The test below keeps the modulo
    // from dividing by zero.
    const int count = static_cast<int>(sim.Settings.Max(id)) + 1;
    if (count <= 0) return;
    int i = sim.Settings.Index(id);
    // Wraps at both ends. With five entries, forward goes from 4 to 0 and backward from 0 to 4; a
    // negative index goes forward from -1 to 0 and backward to the last entry.
    i = Reverse ? (i <= 0 ? count - 1 : i - 1) : (i + 1) % count;
    // The combo box and the module each keep the mode, so both are written to stay in step.
    sim.Settings.SetIndex(id, i);
    sim.SetDebugVisMode(i);
}

// ---------------------------------------------------------------------------------------------------
// Binding

void BindVisShaders(TModPaintSim& sim) {
    // The handlers keep this raw pointer, so the module has to outlive its components. Handlers
    // that take no module capture nothing.
    TModPaintSim* p = &sim;
    sim.SetApplyHandler("ShPaintVisApply", [p](TGLSLShader& s) { PaintVisApply(*p, s); });
    sim.SetApplyHandler("ShPaintVisSApply", [p](TGLSLShader& s) { PaintVisSApply(*p, s); });
    sim.SetApplyHandler("ShPaintVisCacheSApply", [p](TGLSLShader& s) { PaintVisSApply(*p, s); });
    sim.SetApplyHandler("ShPaintVisOilApply", [](TGLSLShader& s) { PaintVisOilApply(s); });
    sim.SetApplyHandler("ShPaintVis_DebugApply", [p](TGLSLShader& s) { PaintVisDebugApply(*p, s); });
    sim.SetApplyHandler("ShLayerThumbApply", [p](TGLSLShader& s) { LayerThumbApply(*p, s); });
    sim.SetApplyHandler("ShNewStrokeRenderApply", [p](TGLSLShader& s) { NewStrokeRenderApply(*p, s); });
    sim.SetApplyHandler("ShNewStrokeRenderSApply", [p](TGLSLShader& s) { NewStrokeRenderSApply(*p, s); });
    sim.SetApplyHandler("ShSuminagashiApply", [p](TGLSLShader& s) { SuminagashiApply(*p, s); });
    sim.SetApplyHandler("ShTuftVisApply", [p](TGLSLShader& s) { TuftVisApply(*p, s); });
    sim.SetApplyHandler("ShTuftSimpleApply", [p](TGLSLShader& s) { TuftSimpleApply(*p, s); });
    sim.SetApplyHandler("ShTuftShadowApply", [](TGLSLShader& s) { TuftShadowApply(s); });
    sim.SetApplyHandler("ShTuftLoadingColorApply", [p](TGLSLShader& s) { TuftLoadingColorApply(*p, s); });
    sim.SetApplyHandler("ShTuftLoadingWaterApply", [](TGLSLShader& s) { TuftLoadingWaterApply(s); });
    sim.SetApplyHandler("ShHandleWaterVisApply", [](TGLSLShader& s) { HandleWaterVisApply(s); });
    sim.SetApplyHandler("ShSFXVisApply", [p](TGLSLShader& s) { SFXVisApply(*p, s); });
    sim.SetApplyHandler("ShTexVisApplyEx", [p](TGLSLShader& s) { TexVisApplyEx(*p, s); });
    // Set on the component itself, as the counterpart of the handler above: without it the
    // inspected texture would keep the nearest filter after being shown.
    sim.Sh("ShTexVis").OnUnApply = [p](TGLSLShader&) { TexVisUnApply(*p); };
    sim.SetApplyHandler("ShThumbMoistureApply", [](TGLSLShader& s) { ThumbMoistureApply(s); });
    sim.SetApplyHandler("ShEyedropperSampleApply", [](TGLSLShader& s) { EyedropperSampleApply(s); });
    sim.SetApplyHandler("ShCacheCompositeSApply", [p](TGLSLShader& s) { CacheCompositeSApply(*p, s); });

    // The oil display and the lite layer display have no program in the start-up table.
    struct TProgram {
        const char* Component;
        const char* VP;
        const char* FP;
    };
    for (const TProgram& b : {TProgram{"ShPaintVisOil", "LayerRender.vp", "PaintVisOil.fp"},
                              TProgram{"ShLayerThumb", "PaintVis.vp", "PaintVisCacheS.fp"}}) {
        TGLSLShader& s = sim.Sh(b.Component);
        // A component that already has a program keeps it, so binding a second time does not load
        // it again.
        if (s.VertexProgram().empty()) LoadShaderPrograms(s, b.VP, b.FP);
    }
    // Components that start disabled are enabled once they have a program and a handler.
    for (const char* n : {"ShPaintVis", "ShPaintVis_Debug", "ShPaintVisS", "ShPaintVisOil",
                          "ShPaintVisCacheS", "ShLayerThumb", "ShThumbMoisture", "ShSFXVis", "ShTexVis",
                          "ShTuftVis", "ShTuftShadow", "ShTuftLoadingColor", "ShTuftLoadingWater",
                          "ShHandleWaterVis", "ShEyedropperSample", "ShCacheCompositeS"}) {
        TGLSLShader& s = sim.Sh(n);
        // This has to follow the loading above, since a component still without a program is
        // passed over. Components that are bound here but not listed, such as ShSuminagashi or
        // ShTuftSimple, keep the state they had.
        if (!s.VertexProgram().empty()) s.Enabled = true;
    }
}

void SetDisplayDryTouch(TGLSLShader& s, TModPaintSim& sim) {
    // Gives programs outside this unit the same dry-touch values as the paint display, wet trim
    // included. Without a layer manager the mask is skipped, but the uniforms are still sent.
    if (TLayerManager* lm = LM()) s.SetTexture("uDryMaskMap", Ping(lm->ActiveMLPPSet().DryPaint, "DryMaskMap"));
    SetDryTouch(s, sim, PaperRemap(sim), true);
}

} // namespace lw
