// Screen-cache render time: the export render (all stacks, active layer and composite) of a three-
// layer painting at 1024 x 768 and 4096 x 3072, and the per-frame render with clean stacks, on the
// headless context of support/BenchMain.cpp.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "BenchWorld.h"
#include "uCacheCompositing.h"
#include "uPaintSim.h"
#include "uPaper.h"

namespace {

// The module started as the program starts it; its screen cache renders at the viewer's size.
struct TWorld : lw::bench::TStartedModule {
    TWorld() : TStartedModule(lw::bench::PaperOptions(1024, 768)) {
        // As the main window's frame loop has it: the screen cache at the view's size, with the
        // screen-content buffers (they stay 0 x 0 until enabled, and the frame's pass would fail).
        lw::ScreenCaching->SetDimension(1024, 768, 1.0f, true);
        lw::ScreenCaching->SetExtraBufferEnabled(true);
    }
};

// Shared by the benchmarks; freed before the context goes.
TWorld& World() { return lw::bench::SharedWorld<TWorld>(); }

void BM_ScreenCacheExport(benchmark::State& st) {
    TWorld& w = World();
    const int width = static_cast<int>(st.range(0)), height = static_cast<int>(st.range(1));
    lw::TPixels32 out;
    lw::ScreenCaching->RenderToBitmap(width, height, out, false, false, false); // the first export renders twice
    for (auto _ : st) {
        lw::ScreenCaching->RenderToBitmap(width, height, out, false, false, false);
        glFinish();
    }
    st.counters["pixels"] = static_cast<double>(out.Width) * out.Height;
    (void)w;
}
BENCHMARK(BM_ScreenCacheExport)->Args({1024, 768})->Args({4096, 3072})->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of the main view at 1024 x 768: the active layer and the composite, stacks clean.
void BM_ScreenCacheFrame(benchmark::State& st) {
    World();
    lw::ScreenCaching->SetDirty(true);
    lw::ScreenCaching->RenderNow(false);
    const auto before = lw::ScreenCaching->ActivePassCounts();
    for (auto _ : st) {
        lw::ScreenCaching->RenderNow(false);
        lw::ScreenCaching->RenderScreenContent(false);
        glFinish();
    }
    // How the active layer's pass went: nothing changed between the frames, so it should be skipped.
    const auto& after = lw::ScreenCaching->ActivePassCounts();
    st.counters["activeSkipped"] = static_cast<double>(after.Skipped - before.Skipped);
    st.counters["activeWhole"] = static_cast<double>(after.Whole - before.Whole);
}
BENCHMARK(BM_ScreenCacheFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
