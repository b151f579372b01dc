// Fluid passes of the simulation module: renderer callbacks and shader apply handlers.
#include "uSimFlowPasses.h"
#include "uFlowProbe.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "GLMatLibPingPong.h"
#include "uGLFBORenderer.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uPaintSim.h"
#include "uSDFGenerator.h"
#include "uPaper.h"
#include "uPanelValues.h"
#include "uSettingsModel.h"
#include "uSimWetArea.h"

namespace lw {

namespace {
TGLTexture& Ping(TGLMatLibPingPong& set, const char* name) { return *set.PingTex(set.IndexOf(name)); }
TGLTexture& Pong(TGLMatLibPingPong& set, const char* name) { return *set.PongTex(set.IndexOf(name)); }
} // namespace

TSimFlowPasses::TSimFlowPasses(TModPaintSim& sim) : FSim(sim) {}

TSimFlowPasses::~TSimFlowPasses() {
    for (TGLFBORenderer* r : {&FSim.FBOWetMaskUpdate, &FSim.FBOLBMUpdate, &FSim.FBOColorUpdate, &FSim.FBOAdvectPass1,
                              &FSim.FBOAdvectPass2, &FSim.FBOConvertFormat}) {
        r->OnBeforeRender = nullptr;
        r->OnSetTextureTargets = nullptr;
        r->OnAfterRender = nullptr;
    }
    for (const char* h : {"ShMaskEvolveApply", "ShMaskEvolveSApply", "ShMaskDepositApply", "ShLBMFlowApply",
                          "ShLBMDepositApply", "ShColorFlowApply", "ShColorFlow1Apply", "ShColorFlow1ExApply",
                          "ShColorFlow2Apply", "ShColorFlow2ExApply", "ShColorDepositApply",
                          "ShStainTakeApply", "ShWetAreaReduceApply", "ShFlowGrainApply"})
        FSim.SetApplyHandler(h, nullptr);
}

TActiveLayerMLPPSet TSimFlowPasses::Set() const {
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    return Paper->LayerManager->ActiveMLPPSet();
}

float TSimFlowPasses::Setting(TSettingId id) const {
    return FSim.Settings.Float(id);
}

bool TSimFlowPasses::SettingOn(TSettingId id) const {
    return FSim.Settings.Bool(id);
}

float TSimFlowPasses::FlowMultiplier() const {
    if (Host.FlowVectorMultiplier) return Host.FlowVectorMultiplier();
    return GetFlowVectorMultipler(FSim.Settings);
}

void TSimFlowPasses::ApplyScissor(TGLFBORenderer& r, TDim2D target) {
    if (Host.ApplyScissorBox) Host.ApplyScissorBox(r);
    else r.DisableScissor();
    FScissored = r.ScissorEnabled();
    if (!FScissored) return;
    const TDim2D paint = Paper->PaintSimDimensons.GetPaintMapDim();
    const TGLScissorBox& b = r.ScissorBox();
    TRectRegion region;
    if (r.ScissorRects().empty()) region.Set({b.X, b.Y, b.X + b.Width, b.Y + b.Height});
    else
        for (const TMyRect& q : r.ScissorRects())
            region.Add(q);
    if (!(target == paint) && paint.Width > 0 && paint.Height > 0) {
        // The lattice can be smaller than the paint map: the region covers every texel it touches.
        region = region.Scaled(static_cast<double>(target.Width) / paint.Width,
                               static_cast<double>(target.Height) / paint.Height, {0, 0, target.Width, target.Height});
        r.SetScissorRects(region.Rects());
    }
    FScissorRegion = std::move(region);
}

TSimFlowPasses::TPongState& TSimFlowPasses::PongState(TGLMatLibPingPong& set, int i) {
    return FPongStates[{&set, i}];
}

void TSimFlowPasses::PreparePong(TGLFBORenderer& r, TGLMatLibPingPong& set, const char* name) {
    if (!FScissored) return;
    const int first = name ? set.IndexOf(name) : 0;
    const int last = name ? first : set.TextureCount() - 1;
    bool copied = false;
    for (int i = first; i <= last; ++i) {
        TPongState& st = PongState(set, i);
        TGLTexture& ping = *set.PingTex(i);
        // Not flipped here last (or by someone else since): nothing is known of pong.
        const bool known = st.Ping == &ping && st.Flips == set.FlipCount(i);
        if (!known) {
            TexOp->CopyTexture(*set.PongTex(i), ping, false);
            copied = true;
        } else {
            // The region shrank: where it was, pong is a frame behind.
            for (const TMyRect& q : st.Stale.Rects())
                if (!FScissorRegion.Covers(q)) {
                    TexOp->CopyTexture(*set.PongTex(i), ping, q);
                    copied = true;
                }
        }
        st.Stale.Clear();
    }
    // The copies drew through their own frame buffer: set the pass's scissor again.
    if (copied) r.ReapplyScissor();
}

void TSimFlowPasses::Commit(TGLMatLibPingPong& set, const char* name) {
    if (name) set.Flip(name);
    else set.Flip();
    const int first = name ? set.IndexOf(name) : 0;
    const int last = name ? first : set.TextureCount() - 1;
    for (int i = first; i <= last; ++i) {
        // Pong now holds the frame before this pass: inside the box it differs from ping, outside it
        // (PreparePong made them equal there) it does not.
        TPongState& st = PongState(set, i);
        st.Ping = set.PingTex(i);
        st.Flips = set.FlipCount(i);
        st.Stale = FScissored ? FScissorRegion : TRectRegion({0, 0, set.PingTex(i)->Width(), set.PingTex(i)->Height()});
    }
}

// ---------------------------------------------------------------------------------------------------
// Value groups

glm::vec2 TSimFlowPasses::PixelPitch() const {
    const TDim2D d = Paper->PaintSimDimensons.GetPaintMapDim();
    return {1.0f / static_cast<float>(d.Width), 1.0f / static_cast<float>(d.Height)};
}

glm::vec4 TSimFlowPasses::LatticePitch() const {
    const TDim2D l = Paper->PaintSimDimensons.GetLBMDim();
    const TDim2D m = Paper->PaintSimDimensons.GetDryMaskDim();
    return {1.0f / static_cast<float>(l.Width), 1.0f / static_cast<float>(l.Height), 1.0f / static_cast<float>(m.Width),
            1.0f / static_cast<float>(m.Height)};
}

glm::vec2 TSimFlowPasses::Evaporation(float addend) const {
    const float fps = Host.FramesPerSecond ? Host.FramesPerSecond() : 0.0f;
    return {PaperDryerEvaporationValue(DryingState(), Paper->Evaporation.Surface, fps),
            Paper->Evaporation.Boundary + addend};
}

glm::vec3 TSimFlowPasses::Gravity() const {
    const TFlowGravity& FlowGravity = FSim.FlowGravity;
    if (FlowGravity.IsZero()) return {0.0f, 0.0f, TFlowGravity::GetStrength()};
    const glm::vec2 v = FlowGravity.GetVector();
    return {v.x, v.y, TFlowGravity::GetStrength()};
}

float TSimFlowPasses::LockState() const {
    if (WetAreaLock() <= 0) return 0.0f;
    return Host.CtrlPressed && Host.CtrlPressed() ? 1.0f : 2.0f;
}

float TSimFlowPasses::SeepDegreeDryStroke() const {
    return WetAreaLock() > 0 ? -1.0f : Paper->ColorSeepDegreeDryStroke();
}

glm::vec2 TSimFlowPasses::SlowFramePair(bool slow) const {
    return {slow ? Setting(TSettingsCtl::FrameSlider_WetMask_Sync_Thres) : 10.0f,
            Setting(TSettingsCtl::FrameSlider_WetMask_Sync_F0_Multiplier)};
}

glm::vec4 TSimFlowPasses::Hindrance() const {
    // The panel's hindrance base is cubed from its slider (b / 3)^3.
    const float b = Setting(TPaperMatCtl::FrameSlider_Hindrance_Base) / 3.0f;
    return {b * b * b, Setting(TPaperMatCtl::FrameSlider_Hindrance_Disorder),
            Setting(TPaperMatCtl::FrameSlider_Hindrance_Upper_Limit),
            Setting(TPaperMatCtl::FrameSlider_Hindrance_Pigment)};
}

glm::vec3 TSimFlowPasses::StainVector() const {
    const float v = Setting(TLayersCtl::FrameImageSlider_Stain_fr_Bottom);
    const bool pusher = Host.BrushPusherMode && Host.BrushPusherMode();
    if (v == 0.0f || pusher) return glm::vec3(0.0f);
    return {v * 0.0045f + 0.0005f, Setting(TSettingsCtl::FrameSlider_Stain_Src_Multiplier),
            Setting(TSettingsCtl::FrameSlider_Stain_DryMask_Thres)};
}

glm::vec2 TSimFlowPasses::PatchVector() const {
    const int spin = static_cast<int>(Setting(TSettingsCtl::SpinEdit_PatchIndex));
    const int p = spin > 0 ? spin : (FrameCount() / 2) % 8 + 1;
    return {SettingOn(TSettingsCtl::CheckBox_PatchEdgeColor) ? 1.0f : 0.0f, static_cast<float>(p) * 0.001f};
}

float TSimFlowPasses::EdgeDrift() const {
    // Full strength from the default rim evaporation up; none while the rim does not evaporate.
    const float rim = Paper->Evaporation.Boundary;
    return 0.16f * std::clamp(rim / 0.005f, 0.0f, 1.0f);
}

int TSimFlowPasses::AggregateUpdateFlag() const {
    if (Host.BrushPusherMode && Host.BrushPusherMode()) return SettingOn(TSettingsCtl::CheckBox_PusherUpdatesAggre) ? 1 : 0;
    // A frequency below 1 counts as 1.
    const int freq = std::max(1, static_cast<int>(std::nearbyint(Setting(TSettingsCtl::FrameSlider_Aggre_Update_Frequency))));
    return FrameCount() % freq == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Program choices

bool TSimFlowPasses::UseMaskEvolveEx() const {
    const TDryingState ds = DryingState();
    return EraserOrAdjuster() || (Host.SlowFrame && Host.SlowFrame()) || FSim.FFixMaskValues > 0 || SFXActive() ||
           ds == dsDryCompletely || ds == dsWetWholePaper || WetAreaLock() > 0 || FSim.FRemoveLaidPureWater ||
           FSim.FRecoverWetMask;
}

bool TSimFlowPasses::UseLBMFlowEx() const {
    const TDryingState ds = DryingState();
    return EraserOrAdjuster() || FSim.FRestoreWater || (Host.BrushPusherMode && Host.BrushPusherMode()) ||
           SFXActive() || ds == dsDryCompletely || ds == dsWetWholePaper;
}

bool TSimFlowPasses::UseColorFlow1Ex() const { return FlowMultiplier() > 1.0f; }

bool TSimFlowPasses::UseColorFlow2Ex() const {
    return EraserOrAdjuster() || FlowMultiplier() > 1.0f || SFXActive() || WetAreaLock() > 0;
}

// ---------------------------------------------------------------------------------------------------
// Renderers

void TSimFlowPasses::Bind() {
    BindRenderers();
    BindHandlers();
}

void TSimFlowPasses::BindRenderers() {
    TModPaintSim& m = FSim;

    m.FBOWetMaskUpdate.OnBeforeRender = [this](TGLFBORenderer& r) {
        TModPaintSim& s = FSim;
        TGLSLShader* paper = s.LiteMode() ? &s.Sh("ShMaskEvolveS")
                                          : (UseMaskEvolveEx() ? &s.Sh("ShMaskEvolveEx") : &s.Sh("ShMaskEvolve"));
        s.SetSimShaders(paper, &s.Sh("ShMaskDeposit"), bcBlock);
        r.SetSize(Paper->PaintSimDimensons.GetPaintMapDim());
        ApplyScissor(r, Paper->PaintSimDimensons.GetPaintMapDim());
        // FlowGrain drew through its own frame buffer: set the pass's scissor again.
        if (!s.LiteMode() && RefreshFlowGrain() && FScissored) r.ReapplyScissor();
        PreparePong(r, *Set().WetMask, s.LiteMode() ? "MaskMap" : nullptr);
        // The lite water carries the ink along.
        if (s.LiteMode()) PreparePong(r, *Set().PaintMap, "PaintMap");
        FFlowNbrFrom = {};
        FFlowNbrWrite = !s.LiteMode() && PrepareFlowNbr() != nullptr;
    };
    m.FBOWetMaskUpdate.OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) {
        const TActiveLayerMLPPSet set = Set();
        t.push_back(&Pong(*set.WetMask, "MaskMap"));
        t.push_back(FSim.LiteMode() ? &Pong(*set.PaintMap, "PaintMap") : &FSim.Tex("MLWetMask2", "SeepMap"));
        if (FFlowNbrWrite) t.push_back(FFlowNbr.get());
    };
    m.FBOWetMaskUpdate.OnAfterRender = [this](TGLFBORenderer& r) {
        const TActiveLayerMLPPSet set = Set();
        Commit(*set.WetMask, FSim.LiteMode() ? "MaskMap" : nullptr);
        if (FSim.LiteMode()) Commit(*set.PaintMap, "PaintMap");
        if (FFlowNbrWrite) {
            const TGLTexture& mask = Ping(*set.WetMask, "MaskMap");
            const TGLTexture& depth = Ping(*set.LBM, "Dist0Map");
            FFlowNbrFrom = {&mask, mask.WriteCount(), &depth, depth.WriteCount()};
        }
        FFlowNbrWrite = false;
        r.DisableScissor();
    };

    m.FBOLBMUpdate.BackgroundColor = glm::vec4(0.0f);
    m.FBOLBMUpdate.OnBeforeRender = [this](TGLFBORenderer& r) {
        TModPaintSim& s = FSim;
        FFlowNbrRead = FlowNbrCurrent();
        // The lattice at the wet mask's size (LBMRatio 1) reads the mask at its own texel.
        const char* twin = FFlowNbrRead ? "N" : LatticeIsMaskSize() ? "S" : "";
        s.SetSimShaders(&s.Sh(std::string(UseLBMFlowEx() ? "ShLBMFlowEx" : "ShLBMFlow") + twin), nullptr, bcNone);
        r.SetSize(Paper->PaintSimDimensons.GetLBMDim());
        ApplyScissor(r, Paper->PaintSimDimensons.GetLBMDim());
        PreparePong(r, *Set().LBM, nullptr);
    };
    m.FBOLBMUpdate.OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) {
        TGLMatLibPingPong& lbm = *Set().LBM;
        for (const char* n : {"AggreMap", "Dist0Map", "Dist1Map", "Dist2Map"}) t.push_back(&Pong(lbm, n));
    };
    m.FBOLBMUpdate.OnAfterRender = [this](TGLFBORenderer& r) {
        Commit(*Set().LBM, nullptr);
        FFlowNbrRead = false;
        r.DisableScissor();
    };

