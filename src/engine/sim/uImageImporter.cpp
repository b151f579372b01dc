// The image importer: stage passes of the import program over the active layer's settled maps.
#include "uImageImporter.h"

#include "uAlphaModeMan.h"

#include <algorithm>
#include <cstdio>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uUndoOperation.h"

namespace lw {

namespace {

constexpr uint8_t kGrey = 5;
const char* const kSettledMaps[3] = {"DryPaintMap", "DryMaskMap", "DryAttribMap"};

int32_t CeilDiv(int32_t a, int32_t b) {
    return (a + b - 1) / b;
}

void Say(const std::string& line) {
    if (Console) Console->Display(line, kGrey);
}

TGLMatLibPingPong& DrySet() {
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    TGLMatLibPingPong* set = Paper->LayerManager->ActiveMLPPSet().DryPaint;
    if (!set) throw ELumiwash("The active layer has no settled-paint maps");
    return *set;
}

} // namespace

TImportGrowth ComputeImportGrowth(TDim2D picture, const TPaintSimDimensons& dims) {
    TImportGrowth g;
    const TDim2D d = dims.GetDryMaskDim();
    const TDim2D p = dims.GetPaintMapDim();
    g.NewPaintMapDim = p;
    g.Needed = picture.Width > d.Width || picture.Height > d.Height;
    if (!g.Needed) return g;
    // The divisor is the paper's own dry-mask ratio: the dry-mask map is ratio x the paint map.
    const int32_t ratio = std::max(1, dims.DryMaskRatio);
    g.NewPaintMapDim = {CeilDiv(std::max(picture.Width, d.Width), ratio),
                        CeilDiv(std::max(picture.Height, d.Height), ratio)};
    const int32_t dW = g.NewPaintMapDim.Width - p.Width, dH = g.NewPaintMapDim.Height - p.Height;
    g.SizeDiffers = dW != 0 || dH != 0;
    g.Delta.Assign(dW / 2, dH / 2, dW - dW / 2, dH - dH / 2);
    return g;
}

TImageImporter::TImageImporter(TModPaintSim& sim) : FSim(sim) {}

void TImageImporter::Init() {
    FSim.SetApplyHandler("ShImportDryPaintApply", [this](TGLSLShader& s) { ShImportDryPaintApply(s); });
    FSim.SetApplyHandler("ShPaintSettleFlattenApply", [](TGLSLShader& s) {
        TGLMatLibPingPong& set = DrySet();
        s.SetTexture("uDryPaintMap", *set.PingTex(set.IndexOf("DryPaintMap")));
    });
}

void TImageImporter::ShImportDryPaintApply(TGLSLShader& s) {
    TGLMatLibPingPong& set = DrySet();
    s.SetTexture("uDryPaintMap", *set.PingTex(set.IndexOf("DryPaintMap")));
    s.SetTexture("uDryMaskMap", *set.PingTex(set.IndexOf("DryMaskMap")));
    s.SetTexture("uDryAttribMap", *set.PingTex(set.IndexOf("DryAttribMap")));
    if (FInput) s.SetTexture("uPicture", *FInput);
    const TDim2D d = Paper->PaintSimDimensons.GetDryMaskDim();
    const glm::vec2 size = FInput ? glm::vec2(FInput->Width(), FInput->Height()) : glm::vec2(0.0f);
    // Centred, whole texels; an odd leftover texel lies right of (above) the picture.
    s.SetUniform("uPictureOrigin", glm::vec2((d.Width - static_cast<int32_t>(size.x)) / 2,
                                             (d.Height - static_cast<int32_t>(size.y)) / 2));
    s.SetUniform("uPictureSize", size);
    s.SetUniform("uImportMode", static_cast<float>(ImportMode));
    s.SetUniform("uStage", static_cast<float>(FProcessStage));
    s.SetUniform("uPremultiplied", FAlphaMode == laPreMultipliedRGBA ? 1.0f : 0.0f);
}

bool TImageImporter::RenderToTexture(int32_t aWidth, int32_t aHeight) {
    try {
        if (OnBeforeRender) OnBeforeRender();
        if (!TexOp) throw ELumiwash("No texture operations");
        TGLMatLibPingPong& set = DrySet();
        TGLTextureArray targets;
        for (int i = 0; i < 3; ++i) {
            const int k = set.IndexOf(kSettledMaps[i]);
            FTargetTex[i] = set.PingTex(k);
            targets.push_back(set.PongTex(k));
            if (targets.back()->Width() != aWidth || targets.back()->Height() != aHeight)
                throw ELumiwash("The settled maps are not " + std::to_string(aWidth) + " x " +
                                std::to_string(aHeight));
        }
        TexOp->ProcessTexture(targets, FSim.Sh("ShImportDryPaint"));
        Say("TImageImporter.FBOAfterRender called");
        Say("TImageImporter.RenderToTexture " + std::to_string(aWidth) + " x " + std::to_string(aHeight));
        return true;
    } catch (const std::exception& e) {
        FLastRenderError = e.what();
        Say(std::string("TImageImporter.RenderToTexture failed: ") + e.what());
        return false;
    }
}

void TImageImporter::ImportImage(TGLTexture& aInputTex, int aExpandFlag, bool aSaveUndo,
                                 TArtworkAlphaMode aAlphaMode, int32_t aStage) {
    if (!Paper) throw ELumiwash("The paper is not initialised");
    if (aInputTex.Width() <= 0 || aInputTex.Height() <= 0) throw ELumiwash(_("The picture is empty."));
    FProcessStage = aStage;
    FAlphaMode = aAlphaMode;
    aInputTex.SetEnabled(true);
    const TDim2D picture = aInputTex.Dim();

    TCropExpandOp op;
    TPaintSimDimensons grown = Paper->PaintSimDimensons;
    TImportGrowth growth = ComputeImportGrowth(picture, Paper->PaintSimDimensons);
    if (growth.Needed) {
        if (aExpandFlag < 0)
            op.ResizeFlag =
                ShowMessageBox(TMsgKind::mkConfirmation, "Lumiwash",
                               _("Expand paper to accommodate import image?"), {mrYes, mrNo}) == mrYes;
        else
            op.ResizeFlag = aExpandFlag > 0;
    }
    if (op.ResizeFlag) {
        op.Delta = growth.Delta;
        // Refused before anything changes: the grown paper must fit the GPU's textures.
        const TPaintSimDimensons& now = Paper->PaintSimDimensons;
        try {
            grown.Assign(growth.NewPaintMapDim.Width, growth.NewPaintMapDim.Height, now.LBMRatio,
                         now.DryMaskRatio, now.DryMaskSRRatio, now.OutputScale);
        } catch (const std::exception&) {
            char text[200];
            std::snprintf(text, sizeof text, "%s (%d x %d)",
                          _("The picture needs a paper larger than this graphics card can hold."),
                          picture.Width, picture.Height);
            throw ELumiwash(text);
        }
    }

    if (aSaveUndo && UndoManager) {
        TUndoOperation u = MakeUndoOperation(op.ResizeFlag ? uaCropExpand : uaSettledPaintOnly,
                                             kWholeTextureRect, true, qtUndefined, 0);
        if (op.ResizeFlag) u.Delta = op.Delta;
        UndoManager->SaveToUndo(true, u, true);
    }

    if (op.ResizeFlag && growth.SizeDiffers) {
        // The module's crop-expand re-creates the simulation textures at the new size, the
        // content moved by the margins.
        Paper->PaintSimDimensons = grown;
        FSim.InitTextures(grown, true, false, op);
        const TDim2D d = Paper->PaintSimDimensons.GetDryMaskDim();
        char text[96];
        std::snprintf(text, sizeof text, "Changing paper dim to %d x %d", d.Width, d.Height);
        Say(text);
    }

    const TDim2D d = Paper->PaintSimDimensons.GetDryMaskDim();
    FInput = &aInputTex;
    struct TDrop {
        TGLTexture*& In;
        ~TDrop() { In = nullptr; }
    } drop{FInput};
    if (!RenderToTexture(d.Width, d.Height))
        throw ELumiwash(
            std::string(_("The picture could not be imported: the graphics card failed to render it.")) +
            " (" + FLastRenderError + ")");
    TGLMatLibPingPong& set = DrySet();
    for (const char* n : {"DryPaintMap", "DryAttribMap", "DryMaskMap"})
        set.CopyPongToPing(n);
    Paper->SetHasContent(true);
}

void TImageImporter::ImportImage(TGLTexture& aInputTex, int aExpandFlag, bool aSaveUndo,
                                 TArtworkAlphaMode aAlphaMode) {
    ImportImage(aInputTex, aExpandFlag, aSaveUndo, aAlphaMode, 0);
    if (aAlphaMode == laPreMultipliedRGBA) {
        TGLMatLibPingPong& set = DrySet();
        const int k = set.IndexOf("DryPaintMap");
        TexOp->MultiplyAlpha(*set.PingTex(k), *set.PongTex(k), maMultiplyAlpha);
        // The next stages read ping: it must hold the premultiplied paint.
        set.CopyPongToPing(k);
    }
    for (int32_t stage : {1, 1, 1, 2, 2, 2, 3, 4})
        ImportImage(aInputTex, 0, false, aAlphaMode, stage);
}

void TImageImporter::FlattenSettledPaint() {
    TGLMatLibPingPong& set = DrySet();
    const int k = set.IndexOf("DryPaintMap");
    TexOp->ProcessTexture(*set.PongTex(k), FSim.Sh("ShPaintSettleFlatten"), false);
    set.Flip(k);
}

void ImportImageFile(TModPaintSim& sim, const std::filesystem::path& file, bool aExpand) {
    TImageImporter* importer = sim.ImageImporter();
    if (!importer) throw ELumiwash("The image importer is not started");
    TPixels32 picture = LoadImageFile(file);
    if (picture.Width <= 0 || picture.Height <= 0) throw ELumiwash(_("The picture is empty."));
    TGLTexture& tex = sim.ImportPicture;
    tex.SetMinFilter(miNearest);
    tex.SetMagFilter(maNearest);
    tex.SetPicture(std::move(picture));
    importer->ImportImage(tex, aExpand ? 1 : 0, true, AlphaModeMan.GetAlphaMode());
}

} // namespace lw
