// One refresh of the thumbnails as the settings window's one-second timer asks for it, on the
// headless context with the default paper: arg 0 with nothing to show them in (no whole view, the
// layers page hidden: the common tick; target under 1 ms), arg 1 with the layers page showing (both
// thumbnail caches re-compose their active layer), for comparison.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>

#include "BenchMain.h"
#include "uCacheManager.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSettingsThumbnails.h"

namespace {

void BM_UnforcedThumbnailRefresh(benchmark::State& st) {
    lw::TSettingsModel settings;
    auto sim = std::make_unique<lw::TModPaintSim>(settings);
    auto win = std::make_unique<lw::TMainWindow>(*sim);
    win->Host.ViewerSize = [] { return lw::TDim2D{1024, 768}; };
    win->FormCreate();
    if (!win->InitModule()) {
        st.SkipWithError("the module did not start");
        return;
    }
    win->InitFirst();
    win->Init();
    win->FormShow();
    double t = 0.0;
    for (int i = 0; i < 10; ++i) {
        t += 1.0 / 60.0;
        win->GLCadencerProgress(1.0 / 60.0, t);
        win->RenderViewer();
    }
    glFinish();
    const bool layersShowing = st.range(0) != 0;
    // As after the start-up step: the caches are ready and enabled.
    for (lw::TThumbnailViewCache* c : {lw::Thumbnailing, lw::Thumbnailing2})
        if (c) {
            c->Ready = true;
            c->SetEnabled(true);
        }
    lw::TThumbnailRefresh r;
    r.CacheExists = [] { return lw::Thumbnailing != nullptr; };
    r.CacheReady = [] { return lw::Thumbnailing && lw::Thumbnailing->Ready; };
    r.TimerRunning = [] { return true; };
    r.ShouldRenderThumb = [layersShowing] { return layersShowing; };
    r.BrushTouchesPaper = [] { return false; };
    r.RenderCaches = [] {
        for (lw::TThumbnailViewCache* c : {lw::Thumbnailing, lw::Thumbnailing2})
            if (c && c->Initialized()) c->RenderNow(false);
    };
    int rendered = 0;
    for (auto _ : st) {
        rendered += lw::RefreshThumbnailsStep(r, true, false) ? 1 : 0;
        glFinish();
    }
    st.counters["rendered"] = rendered;
    win.reset();
    sim.reset();
}
BENCHMARK(BM_UnforcedThumbnailRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

} // namespace
