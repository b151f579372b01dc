// The scripted stroke of tools/brushplay through the brush head (5 tufts x 6 segments, solved every
// frame) and the simulation on a headless GL context (support/BenchMain.cpp): frames per second of
// the whole loop, and of the brush head alone (no simulation step), with its tufts solved side by side
// (as the program does) and one after the other. The head-only runs also report the least-of-laps
// frame: for each frame of the script the fastest of its laps, averaged over the script (wall time
// "least_ms", the calling thread's CPU time "least_cpu_ms"); on a machine shared with other work
// this is close to what a frame costs on free cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <vector>

#include <epoxy/gl.h>

#include "BrushPlayer.h"

namespace {

void Run(benchmark::State& st, bool withSim, bool oneThread = false) {
    lw::TBrushPlayer player(static_cast<int>(st.range(0)));
    if (oneThread) player.Head().SetSolveHelpers(0);
    const std::vector<lw::TPoseSample> script =
        lw::ScriptedStroke(player.PaperScene(), player.PaperTexels(), 200, 40);
    constexpr double kNone = std::numeric_limits<double>::infinity();
    std::vector<double> leastWall(script.size(), kNone), leastCpu(script.size(), kNone);
    auto threadCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    };
    size_t i = 0;
    for (auto _ : st) {
        const size_t k = i++ % script.size();
        const lw::TPoseSample& p = script[k];
        if (withSim) {
            player.Play(p);
            glFinish();
        } else {
            lw::TBrushHead& h = player.Head();
            const auto w0 = std::chrono::steady_clock::now();
            const double c0 = threadCpu();
            const lw::T3DFrame f = lw::BrushFrameFromAngles(p.Pitch, p.Roll, p.Turn);
            const float y = p.Pressure > 0 ? h.GetHeightForPressure(p.Pressure) : h.UpHeight() + 0.05f;
            const lw::TVector3f tip(p.X, y, p.Z);
            h.SetPressure(p.Pressure);
            h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, false, 1, false);
            const double c1 = threadCpu();
            const std::chrono::duration<double, std::milli> w = std::chrono::steady_clock::now() - w0;
            leastWall[k] = std::min(leastWall[k], w.count());
            leastCpu[k] = std::min(leastCpu[k], c1 - c0);
        }
    }
    st.counters["fps"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    if (!withSim && size_t(st.iterations()) >= script.size()) {
        double wall = 0, cpu = 0;
        for (size_t k = 0; k < script.size(); ++k) {
            wall += leastWall[k];
            cpu += leastCpu[k];
        }
        st.counters["least_ms"] = wall / double(script.size());
        st.counters["least_cpu_ms"] = cpu / double(script.size());
    }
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
