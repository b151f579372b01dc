// The simulation textures around a change of the simulation dimensions: the paper, the camera, the
// passes and the main window told; the precision switch and the resets (the maps: uSimTextures.cpp).
#include <cmath>
#include <cstdio>

#include "GLMatLibPingPong.h"
#include "uBrushSettings.h"
#include "uConsole.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimTextures.h"
#include "uPrompter.h"
#include "uTranslate.h"

namespace lw {

// Carries a change of paper size or texture precision through the simulation. InitTextures is the
// centre: it makes the maps anew or crops and expands them, then sizes the passes, thumbnails and
// brush stripe, clears paint and undo history where they no longer fit, and tells the host before
// and after. The size and precision setters lead into it, and a failure there sets FatalGPUError.
// The FFresh fields record what the last full build was made for, so TexturesFreshFor can tell
// whether the textures still suit a given size.
glm::vec4 TModPaintSim::GetPaintMapClearColor() const {
    return TSimTextures::PaintMapClearColor();
}

glm::vec2 TModPaintSim::GetDisorderScaledTexel(int x, int y, float scale) {
    return FTextures->DisorderScaledTexel(x, y, scale);
}

// The second argument is true when Host.SimPaper is not set. Both init paths call this once the
// layers have their new size.
void TModPaintSim::SetupCameraAndPaperPlane(const TPaintSimDimensons& dims) {
    FScene->FitToPaper(dims, !Host.SimPaper);
    if (Host.SetGLPaperDimension) Host.SetGLPaperDimension(dims.GetPaintMapDim());
}

void TModPaintSim::InitTexturesFresh(const TPaintSimDimensons& dims) {
    FTextures->SizeFresh(Set(), dims, FSettledPaintMode);
    Paper->LayerManager->UpdateDimensions(dims.GetPaintMapDim(), dims.GetDryMaskDim(), true);
    SetupCameraAndPaperPlane(dims);
    FTextures->SetupAuxiliary(dims);
}

// Keeps the paint, unlike the fresh path: the shared maps and the layers are cropped or expanded
// by the same margins before the layers are told their new dimensions. The extra images take those
// margins too, so that they stay in line with the paint.
void TModPaintSim::InitTexturesResize(const TPaintSimDimensons& dims, const TCropExpandOp& op) {
    const TMargin4i& d = op.Delta;
    FTextures->CropExpand(Set(), dims.DryMaskRatio, d, DefaultApartValue);
    Paper->LayerManager->CropExpand(d, dims.DryMaskRatio);
    Paper->LayerManager->UpdateDimensions(dims.GetPaintMapDim(), dims.GetDryMaskDim(), false);
    SetupCameraAndPaperPlane(dims);
    CropExpandExtraImages(d);
    FTextures->SetupAuxiliary(dims);
}

void TModPaintSim::ShowInitTexturesFailure(const std::exception& e) {
    // A very long error text is cut to fit the buffer. The advice below is added to a string
    // afterwards, so it is shown in full.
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
    // Cleared before any work starts, so a failure halfway can't leave an old build marked as
    // fresh.
    FFreshTexturesValid = false;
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
        // Set before the halt handler runs, so code reached from that handler already sees the
        // failure.
        FatalGPUError = true;
        if (OnSimFatalHalt) OnSimFatalHalt();
        throw;
    }
    // Cropped or expanded maps may carry paint, so only a full build is recorded as fresh,
    // together with the size and format it was made for.
    if (!resize) {
        FFreshTexturesValid = true;
        FFreshTextureDims = dims;
        FFreshTextureFormat = FPaintMapTexFormat;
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
    // A flow grid 512 high gives a scale of 1; a height of 256 gives 0.5.
    PaperTextureScale = static_cast<float>(lbm.Height) / 512.0f;

    // A crop or expand changes the size as well, but its paint must survive, so it is left out
    // here and keeps its undo history below.
    if (DimChanged && !resize) {
        Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
        TexOp->ClearTexture(Tex("MLTempSDF", "SDFMap00"));
        if (Host.SetPaperGrid) Host.SetPaperGrid(paint);
    }
    if (!resize && Host.ClearUndoHistory) Host.ClearUndoHistory();

    // These checks only report layers and maps whose dry mask size differs from the new one; they
    // correct nothing and are skipped without a console.
    if (Console) {
        const int idx = s.DryPaint->IndexOf("DryMaskMap");
        if (Paper->LayerManager->Count() > 1)
            if (TCustomPaintLayer* l = Paper->LayerManager->FirstInactiveLayer())
                if (TGLTexture* t = l->BufferTex(LyDryMaskMap); t && t->Dim() != dry)
                    Console->Display("Dim Change Incorrect Ly0DryMaskMap");
        if (s.DryPaint->PingTex(idx)->Dim() != dry) Console->Display("Dim Change Incorrect DryMaskPing");
        if (s.DryPaint->PongTex(idx)->Dim() != dry) Console->Display("Dim Change Incorrect DryMaskPong");
    }
    // The brush's link stripe is as wide as so many paint texels: a new size widens or narrows it.
    if (FBrushSettings) FBrushSettings->UpdateStripeWidths();
    // The flag is true only for a plain change of size. A crop or expand, or a forced rebuild such
    // as the precision switch, reports false.
    if (Host.OnPaperDimAfterChange)
        Host.OnPaperDimAfterChange(DimChanged && !resize && !ForceRecreateTexture);
}

// All conditions must hold: a completed full build, the same dimensions, the same texture format
// and a paper without content. Paint added since the build makes the answer false.
bool TModPaintSim::TexturesFreshFor(const TPaintSimDimensons& dims) const {
    return FFreshTexturesValid && FFreshTextureDims == dims && FFreshTextureFormat == FPaintMapTexFormat &&
           Paper && !Paper->HasContent();
}

// Reports failure as false and lets no standard exception out. The new dimensions are assigned to
// the paper first, so a false result doesn't mean that the old ones are back.
bool TModPaintSim::SetPaintSimDimensons(int32_t w, int32_t h, int32_t lbm, int32_t dryMask, int32_t dryMaskSR,
                                        float outputScale) {
    try {
        const bool changed = Paper->PaintSimDimensons.Assign(w, h, lbm, dryMask, dryMaskSR, outputScale);
        if (changed) {
            if (Host.ResetView) Host.ResetView(0);
            if (Host.ClearPromptToSave) Host.ClearPromptToSave();
        }
        // A new size takes the paper's own path (its size factors, then its handler: the textures
        // and what the paper-operations panel keeps in step with them), as every other size change.
        if (changed && Paper->OnUpdateSimDimensons)
            Paper->ApplyPaintSimDimensons();
        else
            InitTextures(Paper->PaintSimDimensons, changed, false);
        if (changed && Host.ClearUndoHistory) Host.ClearUndoHistory();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The paper size is four times the paint map size, and the division drops the remainder: 1026 by
// 770 gives 256 by 192. The other ratios are kept.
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
    // The format has to be set before this call, which records it for the new build. The size is
    // passed as changed although it isn't, so wet and settled paint is cleared.
    InitTextures(Paper->PaintSimDimensons, true, true);
}

void TModPaintSim::ResetSimTextureMap() {
    if (Host.OnPaperDimBeforeChange) Host.OnPaperDimBeforeChange();
    FTextures->Reset(Set(), Paper->PaintSimDimensons);
    if (Host.OnPaperDimAfterChange) Host.OnPaperDimAfterChange(false);
}

void TModPaintSim::PrepPaperTextureMap() {
    FPrepPaperTextureMode = 0;
    FPaperPreparedViewScale = TexOpHost.MainCameraSceneScale ? TexOpHost.MainCameraSceneScale() : 1.0f;
    TGLTexture& hf = Tex("MLInput", "PaperHeightField");
    TexOp2->ProcessTexture(hf, Sh("ShOpPaperTexture"), true);
    // Mipmaps are built from the top level, so they must follow the pass that draws the height
    // field.
    GenerateTextureMipmaps(&hf, TGLContext::Main());
}

} // namespace lw
