// The developer's views on the main window: the brush's skeleton drawings and the texture view's
// planes beside the paper, with the engine's entries that ask for them.
#include <algorithm>
#include <cstdio>

#include "uBrushHead.h"
#include "uBrushSkeletonView.h"
#include "uBrushVisuals.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uDebugPlanes.h"
#include "uEffectorManager.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPaperDimensionOps.h"
#include "uSimLayers.h"
#include "uUndoManager.h"
#include "uVisShaders.h"
#include "GLMatLibPingPong.h"

namespace lw {

namespace {

template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

std::string Prefix(const char* format, int n) {
    char b[16];
    std::snprintf(b, sizeof b, format, n);
    return b;
}

} // namespace

void TMainWindow::BindDebugViews() {
    if (!SkeletonView) {
        SkeletonView = std::make_unique<TBrushSkeletonView>(Scene.Root);
        SkeletonView->SceneScale = [this] { return View.SceneScale(); };
    }
    if (!TextureVis) {
        TextureVis = std::make_unique<TTextureVis>(Scene.Root, HUD ? &HUD->GLWinFont16 : nullptr);
        TTextureVisSources& s = TextureVis->Sources;
        s.SimulationGroups = [this](bool ping) {
            std::vector<TDebugPlaneGroup> g;
            if (!Paper || !Paper->LayerManager) return g;
            auto half = [ping](TGLMatLibPingPong* p) -> TGLMaterialLibrary* {
                return p ? (ping ? p->RawPing() : p->RawPong()) : nullptr;
            };
            const TActiveLayerMLPPSet a = Paper->LayerManager->ActiveMLPPSet();
            g.push_back({{half(a.WetMask), &FSim.MLWetMask2}, "", 0, 0, false});
            g.push_back({{half(a.LBM), half(a.FlowMask), &FSim.MLPaintMap2}, "", 0, 1, false});
            g.push_back({{half(a.PaintMap), half(a.DryPaint), &FSim.MLTempSDF}, "", 0, 2, false});
            // Every layer's library, two layers to a row.
            TLayerList& layers = Paper->LayerManager->Layers();
            for (int i = 0; i < layers.Count(); ++i) {
                TCustomPaintLayer* l = layers.At(i);
                if (!l) continue;
                const float rows = static_cast<float>(std::max(l->MatLib.Count(), 1)) + 0.5f;
                g.push_back({{&l->MatLib}, Prefix("L%d ", i), static_cast<float>(i / 2) * rows,
                             3.0f + static_cast<float>(i % 2), false});
            }
            TDebugPlaneGroup caches{{}, "", 0, 5, false};
            if (ScreenCaching) {
                caches.Libraries.push_back(ScreenCaching->MLCacheExtras());
                caches.Libraries.push_back(&ScreenCaching->MLCache());
            }
            caches.Libraries.push_back(&FSim.MLThumbnails);
            if (Thumbnailing) caches.Libraries.push_back(&Thumbnailing->MLCache());
            if (Thumbnailing2) {
                caches.Libraries.push_back(&Thumbnailing2->MLCache());
                caches.Libraries.push_back(Thumbnailing2->MLCacheThumb());
            }
            caches.Libraries.push_back(&FSim.MLInput);
            g.push_back(caches);
            // Above the grid, along x: effects, the paper, the pick-up and the 2-D stamp.
            g.push_back({{&FSim.MLSFX, &Scene.PaperVis.Library, &FSim.MLPickup,
                          EffectorManager && EffectorManager->Stamp2D ? &EffectorManager->Stamp2D->MLStamp2D() : nullptr},
                         "", -1.3f, 0, true});
            return g;
        };
        s.UndoRedoGroups = [this] {
            std::vector<TDebugPlaneGroup> g;
            if (!UndoManager || !Paper || !Paper->LayerManager || FSim.SystemMode() != smFull) return g;
            const int layers = Paper->LayerManager->Layers().Count();
            const float left = 7.0f; // columns beyond the simulation's groups
            for (bool redo : {true, false}) {
                TUndoSlotStack& stack = redo ? UndoManager->RedoStack : UndoManager->UndoStack;
                const float row = redo ? 10.0f : 1.0f;
                for (int slot = 0; slot < stack.Count(); ++slot) {
                    int k = 0;
                    auto add = [&](int layer) {
                        if (TGLMaterialLibrary* lib = stack.GetMLUndoBufferSlot(slot, layer))
                            g.push_back({{lib}, Prefix(redo ? "R%d " : "U%d ", slot), row + 0.3f * k,
                                         left + static_cast<float>(slot) * 1.5f + 0.3f * k, false});
                        ++k;
                    };
                    for (int l = 0; l < layers; ++l)
                        add(l);
                    add(-1);
                    add(-2);
                }
            }
            return g;
        };
        s.DryMaskPeek = [](bool redo) -> TGLLibMaterial* {
            if (!UndoManager) return nullptr;
            TGLMaterialLibrary* lib = redo ? UndoManager->MLRedoBufferPeek() : UndoManager->MLUndoBufferPeek();
            return lib ? lib->Find("DryMaskMap") : nullptr;
        };
        s.TexVisShader = [this] { return FSim.FindShader("ShTexVis"); };
        s.ProcessMessages = [this] { Run(Host.ProcessMessages); };
    }
    // The texture-visualisation shader shows the texture of the material it draws, and colours a
    // single channel through the ramp of the misc library.
    if (BrushVisuals && !BrushVisuals->MLMisc.Find("TexVisMap")) {
        TGLLibMaterial& ramp = BrushVisuals->MLMisc.Add("TexVisMap");
        ramp.Texture.SetPicture(TTextureVis::ChannelRamp());
        ramp.Texture.SetWrap(twClampToEdge, twClampToEdge);
        ramp.Texture.SetMinFilter(miLinear);
        ramp.Texture.SetMagFilter(maLinear);
        ramp.TextureEnabled = true;
    }
    VisDisplayHost.TexVisMap = [this]() -> TGLTexture* {
        TGLLibMaterial* m = BrushVisuals ? BrushVisuals->MLMisc.Find("TexVisMap") : nullptr;
        return m ? &m->Texture : nullptr;
    };
    VisDisplayHost.InspectedTexture = [this]() -> TGLTexture* {
        const TGLSLShader* s = FSim.FindShader("ShTexVis");
        TGLLibMaterial* m = s ? s->Sender : nullptr;
        return m && m->TextureEnabled && m->Texture.Width() > 0 && m->Texture.Height() > 0 ? &m->Texture : nullptr;
    };
    // What the engine asks of the planes.
    FSim.LayerOps.DebugPlanesVisible = [this] { return DebugPlanesVisible(); };
    FSim.LayerOps.RebuildDebugPlanes = [this](TDim2D) { RebuildDebugPlanes(); };
    CacheDisplayHost.GetRenderHiddenDebugPlane = [this] { return RenderHiddenDebugPlane(); };
    CacheDisplayHost.SetRenderHiddenDebugPlane = [this](bool on) { SetRenderHiddenDebugPlane(on); };
    PaperDimensionHost.RefreshDebugPlanes = [this] {
        if (DebugPlanesVisible()) RebuildDebugPlanes();
    };
    if (AutoSaver) AutoSaver->Host.RenderHiddenDebugPlane = [this](bool on) { SetRenderHiddenDebugPlane(on); };
    if (Stroke)
        Stroke->Host.RefreshWithDebugPlanes = [this] {
            if (DebugPlanesVisible() && TextureVis) TextureVis->ReCreateDebugPlanes(TextureVis->DisplayTarget != pdRawPong, true);
        };
}

void TMainWindow::UnbindDebugViews() {
    VisDisplayHost.TexVisMap = nullptr;
    VisDisplayHost.InspectedTexture = nullptr;
    FSim.LayerOps.DebugPlanesVisible = nullptr;
    FSim.LayerOps.RebuildDebugPlanes = nullptr;
    CacheDisplayHost.GetRenderHiddenDebugPlane = nullptr;
    CacheDisplayHost.SetRenderHiddenDebugPlane = nullptr;
    PaperDimensionHost.RefreshDebugPlanes = nullptr;
    if (AutoSaver) AutoSaver->Host.RenderHiddenDebugPlane = nullptr;
    if (Stroke) Stroke->Host.RefreshWithDebugPlanes = nullptr;
}

// ---- skeleton and ghost brush

void TMainWindow::SetSkeletonVisible(bool visible) {
    if (!SkeletonView) return;
    const bool was = SkeletonView->Shown();
    SkeletonView->SetMainVisible(visible);
    ApplySkeletonBrushShader(was);
}

void TMainWindow::SetSkeletonDetailsVisible(bool visible) {
    if (!SkeletonView) return;
    const bool was = SkeletonView->Shown();
    SkeletonView->SetDetailsVisible(visible);
    ApplySkeletonBrushShader(was);
}

void TMainWindow::ApplySkeletonBrushShader(bool wasShown) {
    // The brush shows as a mesh under its skeleton; hiding the skeleton gives the brush back the
    // look it had (a hidden skeleton at start leaves the brush as it is).
    const bool shown = SkeletonView->Shown();
    if (BrushVisuals && shown != wasShown) {
        if (shown) {
            FBrushShaderBeforeSkeleton = BrushVisuals->BrushVisualShader();
            BrushVisuals->SetBrushVisualShader(bsMesh);
        } else {
            BrushVisuals->SetBrushVisualShader(FBrushShaderBeforeSkeleton);
        }
    }
    RenderNow();
}

void TMainWindow::SetShowGhostBrush(bool show) {
    FShowGhostBrush = show;
    if (SkeletonView) SkeletonView->GLGhostBrush->Visible = show;
}

// ---- texture view

bool TMainWindow::DebugPlanesVisible() const {
    return TextureVis && TextureVis->DCDebug->Visible;
}

void TMainWindow::RebuildDebugPlanes() {
    if (!TextureVis) return;
    if (HUD && !TextureVis->Font) TextureVis->Font = &HUD->GLWinFont16;
    if (Paper) {
        const TDim2D d = Paper->PaintSimDimensons.GetPaintMapDim();
        if (d.Width > 0 && d.Height > 0)
            TextureVis->SetTemplateAspect(static_cast<float>(d.Width) / static_cast<float>(d.Height));
    }
    // The planes stand left of the paper.
    TextureVis->DCDebug->Position.x = -(Scene.PaperWidth() + TextureVis->GLPlaneDebugTemplate->Width) / 2.0f;
    TextureVis->SetLabelScale(FDPIScale);
    TextureVis->ReCreateDebugPlanes(TextureVis->DisplayTarget != pdRawPong, false);
    RenderNow();
}

void TMainWindow::UpdateDebugPlanes(bool flipPingPong) {
    if (!TextureVis) return;
    TextureVis->DisplayTarget = flipPingPong ? pdRawPong : pdRawPing;
    RebuildDebugPlanes();
}

void TMainWindow::SetDebugShowChannel(int mode) {
    if (TextureVis) TextureVis->SetChannel(mode);
    RenderNow();
}

void TMainWindow::SetDebugGroupVisible(bool visible) {
    FDebugGroupWanted = visible;
    ApplyDebugGroupVisibility();
}

void TMainWindow::SetDebugPlaneHidingPosition(bool hiding) {
    if (TextureVis) TextureVis->DCDebug->Position.z = hiding ? -500.0f : 0.0f;
    FDebugPlanesParked = hiding;
    ApplyDebugGroupVisibility();
}

void TMainWindow::ApplyDebugGroupVisibility() {
    if (!TextureVis) return;
    // Parked out of sight (below the developer level) the planes are neither built nor drawn: every
    // undo would rebuild them and every frame draw them for nobody.
    const bool visible = FDebugGroupWanted && !FDebugPlanesParked;
    const bool was = TextureVis->DCDebug->Visible;
    TextureVis->DCDebug->Visible = visible;
    if (visible && (!was || TextureVis->PlaneCount() == 0)) RebuildDebugPlanes();
    if (visible != was) RenderNow();
}

void TMainWindow::SetRenderHiddenDebugPlane(bool on) {
    // Kept as a state only: drawing the parked planes inside every render to a bitmap (exports,
    // undo steps, auto-saves) rebuilt the planes and pumped the event loop in the middle of the
    // render, so the painting could change between the picture and its copy; this GL needs no
    // texture kept warm that way.
    FRenderHiddenDebugPlane = on;
}

bool TMainWindow::CacheUseVisShader() const {
    return TextureVis && TextureVis->CacheUseVisShader;
}

void TMainWindow::SetCacheUseVisShader(bool on) {
    if (!TextureVis) return;
    TextureVis->CacheUseVisShader = on;
    if (DebugPlanesVisible()) RebuildDebugPlanes();
}

} // namespace lw
