// One rebuild of the brush-pen sensor's footprint ring per frame (12 nodes, the default): the
// target is under 0.05 ms. Also a whole frame of the manager with one contact, ring included.
#include <benchmark/benchmark.h>

#include "uBrushPen.h"
#include "uBrushPenEllipse.h"

namespace {

void BM_BrushPenRingRebuild(benchmark::State& st) {
    lw::TBrushPenManager m;
    lw::TBrushPenEllipse e(m);
    float angle = 0.0f;
    for (auto _ : st) {
        e.Update(400.0f, 300.0f, 40.0f, 20.0f, angle, 0.5f);
        angle += 0.01f;
        benchmark::DoNotOptimize(e.Nodes().Positions.data());
    }
}
BENCHMARK(BM_BrushPenRingRebuild);

void BM_BrushPenFrame(benchmark::State& st) {
    lw::TBrushPenManager m;
    lw::TBrushPenEllipse e(m);
    m.OnSceneEllipse = [&](float x, float y, float l, float s, float a, float k) {
        e.Update(x, y, l, s, a, k);
    };
    lw::TCONTACT_DATA c;
    c.axis_l = 40;
    c.axis_s = 20;
    c.Status = lw::csMoved;
    for (auto _ : st) {
        // A message's copy as the library would leave it, then the frame.
        c.x += 1;
        c.age = 1;
        m.Buffer.Current().assign(1, c);
        benchmark::DoNotOptimize(m.ProcessInput());
    }
}
BENCHMARK(BM_BrushPenFrame);

} // namespace

BENCHMARK_MAIN();
