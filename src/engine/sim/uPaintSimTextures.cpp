// The simulation textures: sizes, formats, clear colours, (re)creation after a change of the
// simulation dimensions, the precision switch and the resets.
#include <cmath>
#include <cstdio>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uTranslate.h"

namespace lw {

glm::vec4 TModPaintSim::GetPaintMapClearColor() const {
    return AlphaModeMan.GetAlphaMode() == laAlphaFromRGB ? glm::vec4(1.0f, 1.0f, 1.0f, 0.0f) : glm::vec4(0.0f);
}

glm::vec2 TModPaintSim::GetDisorderScaledTexel(int x, int y, float scale) {
    const TGLTexture& t = Tex("MLInput", "DisorderMap");
    const float w = static_cast<float>(std::max(1, t.Width())),
                h = static_cast<float>(std::max(1, t.Height()));
    return {x / w * scale, y / h * scale};
}

void TModPaintSim::SetupCameraAndPaperPlane(const TPaintSimDimensons& dims) {
    const float aspect = dims.GetAspectRatio();
    GLCameraSim->SceneScale = aspect > 1.0f ? 1.0f / aspect : 1.0f;
    if (!Host.SimPaper) {
        // The module's own paper plane (and the boundary-condition planes over it) fill the
        // simulation camera's view of the paper, so every pass that draws it covers the whole map.
        const float span = 100.0f / (GLCameraSim->FocalLength * GLCameraSim->SceneScale);
        const float w = aspect >= 1.0f ? span : span * aspect, h = aspect >= 1.0f ? span / aspect : span;
        for (TGLPlane* p : {SimPaper, GLBCLBMTemplate, GLBCMaskTemplate, GLBCPaintMapTemplate}) {
            p->Width = w;
            p->Height = h;
        }
    }
    if (Host.SetGLPaperDimension) Host.SetGLPaperDimension(dims.GetPaintMapDim());
}

void TModPaintSim::SetupAuxiliaryTextures(const TPaintSimDimensons& dims) {
    const TDim2D paint = dims.GetPaintMapDim(), dbl = dims.GetDoublePaintDim();
    SetupTexture(&Tex("MLPaintMap2", "SupPaintMap"), paint, tfRGBA);
    SetupTexture(&Tex("MLPaintMap2", "PaintMapBar"), paint, FPaintMapTexFormat);
    SetupTexture(&Tex("MLPaintMap2", "FlowMaskSMap"), dbl, tfRGBAFloat16);
    SetupTexture(&Tex("MLPaintMap2", "FlowBump"), dbl, tfRGBAFloat16);
}

void TModPaintSim::InitTexturesFresh(const TPaintSimDimensons& dims) {
    const TActiveLayerMLPPSet s = Set();
    const TDim2D paint = dims.GetPaintMapDim(), lbm = dims.GetLBMDim(), dry = dims.GetDryMaskDim(),
                 dbl = dims.GetDoublePaintDim();
    s.LBM->SetSizeAndFormat(lbm, tfRGBAFloat16);
    s.LBM->SetMipMap(false);
    s.WetMask->SetSizeAndFormat(paint, tfRGBAFloat16);
    SetupTexture(&Tex("MLWetMask2", "SeepMap"), lbm, tfRGBA);
    s.WetMask->SetMipMap(false);
    SetMatLibMipmapping(MLWetMask2, false);
    s.DryPaint->SetSizeAndFormat(dry, tfRGBA, s.DryPaint->IndexOf("DryPaintMap"));
    if (FSettledPaintMode) {
        s.DryPaint->SetSizeAndFormat(dry, tfRGBA, s.DryPaint->IndexOf("DryMaskMap"));
        s.DryPaint->SetSizeAndFormat(dry, tfRGBA, s.DryPaint->IndexOf("DryAttribMap"));
    }
    s.DryPaint->SetMipMap(false);
    s.FlowMask->SetMipMap(false);
    s.FlowMask->SetSizeAndFormat(dbl, tfRGBAFloat16);
    s.PaintMap->SetSizeAndFormat(paint, FPaintMapTexFormat);
    s.PaintMap->SetMipMap(false);
    SetMatLibMipmapping(MLPaintMap2, false);
    Paper->LayerManager->UpdateDimensions(paint, dry, true);
    SetupCameraAndPaperPlane(dims);
    SetupAuxiliaryTextures(dims);
}

void TModPaintSim::InitTexturesResize(const TPaintSimDimensons& dims, const TCropExpandOp& op) {
    const TActiveLayerMLPPSet s = Set();
    const TMargin4i& d = op.Delta;
    const int ratio = dims.DryMaskRatio;
    const glm::vec4 paintClear = GetPaintMapClearColor();
    s.PaintMap->CropExpand(d, paintClear);
    s.LBM->CropExpand(d);
    s.WetMask->CropExpand(d);
    for (int i = 0; i < MLPaintMap2.Count(); ++i) {
        TGLTexture& t = MLPaintMap2[i].Texture;
        if (t.Width() > 0 && t.Height() > 0) TexOp->ClearTexture(t);
    }
    for (int i = 0; i < MLWetMask2.Count(); ++i)
        TexOp->CropExpand(MLWetMask2[i].Texture, d);
    s.FlowMask->CropExpand(d.Scaled(2.0f));
    const TMargin4i dm = d.Scaled(static_cast<float>(ratio));
    s.DryPaint->CropExpand("DryPaintMap", dm, paintClear);
    s.DryPaint->CropExpand("DryAttribMap", dm);
    s.DryPaint->CropExpand("DryMaskMap", dm, GetDryMaskClearColor(DefaultApartValue));
    Paper->LayerManager->CropExpand(d, ratio);
    Paper->LayerManager->UpdateDimensions(dims.GetPaintMapDim(), dims.GetDryMaskDim(), false);
    SetupCameraAndPaperPlane(dims);
    CropExpandExtraImages(d);
    SetupAuxiliaryTextures(dims);
}

void TModPaintSim::ShowInitTexturesFailure(const std::exception& e) {
    char head[512];
    std::snprintf(head, sizeof head, _("%s raised error: %s"), ErrorClassName(e), e.what());
    ShowErrorBox(
        "Lumiwash",
        std::string(head) + "\n\n" +
            _(std::string(
                "Unfortunately, the graphics processor in your system cannot handle our app and we have to "
                "terminate now.")) +
            _("You may be able to fix this by upgrading your GPU or updating its driver."));
}

void TModPaintSim::InitTextures(const TPaintSimDimensons& dims, bool DimChanged, bool ForceRecreateTexture) {
    InitTextures(dims, DimChanged, ForceRecreateTexture, NoCropExpand);
}

void TModPaintSim::InitTextures(const TPaintSimDimensons& dims, bool DimChanged, bool ForceRecreateTexture,
                                const TCropExpandOp& CropExpandOp) {
    if (Host.OnPaperDimBeforeChange) Host.OnPaperDimBeforeChange();
    const bool resize = CropExpandOp.ResizeFlag;
    try {
        if (resize)
            InitTexturesResize(dims, CropExpandOp);
        else
            InitTexturesFresh(dims);
    } catch (const std::exception& e) {
        // A recovery handles its own failure (it offers a restart).
        if (FRecoveringTextures) throw;
        // Half-made textures are never painted on: after the box the program halts, and where no
        // halt is bound the failure goes on up the error path.
        ShowInitTexturesFailure(e);
        FatalGPUError = true;
        if (OnSimFatalHalt) OnSimFatalHalt();
        throw;
    }
    const TActiveLayerMLPPSet s = Set();
    TGLSLShader* texVis = FindShader("ShTexVis");
    for (TGLMatLibPingPong* p : {s.LBM, s.PaintMap, s.WetMask})
        p->SetShader(texVis);

    const TDim2D paint = dims.GetPaintMapDim(), dry = dims.GetDryMaskDim(), lbm = dims.GetLBMDim();
    if (Host.SizeSDFGenerator) Host.SizeSDFGenerator(paint);
    FBOAdvectPass1.SetSize(paint);
    FBOStamp2D.SetSize(paint);
    FBOStamp2DDryPaint.SetSize(dry);
    if (Host.SizeThumbnailCaches) Host.SizeThumbnailCaches(lbm, DimChanged);
    PaperTextureScale = static_cast<float>(lbm.Height) / 512.0f;

    if (DimChanged && !resize) {
        Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
        TexOp->ClearTexture(Tex("MLTempSDF", "SDFMap00"));
        if (Host.SetPaperGrid) Host.SetPaperGrid(paint);
    }
    if (!resize && Host.ClearUndoHistory) Host.ClearUndoHistory();

    if (Console) {
        const int idx = s.DryPaint->IndexOf("DryMaskMap");
        if (Paper->LayerManager->Count() > 1)
            if (TCustomPaintLayer* l = Paper->LayerManager->FirstInactiveLayer())
                if (TGLTexture* t = l->BufferTex(LyDryMaskMap); t && t->Dim() != dry)
                    Console->Display("Dim Change Incorrect Ly0DryMaskMap");
        if (s.DryPaint->PingTex(idx)->Dim() != dry) Console->Display("Dim Change Incorrect DryMaskPing");
        if (s.DryPaint->PongTex(idx)->Dim() != dry) Console->Display("Dim Change Incorrect DryMaskPong");
    }
    if (Host.OnPaperDimAfterChange)
        Host.OnPaperDimAfterChange(DimChanged && !resize && !ForceRecreateTexture);
}

bool TModPaintSim::SetPaintSimDimensons(int32_t w, int32_t h, int32_t lbm, int32_t dryMask, int32_t dryMaskSR,
                                        float outputScale) {
    try {
        const bool changed = Paper->PaintSimDimensons.Assign(w, h, lbm, dryMask, dryMaskSR, outputScale);
        if (changed) {
            if (Host.ResetView) Host.ResetView(0);
            if (Host.ClearPromptToSave) Host.ClearPromptToSave();
        }
        InitTextures(Paper->PaintSimDimensons, changed, false);
        if (changed && Host.ClearUndoHistory) Host.ClearUndoHistory();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TModPaintSim::SetPaperDim(int32_t width, int32_t height) {
    TPaintSimDimensons dims = Paper->PaintSimDimensons;
    const TDim2D target{width / 4, height / 4};
    const bool changed = target != dims.TargetPaintMapDim;
    dims.Assign(target.Width, target.Height, dims.LBMRatio, dims.DryMaskRatio, dims.DryMaskSRRatio,
                dims.OutputScale);
    Paper->PaintSimDimensons = dims;
    InitTextures(dims, changed, false);
}

void TModPaintSim::SetHighPrecisionTexture(bool v) {
    if (v == FHighPrecisionTexture) return;
    FHighPrecisionTexture = v;
    FPaintMapTexFormat = v ? tfRGBAFloat32 : tfRGBAFloat16;
    InitTextures(Paper->PaintSimDimensons, true, true);
}

void TModPaintSim::ResetSimTextureMap() {
    if (Host.OnPaperDimBeforeChange) Host.OnPaperDimBeforeChange();
    const TActiveLayerMLPPSet s = Set();
    const TPaintSimDimensons& dims = Paper->PaintSimDimensons;
    const TDim2D paint = dims.GetPaintMapDim(), lbm = dims.GetLBMDim(), dry = dims.GetDryMaskDim(),
                 dbl = dims.GetDoublePaintDim();
    const TDim2D small{64, 64};
    auto resetSet = [&](TGLMatLibPingPong* p, TDim2D size, TGLTextureFormat f) {
        for (TDim2D d : {small, size}) {
            p->SetSizeAndFormat(d, f);
            p->ClearAllTextures();
        }
    };
    auto resetTex = [&](TGLTexture& t, TDim2D size, TGLTextureFormat f) {
        for (TDim2D d : {small, size}) {
            SetupTexture(&t, d, f);
            TexOp->ClearTexture(t);
        }
    };
    resetSet(s.LBM, lbm, tfRGBAFloat16);
    resetSet(s.WetMask, paint, tfRGBAFloat16);
    SetupTexture(&Tex("MLWetMask2", "SeepMap"), lbm, tfRGBA);
    resetSet(s.DryPaint, dry, tfRGBA);
    resetSet(s.PaintMap, paint, FPaintMapTexFormat);
    SetupTexture(&Tex("MLPaintMap2", "SupPaintMap"), paint, tfRGBA);
    resetTex(Tex("MLPaintMap2", "PaintMapBar"), paint, FPaintMapTexFormat);
    resetTex(Tex("MLPaintMap2", "FlowMaskSMap"), dbl, tfRGBAFloat16);
    resetTex(Tex("MLTempSDF", "SDFMap00"), paint, tfRGBA);
    if (Host.OnPaperDimAfterChange) Host.OnPaperDimAfterChange(false);
}

void TModPaintSim::PrepPaperTextureMap() {
    FPrepPaperTextureMode = 0;
    TGLTexture& hf = Tex("MLInput", "PaperHeightField");
    TexOp2->ProcessTexture(hf, Sh("ShOpPaperTexture"), true);
    GenerateTextureMipmaps(&hf, TGLContext::Main());
}

} // namespace lw
