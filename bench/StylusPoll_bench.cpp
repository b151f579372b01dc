// The per-frame input poll: one new tablet packet converted through a bent pressure curve (queue off
// and on), a pressure remap alone, and packets while the tilt response (amplify and stabilise of the
// input group) changes between them: the new value shows on the next packet, and the packet path
// allocates nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "BenchAllocations.h"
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

// Each packet comes after a new amplify step (the input group's eleven values 0 .. 10 mapped as its
// handler maps them: 0, 0.2 .. 1 at 5, then 2.8 .. 10) or a new stabilise factor (1 .. 0.05), with the
// pen held at one tilt. "applied_next_packet" is the share of amplify changes whose very next packet
// shows the new tilt (1 expected); "allocs_per_packet" counts allocations on the packet path.
void BM_StylusPollTiltResponseChange(benchmark::State& state) {
    TInputManager m;
    TStylusHandler& s = *m.Stylus;
    s.FUsingWindowsAPI = true;
    s.Range.Pressure = 32767;
    s.FTabletInProximity = true;
    const bool stabilise = state.range(0) != 0;
    // The input group's defaults: amplify 5 (factor 1), stabilise 0 (no smoothing).
    s.FTiltExaggerate = 1.0f;
    s.FilteredTiltLerp = 1.0f;
    float pitch = 0.0f;
    long packets = 0;
    s.FOnProcessPacket = [&pitch, &packets](const TTablet6DOF& t, int, bool, bool, bool, uint64_t) {
        pitch = t.Pitch;
        ++packets;
    };
    const auto amplify = [](int v) { return v <= 5 ? float(v) / 5.0f : 1.0f + 9.0f * float(v - 5) / 5.0f; };
    const auto steady = [](int v) { return v <= 5 ? 1.0f - 0.1f * float(v) : 0.5f - 0.09f * float(v - 5); };
    TTabletPacket p;
    p.Pressure = 16000;
    // Degrees on the pointer layer, small enough that amplify 10 stays inside the 75-degree clamp.
    p.Orientation.Azimuth = 8;
    p.Orientation.Altitude = 10;
    int i = 0;
    long changes = 0, applied = 0;
    float last = NAN;
    const long before = gAllocations.load();
    for (auto _ : state) {
        ++i;
        const int v = i % 11;
        if (stabilise)
            s.FilteredTiltLerp = steady(v);
        else
            s.FTiltExaggerate = amplify(v);
        p.Coords.X = i;
        s.TabletPacket(p);
        benchmark::DoNotOptimize(m.ProcessBrushControllerInput(nullptr, false));
        if (!stabilise && v != 0 && amplify(v) != amplify(v - 1)) {
            ++changes;
            applied += pitch != last;
        }
        last = pitch;
    }
    const long allocs = gAllocations.load() - before;
    state.counters["allocs_per_packet"] = double(allocs) / double(std::max(1, i));
    state.counters["packets"] = double(packets) / double(std::max(1, i));
    if (!stabilise) state.counters["applied_next_packet"] = changes ? double(applied) / double(changes) : 0.0;
}
BENCHMARK(BM_StylusPollTiltResponseChange)->Arg(0)->Arg(1);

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
