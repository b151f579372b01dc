// The colour panel: a full repaint of the hexagon picker at its created size (204 x 206), and one
// frame of loading the brush from a held hexagon cell, with the heap allocations it makes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "BenchAllocations.h"
#include "BenchQt.h"
#include "../tests/engine/brush/BrushTestHead.h"
#include "uBrushLoading.h"
#include "uFrColors.h"
#include "uHexaColorPicker.h"
#include "uSCursor.h"
#include "uSettingsModel.h"

namespace {

using namespace lw;

void BM_HexaRepaint(benchmark::State& state) {
    bench::OffscreenApp();
    THexaColorPicker hexa;
    hexa.resize(204, 206);
    hexa.SetSelectedColor(clRed);
    QImage target(204, 206, QImage::Format_RGB32);
    for (auto _ : state) {
        hexa.PaintPicture();
        hexa.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_HexaRepaint)->Unit(benchmark::kMicrosecond);

void BM_DabLoadingHeldCell(benchmark::State& state) {
    bench::OffscreenApp();
    test::HeadFixture head;
    TBrushHead* saved = BrushHead;
    BrushHead = head.Head.get();
    BrushHead->BrushLoading->Clock = [] { return 100.0; };
    TSettingsModel model;
    TFrColors panel;
    panel.Bind(&model, nullptr, nullptr);
    panel.Host.ShowInformation = [](const std::string&, const std::string&) {};
    panel.Init(0, 1.0f);
    panel.resize(300, 600);
    panel.show();
    QApplication::processEvents();
    THexaColorPicker* hexa = panel.HexaColorPicker();
    QTest::mousePress(hexa, Qt::LeftButton, {}, hexa->ColorCombCenter(17));
    SceneCursor.SetPressure(0.5f);
    panel.DabLoadingOnProgress(1.0 / 60); // the first step settles the preview and the texture
    long allocations = 0, calls = 0;
    for (auto _ : state) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        panel.DabLoadingOnProgress(1.0 / 60);
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++calls;
    }
    state.counters["allocations_per_call"] = calls ? double(allocations) / double(calls) : 0.0;
    QTest::mouseRelease(hexa, Qt::LeftButton, {}, hexa->ColorCombCenter(17));
    BrushHead = saved;
}
BENCHMARK(BM_DabLoadingHeldCell)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