    m.FBOColorUpdate.OnBeforeRender = [this](TGLFBORenderer& r) {
        TModPaintSim& s = FSim;
        s.SetSimShaders(&s.Sh("ShColorFlow"), &s.Sh("ShColorDeposit"), bcNone);
        Ping(*Set().LBM, "Dist0Map").SetMagFilter(maNearest);
        r.SetSize(Paper->PaintSimDimensons.GetPaintMapDim());
        ApplyScissor(r, Paper->PaintSimDimensons.GetPaintMapDim());
        PreparePong(r, *Set().PaintMap, nullptr);
    };
    m.FBOColorUpdate.OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) {
        Set().PaintMap->GetPongTextures(t);
    };
    m.FBOColorUpdate.OnAfterRender = [this](TGLFBORenderer& r) {
        const TActiveLayerMLPPSet set = Set();
        Commit(*set.PaintMap, nullptr);
        // After the flip the map read above is the pong side of the LBM set: both are reset.
        for (int side = 0; side < 2; ++side) {
            TGLTexture& d0 = side == 0 ? Ping(*set.LBM, "Dist0Map") : Pong(*set.LBM, "Dist0Map");
            d0.SetMagFilter(maLinear);
        }
        r.DisableScissor();
    };

    m.FBOAdvectPass1.OnBeforeRender = [this](TGLFBORenderer& r) {
        TModPaintSim& s = FSim;
        // The paper's height over each paint texel (granulation) comes from FlowGrain; made here
        // too, since the wet-mask pass does not make it in lite mode. Before the scissor: FlowGrain
        // draws through its own frame buffer.
        RefreshFlowGrain();
        s.SetSimShaders(UseColorFlow1Ex() ? &s.Sh("ShColorFlow1Ex") : &s.Sh("ShColorFlow1"), &s.Sh("ShColorDeposit"),
                        bcNone);
        const TDim2D paint = Paper->PaintSimDimensons.GetPaintMapDim();
        ApplyScissor(r, paint);
        if (FScissored) {
            // The second pass reads the first's targets one texel beyond its own region: they are
            // written there too (neither is a ping-pong pair, so writing more leaves nothing stale).
            TRectRegion w = FScissorRegion;
            w.Widen(1, {0, 0, paint.Width, paint.Height});
            r.SetScissorRects(w.Rects());
        }
    };
    m.FBOAdvectPass1.OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) {
        t.push_back(&FSim.Tex("MLPaintMap2", "PaintMapBar"));
        t.push_back(&FlowAux());
    };

    m.FBOAdvectPass2.OnBeforeRender = [this](TGLFBORenderer& r) {
        TModPaintSim& s = FSim;
        // Without a stain the NoStain twins compute the same with the stain's code left out.
        const bool stain = StainVector().x > 0.0f;
        const char* paper = UseColorFlow2Ex() ? (stain ? "ShColorFlow2Ex" : "ShColorFlow2ExNoStain")
                                              : (stain ? "ShColorFlow2" : "ShColorFlow2NoStain");
        s.SetSimShaders(&s.Sh(paper), &s.Sh("ShColorDeposit"), bcNone);
        r.SetSize(Paper->PaintSimDimensons.GetPaintMapDim());
        ApplyScissor(r, Paper->PaintSimDimensons.GetPaintMapDim());
        PreparePong(r, *Set().PaintMap, "PaintMap");
    };
    m.FBOAdvectPass2.OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) {
        t.push_back(&Pong(*Set().PaintMap, "PaintMap"));
    };
    m.FBOAdvectPass2.OnAfterRender = [this](TGLFBORenderer& r) {
        Commit(*Set().PaintMap, "PaintMap");
        r.DisableScissor();
        // Here, however the pass was rendered (the stepper renders it alone): what the water took
        // from the settled paint must leave it in the same frame.
        if (StainVector().x > 0.0f) TakeStain();
    };

    m.FBOConvertFormat.OnBeforeRender = [this](TGLFBORenderer&) {
        FSim.SetSimShaders(&FSim.Sh("ShConvertFormat"), nullptr, bcNone);
    };
    m.FBOConvertFormat.OnSetTextureTargets = [](TGLFBORenderer&, TGLTextureArray& t) {
        const TFormatConverter& c = PassInputOrDefault<TFormatConverter>();
        if (!c.FConvertFormatTarget.empty() && c.FConvertFormatTarget[0]) t.push_back(c.FConvertFormatTarget[0]);
    };
}

