// One refresh of the thumbnails as the settings window's one-second timer asks for it, on the
// headless context with the default paper: arg 0 with nothing to show them in (no whole view, the
// layers page hidden: the common tick; target under 1 ms), arg 1 with the layers page showing (both
// thumbnail caches re-compose their active layer), for comparison.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "BenchMain.h"
#include "BenchMainLogic.h"
#include "uCacheManager.h"
#include "uSettingsThumbnails.h"

namespace {

void BM_UnforcedThumbnailRefresh(benchmark::State& st) {
    lw::bench::TStartedMainLogic started;
    if (!started.Start()) {
        st.SkipWithError("the module did not start");
        return;
    }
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
    started.Win.reset();
    started.Sim.reset();
}
BENCHMARK(BM_UnforcedThumbnailRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

} // namespace
