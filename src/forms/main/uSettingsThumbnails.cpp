/*
 * Decides when the small renderings of the painting refresh and at what size, and rebuilds the
 * cache behind them. Binding fills callbacks in the settings window's host, the layer operations,
 * the whole view, the paint operations and the stroke handler; the window's own render entries end
 * in RefreshThumbnailsStep. The shared state is the global Thumbnailing pointer: re-creation
 * replaces it, so the callbacks read it at each call and never capture it. A cache that reports
 * recursion only switches on a relay timer in the settings window.
 */
#include "uSettingsThumbnails.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFormThumbnail.h"
#include "uGLContext.h"
#include "uLayerOps.h"
#include "uPaintOps.h"
#include "uPaintSim.h"
#include "uPointerToStroke.h"
#include "uThumbLayers.h"
#include "uClock.h"

namespace lw {

int GetThumbFrameWidth() {
    // A layer window 100 wide gives 92, the same as the fallback. One narrower than 9 gives zero
    // or less, so a caller that needs a real size has to clamp the result.
    return ThumbLayersProxy.ThumbLayers ? ThumbLayersProxy.ThumbLayers->width() - 8 : 92;
}

int GetThumbFrameHeight() {
    return 92;
}

// Width and height are compared separately, so the result may mix both frames. Frames of 92 x 92
// and 100 x 80 at a scale of 1.5 have the maxima 100 x 92 and give 150 x 138.
TDim2D ThumbnailCacheFrame(TDim2D LayerFrame, TDim2D WholeViewFrame, float DPIScale) {
    const auto scaled = [DPIScale](int v) { return static_cast<int32_t>(std::lround(double(v) * DPIScale)); };
    return {scaled(std::max(LayerFrame.Width, WholeViewFrame.Width)),
            scaled(std::max(LayerFrame.Height, WholeViewFrame.Height))};
}

void UpdateThumbnailFrameDimensions(float DPIScale) {
    if (!MainWindowShown || AppQuitting) return;
    if (Thumbnailing) {
        // Only the width needs the clamp, since it follows the layer window; the height is a
        // constant.
        const TDim2D frame{std::max(1, GetThumbFrameWidth()), GetThumbFrameHeight()};
        const TDim2D d = Thumbnailing->GetEmbeddedDim(frame);
        // The fit is made in unscaled units and the DPI factor applied to its result: a fitted 92
        // x 46 at a scale of 2 becomes a 184 x 92 texture.
        ThumbLayersProxy.SetThumbTextureDim(static_cast<int>(std::lround(d.Width * double(DPIScale))),
                                            static_cast<int>(std::lround(d.Height * double(DPIScale))));
    }
    if (WholeView.Window) WholeView.Window->UpdateThumbnailDimensions();
}

bool RefreshThumbnailsStep(const TThumbnailRefresh& R, bool LayersOnly, bool Force, bool Now) {
    // An empty entry counts as "no", where calling an empty std::function would throw.
    const auto ask = [](const std::function<bool()>& f) { return f && f(); };
    if (!ask(R.CacheExists)) return false;
    // Now wins over Force, so an immediate refresh still has to pass the timer, display and
    // readiness checks below.
    if (Now) Force = false;
    // Asked once and used twice: it gates an unforced refresh, and after a forced one it still
    // decides whether the layer thumbnails follow. A forced call with nothing to show renders the
    // caches and can refresh the whole view, but leaves the layer thumbnails alone.
    const bool show = ask(R.ShouldRenderThumb);
    // The cheap questions first: most ticks of the one-second timer end here.
    if (!Force && (!ask(R.TimerRunning) || !show || !ask(R.CacheReady))) return false;
    // The caches render before their readers, which would otherwise pick up the previous picture.
    if (R.RenderCaches) R.RenderCaches();
    if (!LayersOnly && R.RefreshWholeView) R.RefreshWholeView(ask(R.BrushTouchesPaper));
    if (show && R.RefreshLayerThumbnails) R.RefreshLayerThumbnails(Now);
    return true;
}

// Works on the simulation's GL objects, so the context has to be current; the host entry that
// calls this sees to it. Until the new cache is complete Thumbnailing stays null, and a refresh
// arriving in between stops at its first check.
void ReCreateThumbnailCache(TModPaintSim& Sim, TFormSettings& Settings) {
    if (!CacheManager || !Sim.Host.GLPaper) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (Console) Console->Display("ReCreate Thumbnail Cache", 2);
    TTimer* timer = Settings.Timer1000();
    // Remembered so that a timer which was already stopped stays stopped afterwards.
    const bool wasRunning = timer && timer->Enabled();
    if (timer) timer->SetEnabled(false);
    try {
        if (Thumbnailing) {
            // Leaves the manager's list before it is deleted, so that the list holds no dangling
            // pointer.
            CacheManager->Remove(Thumbnailing);
            delete Thumbnailing;
            Thumbnailing = nullptr;
        }
        auto* c = new TThumbnailViewCache();
        c->SetEnabled(false);
        c->Name = "Thumbnailing";
        TScreenCacheSetup setup;
        setup.PaperPlane = Sim.Host.GLPaper;
        setup.LayerCount = Sim.Host.DefaultLayerCount ? Sim.Host.DefaultLayerCount() : 2;
        QPointer<TFormSettings> s(&Settings);
        c->OnDimensionChange = [s](int, int) {
            if (s) s->OnUpdateThumbnailDimensions();
        };
        // Re-creating the cache right here would delete the object whose event is still being
        // handled, so the work is left to the relay timer.
        c->OnRecursion = [s](TViewCache&) {
            if (s && s->Timer_RecreateThumbnailRelay()) s->Timer_RecreateThumbnailRelay()->SetEnabled(true);
        };
        InitThumbnailCache(Sim, *c, true, setup);
        // Set only after the initialization, because unforced refreshes take Ready as leave to
        // render.
        c->Ready = true;
        c->SetEnabled(true);
        CacheManager->Add(c);
        Thumbnailing = c;
        // Both calls come after Thumbnailing is assigned: the layer texture size is worked out
        // from that cache and is skipped while the pointer is null.
        if (WholeView.Window) WholeView.Window->SetThumbnailFrames();
        Settings.OnUpdateThumbnailDimensions();
    } catch (...) {
        // Undone on the failing path too: override cursors stack, so one left behind would keep
        // the wait cursor up.
        if (timer) timer->SetEnabled(wasRunning);
        QApplication::restoreOverrideCursor();
        throw;
    }
    if (timer) timer->SetEnabled(wasRunning);
    QApplication::restoreOverrideCursor();
}

// Call it once for a given set of objects. The dimension and paint hooks are wrapped around what
// they held before, so a second call would run the refreshes twice. The settings window is held by
// QPointer and may go first; the main window's logic and Sim are held bare and must outlive the
// callbacks.
void BindSettingsThumbnails(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    QPointer<TFormSettings> s(&Settings);
    TMainWindow* w = &Main.Logic();
    auto current = [] {
        if (TGLContext* gl = TGLContext::Main()) gl->EnsureCurrent();
    };
    TThumbnailRefresh r;
    r.CacheExists = [] { return Thumbnailing != nullptr; };
    r.CacheReady = [] { return Thumbnailing && Thumbnailing->Ready; };
    r.TimerRunning = [s] { return s && s->Timer1000() && s->Timer1000()->Enabled(); };
    r.ShouldRenderThumb = [w] { return w->Host.ShouldRenderThumb && w->Host.ShouldRenderThumb(); };
    r.BrushTouchesPaper = [s] { return s && s->Host.BrushTouchesPaper && s->Host.BrushTouchesPaper(); };
    r.RenderCaches = [current] {
        current();
        for (TThumbnailViewCache* c : {Thumbnailing, Thumbnailing2})
            if (c && c->Initialized()) c->RenderNow(false);
    };
    r.RefreshWholeView = [](bool touching) { WholeView.Refresh(touching, false); };
    r.RefreshLayerThumbnails = [](bool all) {
        if (all)
            ThumbLayersProxy.TryRefreshAll();
        else
            ThumbLayersProxy.TryRefreshFromTimer();
    };
    TSettingsWindowHost& h = Settings.Host;
    h.RenderThumbnails = [r](bool layersOnly, bool force) { RefreshThumbnailsStep(r, layersOnly, force); };
    h.RenderThumbnailsNow = [r](bool layersOnly) { RefreshThumbnailsStep(r, layersOnly, false, true); };
    h.RecreateThumbnailCache = [&Sim, s, current] {
        current();
        if (s) ReCreateThumbnailCache(Sim, *s);
    };
    // The once-a-second check of the view-cache list: an invalid list gets a fresh screen cache
    // (the thumbnail cache follows through RecreateThumbnailCache).
    h.CachesInvalid = [] { return CacheManager && !CacheManager->Validate(); };
    h.ResetScreenCache = [&Sim, current] {
        current();
        Sim.ResetScreenCache();
    };
    // The main thumbnail cache is enabled with the others: left disabled it would render only when
    // forced, and the layer thumbnails and the whole view would keep an old picture until it is
    // re-created.
    h.EnableCaches = [] {
        if (ScreenCaching) ScreenCaching->SetEnabled(true);
        for (TThumbnailViewCache* c : {Thumbnailing, Thumbnailing2})
            if (c) c->SetEnabled(true);
    };
    h.UpdateThumbnailDimensions = [s] { UpdateThumbnailFrameDimensions(s ? s->DPIScale() : 1.0f); };
    // The whole-view window refreshes itself in real time; otherwise once a second.
    h.RefreshWholeViewThumbnail = [](bool touching) {
        const TUpdateMode mode = WholeView.GetUpdateMode();
        // Skipped in real-time mode, where a second refresh from here would repeat the window's
        // own work.
        if (mode != umRealTime) WholeView.Refresh(touching, mode == umInteractive);
    };

    // The caches made at start-up report to the window as a re-created one does.
    for (TThumbnailViewCache* c : {Thumbnailing, Thumbnailing2}) {
        if (!c) continue;
        auto dim = c->OnDimensionChange;
        // The earlier handler still runs, and runs first, so the window hears of the size after it
        // has been dealt with there.
        c->OnDimensionChange = [dim, s](int width, int height) {
            if (dim) dim(width, height);
            if (s) s->OnUpdateThumbnailDimensions();
        };
        c->OnRecursion = [s](TViewCache&) {
            if (s && s->Timer_RecreateThumbnailRelay()) s->Timer_RecreateThumbnailRelay()->SetEnabled(true);
        };
    }

    // Whoever changes the painting refreshes the thumbnails through the window.
    Sim.LayerOps.RefreshSettingsThumbnails = [s] {
        if (s) s->RefreshThumbnails(false, false);
    };
    // The whole view sizes the thumbnail caches for the larger of its own frame and the layer
    // panel's, so neither shows a thumbnail rendered smaller than its frame.
    WholeView.Host.LayerPanelThumbFrame = [] {
        return ThumbLayersProxy.ThumbLayers ? TDim2D{GetThumbFrameWidth(), GetThumbFrameHeight()} : TDim2D{};
    };
    WholeView.Host.RefreshSettingsThumbnails = [s] {
        if (!s) return;
        // The sizes are updated before the refresh, so that it renders for the new frame.
        s->OnUpdateThumbnailDimensions();
        s->RefreshThumbnails(false, false);
    };
    TPaintOps& paint = Main.PaintOps();
    auto paintRefresh = paint.Host.RefreshThumbnails;
    paint.Host.RefreshThumbnails = [paintRefresh, s] {
        if (paintRefresh) paintRefresh();
        if (s) s->RefreshThumbnailsNow(false);
    };
    // A stroke hook that is already set is kept as it is, unlike the paint hook above, which is
    // extended.
    if (w->Stroke && !w->Stroke->Host.RefreshThumbnails)
        w->Stroke->Host.RefreshThumbnails = [s] {
            if (s) s->RefreshThumbnailsNow(true);
        };
}

} // namespace lw