TGLTexture& TSimFlowPasses::FlowAux() {
    if (!FFlowAux) FFlowAux = std::make_unique<TGLTexture>();
    // 8 bits while every map it copies has 8 (the program's maps always do; the paper's height, a mean
    // of 8-bit texels when the height field is larger than the paint map, is kept to the nearest
    // 8-bit step); a height field of another format is copied in 32-bit floats.
    bool bytes = true;
    for (const TGLTexture* t : {&FSim.Tex("MLInput", "PaperHeightField"), &ActiveDistanceMap(FSim),
                                &FSim.Tex("MLWetMask2", "SeepMap")})
        bytes = bytes && t->Format() == tfRGBA;
    const TGLTextureFormat f = bytes ? tfRGBA : tfRGBAFloat32;
    if (FFlowAux->Format() != f) FFlowAux->SetFormat(f);
    return *FFlowAux;
}

bool TSimFlowPasses::RefreshFlowGrain() {
    TGLTexture& height = FSim.Tex("MLInput", "PaperHeightField");
    TGLTexture& disorder = FSim.Tex("MLInput", "DisorderMap");
    const TDim2D mask = Paper->PaintSimDimensons.GetPaintMapDim();
    const glm::vec2 alum = DisorderTexelAt(TPaperMatCtl::FrameSlider_DisorderMap_Scale);
    const glm::vec2 pin = DisorderTexelAt(TPaperMatCtl::FrameSlider_PinningTextureScale);
    // Everything the program's result depends on: the two maps (which texture, its content, size and
    // filter), the mask's size and the two scales.
    std::vector<double> key;
    for (TGLTexture* t : {&height, &disorder})
        key.insert(key.end(), {static_cast<double>(reinterpret_cast<uintptr_t>(t)), static_cast<double>(t->GLHandle()),
                               static_cast<double>(t->WriteCount()), static_cast<double>(t->Width()),
                               static_cast<double>(t->Height()), static_cast<double>(t->MinFilter()),
                               static_cast<double>(t->MagFilter())});
    key.insert(key.end(), {static_cast<double>(mask.Width), static_cast<double>(mask.Height), alum.x, alum.y, pin.x, pin.y});
    if (FFlowGrain && key == FFlowGrainKey) return false;
    if (!FFlowGrain) {
        FFlowGrain = std::make_unique<TGLTexture>();
        FFlowGrain->SetFormat(tfRGBAFloat32);
    }
    FFlowGrain->SetBlankSize(mask);
    TexOp->ProcessTexture(*FFlowGrain, FSim.Sh("ShFlowGrain"), false);
    FFlowGrainKey = std::move(key);
    return true;
}

