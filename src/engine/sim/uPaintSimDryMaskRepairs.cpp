// Repairs of the dry mask and of colour hidden under dry-brush marks: whole-texture passes of
// ShDryMaskFill and ShColorClean over the active layer's maps, and the repairs run after a load.
#include <algorithm>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uGLUtils.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPaperMatValues.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uSystemInfo.h"
#include "uTexOpBindings.h"
#include "uUndoManager.h"
#include "uVisShaders.h"

namespace lw {

namespace {

using S = TSettingsCtl;

// Neither the set nor the index is tested, so the caller must pass a live set that holds the name.
// Ping is the side the passes below read, pong the side they draw into.
TGLTexture& PingOf(TGLMatLibPingPong* set, const char* name) {
    return *set->PingTex(set->IndexOf(name));
}
TGLTexture& PongOf(TGLMatLibPingPong* set, const char* name) {
    return *set->PongTex(set->IndexOf(name));
}

// Without a paper there are no layer services to ask, so the clear colour falls back to zero in
// all four channels.
TVector4f PaintClear() {
    return Paper ? Paper->LayerManager->Services.GetPaintMapClearColor() : TVector4f(0.0f);
}
TVector4f DryMaskClear() {
    return Paper ? Paper->LayerManager->Services.GetDryMaskClearColor() : TVector4f(0.0f);
}

// The whole dry mask of the active layer into the undo history, as one step.
void SaveSanSPUndo(bool asNewAction) {
    if (!UndoManager) return;
    TUndoOperation op;
    op.ActionType = uaActiveLayerSanSP;
    op.WholeDryMask = true;
    UndoManager->SaveToUndo(asNewAction, op, true);
}

// Publishes a texture through a member pointer for the length of one draw. On exit the pointer
// becomes null rather than its former value, so two scopes on the same member must not be nested.
struct TSrcScope {
    TGLTexture*& Src;
    TSrcScope(TGLTexture*& s, TGLTexture& v) : Src(s) { Src = &v; }
    ~TSrcScope() { Src = nullptr; }
    TSrcScope(const TSrcScope&) = delete;
    TSrcScope& operator=(const TSrcScope&) = delete;
};

// Raises a flag or mode for one scope. The destructor writes T{}, which is 0 or false, and not the
// value found on entry: an inner scope on the same member would also switch off the outer one.
template <class T> struct TValueScope {
    T& Value;
    TValueScope(T& v, T set) : Value(v) { Value = set; }
    ~TValueScope() { Value = T{}; }
    TValueScope(const TValueScope&) = delete;
    TValueScope& operator=(const TValueScope&) = delete;
};

} // namespace

void TModPaintSim::FixMaskMapShiftedValues() {
    // The mode is up for this single frame and drops back to 0 even when the frame throws, so
    // later frames run normally.
    TValueScope<int32_t> fix(FFixMaskValues, 1);
    ClearSupPaintMap();
    // The frame body itself: a failure must reach the caller, and a paused stepper still runs it.
    SimStepper.StepFrame(0.0, false);
}

// Runs the same repair frame twice, first in the present layer order and then with layers 0 and 1
// exchanged, so that each of the two is on top for one pass. Layers from index 2 down are not
// brought up.
void TModPaintSim::FixMaskMap_mx_rho() {
    {
        TValueScope<int32_t> fix(FFixMaskValues, 2);
        SimStepper.StepFrame(0.0, false);
    }
    if (!Paper || Paper->LayerManager->Count() < 2) return;
    Paper->SwapLayers(0, 1);
    try {
        TValueScope<int32_t> fix(FFixMaskValues, 2);
        SimStepper.StepFrame(0.0, false);
    } catch (...) {
        // The failed frame must not leave the two layers exchanged. By the time this handler runs,
        // unwinding has already reset FFixMaskValues.
        Paper->SwapLayers(0, 1);
        throw;
    }
    Paper->SwapLayers(0, 1);
}

void TModPaintSim::RecoverArtworkWetMask() {
    // Works like the mask repairs above: the flag changes what one stepped frame does and is
    // lowered again on every way out.
    TValueScope<bool> recover(FRecoverWetMask, true);
    SimStepper.StepFrame(0.0, false);
}

void TModPaintSim::RemoveLaidPureWater() {
    // The undo step is taken while the dry mask still holds its old values, so it has to come
    // before the update below.
    SaveSanSPUndo(false);
    TValueScope<bool> remove(FRemoveLaidPureWater, true);
    SimStepper.RenderWetMaskUpdate();
}

// The source reaches the shader through FDryMaskUpdateSrcTexture, which the ShDryMaskFillApply
// handler reads during the draw. With a null target the result goes back into the source itself.
void TModPaintSim::DryMaskFillPass(TGLTexture& source, TGLTexture* target) {
    TSrcScope src(FDryMaskUpdateSrcTexture, source);
    TexOp2->ProcessTexture(target ? *target : source, Sh("ShDryMaskFill"), target == nullptr);
}

void TModPaintSim::DryMaskFill() {
    if (Console) Console->DebugMsg("DryMaskFill");
    FDryMaskFillMode = dfFillFromMxRho;
    TGLMatLibPingPong* dry = Set().DryPaint;
    DryMaskFillPass(PingOf(dry, "DryMaskMap"), &PongOf(dry, "DryMaskMap"));
    // The pass wrote the pong side, so the flip makes the fresh mask the ping side that later
    // readers get. Without it they would go on seeing the old mask.
    dry->Flip(dry->IndexOf("DryMaskMap"));
}

// The mode is stored in a member and stays there after the call. RectifyDryMaskAfterLoad relies on
// that for its own passes.
void TModPaintSim::DryMaskFix(TDryMaskFillMode mode, bool saveUndo) {
    FDryMaskFillMode = mode;
    if (saveUndo) SaveSanSPUndo(false);
    TGLMatLibPingPong* dry = Set().DryPaint;
    // Each map brings its own clear colour, which must be stored before the draw because the
    // shader handler uploads it from the member. Drawing ping to pong and flipping keeps the pass
    // from reading the texture it writes.
    const auto pass = [&](const char* name, TVector4f clear) {
        FDryMaskFillClear = clear;
        DryMaskFillPass(PingOf(dry, name), &PongOf(dry, name));
        dry->Flip(dry->IndexOf(name));
    };
    pass("DryMaskMap", DryMaskClear());
    // The two fill modes rewrite the mask alone. Rectifying also takes in the dry paint and
    // attribute maps of the active set.
    if (mode == dfJustRectify) {
        pass("DryPaintMap", PaintClear());
        pass("DryAttribMap", TVector4f(0.0f));
    }
}

void TModPaintSim::AssignDryMaskFromMaskMapTch() {
    DryMaskFix(dfFillFromMxTch, true);
}

void TModPaintSim::RectifyDryMaskAfterLoad() {
    // This handles the active set and leaves FDryMaskFillMode at dfJustRectify, which the in-place
    // passes below need, so it must run first.
    DryMaskFix(dfJustRectify, false);
    if (!Paper) return;
    TLayerManager& lm = *Paper->LayerManager;
    // The remaining layers are reached by index from 1, so a stack of three has layers 1 and 2
    // done here. Their buffers are single textures without a ping-pong partner, hence the in-place
    // pass; a buffer that a layer lacks is skipped.
    for (int32_t i = 1; i < lm.Count(); ++i) {
        TCustomPaintLayer& layer = lm.Layer(i);
        const auto inPlace = [&](const char* name, TVector4f clear) {
            TGLTexture* t = layer.BufferTex(name);
            if (!t) return;
            FDryMaskFillClear = clear;
            DryMaskFillPass(*t);
        };
        inPlace(LyDryMaskMap, DryMaskClear());
        inPlace(LyDryPaintMap, PaintClear());
        inPlace(LyPaintMap, PaintClear());
    }
}

// The two repairs are chosen independently, one by GPU and one by file version. A version 8 file
// on another GPU gets just the second, a version 9 file on Nvidia just the first, and a version 8
// file on Nvidia gets both, in this order.
void TModPaintSim::RepairAfterLoad(int32_t storedVersion) {
    // The driver that damaged dry masks saved by older builds.
    if (SystemInfo.GPUInfo.GPUDetected == TGPU::gpNvidia) {
        RectifyDryMaskAfterLoad();
        FixMaskMapShiftedValues();
    }
    if (storedVersion <= 8) FixMaskMap_mx_rho();
}

void TModPaintSim::CleanColorMaskedByFB(bool saveUndo) {
    if (saveUndo) SaveSanSPUndo(true);
    TGLMatLibPingPong* paint = Set().PaintMap;
    // The shader samples the ping paint map, so the result is drawn into pong and then copied
    // back. Unlike the dry mask fill there is no flip: ping stays the same texture and both sides
    // end up equal.
    TexOp2->ProcessTexture(PongOf(paint, "PaintMap"), Sh("ShColorClean"), true);
    TexOp->CopyTexture(PingOf(paint, "PaintMap"), PongOf(paint, "PaintMap"));
}

bool TModPaintSim::ConsumeFixLastDabRequest() {
    if (!FFixLastDabRequested) return false;
    // The request is cleared before the work starts, so it is served once and a throwing
    // FixLastDab is not tried again on the next call. The return value tells the caller whether a
    // repair ran.
    FFixLastDabRequested = false;
    FixLastDab();
    return true;
}

void TModPaintSim::BindRepairShaders() {
    // The handlers run when their shader is applied and read members and settings at that moment.
    // Whatever a pass depends on must therefore be set before its ProcessTexture call.
    SetApplyHandler("ShDryMaskFillApply", [this](TGLSLShader& sh) {
        if (FDryMaskUpdateSrcTexture) sh.SetTexture("uSrcTex", *FDryMaskUpdateSrcTexture);
        sh.SetTexture("uMaskMap", PingOf(Set().WetMask, "MaskMap"));
        sh.SetUniform("uMode", static_cast<float>(FDryMaskFillMode));
        sh.SetUniform("uThres", TVector2f(Settings.Float(S::FrameSlider_Fill_Thres),
                                          Settings.Float(S::FrameSlider_Fill_Thres2)));
        sh.SetUniform("uClear", FDryMaskFillClear);
    });
    SetApplyHandler("ShColorCleanApply", [this](TGLSLShader& sh) {
        const TActiveLayerMLPPSet s = Set();
        sh.SetTexture("uPaintMap", PingOf(s.PaintMap, "PaintMap"));
        sh.SetTexture("uMaskMap", PingOf(s.WetMask, "MaskMap"));
        sh.SetTexture("uDryMaskMap", PingOf(s.DryPaint, "DryMaskMap"));
        sh.SetUniform("uParams", TVector4f(Settings.Float(S::FrBarSpinEdit_CleanFBHiddenColorWetThres),
                                           Settings.Float(S::FrBarSpinEdit_CleanFBHiddenColorT0),
                                           Settings.Float(S::FrBarSpinEdit_CleanFBHiddenColorT1),
                                           Settings.Bool(S::CheckBox_CleanColorDebug) ? 1.0f : 0.0f));
        sh.SetUniform("uLOD", Settings.Float(S::FrBarSpinEdit_CleanFBLOD));
        sh.SetUniform("uApart", Settings.Float(S::FrBarSpinEdit_CleanFBApart));
        // The paper panel's dry-sampling taps (texels, into paint-map texture units) and remap.
        const TPaperMaterialValues* pm = VisDisplayHost.PaperMat;
        TVector4f taps = pm ? pm->GetFBSamplingDry4() : TVector4f(0.0f);
        const TDim2D d = Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{1, 1};
        // Offsets along x are divided by the map's width and those along y by its height. On a
        // 2000 x 1000 map a tap of 4 texels becomes 0.002 across and 0.004 down. The lower bound
        // of 1 keeps an empty map from dividing by zero.
        taps.x /= static_cast<float>(std::max(1, d.Width));
        taps.z /= static_cast<float>(std::max(1, d.Width));
        taps.y /= static_cast<float>(std::max(1, d.Height));
        taps.w /= static_cast<float>(std::max(1, d.Height));
        sh.SetUniform("uDrySampling", taps);
        sh.SetUniform("uDrySamplingX", pm ? pm->GetFBSamplingDry4x() : TVector4f(0.0f));
        const bool remap =
            pm ? pm->GetDrySamplingRemap() : Settings.Bool(TPaperMatCtl::CheckBox_DrySampleRemap);
        // A first component of -1 is what the shader gets when the remap is off; the second is
        // sent either way.
        sh.SetUniform("uDryRemap",
                      TVector2f(remap ? Settings.Float(TPaperMatCtl::FrBarSpinEdit_DrySampleRemap0) : -1.0f,
                                Settings.Float(TPaperMatCtl::FrBarSpinEdit_DrySampleRemap1)));
        sh.SetUniform("uClear", PaintClear());
    });
}

void TModPaintSim::SetPaintMapMipmapping(bool on) {
    TGLMatLibPingPong* p = Set().PaintMap;
    if (!p) return;
    const int i = p->IndexOf("PaintMap");
    // Both sides are switched, because a flip exchanges them and the setting would otherwise
    // change from one pass to the next.
    SetTextureMipmapping(p->PingTex(i), on);
    SetTextureMipmapping(p->PongTex(i), on);
}

void TModPaintSim::GeneratePaintMapMipmaps() {
    TGLMatLibPingPong* p = Set().PaintMap;
    if (!p) return;
    const int i = p->IndexOf("PaintMap");
    // The main context is optional: with the hook unbound, null is passed on. Both sides get
    // mipmaps for the same reason as in SetPaintMapMipmapping.
    TGLContext* ctx = TexOpHost.MainRenderingContext ? TexOpHost.MainRenderingContext() : nullptr;
    GenerateTextureMipmaps(p->PingTex(i), ctx);
    GenerateTextureMipmaps(p->PongTex(i), ctx);
}

} // namespace lw
