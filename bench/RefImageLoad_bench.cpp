// Loading a 6000 x 4000 JPEG into the underlay through its reference-image panel as the layers page
// sets it up: decode, the import size limit (2048: resized to 2048 x 1365), the upload, and the
// re-render into the paper's format (a 1024 x 768 paper: 2048 x 1536 through the snapshotter; every
// layer is at 0 there, so the screen cache renders the pictures alone: no layer pass, no resizing).
// Target: under 1.5 s on llvmpipe. max_ui_wait_ms: the longest the event loop waited between two
// turns during a load (a 5 ms timer), the decoding runs on a thread of its own.
// Its share, the decoder alone: the whole picture, and reduced for the limit (2250 x 1500).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchQt.h"
#include "BenchWorld.h"
#include "uExtraImage.h"
#include "uFrLayersBinding.h"
#include "uImageCodecs.h"
#include "uImageDecoding.h"
#include "uIniFileIO.h"
#include "uPaper.h"
#include "uSnapshotter.h"
#include "uUIRefImage.h"

namespace {

namespace fs = std::filesystem;

struct TWorld : lw::bench::TStartedModule {
    fs::path Jpeg = fs::temp_directory_path() / "lw_bench_refimage_6000x4000.jpg";
    TWorld() : TStartedModule(lw::bench::PaperOptions(1024, 768)) {
        lw::TBitmap32 b;
        b.SetSize(6000, 4000);
        for (int y = 0; y < b.Height; ++y)
            for (int x = 0; x < b.Width; ++x)
                b.At(x, y) = 0xFF000000u | (uint32_t(x * 255 / 5999) << 16) |
                             (uint32_t(y * 255 / 3999) << 8) | uint32_t((x ^ y) & 0xFF);
        lw::SaveBitmap32AsJPEG(b, Jpeg, 90);
        lw::Snapshotter.Init(&Sim);
        lw::UIRefImageHost.PaintMapDim = [] { return lw::Paper->PaintSimDimensons.GetPaintMapDim(); };
        lw::UIRefImageHost.RenderExtraImagesInto = [this](lw::TExtraImage& i, lw::TDim2D d) {
            return lw::RenderExtraImagesInto(Sim, i, d);
        };
    }
    ~TWorld() {
        lw::UIRefImageHost = {};
        lw::Snapshotter.Init(nullptr);
        fs::remove(Jpeg);
    }
};

TWorld& World() {
    return lw::bench::SharedWorld<TWorld>();
}

void BM_LoadUnderlayJpeg6000x4000(benchmark::State& st) {
    lw::bench::OffscreenApp();
    TWorld& w = World();
    lw::TUIRefImage panel;
    panel.Init("Underlay", lw::Underlay, nullptr);
    panel.SetConverttoPaperFormat(true);
    panel.OnGetDimLimit = [](lw::TUIRefImage&) { return 2048; };
    QElapsedTimer gap;
    double maxWait = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { maxWait = std::max(maxWait, static_cast<double>(gap.restart())); });
    for (auto _ : st) {
        tick.start();
        gap.start();
        if (!panel.LoadImageFile(w.Jpeg, 2048, false)) st.SkipWithError("the load failed");
        glFinish();
        maxWait = std::max(maxWait, static_cast<double>(gap.elapsed()));
        tick.stop();
    }
    st.counters["max_ui_wait_ms"] = maxWait;
    st.counters["tex_w"] = lw::Underlay->Dim().Width;
    st.counters["tex_h"] = lw::Underlay->Dim().Height;
}
BENCHMARK(BM_LoadUnderlayJpeg6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The load's other shares: without the re-render into the paper's format, and that render alone
// (2048 x 1536 through the snapshotter, the underlay alone), and the same picture through the whole
// export render (every layer's pass, the cache resized and restored) for comparison.
void BM_LoadUnderlayJpeg6000x4000NoReRender(benchmark::State& st) {
    lw::bench::OffscreenApp();
    TWorld& w = World();
    lw::TUIRefImage panel;
    panel.Init("Underlay", lw::Underlay, nullptr);
    panel.SetConverttoPaperFormat(false);
    panel.OnGetDimLimit = [](lw::TUIRefImage&) { return 2048; };
    for (auto _ : st) {
        if (!panel.LoadImageFile(w.Jpeg, 2048, false)) st.SkipWithError("the load failed");
        glFinish();
    }
}
BENCHMARK(BM_LoadUnderlayJpeg6000x4000NoReRender)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_ReRenderUnderlayIntoPaperFormat(benchmark::State& st) {
    lw::bench::OffscreenApp();
    TWorld& w = World();
    lw::TUIRefImage panel;
    panel.Init("Underlay", lw::Underlay, nullptr);
    panel.SetConverttoPaperFormat(false);
    panel.OnGetDimLimit = [](lw::TUIRefImage&) { return 2048; };
    if (!panel.LoadImageFile(w.Jpeg, 2048, false)) return st.SkipWithError("the load failed");
    for (auto _ : st) {
        if (!lw::RenderExtraImagesInto(w.Sim, *lw::Underlay, {2048, 1536}))
            st.SkipWithError("the render failed");
        glFinish();
    }
}
BENCHMARK(BM_ReRenderUnderlayIntoPaperFormat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ReRenderUnderlayThroughTheWholeExportRender(benchmark::State& st) {
    lw::bench::OffscreenApp();
    TWorld& w = World();
    lw::TUIRefImage panel;
    panel.Init("Underlay", lw::Underlay, nullptr);
    panel.SetConverttoPaperFormat(false);
    panel.OnGetDimLimit = [](lw::TUIRefImage&) { return 2048; };
    if (!panel.LoadImageFile(w.Jpeg, 2048, false)) return st.SkipWithError("the load failed");
    w.Sim.UnderlayToggle.Push(2.0f);
    w.Sim.OverlayToggle.Push(0.0f);
    w.Sim.BigRefToggle.Push(0.0f);
    lw::TRenderMode rm;
    rm.Assign(lw::amTranslucent, lw::ptNoPaperTex, lw::pcNoColor);
    const std::vector<float> hidden(static_cast<size_t>(lw::Paper->LayerManager->Count()), 0.0f);
    for (auto _ : st) {
        if (!lw::Snapshotter.CreateSnapShotBitmap(lw::TDim2D{2048, 1536}, rm, hidden))
            st.SkipWithError("the render failed");
        glFinish();
    }
    w.Sim.BigRefToggle.Pop();
    w.Sim.OverlayToggle.Pop();
    w.Sim.UnderlayToggle.Pop();
}
BENCHMARK(BM_ReRenderUnderlayThroughTheWholeExportRender)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_DecodeJpeg6000x4000(benchmark::State& st) {
    TWorld& w = World();
    std::string error;
    const auto bytes = lw::ReadFileBytes(w.Jpeg, &error, std::size_t(1) << 30);
    if (!bytes) return st.SkipWithError(error.c_str());
    lw::TDecodeOptions o;
    o.MinWidth = static_cast<int32_t>(st.range(0)), o.MinHeight = static_cast<int32_t>(st.range(1));
    int32_t width = 0;
    for (auto _ : st)
        width = lw::DecodeJPEG(*bytes, o).Width;
    st.counters["width"] = width;
}
BENCHMARK(BM_DecodeJpeg6000x4000)
    ->Args({0, 0})
    ->Args({2048, 1365})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace
