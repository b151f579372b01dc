/*
 * Fills the callback slots of the layers page, the layer list, the picture panels, the artwork
 * files, the undo history and the layer operations with lambdas, so that they reach one another
 * through hosts. BindLayersPanel fills the page's host first, has BindRefImages attach the
 * pictures, then binds the list and chains new handlers behind those already installed. The
 * lambdas look up globals such as Paper, Underlay and CacheManager at call time and test them for
 * null. The frame is held in a QPointer, so calls into it are skipped once it is destroyed. Many
 * lambdas make the program's GL context current before they hand over to rendering code.
 */
#include "uFrLayersBinding.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

#include "uArtworkFiles.h"
#include "uArtworkOps.h"
#include "uBrushHead.h"
#include "uBrushVisuals.h"
#include "uCacheManager.h"
#include "uClipboardOps.h"
#include "uConsole.h"
#include "uExtraImage.h"
#include "uFileIO.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFormThumbnail.h"
#include "uFrLayers.h"
#include "uFrameImageLoader.h"
#include "uGLContext.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uImageCodecs.h"
#include "uLayerOps.h"
#include "uMainWindowHUD.h"
#include "uOverlayPlanes.h"
#include "uPaintSim.h"
#include "uPanelCommands.h"
#include "uPaper.h"
#include "uSimBase.h"
#include "uSimComposition.h"
#include "uSimLayers.h"
#include "uSnapshotter.h"
#include "uTexOpShaders.h"
#include "uTextureImages.h"
#include "uThumbLayers.h"
#include "uUIRefImage.h"
#include "uUndoManager.h"
#include "uUndoRestore.h"
#include "uUtilsColor.h"
#include "uVisShaders.h"

namespace lw {

namespace {

// Null until Paper has a layer manager that reports itself initialized. The lambdas below ask
// again on each call, so they follow a Paper that appears or changes after binding, and every
// caller has to handle null.
TLayerManager* Layers() {
    return Paper && Paper->LayerManager && Paper->LayerManager->Initialized() ? Paper->LayerManager.get() : nullptr;
}

// Null covers two cases, no usable manager and an index At() finds no layer for; both leave the
// same console line. The pointer leads into the layer itself, so writes take effect at once, and
// it should be used within the call, not stored.
TPaintLayerInfo* Info(int i) {
    TLayerManager* lm = Layers();
    TCustomPaintLayer* l = lm ? lm->Layers().At(i) : nullptr;
    if (!l && Console) Console->Display("Layer " + std::to_string(i) + " is outside the layer list (ignored)");
    return l ? &l->PaintLayerInfo : nullptr;
}

// A named function because three hosts take it: the page's, the picture panels' and the list's.
void UpdateAllCache() {
    if (CacheManager) CacheManager->UpdateAllCache();
}

QImage ToQImage(const TPixels32& p) {
    // An empty picture becomes a null QImage, so callers can test isNull() instead of meeting a
    // zero-sized buffer.
    if (p.Width <= 0 || p.Height <= 0) return {};
    // This QImage only borrows p's pixels, with rows packed at 4 bytes a pixel (80 pixels wide
    // gives a stride of 320). The conversion to another format below allocates its own copy, which
    // is what lets the result outlive p.
    QImage img(reinterpret_cast<const uchar*>(p.Pixels.data()), p.Width, p.Height, p.Width * 4,
               QImage::Format_ARGB32);
    // The cache's pictures carry the paper's look; their alpha is not for the list.
    return img.convertToFormat(QImage::Format_RGB32);
}

// The picture sections: the page's host, the panels' program-wide host, the hooks of the simulation,
// the artwork files, the undo history and the main window that reach the panels.
void BindRefImages(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim, TFrLayers& Frame) {
    // The lambdas are stored in program-wide objects that can outlive the page. Qt sets the
    // QPointer to null when the frame is deleted, which each lambda tests before it calls in.
    QPointer<TFrLayers> f(&Frame);
    TMainWindow& w = Main.Logic();
    TGLContext* gl = Main.ProgramContext();
    // Holds nothing but the context pointer, so it can be copied into lambdas that run long after
    // this function has returned. Without a context it does nothing.
    auto current = [gl] {
        if (gl) gl->MakeCurrent();
    };
    TFrLayersHost& h = Frame.Host;
    TOverlayPlanes& planes = Main.OverlayPlanes();
    // Taken once, here: the brush visuals have to exist before binding, since the lambdas keep
    // this pointer and a null one stays null for them.
    TBrushVisuals* visuals = w.BrushVisuals.get();
    // Capturing &planes binds to the object the reference names and not to this function's local,
    // so the lambda stays valid as long as the main form's planes do. The same goes for w, last,
    // artwork and clip.
    h.SetOverlayFlipped = [&planes, current](bool v) {
        current();
        planes.SetOverlayFlipped(v);
    };
    h.SetOverlayFlippedVertical = [&planes, current](bool v) {
        current();
        planes.SetOverlayFlippedVertical(v);
    };
    // A flip is a scale of -1 on one axis, set outright and not multiplied, so sending the same
    // value twice changes nothing. Horizontal uses x and vertical uses z. The size goes to
    // GLPlane_BigRef in ScaleBigRef, so neither setting overwrites the other.
    h.SetBigRefFlipped = [visuals](bool v) {
        if (visuals && visuals->DCBigRef) visuals->DCBigRef->Scale.x = v ? -1.0f : 1.0f;
    };
    h.SetBigRefFlippedVertical = [visuals](bool v) {
        if (visuals && visuals->DCBigRef) visuals->DCBigRef->Scale.z = v ? -1.0f : 1.0f;
    };
    TLastUsed& last = Main.ArtworkOps().LastUsed;
    h.ForgetLastOverlay = [&last] {
        last.LastOverlayPath.clear();
        last.LastOverlayFile.clear();
    };
    h.ForgetLastUnderlay = [&last] {
        last.LastUnderlayPath.clear();
        last.LastUnderlayFile.clear();
    };
    h.SetMaterialAlpha = [](const std::string& name, float alpha) {
        // Only these two names find a picture, and they must match the strings CreateRefImages
        // passes. Another name, or a picture without a material, changes no alpha but still
        // refreshes the caches.
        TExtraImage* image = name == "PaperOverlay" ? Overlay : name == "BigRef" ? BigRef : nullptr;
        if (TGLLibMaterial* m = image ? image->Material() : nullptr) m->FrontDiffuse.a = alpha;
        if (CacheManager) CacheManager->UpdateAllCache();
    };
    TArtworkOps& artwork = Main.ArtworkOps();
    h.CopyImageAlone = [&artwork, &Sim, current](TExtraImage& image, bool ignoreTexAlpha) {
        current();
        TSnapshotParams p;
        // The copy has the picture's own size, not the paper's.
        p.OutputDim = image.Dim();
        p.RenderMode.Assign(amTranslucent, ptNoPaperTex, pcNoColor);
        p.HQ = false;
        const std::vector<float> layers(3, 0.0f);
        // The flag sits on the shared simulation, where later renders would see it too. TBack sets
        // it to false however the copy ends, by return or by exception; it does not bring back an
        // earlier value.
        Sim.IgnoreOverlayTexAlpha = ignoreTexAlpha;
        struct TBack {
            TModPaintSim& S;
            ~TBack() { S.IgnoreOverlayTexAlpha = false; }
        } back{Sim};
        // The last three arguments switch the pictures on one by one. The comparison by address
        // gives 1, 0, 0 for the overlay, 0, 1, 0 for the underlay and 0, 0, 1 for the big
        // reference.
        artwork.CopyToClipboard(p, layers, &image == Overlay ? 1.0f : 0.0f, &image == Underlay ? 1.0f : 0.0f,
                                &image == BigRef ? 1.0f : 0.0f);
    };
    h.ShowBigRef = [visuals](bool show) {
        if (!visuals) return;
        if (visuals->DCBigRef) visuals->DCBigRef->Visible = show;
        if (visuals->GLPlane_BigRef) visuals->GLPlane_BigRef->Visible = show;
    };
    TMainScene* scene = &w.Scene;
    h.OnBigRefLoad = [&planes, visuals, scene] {
        // Both the plane and the paper object are needed, since the plane is aligned against the
        // paper.
        if (!visuals || !visuals->GLPlane_BigRef || !scene->GLPaper) return;
        if (TGLLibMaterial* m = BigRef ? BigRef->Material() : nullptr) {
            // The plane shares the picture's material, found by library and name, so an alpha set
            // through SetMaterialAlpha shows on the plane without a copy. A picture without a
            // material skips this, yet the plane is still aligned.
            visuals->GLPlane_BigRef->Material.SetLibrary(m->Owner());
            visuals->GLPlane_BigRef->Material.Name = m->Name();
        }
        planes.AlignOverlayGLPlane("BigRef", *scene->GLPaper, *visuals->GLPlane_BigRef);
    };
    h.PositionBigRef = [&w, visuals](float x, float y) {
        // The view takes the position first and the scene object then reads back BigRefPosition,
        // so both hold what the view settled on and not the raw arguments. The picture's y becomes
        // the scene's z.
        w.View.PositionBigRef(x, y);
        if (visuals && visuals->DCBigRef) {
            visuals->DCBigRef->Position.x = w.View.BigRefPosition.x;
            visuals->DCBigRef->Position.z = w.View.BigRefPosition.y;
        }
    };
    h.ScaleBigRef = [visuals](float s) {
        if (visuals && visuals->GLPlane_BigRef) visuals->GLPlane_BigRef->Scale = glm::vec3(s, s, s);
    };
    h.BigRefSetAngle = [visuals](float a) {
        if (visuals && visuals->GLPlane_BigRef) visuals->GLPlane_BigRef->SetRollAngle(a);
    };
    h.SaveUnderlayUndo = [current] {
        // Has to run before the underlay is altered, as the undo step records the present picture.
        // The page therefore calls it ahead of a file load and ahead of its Clear button's
        // clearing.
        current();
        if (UndoManager)
            UndoManager->SaveToUndo(true, MakeUndoOperation(uaUnderlayOnly, TMyRect{}, true, qtUndefined, 0),
                                    true);
    };
    h.OnOverlayLoad = [&planes] { planes.OnOverlayLoad(); };
    h.UpdateUnderlayPlane = [&planes](TDim2D d) { planes.UpdateUnderlayPlane(d); };
    h.ClearUnderlay = [&planes, current] {
        current();
        planes.ClearUnderlay();
    };
    h.SetNeedPromptSave = [&w] { w.SetNeedPromptSave(true); };
    h.RenderCachesNow = [current] {
        current();
        // The dirty mark comes before the forced render, so that the render takes in the changed
        // content instead of finding the caches up to date.
        if (CacheManager) CacheManager->SetDirtyByContent(true);
        if (ScreenCaching && ScreenCaching->Initialized()) ScreenCaching->RenderNow(true);
    };
    h.ImportDimLimit = [&Sim] { return ImportDimLimit(Sim.Settings); };
    // Points into the artwork's own record, so what the page writes through it belongs to the
    // artwork. With no Paper the null makes BigRefPositionChange leave out its save.
    h.ArtworkBigReference = []() -> TBigReference* {
        return Paper ? &Paper->ArtworkInfo.BigReference : nullptr;
    };
    h.FileIOBusy = [] { return FileIOManager.IsBusy(); };

    // What every picture panel needs of the program.
    TUIRefImageHost& r = UIRefImageHost;
    // This host is one object shared by all picture panels, and it is filled before InitRefImages
    // below starts to use them.
    r.PaintMapDim = [] { return Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{}; };
    r.SetCadencerPaused = [&w](bool v) { w.SetCadencerPaused(v); };
    r.UpdateAllCache = UpdateAllCache;
    r.NegateTexture = [](TGLTexture& t) {
        if (TexOp) TexOp->Negate(t, tnNegateRGBOnly);
    };
    TClipboardOps& clip = Main.ClipboardOps();
    r.PasteIntoImage = [&clip, &Sim](TExtraImage& image, TPixels32 picture) {
        // The overlay and the underlay are pasted through the clipboard operations, each with its
        // own kind of undo step. The picture is moved, so it must not be used after either return.
        if (&image == Overlay) return clip.PasteIntoExtraImage(image, uaOverlayOnly, std::move(picture));
        if (&image == Underlay) return clip.PasteIntoExtraImage(image, uaUnderlayOnly, std::move(picture));
        // The other pictures have no undo step of their own; the same size rule.
        const TDim2D d = ImportPictureDim({picture.Width, picture.Height}, ImportDimLimit(Sim.Settings));
        // Resampling is left out when the import rule keeps the size, so a picture within the
        // limit is loaded pixel for pixel.
        if (d.Width != picture.Width || d.Height != picture.Height)
            ResizeBitmap32(picture, d.Width, d.Height);
        return image.LoadGLTexture(picture, false);
    };
    r.RenderExtraImagesInto = [&Sim](TExtraImage& image, TDim2D dim) {
        return RenderExtraImagesInto(Sim, image, dim);
    };

    // The simulation's underlay events, the overlay key, the artwork's big reference.
    Sim.ExtraImageOps.UnderlayToggleClear = [f](bool loaded) {
        // The two sides count the other way round: the simulation reports "loaded", the page takes
        // "cleared". A true here becomes Cleared = false.
        if (f) f->ToggleUnerlayClear(!loaded);
    };
    Sim.ExtraImageOps.UnderlayChanged = [f] {
        if (f && Underlay) f->OnUnderlayChange(*Underlay);
    };
    w.Panels.ToggleOverlayVisible = [f](bool backward) {
        if (f) f->ToggleOverlayVisible(backward);
    };
    ArtworkFileHost.SaveBigReference = [f] {
        // Save goes from the panel into the record and load from the record into the panel, both
        // on the same ArtworkInfo.BigReference.
        if (f && Paper) f->SaveBigReference(Paper->ArtworkInfo.BigReference);
    };
    ArtworkFileHost.LoadBigReference = [f] {
        if (f && Paper) f->LoadBigReference(Paper->ArtworkInfo.BigReference);
    };
    ArtworkFileHost.RefreshBigReferencePosition = [f] {
        if (f) f->BigRefPositionChange();
    };
    // The underlay and the overlay travel with the artwork.
    // The pictures as loaded (a light box is the panel's setting, not part of the picture).
    ArtworkFileHost.UnderlayTexture = [] {
        return Underlay && Underlay->Loaded ? Underlay->LoadedTexture() : nullptr;
    };
    ArtworkFileHost.OverlayTexture = [] {
        return Overlay && Overlay->Loaded ? Overlay->LoadedTexture() : nullptr;
    };
    // Unlike the two getters above, the targets do not ask for Loaded: an arriving picture needs
    // its texture before the flag is set, which happens in the lambda below.
    ArtworkFileHost.UnderlayTarget = [] { return Underlay ? Underlay->Texture : nullptr; };
    ArtworkFileHost.OverlayTarget = [] { return Overlay ? Overlay->Texture : nullptr; };
    auto arrived = [](TExtraImage* image, TUIRefImage* panel, bool loaded) {
        if (!image) return;
        // No picture came with the artwork, so the one left from the previous artwork is removed
        // from the panel and from the image, and the listeners are told.
        if (!loaded) {
            if (panel) panel->DoClear();
            image->Clear();
            image->NotifyChange();
            return;
        }
        // Flag, texture, scale and alpha are set before NotifyChange, because handlers such as
        // OnUnderlayChange read Loaded and Dim(). Told earlier, they would take the picture for a
        // cleared one.
        image->Loaded = true;
        if (image->Texture) image->Texture->SetEnabled(true);
        if (Paper) image->UpdateDimScale(Paper->PaintSimDimensons.GetPaintMapDim());
        // A panel left at 0 would keep the arriving picture invisible, so 0 is raised to 1 while a
        // partial value such as 0.4 stays. The image then takes the panel's alpha, so the two
        // agree.
        if (panel && panel->Alpha() <= 0.0f) panel->SetAlpha(1.0f);
        if (panel) image->SetAlpha(panel->Alpha());
        image->NotifyChange();
    };
    ArtworkFileHost.UnderlayLoaded = [f, arrived](bool loaded) {
        arrived(Underlay, f ? f->UIRefImageUnderlay : nullptr, loaded);
    };
    ArtworkFileHost.OverlayLoaded = [f, arrived](bool loaded) {
        arrived(Overlay, f ? f->UIRefImageOverlay : nullptr, loaded);
    };
    if (TUndoRestoreHandlers* u = Sim.UndoRestore()) {
        u->Hooks.RenderUnderlayThumbnail = [f] {
            // An undo may leave the underlay loaded or not. The flag picks the branch in
            // UpdateUnderlayUI: a new thumbnail, or clearing the panel.
            if (f) f->UpdateUnderlayUI(Underlay && Underlay->Loaded);
        };
        u->Hooks.UpdateUnderlayLoaderHint = [f] {
            if (f) f->UIRefImageUnderlay->FrameImageLoader->UpdateHintAndCaption(true);
        };
        u->Hooks.UpdateOverlayLoaderHint = [f] {
            if (f) f->UIRefImageOverlay->FrameImageLoader->UpdateHintAndCaption(true);
        };
    }
    Main.ClipboardOps().Host.UnderlayUIEnabled = [f] { return f && f->UIRefImageUnderlay->isEnabled(); };
    if (visuals) {
        visuals->Host.BigRefLoaded = [] { return BigRef && BigRef->Loaded; };
        visuals->Host.OverlayLoaded = [] { return Overlay && Overlay->Loaded; };
    }
    Main.ArtworkOps().Host.SetUserLevelAtLeastAdvanced = [&Settings] {
        Settings.SetUserLevelAtLeastAdvanced();
    };

    // The hosts have to be filled by now. InitRefImages clears panels, restores their settings and
    // runs change handlers, and a host slot that is still empty would be passed over without a
    // sign.
    Frame.InitRefImages(Overlay, Underlay, BigRef, Settings.Storages.CasualIni);
    // The panels' options go into the "_extra" file with the window's values.
    auto save = Settings.Storages.Save;
    // The earlier handler was copied before this assignment and is captured by value; reached
    // through Settings.Storages.Save it would be this lambda calling itself. The panels write
    // first, so their values are in place when the earlier save runs, and that save still runs
    // after the frame is gone.
    Settings.Storages.Save = [f, save] {
        if (f)
            for (TUIRefImage* p : {f->UIRefImageOverlay, f->UIRefImageUnderlay, f->UIRefImageBigRef})
                p->SaveSettings();
        if (save) save();
    };
}

} // namespace

bool RenderExtraImagesInto(TModPaintSim& Sim, TExtraImage& image, TDim2D dim) {
    // Left before any shared state is touched, so a false from here needs no undoing.
    if (!image.Texture || !Paper) return false;
    // The picture as loaded is re-rendered (its light box is derived again afterwards).
    image.ShowLoaded();
    // The image alone: its own toggle 2, the others 0; its texture alpha counted (the overlay's).
    const bool overlay = image.ImageLayer() == itOverlay;
    // Pushing keeps the earlier toggle values on their stacks. The overlay gives 2, 0, 0; an image
    // of another layer takes the underlay's values 0, 2, 0.
    Sim.OverlayToggle.Push(overlay ? 2.0f : 0.0f);
    Sim.UnderlayToggle.Push(overlay ? 0.0f : 2.0f);
    Sim.BigRefToggle.Push(0.0f);
    Sim.IgnoreOverlayTexAlpha = true;
    Sim.fGenThumbnail = overlay;
    // Runs after the return expression has been evaluated, so the snapshot still sees the pushed
    // toggles, and runs on an exception as well. Each push above needs its pop here. The two flags
    // are set to false, not to what they were before.
    struct TBack {
        TModPaintSim& S;
        ~TBack() {
            S.BigRefToggle.Pop();
            S.UnderlayToggle.Pop();
            S.OverlayToggle.Pop();
            S.IgnoreOverlayTexAlpha = false;
            S.fGenThumbnail = false;
        }
    } back{Sim};
    TRenderMode rm;
    rm.Assign(amTranslucent, ptNoPaperTex, pcNoColor);
    // One entry for each layer of the paper, so five layers give five zeros and the paint stays
    // out of the picture.
    const std::vector<float> layers(static_cast<size_t>(Paper->LayerManager->Count()), 0.0f);
    return Snapshotter.SnapshotToTex(dim, rm, layers, *image.Texture, true);
}

// Meant to run once, with the layer manager already initialized. A second run would wrap the
// chained handlers again, so that each event reached the page twice, and without a manager the
// layer events at the end are not hooked up.
void BindLayersPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    // If the settings window has no page of this type, nothing is bound at all, the pictures and
    // the layer operations' hooks included.
    auto* frame = qobject_cast<TFrLayers*>(Settings.Frame(mtLayers));
    if (!frame) return;
    QPointer<TFrLayers> f(frame);
    TMainWindow& w = Main.Logic();
    TLayerOps& ops = Main.LayerOps();
    TGLContext* gl = Main.ProgramContext();
    auto current = [gl] {
        if (gl) gl->MakeCurrent();
    };

    // ---- the page
    TFrLayersHost& h = frame->Host;
    h.LayerCount = [] { return Layers() ? Layers()->Count() : 0; };
    h.SetLayerAlpha = [](int i, float a) {
        if (TPaintLayerInfo* p = Info(i)) p->LayerAlpha = a;
    };
    h.SetLayerVisible = [&w](int i, bool v) {
        if (TPaintLayerInfo* p = Info(i)) p->LayerVisible = v;
        // A hidden active layer takes no strokes (the no-entry cursor).
        w.UpdateCursorIfActiveLayerInvisible();
    };
    h.SetMonoColor = [](int i, TColor c) {
        // Does its own lookup instead of using Info(), since the colour is set on the layer and
        // not in its info record. A refused index is ignored without a console line.
        TLayerManager* lm = Layers();
        TCustomPaintLayer* l = lm ? lm->Layers().At(i) : nullptr;
        if (!l) return;
        l->SetMonoColorRGB(ColorToVector3f(c));
        // The casts give the list one element type for caches of different classes. A null cache
        // stays null through the cast and is skipped.
        for (TViewCache* vc : {static_cast<TViewCache*>(ScreenCaching), static_cast<TViewCache*>(Thumbnailing),
                               static_cast<TViewCache*>(Thumbnailing2)})
            if (vc) vc->MarkBottomStackDirty();
    };
    h.SelectActiveLayerMode = [] { return Layers() && Layers()->SelectActiveLayerMode(); };
    h.UpdateAllCache = UpdateAllCache;
    h.UpdateScreenLayer = [current] {
        current();
        if (ScreenCaching && ScreenCaching->Initialized()) ScreenCaching->UpdateLayer(1);
    };
    h.PushPauseGPU = [&w] { w.PushPauseGPU(); };
    h.PopPauseGPU = [&w] { w.PopPauseGPU(); };
    h.UserLayerSwap = [&ops, current](int a, int b) {
        current();
        ops.UserLayerSwap(a, b);
    };
    h.RunMerge = [&ops, current] {
        current();
        ops.ActionLayerMerge();
    };
    h.RefreshThumbnails = [f] {
        if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->RefreshVDTThumbs();
    };
    h.BaseColor = [] { return Paper ? Paper->ArtworkInfo.BaseColor.GetBaseTColor() : clWhite; };
    h.SetBaseColor = [](TColor c) {
        if (Paper) Paper->ArtworkInfo.BaseColor.SetBaseColor(c);
    };
    // Without Paper the base colour counts as enabled, in keeping with the white that BaseColor
    // then answers.
    h.BaseColorEnabled = [] { return !Paper || Paper->ArtworkInfo.BaseColor.FBaseColorEnabled; };
    h.SetBaseColorEnabled = [](bool v) {
        if (Paper) Paper->ArtworkInfo.BaseColor.SetBaseColorEnabled(v);
    };
    h.ResetLayerProperties = [] {
        if (TLayerManager* lm = Layers())
            for (int i = 0; i < lm->Count(); ++i)
                lm->Layer(i).PaintLayerInfo.Init();
    };
    h.SetLayerName = [](int i, const std::string& name) {
        // The list's SetLayerName cleans names by the same function, so a name is stored in the
        // same form whichever side it was typed on.
        if (TPaintLayerInfo* p = Info(i)) p->LayerName = CleanLayerName(name);
    };
    h.UserAddLayer = [&ops, current] {
        current();
        ops.UserAddLayer(false, -1, false);
    };
    h.UserDeleteLayer = [&ops, current] {
        current();
        ops.UserDeleteLayer(false, -1, false);
    };
    h.EnableScreenCaching = [](bool on) {
        if (ScreenCaching) ScreenCaching->SetEnabled(on);
    };
    h.RenderThumbnailCaches = [current](bool layersOnly) {
        current();
        // Caches that are not initialized are passed over. The whole view follows only when
        // layersOnly is false, and it is told whether a stroke is under way.
        for (TThumbnailViewCache* c : {Thumbnailing, Thumbnailing2})
            if (c && c->Initialized()) c->RenderNow(true);
        if (!layersOnly) WholeView.Refresh(BrushHead && BrushHead->IsStroking(), false);
    };
    // Looks the question up in w.Host on every call, because that slot is filled further down. A
    // copy taken here would miss it.
    h.ShouldRenderThumb = [&w] { return w.Host.ShouldRenderThumb && w.Host.ShouldRenderThumb(); };
    h.PaintDim = [] { return Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{0, 0}; };
    // The page shares the main form's action objects and makes none of its own. They are set
    // before AttachActions, which needs them in place.
    frame->Action_Clear_Active_Layer = Main.Action_Clear_Active_Layer;
    frame->Action_Clear_Artwork = Main.Action_Clear_Artwork;
    frame->Action_ClearActiveLayerWetPaintOnly = Main.Action_ClearActiveLayerWetPaintOnly;
    frame->Action_ClearActiveLayerSettledPaintOnly = Main.Action_ClearActiveLayerSettledPaintOnly;
    frame->Action_SnapDown = Main.Action_SnapDown;
    frame->AttachActions();
    // Comes after the page's own slots, because restoring the picture panels can already call some
    // of them, such as UpdateAllCache.
    BindRefImages(Main, Settings, Sim, *frame);

