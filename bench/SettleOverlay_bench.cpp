// The settle overlay's tick, once per simulated frame: a countdown under way with the brush panel's
// bar and the window's redraw hooks bound, and the idle tick with auto settle off. The counter
// "allocs/tick" must stay 0 (the tick runs inside the frame loop). Target: < 5 us a tick.
#include <benchmark/benchmark.h>

#include "BenchAllocations.h"
#include "uAutoSettler.h"

namespace {

using namespace lw;

// A countdown that never ends: a wet brush whose settles (a no-op here) repeat, and after the last
// repeat the countdown starts again.
void BM_SettleOverlayTickCounting(benchmark::State& state) {
    TSettleOverlayLogic o;
    int redraws = 0, bar = 0;
    o.Host.MasterWetness = [] { return 0.5f; };
    o.Host.SettlerDegree = [] { return 0.5f; };
    o.Host.Changed = [&redraws] { ++redraws; };
    o.Host.BrushPanelProgress = [&bar](int32_t, int32_t v) { bar = v; };
    o.Host.PaperOpProgress = [&bar](int32_t, int32_t v) { bar += v; };
    o.Host.MainSettlePaint = [](float, bool, bool, bool) {};
    o.SetAutoSettleEnabled(true);
    o.SetSpeedAdjustSlider(-6); // N = 4: the circle moves every 4 ticks
    o.SpeedAdjustedTimerDone();
    o.OnBrushDown(true, true);
    o.OnBrushDown(false, true);
    o.Host.SettlerSettling = [] { return false; };
    o.Host.BusyForSettle = [] { return false; };
    const long before = gAllocations.load();
    for (auto _ : state) {
        o.Tick();
        if (o.AutoSettler().CanGoIdle()) o.ReStartTimer(false); // after the last repeat: count again
        benchmark::DoNotOptimize(bar);
    }
    state.counters["allocs/tick"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(redraws);
}
BENCHMARK(BM_SettleOverlayTickCounting);

void BM_SettleOverlayTickIdle(benchmark::State& state) {
    TSettleOverlayLogic o;
    int bar = 0;
    o.Host.BrushPanelProgress = [&bar](int32_t, int32_t v) { bar = v; };
    const long before = gAllocations.load();
    for (auto _ : state) {
        o.Tick();
        benchmark::DoNotOptimize(bar);
    }
    state.counters["allocs/tick"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SettleOverlayTickIdle);

} // namespace

BENCHMARK_MAIN();
