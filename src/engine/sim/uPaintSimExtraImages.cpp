// The simulation module's side of the overlay, underlay and reference images: binding them at
// start-up, their alphas as the display reads them, snap-down into the underlay, and the images'
// part of crop/expand and the flips.
#include <chrono>
#include <cstdio>
#include <vector>

#include "uCacheManager.h"
#include "uConsole.h"
#include "uEffectorManager.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uTexOpBindings.h"
#include "uUndoManager.h"
#include "uUsageLog.h"
#include "uVisShaders.h"

namespace lw {

namespace {

// Everything the module binds for the images, undone when the module goes.
struct TExtraImageBindings {
    // Stays empty when the images already existed before the module asked for them, so the module
    // destroys only a manager it made itself.
    std::unique_ptr<TExtraImageManager> OwnImages;
    ~TExtraImageBindings() {
        // The display and host callbacks go first, since they capture the module and read the
        // images. Released the other way round, they could still be called on images that are
        // gone.
        VisDisplayHost.Underlay = nullptr;
        VisDisplayHost.Overlay = nullptr;
        ExtraImageHost = {};
        OwnImages.reset();
    }
};

TPushPopValue* ToggleOf(TModPaintSim& sim, TExtraImageLayer l) {
    switch (l) {
    case itOverlay:
        return &sim.OverlayToggle;
    case itUnderlay:
        return &sim.UnderlayToggle;
    case itBigRef:
        return &sim.BigRefToggle;
    default:
        return nullptr;
    }
}

TExtraImage* ImageOf(TExtraImageLayer l) {
    switch (l) {
    case itOverlay:
        return Overlay;
    case itUnderlay:
        return Underlay;
    case itBigRef:
        return BigRef;
    default:
        return nullptr;
    }
}

TExtraImageView ViewOf(const TModPaintSim& sim, TExtraImage* img, TExtraImageLayer l) {
    TExtraImageView v;
    // An image without a loaded, sized texture yields the default view, so its alpha and flip
    // flags are not passed on.
    if (!img || !img->Loaded || !img->Texture || img->Texture->Width() <= 0) return v;
    v.Texture = img->Texture;
    // This alpha already includes the toggle, so the display must not multiply by the toggle
    // again.
    v.Alpha = sim.GetRefImageAlpha(l);
    v.LightBoxed = img->LightBoxed();
    v.BlendMultiply = img->BlendMultiply();
    v.FlipH = img->FlipH;
    v.FlipV = img->FlipV;
    return v;
}

// Runs a function when the scope is left, by return or by exception. The function runs inside a
// destructor, so it must not throw itself: that would end the program.
class TScopeExit {
public:
    explicit TScopeExit(std::function<void()> f) : F(std::move(f)) {}
    ~TScopeExit() {
        if (F) F();
    }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    std::function<void()> F;
};

} // namespace

void TModPaintSim::CreateExtraImages() {
    // A second call keeps the existing bindings, so the set-up may run again without dropping
    // images in use.
    if (!FExtraImages) FExtraImages = std::make_shared<TExtraImageBindings>();
    auto* b = static_cast<TExtraImageBindings*>(FExtraImages.get());
    // InitExtraImages dereferences the global image pointers right after this call, so they have
    // to exist by the time it returns, whether made here or earlier.
    if (!Overlay) b->OwnImages = std::make_unique<TExtraImageManager>();
}

void TModPaintSim::InitExtraImages() {
    CreateExtraImages();
    // Step 22: overlay, underlay and big reference on the paper library's textures.
    TGLMaterialLibrary& lib = PaperLib();
    auto mat = [&lib](const char* name) -> TGLLibMaterial* {
        // Finds the material or adds it, so one already in the library, with its texture, is kept
        // rather than doubled.
        TGLLibMaterial* m = lib.Find(name);
        return m ? m : &lib.Add(name);
    };
    Overlay->Init(mat("PaperOverlay"), nullptr);
    Underlay->Init(mat("PaperUnderlay"), nullptr);
    BigRef->Init(mat("BigRef"), nullptr);
    if (Paper) {
        const TDim2D paint = Paper->PaintSimDimensons.GetPaintMapDim();
        // Only a target size that is still unset is filled in. With a 1000 x 800 paint map and a
        // scale factor of 2 it becomes 2000 x 1600.
        for (TExtraImage* i : {Overlay, Underlay})
            if (i->TargetDim.Width <= 0) i->TargetDim = paint.Scaled(static_cast<float>(i->ScaleFactor));
    }
    if (EffectorManager && EffectorManager->Stamp2D)
        Brush2DHFImage->Init(&EffectorManager->Stamp2D->HeightFieldTexture(), nullptr);
    // Step 23 (the textures are made with the module's effects library).
    if (TGLLibMaterial* m = MLSFX.Find("SFXMap")) SFXMapImage->Init(m, nullptr);
    if (TGLLibMaterial* m = MLSFX.Find("SrcColMap")) SFXSrcColMapImage->Init(m, nullptr);

    ExtraImageHost.WaitCursor = [this](bool show) {
        // LayerOps is consulted at call time, so the cursor hook may be bound after this set-up or
        // left empty.
        if (LayerOps.WaitCursor) LayerOps.WaitCursor(show);
    };
    ExtraImageHost.ErrorMessage = [](const std::string& msg) { TUsageLog::ErrorMessage(msg); };
    ExtraImageHost.Console = [](const std::string& text, int colour) {
        if (Console) Console->Display(text, colour);
    };
    ExtraImageHost.ApplyLightBoxing = [this](TGLTexture& source, TGLTexture& target, float degree) {
        lw::ApplyLightBoxing(*this, source, target, degree);
    };
    ExtraImageHost.PaintMapDim = [this] {
        return Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{};
    };
    ExtraImageHost.RenderBitmap = [this](TExtraImage& img, TDim2D dim, float o, float u, float r, bool,
                                         TBitmap32& target) {
        // This test comes before the first push, so the early return leaves nothing to undo.
        if (!ScreenCaching || !ScreenCaching->Initialized()) return false;
        // Every layer at alpha 0: only the pictures appear.
        PushAlpha(img.ImageLayer(), 1.0f);
        // The wanted alphas go in as toggles. For an overlay with its own alpha at 0.3 and o =
        // 0.5, the pushed alpha of 1 makes GetRefImageAlpha return 1 x 0.5 = 0.5 instead of 0.15.
        OverlayToggle.Push(o);
        UnderlayToggle.Push(u);
        BigRefToggle.Push(r);
        IgnoreOverlayTexAlpha = true;
        PushLayerToggles(
            std::vector<float>(static_cast<size_t>(Paper ? Paper->LayerManager->Count() : 0), 0.0f));
        // Undoes the overrides in the reverse order of the pushes once the render has returned or
        // thrown. Each push above needs its pop here, or the display would keep the override.
        TScopeExit restore([this, &img] {
            PopLayerToggles();
            IgnoreOverlayTexAlpha = false;
            BigRefToggle.Pop();
            UnderlayToggle.Pop();
            OverlayToggle.Pop();
            PopAlpha(img.ImageLayer());
        });
        // The overlay and the big reference lie over the cached stacks: the render lays them on only
        // when asked (the underlay is part of the stacks).
        return ScreenCaching->RenderToBitmap(dim.Width, dim.Height, target, true, o > 0.0f, r > 0.0f);
    };
    // The view is built anew on each call, so later changes to alpha, flips or the picture show
    // without binding again.
    VisDisplayHost.Underlay = [this] { return ViewOf(*this, Underlay, itUnderlay); };
    VisDisplayHost.Overlay = [this] { return ViewOf(*this, Overlay, itOverlay); };

    // Moving all layers moves the loaded pictures with them (white fills the uncovered edge).
    if (Paper)
        Paper->LayerManager->Services.TranslateExtraImages = [](TVector2f delta) {
            for (TExtraImage* i : {Overlay, Underlay})
                if (i && i->Loaded && i->Texture && i->Texture->Width() > 0) {
                    // The picture as loaded moves; its light box is derived again.
                    i->ShowLoaded();
                    TranslateTexture(*i->Texture, delta, glm::vec4(1.0f));
                    i->NotifyChange();
                }
        };
    // A flip changes flags and leaves the pixels alone, so flipping twice gives back the starting
    // state. The conditional picks the flag itself, which is why it can stand on the left of the
    // assignment.
    LayerOps.FlipReferenceImages = [](bool vertical) {
        for (TExtraImage* i : {Overlay, Underlay, BigRef})
            if (i && i->Loaded) (vertical ? i->FlipV : i->FlipH) = !(vertical ? i->FlipV : i->FlipH);
    };
    LayerOps.UpdateReferenceDimScale = [this] {
        if (!Paper) return;
        const TDim2D paint = Paper->PaintSimDimensons.GetPaintMapDim();
        for (TExtraImage* i : {Underlay, Overlay})
            if (i && i->Loaded) i->UpdateDimScale(paint);
    };
    if (UndoManager) {
        // Replays from the undo history enter here, below UserSnapDown, and so do not save a
        // further undo step.
        UndoManager->OnDoSnapDown = [this](bool all) {
            if (Underlay) ShiftLayersToUnderlay(Underlay->TargetDim, all);
        };
        UndoManager->OnUnderlayToggleClear = [this] { OnUnderlayToggleClear(); };
    }
}

float TModPaintSim::GetRefImageAlpha(TExtraImageLayer aExtraImageLayer) const {
    // The cast is needed because ToggleOf hands out a writable pointer; this method only reads
    // through it.
    TPushPopValue* toggle = ToggleOf(const_cast<TModPaintSim&>(*this), aExtraImageLayer);
    TExtraImage* img = ImageOf(aExtraImageLayer);
    if (!toggle || !img) return 0.0f;
    // A toggle above 1 forces full opacity whatever the image's alpha. At 1.5 the result is 1; at
    // 0.5 with an image alpha of 0.6 it is 0.3.
    if (toggle->FValue > 1.0f) return 1.0f;
    return img->Alpha() * toggle->FValue;
}

// The overlay has its own alpha; every other role pushes the underlay's.
void TModPaintSim::PushAlpha(TExtraImageLayer aExtraImageLayer, float newAlpha) {
    if (TExtraImage* img = aExtraImageLayer == itOverlay ? Overlay : Underlay) img->PushAlpha(newAlpha);
}

// Has to pick the image by the same rule as PushAlpha, or a push would be left on one image and
// the pop taken from another.
void TModPaintSim::PopAlpha(TExtraImageLayer aExtraImageLayer) {
    if (TExtraImage* img = aExtraImageLayer == itOverlay ? Overlay : Underlay) img->PopAlpha();
}

void TModPaintSim::UnderlayFillColor(uint32_t aColor) {
    if (!Underlay || !Underlay->Texture || !Paper) return;
    Underlay->Texture->SetFormat(tfRGBA);
    // The blank takes the paint map's size here, not the underlay's own TargetDim as in a
    // snap-down.
    Underlay->Texture->SetBlankSize(Paper->PaintSimDimensons.GetPaintMapDim());
    Underlay->Texture->SetEnabled(true);
    Underlay->FillColor(aColor);
}

void TModPaintSim::OnUnderlayToggleClear() {
    if (ExtraImageOps.UnderlayToggleClear) ExtraImageOps.UnderlayToggleClear(Underlay && Underlay->Loaded);
}

// Renders the chosen layers into the underlay and then clears them from the painting. No undo step
// is taken here, because the undo history calls this too; UserSnapDown saves one first.
void TModPaintSim::ShiftLayersToUnderlay(TDim2D aTargetDim, bool SnapAllLayers) {
    if (!Paper || !Underlay || !Underlay->Texture || !ScreenCaching || !ScreenCaching->Initialized()) return;
    if (aTargetDim.Width <= 0 || aTargetDim.Height <= 0) return;
    const auto t0 = std::chrono::steady_clock::now();
    if (ExtraImageOps.FreezeViewer) ExtraImageOps.FreezeViewer();
    char line[96];
    std::snprintf(line, sizeof line, "Snapdown %d x %d", aTargetDim.Width, aTargetDim.Height);
    if (Console) Console->Display(line, 2);
    FSnapDown = true;
    OverlayToggle.Push(0.0f);
    BigRefToggle.Push(0.0f);
    // Every layer, or only the bottom one.
    const int32_t n = Paper->LayerManager->Count();
    // Of three layers, a single snap-down gives {0, 0, 1} and snapping everything gives {1, 1, 1}.
    // The stack's bottom is its last index.
    std::vector<float> alphas(static_cast<size_t>(n), SnapAllLayers ? 1.0f : 0.0f);
    if (n > 0) alphas.back() = 1.0f;
    PushLayerToggles(alphas);
    // Lives to the end of the function, so the overrides also hold while the layers are shifted
    // and cleared. A failed render restores them as well and melts the viewer.
    TScopeExit restore([this] {
        PopLayerToggles();
        BigRefToggle.Pop();
        OverlayToggle.Pop();
        if (ExtraImageOps.MeltViewer) ExtraImageOps.MeltViewer();
        FSnapDown = false;
    });
    // The painting (with the underlay so far) goes into the underlay.
    TGLTexture& tex = *Underlay->Texture;
    // The render reads the present underlay as part of the painting, so it needs a texture of its
    // own. Resizing or drawing into the underlay first would lose the picture being combined.
    TGLTexture rendered;
    rendered.SetFormat(tfRGBA);
    rendered.SetBlankSize(aTargetDim);
    const bool ok =
        ScreenCaching->RenderToTexture(aTargetDim.Width, aTargetDim.Height, &rendered, true, false, false);
    // Thrown before the underlay or any layer is touched, so a failed render costs no paint.
    if (!ok || !TexOp) throw ELumiwash("Snap-down render failed: " + ScreenCaching->LastRenderError);
    tex.SetFormat(tfRGBA);
    tex.SetBlankSize(aTargetDim);
    tex.SetEnabled(true);
    TexOp->CopyTexture(tex, rendered);
    tex.SetMinFilter(miLinear);
    Underlay->Loaded = true;
    Underlay->NotifyChange();
    if (ExtraImageOps.UnderlayChanged) ExtraImageOps.UnderlayChanged();
    if (SnapAllLayers) {
        Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
    } else {
        // The shift brings the snapped bottom layer to the top, turning A, B, C into C, A, B,
        // before the clear is asked for. The two calls cannot change places, as the clear would
        // then meet a different order.
        ShiftLayersDown();
        Paper->ClearContent(true, pcWetPaint | pcSettledPaint);
    }
    if (LayerOps.RefreshSettingsThumbnails) LayerOps.RefreshSettingsThumbnails();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    std::snprintf(line, sizeof line, "SnapDown %d ms", static_cast<int>(ms.count()));
    if (Console) Console->Display(line, 2);
}

void TModPaintSim::UserSnapDown(bool SnapAllLayers) {
    if (!Underlay || !Paper) return;
    if (UndoManager) {
        TUndoOperation op;
        op.ActionType = uaSnapDown;
        op.Param = SnapAllLayers ? 1 : 0;
        // The undo step carries the whole dry mask, since the snap-down clears settled paint too,
        // and is saved before anything changes.
        op.WholeDryMask = true;
        UndoManager->SaveToUndo(true, op, true);
    }
    // An underlay without a picture may have been left at a low alpha, which would dim the paint
    // just moved into it. The test must precede the shift, which sets Loaded.
    if (!Underlay->Loaded) Underlay->SetAlpha(1.0f);
    ShiftLayersToUnderlay(Underlay->TargetDim, SnapAllLayers);
    if (CacheManager) CacheManager->UpdateAllCache();
}

void TModPaintSim::CropExpandExtraImages(const TMargin4i& Delta) {
    // The margins come in paint-map pixels and are scaled to each picture: a left margin of 10
    // becomes 20 at a scale factor of 2.
    for (TExtraImage* i : {Underlay, Overlay})
        if (i && i->Loaded) i->CropExpand(Delta.Scaled(static_cast<float>(i->ScaleFactor)));
}

} // namespace lw