    // ---- the layer list
    TThumbLayersHost& t = ThumbLayersProxy.Host;
    t.ActiveLayerIndex = [] { return Layers() ? Layers()->ActiveLayerIndex() : 0; };
    t.LayerName = [](int i) {
        // A row may ask for an index the manager does not hold. The getters then answer with an
        // empty name, alpha 1 and visible, so such a row looks like an ordinary layer.
        TPaintLayerInfo* p = Info(i);
        return p ? p->LayerName : std::string();
    };
    t.SetLayerName = [](int i, const std::string& name) {
        if (TPaintLayerInfo* p = Info(i)) p->LayerName = CleanLayerName(name);
    };
    t.LayerAlpha = [](int i) {
        TPaintLayerInfo* p = Info(i);
        return p ? p->LayerAlpha : 1.0f;
    };
    // Copies the page's function, so it has to follow the assignment to h above. A later change to
    // h.SetLayerAlpha would not reach the list. SetLayerVisible is shared in the same way.
    t.SetLayerAlpha = h.SetLayerAlpha;
    t.LayerVisible = [](int i) {
        TPaintLayerInfo* p = Info(i);
        return !p || p->LayerVisible;
    };
    t.SetLayerVisible = h.SetLayerVisible;
    t.SetSelectActiveLayerMode = [&w, current](bool v) {
        TLayerManager* lm = Layers();
        if (!lm) return;
        current();
        // The manager changes mode first, then the two caches follow while the GPU is paused. The
        // push and the pop must stay paired around the loop. Thumbnailing2 keeps its mode.
        lm->SetSelectActiveLayerMode(v);
        w.PushPauseGPU();
        for (TViewCache* vc : {static_cast<TViewCache*>(ScreenCaching), static_cast<TViewCache*>(Thumbnailing)})
            if (vc) vc->SetThreeStackMode(v);
        w.PopPauseGPU();
    };
    t.SetActiveLayerIndex = [current](int i) {
        current();
        if (TLayerManager* lm = Layers()) lm->SetActiveLayerIndex(i);
    };
    t.Thumbnail = [current](int layer, int size) -> QImage {
        // Until the cache is ready the row gets a null image instead of a picture.
        if (!Thumbnailing2 || !Thumbnailing2->Initialized()) return {};
        current();
        // The thumbnail cache's read-back starts at the bottom row: the row shows it the right way up.
        return ToQImage(Thumbnailing2->CreateBitmapFromThumb2(layer, size, 80)).mirrored(false, true);
    };
    t.BringThumbnailsUpToDate = [current] {
        if (!Thumbnailing2 || !Thumbnailing2->Initialized()) return;
        current();
        Thumbnailing2->RenderNow(true);
    };
    t.BrushDown = [&w] {
        // Wider than the brush alone: a busy undo manager and an artwork being loaded count as
        // "down" too, so the list treats all three as moments when the painting is in use.
        return (BrushHead && BrushHead->IsStroking()) || (UndoManager && UndoManager->IsBusy()) ||
               w.Sim().ArtworkLoading;
    };
    t.PaintDim = [] {
        // Without Paper the answer is 4 by 3, so a ratio taken from it never divides by zero for
        // lack of an artwork.
        const TDim2D d = Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{4, 3};
        return QSize(d.Width, d.Height);
    };
    // The list passes a fourth argument that the layer operation does not take; it is dropped
    // here.
    t.UserSetActiveLayer = [&ops](bool saveUndo, int from, int to, bool) { ops.UserSetActiveLayer(saveUndo, from, to); };
    t.UserLayerSwap = [&ops](int a, int b) { ops.UserLayerSwap(a, b); };
    t.UserLayerMove = [&ops](int a, int b) { ops.UserLayerMove(a, b); };
    // Goes by way of the page's LayerMerge, whereas the page's own RunMerge slot calls the layer
    // operation directly.
    t.Merge = [f] {
        if (f) f->LayerMerge();
    };
    t.UpdateAllCache = UpdateAllCache;
    t.SetDirtyByContent = [] {
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    };
    t.OnNewUIMode = [f](bool v) {
        if (f) f->SetNewUIMode(v);
    };
    // No timed thumbnail refresh while the user pans, zooms or rotates the view.
    TMainWindow* mw = &Main.Logic();
    t.ViewInteracting = [mw] { return mw->UserPanning || (mw->HUD && mw->HUD->Feedback.AnyViewFeedback()); };
    // The actions are matched by position, so an entry added or moved here has to keep to the
    // order in which Actions is read.
    ThumbLayersProxy.Actions = {Main.Action_LayerAdd,        Main.Action_LayerDelete,
                                Main.Action_Layer_Duplicate, Main.Action_LayerBelow,
                                Main.Action_LayerAbove,      Main.Action_Clear_Artwork,
                                Main.Action_Clear_Active_Layer, Main.Action_ClearActiveLayerWetPaintOnly,
                                Main.Action_ClearActiveLayerSettledPaintOnly};
    // The main window shows the list as rows from its start.
    ThumbLayersProxy.StartInNewUI = true;
    ThumbLayersProxy.UserLevel = Settings.UserLevel();

    // ---- the layer operations' callbacks
    TLayerOpsHooks& lo = Sim.LayerOps;
    // The list is looked up on every call, since it may be created after this binding or be gone
    // before a hook fires. Null means there is no list, and the hooks then do nothing to it.
    auto tree = [] { return ThumbLayersProxy.ThumbLayers.data(); };
    lo.BeginTreeUpdate = [tree] {
        // Stops the rows from repainting while they are half changed. Qt keeps this as a plain
        // on/off state, so a single EndTreeUpdate turns painting on again however many begins came
        // before.
        if (TThumbLayers* l = tree()) l->VDT()->setUpdatesEnabled(false);
    };
    lo.EndTreeUpdate = [tree] {
        if (TThumbLayers* l = tree()) {
            l->VDT()->setUpdatesEnabled(true);
            l->RefreshVDTThumbs();
        }
    };
    lo.ReapplyActiveLayer = [tree](int32_t from, int32_t to) {
        if (TThumbLayers* l = tree()) l->ApplyActiveLayerIndex(from, to, true);
    };
    lo.SelectLayerRow = [tree](int32_t row) {
        if (TThumbLayers* l = tree()) l->ApplyActiveLayerIndex(row, true);
    };
    lo.SetThumbnailLayerCount = [tree](int32_t n) {
        // The proxy gets the count even when there is no list, so that a list made later can start
        // from it; an existing list then matches its rows.
        ThumbLayersProxy.SetLayerCount(n);
        if (TThumbLayers* l = tree()) l->UIMatchLayerCount(n);
    };
    lo.SwapLayerRows = [f](int32_t a, int32_t b, bool colour) {
        if (f) f->SwapLayerUI(a, b, colour);
    };
    VisDisplayHost.NewUIMode = [f] { return f && f->NewUIMode(); };
    VisDisplayHost.ThumbLayerVisible = [](int i) { return ThumbLayersProxy.LayerThumbVisible(i); };