TGLTexture* TSimFlowPasses::PrepareFlowNbr() {
    const TActiveLayerMLPPSet set = Set();
    if (!set.WetMask || !set.LBM) return nullptr;
    const TDim2D mask = Paper->PaintSimDimensons.GetPaintMapDim();
    // Written only where the pass runs: the flow pass reads every texel's neighbours.
    if (!LatticeIsMaskSize() || !(Ping(*set.WetMask, "MaskMap").Dim() == mask) ||
        (FScissored && !(FScissorRegion == TRectRegion({0, 0, mask.Width, mask.Height}))))
        return nullptr;
    // g and b must round as MaskMap's r and a do, and r must hold the depth exactly.
    const TGLTextureFormat f = Ping(*set.WetMask, "MaskMap").Format();
    const TGLTextureFormat depth = Ping(*set.LBM, "Dist0Map").Format();
    if ((f != tfRGBAFloat16 && f != tfRGBAFloat32) || (depth != f && depth != tfRGBAFloat16)) return nullptr;
    if (!FFlowNbr) FFlowNbr = std::make_unique<TGLTexture>();
    FFlowNbr->SetFormat(f);
    FFlowNbr->SetBlankSize(mask);
    return FFlowNbr.get();
}

bool TSimFlowPasses::FlowNbrCurrent() const {
    const TActiveLayerMLPPSet set = Set();
    if (!FFlowNbr || !FFlowNbrFrom.Mask || !set.WetMask || !set.LBM) return false;
    const TGLTexture& mask = Ping(*set.WetMask, "MaskMap");
    const TGLTexture& depth = Ping(*set.LBM, "Dist0Map");
    return &mask == FFlowNbrFrom.Mask && mask.WriteCount() == FFlowNbrFrom.MaskWrites &&
           &depth == FFlowNbrFrom.Depth && depth.WriteCount() == FFlowNbrFrom.DepthWrites &&
           FFlowNbr->Dim() == depth.Dim() && LatticeIsMaskSize();
}

bool TSimFlowPasses::LatticeIsMaskSize() const {
    const TActiveLayerMLPPSet set = Set();
    return set.WetMask && set.LBM && Ping(*set.WetMask, "MaskMap").Dim() == Ping(*set.LBM, "Dist0Map").Dim();
}

void TSimFlowPasses::ShFlowGrainApply(TGLSLShader& s) {
    // Bound as the evolution bound them: the disorder map with its own filter, the height field nearest.
    s.SetTexture("uDisorderMap", FSim.Tex("MLInput", "DisorderMap"));
    s.SetTextureNearest("uPaperHeight", FSim.Tex("MLInput", "PaperHeightField"));
    s.SetUniform("uDisorderTexel", DisorderTexelAt(TPaperMatCtl::FrameSlider_DisorderMap_Scale));
    s.SetUniform("uPinningTexel", DisorderTexelAt(TPaperMatCtl::FrameSlider_PinningTextureScale));
    const TDim2D mask = Paper->PaintSimDimensons.GetPaintMapDim();
    s.SetUniform("uMaskSize", glm::vec2(static_cast<float>(mask.Width), static_cast<float>(mask.Height)));
}

void TSimFlowPasses::RenderWetMaskUpdate() { FSim.FBOWetMaskUpdate.Render(); }

void TSimFlowPasses::RenderColorAdvection() {
    if (Scheme() == 0) {
        FSim.FBOColorUpdate.Render();
    } else {
        FSim.FBOAdvectPass1.Render();
        FSim.FBOAdvectPass2.Render(); // and the stain's settled side
    }
}

void TSimFlowPasses::TakeStain() {
    // What the colour pass's stain term gave the water leaves the settled paint (StainTake.glsl).
    TGLMatLibPingPong& dry = *Set().DryPaint;
    TGLTexture& pong = Pong(dry, "DryPaintMap");
    if (!FScissored) {
        TexOp->ProcessTexture(pong, FSim.Sh("ShStainTake"), false);
        dry.CopyPongToPing("DryPaintMap");
        return;
    }
    // Only water takes a stain, and there is none outside the colour pass's region: the settled
    // texels under it (one more each way, whatever the rounding), drawn into pong and copied back,
    // so that ping and pong stay alike outside as the whole pass and copy left them.
    const TDim2D paint = Paper->PaintSimDimensons.GetPaintMapDim();
    const TMyRect map{0, 0, pong.Width(), pong.Height()};
    TRectRegion under = FScissorRegion.Scaled(static_cast<double>(pong.Width()) / paint.Width,
                                              static_cast<double>(pong.Height()) / paint.Height, map);
    under.Widen(1, map);
    if (under.Empty()) return;
    {
        struct TOff {
            ~TOff() { TexOp->DisableScissor(); }
        } off;
        TexOp->SetScissorRects(under.Rects());
        TexOp->ProcessTexture(pong, FSim.Sh("ShStainTake"), false);
    }
    for (const TMyRect& r : under.Rects())
        TexOp->CopyTexture(Ping(dry, "DryPaintMap"), pong, r);
}

