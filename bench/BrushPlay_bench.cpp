// The scripted stroke of tools/brushplay through the brush head (5 tufts x 6 segments, solved every
// frame) and the simulation on a headless GL context (support/BenchMain.cpp): frames per second of
// the whole loop, and of the brush head alone (no simulation step), with its tufts solved side by side
// (as the program does) and one after the other.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "BrushPlayer.h"

namespace {

void Run(benchmark::State& st, bool withSim, bool oneThread = false) {
    lw::TBrushPlayer player(static_cast<int>(st.range(0)));
    if (oneThread) player.Head().SetSolveHelpers(0);
    const std::vector<lw::TPoseSample> script =
        lw::ScriptedStroke(player.PaperScene(), player.PaperTexels(), 200, 40);
    size_t i = 0;
    for (auto _ : st) {
        const lw::TPoseSample& p = script[i++ % script.size()];
        if (withSim) {
            player.Play(p);
            glFinish();
        } else {
            lw::TBrushHead& h = player.Head();
            const lw::T3DFrame f = lw::BrushFrameFromAngles(p.Pitch, p.Roll, p.Turn);
            const float y = p.Pressure > 0 ? h.GetHeightForPressure(p.Pressure) : h.UpHeight() + 0.05f;
            const lw::TVector3f tip(p.X, y, p.Z);
            h.SetPressure(p.Pressure);
            h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, false, 1, false);
        }
    }
    st.counters["fps"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

void BM_BrushPlay(benchmark::State& st) {
    Run(st, true);
}
void BM_BrushHeadOnly(benchmark::State& st) {
    Run(st, false);
}
void BM_BrushHeadOnlyOneThread(benchmark::State& st) {
    Run(st, false, true);
}

BENCHMARK(BM_BrushPlay)->Arg(512)->Iterations(530)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BrushHeadOnly)->Arg(512)->Iterations(5300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BrushHeadOnlyOneThread)->Arg(512)->Iterations(5300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