    // The main window's own questions of the list.
    ops.Host.SelectedLayerRow = [tree] {
        // -1 tells the main window that there is no list and so no selected row.
        TThumbLayers* l = tree();
        return l ? l->GetSelectedLayerIndex() : -1;
    };
    ops.Host.SelectLayerAbove = [tree] {
        if (TThumbLayers* l = tree()) return l->SelectLayerAbove();
        return false;
    };
    ops.Host.SelectLayerBelow = [tree] {
        if (TThumbLayers* l = tree()) return l->SelectLayerBelow();
        return false;
    };
    // A new or opened artwork: the rows take its layers (count, names, pictures) and the highlight its
    // active layer; a new artwork's layers are named afresh.
    {
        TArtworkOps& files = Main.ArtworkOps();
        auto after = files.Host.AfterArtworkChange;
        files.Host.AfterArtworkChange = [after, tree, f, current] {
            // What was bound earlier runs first and runs in any case; the steps for the list need
            // a layer manager.
            if (after) after();
            TLayerManager* lm = Layers();
            if (!lm) return;
            // Only a blank new artwork has its layer properties set afresh, as an opened file
            // brings its own names. This comes before the rows are filled, so that they show the
            // new names.
            if (f && CurrentArtworkFile.FileStatus == fsNewBlank) f->InitLayerProperties();
            current();
            // The order matters: the count first, then the rows to match it, then the highlight,
            // which needs its row to exist, and the pictures last.
            ThumbLayersProxy.SetLayerCount(lm->Count());
            if (TThumbLayers* l = tree()) {
                l->UIMatchLayerCount(lm->Count());
                l->ApplyActiveLayerIndex(lm->ActiveLayerIndex(), true);
                l->RefreshVDTThumbs(); // and again a moment later, once the opened layers are in place
            }
        };
    }
    ops.Host.RefreshThumbnails = [tree] {
        if (TThumbLayers* l = tree()) l->RefreshVDTThumbs();
    };
    if (TUndoRestoreHandlers* u = Sim.UndoRestore())
        u->Hooks.RefreshLayerThumbnails = [tree] {
            if (TThumbLayers* l = tree()) l->RefreshVDTThumbs();
        };
    w.Host.ShouldRenderThumb = [f] {
        // Gathers three facts at call time: whether the whole-view window is visible, whether the
        // page's layers are showing and whether a stroke is under way. The rule itself is in
        // ShouldRenderThumbRule, and a page that is gone counts as not showing.
        const bool whole = WholeView.Window && WholeView.Window->isVisible();
        const bool layers = f && f->LayersShowing();
        return ShouldRenderThumbRule(whole, layers, BrushHead && BrushHead->IsStroking());
    };