void TSimFlowPasses::ShStainTakeApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Set();
    s.SetTexture("uDryPaintMap", Ping(*set.DryPaint, "DryPaintMap"));
    s.SetTexture("uDryMaskMap", Ping(*set.DryPaint, "DryMaskMap"));
    s.SetTexture("uDist0Map", Ping(*set.LBM, "Dist0Map"));
    const TDim2D d = Paper->PaintSimDimensons.GetPaintMapDim();
    s.SetUniform("uPaintSize", glm::vec2(static_cast<float>(d.Width), static_cast<float>(d.Height)));
    s.SetUniform("uStain", StainVector());
}

// ---------------------------------------------------------------------------------------------------
// The wet area's measurement

namespace {
// Up to two rounds: 4 x 4 texels, then 8 x 8 of those (as WetAreaReduce.fp reads them). A first
// round of at most kReduceReadBack texels is read back as it is.
constexpr int kReduceFirst = 4;
constexpr int kReduceSecond = 8;
constexpr int kReduceReadBack = 64 * 64;
} // namespace

void TSimFlowPasses::ShWetAreaReduceApply(TGLSLShader& s) {
    if (FReduceMap) s.SetTexture("uMap", *FReduceMap);
    s.SetUniform("uMode", FReduceMode);
    s.SetUniform("uBlock", FReduceMode == 2 ? kReduceSecond : kReduceFirst);
    s.SetUniform("uSubBlock", kReduceFirst);
    s.SetUniform("uArea",
                 glm::vec4(static_cast<float>(FReduceRect.Left), static_cast<float>(FReduceRect.Top),
                           static_cast<float>(FReduceRect.Right), static_cast<float>(FReduceRect.Bottom)));
}

TSimFlowPasses::TReduction TSimFlowPasses::StartReduction(TGLTexture& map, int mode, TDim2D paint,
                                                          const TMyRect* within, int slot) {
    TReduction red;
    const int w = map.Width(), h = map.Height();
    if (w <= 0 || h <= 0 || paint.Width <= 0 || paint.Height <= 0) return red;
    // Paint texels to this map's texels (the lattice can be smaller): every texel the rectangle touches.
    const double sx = static_cast<double>(paint.Width) / w, sy = static_cast<double>(paint.Height) / h;
    TMyRect area{0, 0, w, h};
    if (within) {
        area = {std::max(0, static_cast<int32_t>(std::floor(within->Left / sx))),
                std::max(0, static_cast<int32_t>(std::floor(within->Top / sy))),
                std::min(w, static_cast<int32_t>(std::ceil(within->Right / sx))),
                std::min(h, static_cast<int32_t>(std::ceil(within->Bottom / sy)))};
        if (area.Right <= area.Left || area.Bottom <= area.Top) return red;
    }
    auto round = [this, slot](TGLTexture& src, int m, int block, const TMyRect& r) -> TGLTexture& {
        TGLTexture& dst = *FReduceTarget[2 * slot + (m == 2 ? 1 : 0)];
        dst.SetBlankSize((r.Width() + block - 1) / block, (r.Height() + block - 1) / block);
        FReduceMap = &src;
        FReduceMode = m;
        FReduceRect = r;
        TexOp->ProcessTexture(dst, FSim.Sh("ShWetAreaReduce"), false);
        FReduceMap = nullptr;
        return dst;
    };
    for (auto& t : FReduceTarget)
        if (!t) {
            t = std::make_unique<TGLTexture>();
            t->SetFormat(tfRGBAFloat16);
        }
    red.Last = &round(map, mode, kReduceFirst, area);
    red.Block = kReduceFirst;
    if (red.Last->Width() * red.Last->Height() > kReduceReadBack) {
        red.Last = &round(*red.Last, 2, kReduceSecond, {0, 0, red.Last->Width(), red.Last->Height()});
        red.Block = kReduceFirst * kReduceSecond;
    }
    red.Area = area;
    red.ScaleX = sx;
    red.ScaleY = sy;
    return red;
}

void TSimFlowPasses::FinishReduction(const TReduction& red, std::vector<TMyRect>& blocks) {
    if (!red.Last) return;
    const int bw = red.Last->Width(), bh = red.Last->Height();
    std::vector<float> t(static_cast<size_t>(bw) * bh * 4);
    red.Last->ReadImage(ttFloat, t.data(), t.size() * sizeof(float));
    ++FMeasureRounds;
    // Texels of a smaller map cover several paint texels.
    const double sx = red.ScaleX, sy = red.ScaleY;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const float* b = t.data() + (static_cast<size_t>(by) * bw + bx) * 4;
            if (b[2] <= 0.0f) continue; // right + 1 is 0 only where nothing is wet
            const int ox = red.Area.Left + bx * red.Block, oy = red.Area.Top + by * red.Block;
            const int x0 = ox + static_cast<int>(b[0]), y0 = oy + static_cast<int>(b[1]);
            const int x1 = ox + static_cast<int>(b[2]), y1 = oy + static_cast<int>(b[3]);
            if (x1 <= x0 || y1 <= y0) continue;
            blocks.push_back({static_cast<int32_t>(std::floor(x0 * sx)), static_cast<int32_t>(std::floor(y0 * sy)),
                              static_cast<int32_t>(std::ceil(x1 * sx)), static_cast<int32_t>(std::ceil(y1 * sy))});
        }
}

TRectRegion TSimFlowPasses::MeasureWetArea(const TMyRect* within) {
    const TActiveLayerMLPPSet set = Set();
    const TDim2D paint = Paper->PaintSimDimensons.GetPaintMapDim();
    // Both maps are reduced before the first read-back: it waits once for both.
    TReduction mask, water;
    if (set.WetMask) mask = StartReduction(Ping(*set.WetMask, "MaskMap"), 0, paint, within, 0);
    if (set.LBM) water = StartReduction(Ping(*set.LBM, "Dist0Map"), 1, paint, within, 1);
    std::vector<TMyRect> blocks;
    FinishReduction(mask, blocks);
    FinishReduction(water, blocks);
    return GroupWetBlocks(blocks, paint);
}

