// The per-frame input poll: one new tablet packet converted through a bent pressure curve (queue off
// and on), and a pressure remap alone.
#include <benchmark/benchmark.h>

#include "uDialogPressureCurve.h"
#include "uInput.h"

using namespace lw;

namespace {
void BM_StylusPollNewPacket(benchmark::State& state) {
    TInputManager m;
    TStylusHandler& s = *m.Stylus;
    s.FUsingWindowsAPI = true;
    s.Range.Pressure = 32767;
    s.FTabletInProximity = true;
    s.Queue->Enabled = state.range(0) != 0;
    s.FOnProcessPacket = [](const TTablet6DOF& t, int, bool, bool, bool, uint64_t) {
        benchmark::DoNotOptimize(t);
    };
    GlobalPressureCurve.SetPressureAdjustmentSimple(0.5f);
    TTabletPacket p;
    int i = 0;
    for (auto _ : state) {
        p.Coords.X = ++i;
        p.Pressure = 1 + (i & 0x7FFF);
        p.Orientation.Azimuth = i & 63;
        s.TabletPacket(p);
        benchmark::DoNotOptimize(m.ProcessBrushControllerInput(nullptr, false));
    }
    GlobalPressureCurve.Reset(false);
}
BENCHMARK(BM_StylusPollNewPacket)->Arg(0)->Arg(1);

void BM_RemapCurve(benchmark::State& state) {
    TAdjustmentCurve c;
    c.SetPressureAdjustmentSimple(-0.7f);
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.001f;
        if (x > 1.0f) x = 0.001f;
        benchmark::DoNotOptimize(c.RemapCurve(x));
    }
}
BENCHMARK(BM_RemapCurve);
} // namespace

BENCHMARK_MAIN();