    // The layer manager's events reach the page (after what was bound before).
    if (TLayerManager* lm = Layers()) {
        // Each earlier handler is copied and called before the page's, so the order of binding is
        // also the order of the calls. The events belong to the manager that exists at this
        // moment.
        auto add = lm->OnAddNewLayer;
        lm->OnAddNewLayer = [add, f](TLayerManager* s) {
            if (add) add(s);
            if (f) f->OnAddNewLayer();
        };
        auto del = lm->OnDeleteLayer;
        lm->OnDeleteLayer = [del, f](TLayerManager* s) {
            if (del) del(s);
            if (f) f->OnDeleteLayer();
        };
        auto exchange = lm->OnLayerExchange;
        // An exchange goes to the list directly, while added and deleted layers go through the
        // page.
        lm->OnLayerExchange = [exchange, tree](int32_t a, int32_t b) {
            if (exchange) exchange(a, b);
            if (TThumbLayers* l = tree()) l->OnLayerExchange(a, b);
        };
    }

    // ---- values: the snap-down target, and the steps after a restore
    TSettingsModel& m = Sim.Settings;
    m.OnChange(TLayersCtl::FrameSlider_Underlay_Scale, [&m](TSettingId) {
        const float s = m.Float(TLayersCtl::FrameSlider_Underlay_Scale);
        if (Underlay && Paper) {
            // Both values come from the one setting. ScaleFactor is rounded to the nearest whole
            // number with halves going away from zero, so 2.4 gives 2 and 2.5 gives 3, while
            // TargetDim is worked out from the unrounded scale.
            Underlay->TargetDim = Paper->PaintSimDimensons.GetScaledPaintDim(s);
            Underlay->ScaleFactor = static_cast<int32_t>(std::lround(s));
        }
    });
    TSimComposition* comp = w.Composition();
    TFormSettings* settings = &Settings;
    m.SetAfterRestore(TSettingOwner::soLayers, TSettingStore::stMain, [comp, f, settings, &m] {
        // The argument is true when no settings file existed at the start, which lets the layers
        // tell a first start from restored values.
        if (comp) comp->Layers.ApplyRestored(!settings->SettingsFileExistedAtStart);
        // The handlers are run by hand so that the restored scale reaches the underlay and the
        // restored base colour switch takes effect, whether or not the restore itself reported a
        // change.
        m.RunChangeHandlers(TLayersCtl::FrameSlider_Underlay_Scale);
        m.RunChangeHandlers(TLayersCtl::FrameVisibilityIcon_BaseColor);
        if (f) f->SetDontWarnLayerMerge(m.Bool(TLayersCtl::WarnLayerMerge));
    });
}

} // namespace lw