void TSimFlowPasses::RenderLBMUpdate() { FSim.FBOLBMUpdate.Render(); }

void TSimFlowPasses::RenderFluidPasses() {
    RenderWetMaskUpdate();
    RenderColorAdvection();
    RenderLBMUpdate();
}

// ---------------------------------------------------------------------------------------------------
// Apply handlers

void TSimFlowPasses::BindHandlers() {
    auto bind = [this](const char* name, void (TSimFlowPasses::*fn)(TGLSLShader&)) {
        FSim.SetApplyHandler(name, [this, fn](TGLSLShader& s) { (this->*fn)(s); });
    };
    bind("ShMaskEvolveApply", &TSimFlowPasses::ShMaskEvolveApply);
    bind("ShMaskEvolveSApply", &TSimFlowPasses::ShMaskEvolveSApply);
    bind("ShMaskDepositApply", &TSimFlowPasses::ShMaskDepositApply);
    bind("ShLBMFlowApply", &TSimFlowPasses::ShLBMFlowApply);
    bind("ShLBMDepositApply", &TSimFlowPasses::ShLBMDepositApply);
    bind("ShColorFlowApply", &TSimFlowPasses::ShColorFlowApply);
    bind("ShColorFlow1Apply", &TSimFlowPasses::ShColorFlow1Apply);
    bind("ShColorFlow1ExApply", &TSimFlowPasses::ShColorFlow1ExApply);
    bind("ShColorFlow2Apply", &TSimFlowPasses::ShColorFlow2Apply);
    bind("ShColorFlow2ExApply", &TSimFlowPasses::ShColorFlow2ExApply);
    bind("ShColorDepositApply", &TSimFlowPasses::ShColorDepositApply);
    bind("ShStainTakeApply", &TSimFlowPasses::ShStainTakeApply);
    bind("ShWetAreaReduceApply", &TSimFlowPasses::ShWetAreaReduceApply);
    bind("ShFlowGrainApply", &TSimFlowPasses::ShFlowGrainApply);
}

namespace {
// Paper coordinates to disorder-map coordinates at a scale (GetDisorderScaledTexel of the paint size).
glm::vec2 DisorderTexel(TModPaintSim& sim, float scale) {
    const TDim2D d = Paper->PaintSimDimensons.GetPaintMapDim();
    return sim.GetDisorderScaledTexel(d.Width, d.Height, scale);
}
} // namespace

glm::vec2 TSimFlowPasses::DisorderTexelAt(TSettingId scale) const { return DisorderTexel(FSim, Setting(scale)); }

// The paper's pinning as the three wet-mask programs read it: the pixel pitch, where the disorder
// and pinning maps are sampled, and the pinning's base and disorder weight.
void TSimFlowPasses::ShMaskPinningApply(TGLSLShader& s) {
    s.SetUniform("uPixelPitch", PixelPitch());
    s.SetUniform("uDisorderTexel",
                 DisorderTexel(FSim, Setting(TPaperMatCtl::FrameSlider_DisorderMap_Scale)));
    s.SetUniform("uPinningTexel",
                 DisorderTexel(FSim, Setting(TPaperMatCtl::FrameSlider_PinningTextureScale)));
    s.SetUniform("uPinning", glm::vec2(Setting(TPaperMatCtl::FrameSlider_Pinning_Base),
                                       Setting(TPaperMatCtl::FrameSlider_Pinning_Disorder)));
}

void TSimFlowPasses::ShBCMaskApply(TGLSLShader& s) {
    s.SetUniform("uBlock", FSim.FBoundaryCondition == bcBlock ? 1.0f : 0.0f);
}

void TSimFlowPasses::ShMaskEvolveApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Set();
    // The program reads these through texture() as whole texels (MaskEvolveMain.glsl).
    s.SetTextureNearest("uMaskMap", Ping(*set.WetMask, "MaskMap"));
    s.SetTextureNearest("uDist0Map", Ping(*set.LBM, "Dist0Map"));
    s.SetTextureNearest("uSupPaintMap", FSim.Tex("MLPaintMap2", "SupPaintMap"));
    s.SetTextureNearest("uPaintMap", Ping(*set.PaintMap, "PaintMap"));
    // The disorder map and the height field reach it through FlowGrain (RefreshFlowGrain).
    if (FFlowGrain) s.SetTextureNearest("uFlowGrain", *FFlowGrain);
    s.SetUniform("uPixelPitch", PixelPitch());
    s.SetUniform("uPinning", glm::vec2(Setting(TPaperMatCtl::FrameSlider_Pinning_Base),
                                       Setting(TPaperMatCtl::FrameSlider_Pinning_Disorder)));
    s.SetUniform("uEvaporation", Evaporation(0.0f));
    const bool noColor = Host.BrushTempNoColor && Host.BrushTempNoColor();
    s.SetUniform("uFlowLayer", glm::vec3(Paper->uFlowLayerCapacity, Paper->ColorSeepDegree(), noColor ? 1.0f : 0.0f));
    s.SetUniform("uBlur", Host.BlurParams ? Host.BlurParams() : glm::vec4(0.0f));
    if (SettingOn(TPaperMatCtl::CheckBox_MaskmrhoRemap)) {
        const float r0 = Setting(TPaperMatCtl::FrBarSpinEdit_Mask_MaxRho_Remap0);
        const float r1 = Setting(TPaperMatCtl::FrBarSpinEdit_Mask_MaxRho_Remap1);
        s.SetUniform("uMaxRhoRemap", glm::vec3(r0, r0 - r1, r0 + r1));
    } else {
        s.SetUniform("uMaxRhoRemap", glm::vec3(0.0f));
    }
    s.SetUniform("uExpression", Host.BrushExpression ? Host.BrushExpression() : 0.0f);
    const float alpha = static_cast<float>(AlphaModeMan.GetAlphaMode());
    if (s.Tag == 1) {
        s.SetUniform("uFixMask", static_cast<float>(FSim.FFixMaskValues));
        s.SetUniform("uFixMaxRho", glm::vec2(Setting(TSettingsCtl::BMDSpinEdit_Fix_mx_rho_thres),
                                             Setting(TSettingsCtl::BMDSpinEdit_Fix_mx_rho_Max)));
        s.SetTexture("uDryMaskMap", Ping(*set.DryPaint, "DryMaskMap"));
        const bool sfx = SFXActive();
        s.SetTexture("uSFXMap", FSim.Tex("MLSFX", "SFXMap"));
        s.SetUniform("uSFXChannel", sfx && Host.SFXBlockChannel ? Host.SFXBlockChannel() : glm::vec4(0.0f));
        s.SetUniform("uSFXSourceSink", sfx && Host.SFXSourceSink ? Host.SFXSourceSink() : glm::vec4(0.0f));
        s.SetUniform("uDepositWetThres2", Setting(TBrushCtl::FrameSlider_Deposition_Wet_Mask_Thres2));
        s.SetUniform("uPureWaterRemoval", alpha * (FSim.FRemoveLaidPureWater ? 1.0f : 0.0f) *
                                              Setting(TSettingsCtl::FrBarSpinEdit_RemoveLaidPureWaterSpread));
        s.SetUniform("uAlphaMode", alpha);
        s.SetUniform("uLockState", LockState());
        s.SetUniform("uRecoverMask", FSim.FRecoverWetMask ? 1.0f : 0.0f);
    }
    // A slow frame syncs the mask once: the flag is used up here.
    const bool slow = Host.SlowFrame && Host.SlowFrame();
    s.SetUniform("uSlowFrame", SlowFramePair(slow));
    if (slow && Host.ClearSlowFrame) Host.ClearSlowFrame();
    const bool apply = !Host.ApplyToActivePaint || Host.ApplyToActivePaint();
    s.SetUniform("uEraser", EraserOrAdjuster() && apply ? 1 : 0);
    s.SetUniform("uHindrance", Hindrance());
    s.SetUniform("uGrain", Setting(TPaperMatCtl::FrameImageSlider_Boundary_Roughness));
    // One lattice texel in mask texels, from the maps the program reads.
    const TGLTexture& mask = Ping(*set.WetMask, "MaskMap");
    const TGLTexture& depth = Ping(*set.LBM, "Dist0Map");
    auto ring = [](int32_t m, int32_t l) { return static_cast<float>(std::max((m + l - 1) / std::max(l, 1), 1)); };
    s.SetUniform("uRingWidth", glm::vec2(ring(mask.Width(), depth.Width()), ring(mask.Height(), depth.Height())));
    ShBCMaskApply(s);
}

void TSimFlowPasses::ShMaskEvolveSApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Set();
    s.SetTexture("uMaskMap", Ping(*set.WetMask, "MaskMap"));
    s.SetTexture("uPaintMap", Ping(*set.PaintMap, "PaintMap"));
    s.SetTexture("uDisorderMap", FSim.Tex("MLInput", "DisorderMap"));
    ShMaskPinningApply(s);
    s.SetUniform("uEvaporation", Evaporation(Host.SFXChannel1Multiplier ? Host.SFXChannel1Multiplier() : 0.0f));
    ShBCMaskApply(s);
}

void TSimFlowPasses::ShMaskDepositApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Set();
    s.SetTexture("uMaskMap", Ping(*set.WetMask, "MaskMap"));
    s.SetTexture("uDisorderMap", FSim.Tex("MLInput", "DisorderMap"));
    s.SetUniform("uWetness", Host.BrushSimWetness ? Host.BrushSimWetness() : 0.0f);
    s.SetUniform("uFlowLayerCapacity", Paper->uFlowLayerCapacity);
    s.SetUniform("uSurfaceCapacity", Setting(TPaperMatCtl::FrameSlider_Surf_Capacity) * 5.0f);
    ShMaskPinningApply(s);
    s.SetUniform("uEraser", EraserOrAdjuster() ? 1 : 0);
    s.SetUniform("uHindrance", Hindrance());
}

void TSimFlowPasses::ShLBMCommonApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Set();
    for (const char* n : {"Dist0Map", "Dist1Map", "Dist2Map", "AggreMap"})
        s.SetTextureNearest(std::string("u") + n, Ping(*set.LBM, n));
    s.SetTextureNearest("uMaskMap", Ping(*set.WetMask, "MaskMap"));
    // The rim evaporates through a strip one paint texel wide: a coarser lattice's rim texel holds
    // that strip and paper within, so it loses the rim's water over its whole width.
    glm::vec2 evaporation = Evaporation(Host.SFXChannel1Multiplier ? Host.SFXChannel1Multiplier() : 0.0f);
    const TDim2D lattice = Ping(*set.LBM, "Dist0Map").Dim(), mask = Ping(*set.WetMask, "MaskMap").Dim();
    if (lattice.Width > 0 && mask.Width > lattice.Width)
        evaporation.y *= static_cast<float>(lattice.Width) / static_cast<float>(mask.Width);
    s.SetUniform("uEvaporation", evaporation);
    s.SetUniform("uAdvectOmega", glm::vec2(Setting(TPaperMatCtl::FrameSlider_AdvectMod),
                                           Setting(TPaperMatCtl::FrameSlider_Omega)));
    s.SetUniform("uFlowLayer", glm::vec2(Paper->uFlowLayerCapacity, Paper->ColorSeepDegreeUserInput()));
    s.SetUniform("uSourceSink", SFXActive() && Host.SFXSourceSink ? Host.SFXSourceSink() : glm::vec4(0.0f));
    s.SetUniform("uGravity", Gravity());
    s.SetUniform("uLatticePitch", LatticePitch());
}

void TSimFlowPasses::ShLBMFlowApply(TGLSLShader& s) {
    ShLBMCommonApply(s);
    if (s.Tag == 1) s.SetUniform("uRestoreWater", FSim.FRestoreWater ? 1 : 0);
    if (FFlowNbrRead && FFlowNbr) s.SetTextureNearest("uFlowNbr", *FFlowNbr);
    s.SetUniform("uMoisture", glm::vec3(Host.MoistureDelta ? Host.MoistureDelta() : 0.0f,
                                        Setting(TSettingsCtl::FrameSlider_Pusher_Deg), 0.0f));
    s.SetUniform("uAggreUpdate", glm::vec3(static_cast<float>(AggregateUpdateFlag()), 0.0f, 0.0f));
    s.SetUniform("uPixelPitch", PixelPitch());
    s.SetUniform("uSettler", Host.SettlerVector ? Host.SettlerVector() : glm::vec4(0.0f));
    s.SetUniform("uWetDarkening", SettingOn(TSettingsCtl::Switch_WetDarkening_UnsettledPaint) ? 0.0005f : 0.0f);
}

void TSimFlowPasses::ShLBMDepositApply(TGLSLShader& s) {
    ShLBMCommonApply(s);
    s.SetUniform("uWetness", Host.BrushSimWetness ? Host.BrushSimWetness() : 0.0f);
    s.SetUniform("uSurfaceCapacity", Setting(TPaperMatCtl::FrameSlider_Surf_Capacity) * 5.0f);
    s.SetUniform("uFlowLayerCapacity", Paper->uFlowLayerCapacity);
    s.SetUniform("uEraser", EraserOrAdjuster() ? 1 : 0);
}

// The colour programs read their maps texel by texel at texel centres through texture(): every map
// they read that way is bound with nearest filtering (SetTextureNearest), else a linear filter would
// blend neighbours in.
void TSimFlowPasses::ShColorFlowApplyCommon(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Set();
    s.SetTextureNearest("uPaintMap", Ping(*set.PaintMap, "PaintMap"));
    const bool src = Host.SFXShouldApplySrcColMap && Host.SFXShouldApplySrcColMap();
    s.SetTextureNearest("uSupPaintMap", src ? FSim.Tex("MLSFX", "SrcColMap") : FSim.Tex("MLPaintMap2", "SupPaintMap"));
    if (SFXActive()) s.SetUniform("uApplySrcColMap", src ? 1 : 0);
    s.SetUniform("uSupScale", src ? 1.0f : kSupPaintScale);
    const bool noColor = Host.BrushTempNoColor && Host.BrushTempNoColor();
    s.SetUniform("uFlags", glm::vec3(DryingState() == dsWetWholePaper ? 1.0f : 0.0f,
                                     static_cast<float>(AlphaModeMan.GetAlphaMode()), noColor ? 1.0f : 0.0f));
    s.SetUniform("uRewetting", Host.BrushRewetting && Host.BrushRewetting() ? 1 : 0);
}

void TSimFlowPasses::ShColorFlowApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Set();
    ShColorFlowApplyCommon(s);
    s.SetTextureNearest("uDist0Map", Ping(*set.LBM, "Dist0Map"));
    s.SetTextureNearest("uMaskMap", Ping(*set.WetMask, "MaskMap"));
    s.SetTextureNearest("uSeepMap", FSim.Tex("MLWetMask2", "SeepMap"));
    s.SetUniform("uPixelPitch", PixelPitch());
    s.SetUniform("uFlowMul", Scheme() == 1 ? FlowMultiplier() : 1.0f);
    s.SetUniform("uFlowValue", 0.0f);
    s.SetUniform("uLatticePitch", LatticePitch());
}

void TSimFlowPasses::ShColorFlow1Apply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Set();
    s.SetTextureNearest("uDist0Map", Ping(*set.LBM, "Dist0Map"));
    s.SetTextureNearest("uPaintMap", Ping(*set.PaintMap, "PaintMap"));
    // Gathered for the second pass (FlowAux).
    s.SetTextureNearest("uMaskMap", Ping(*set.WetMask, "MaskMap"));
    s.SetTextureNearest("uSDFMap", ActiveDistanceMap(FSim));
    if (FFlowGrain) s.SetTextureNearest("uFlowGrain", *FFlowGrain); // made before the pass renders
    s.SetTextureNearest("uSeepMap", FSim.Tex("MLWetMask2", "SeepMap"));
    s.SetUniform("uLatticePitch", LatticePitch());
    s.SetUniform("uFlowMul", 1.0f);
    // The highest depth each texel reached (b): pigment settles as the water drains from it.
    s.SetTextureNearest("uAggreMap", Ping(*set.LBM, "AggreMap"));
}

void TSimFlowPasses::ShColorFlow1ExApply(TGLSLShader& s) {
    ShColorFlow1Apply(s);
    s.SetUniform("uFlowMul", FlowMultiplier());
}

void TSimFlowPasses::ShColorFlow2Apply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Set();
    // Set every frame, 0 when unlocked: a program keeps a uniform's last value, and a lock state
    // left over from an earlier lock would keep the area locked.
    s.SetUniform("uLockState", LockState());
    s.SetTextureNearest("uDist0Map", Ping(*set.LBM, "Dist0Map"));
    s.SetTextureNearest("uAggreMap", Ping(*set.LBM, "AggreMap"));
    s.SetTextureNearest("uPaintMapBar", FSim.Tex("MLPaintMap2", "PaintMapBar"));
    // The wet mask, the rim (SeepMap), the distance field and the paper's height as the first pass
    // gathered them (ShColorFlow1Apply).
    s.SetTextureNearest("uFlowAux", FlowAux());
    s.SetTexture("uDryMaskMap", Ping(*set.DryPaint, "DryMaskMap"));
    ShColorFlowApplyCommon(s);
    s.SetTexture("uDryPaintMap", Ping(*set.DryPaint, "DryPaintMap"));
    s.SetUniform("uSeepDegree", SeepDegreeDryStroke());
    s.SetUniform("uPixelPitch", PixelPitch());
    s.SetUniform("uFlowValue", 0.0f);
    s.SetUniform("uBacktraceDry", -Setting(TPaperMatCtl::FrameSlider_BacktraceDryThres));
    s.SetUniform("uBlendParams", Host.BlendParams ? Host.BlendParams() : glm::vec2(0.0f));
    s.SetUniform("uStain", StainVector());
    s.SetUniform("uAlphaMode", static_cast<float>(AlphaModeMan.GetAlphaMode()));
    s.SetUniform("uLatticePitch", LatticePitch());
    s.SetUniform("uPatch", PatchVector());
    s.SetUniform("uFlowMul", 1.0f);
    s.SetUniform("uEdgeDrift", EdgeDrift());
    s.SetUniform("uGranulation", Setting(TPaperMatCtl::FrameImageSlider_Granulation));
}

void TSimFlowPasses::ShColorFlow2ExApply(TGLSLShader& s) {
    ShColorFlow2Apply(s);
    const glm::vec3 mark =
        Host.MarkMode ? Host.MarkMode() : (AlphaModeMan.GetAlphaMode() == 0 ? glm::vec3(1.0f) : glm::vec3(0.0f));
    s.SetUniform("uMarkMode", glm::vec4(mark, 0.0f));
    s.SetUniform("uFlowMul", FlowMultiplier());
    const bool apply = !Host.ApplyToActivePaint || Host.ApplyToActivePaint();
    s.SetUniform("uKeepActivePaint", apply ? 0.0f : 1.0f);
}

void TSimFlowPasses::ShColorDepositApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Set();
    s.SetTexture("uPaintMap", Ping(*set.PaintMap, "PaintMap"));
    s.SetTexture("uMaskMap", Ping(*set.WetMask, "MaskMap"));
    s.SetTexture("uSeepMap", FSim.Tex("MLWetMask2", "SeepMap"));
    s.SetUniform("uEraser", EraserOrAdjuster() ? 1 : 0);
}

} // namespace lw
