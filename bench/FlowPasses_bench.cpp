// The fluid passes (wet mask, two-pass pigment transport, lattice-Boltzmann water) on a headless GL
// context at 256 x 256 and 1024 x 768, over a painting with wet strokes; frames per second in the
// "fps" counter. Runs on the headless context of support/BenchMain.cpp.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "BenchWorld.h"
#include "GLMatLibPingPong.h"
#include "uFlowProbe.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimFlowPasses.h"

namespace {

void BM_FluidFrame(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    lw::bench::TStartedModule world(lw::bench::PaperOptions(w, h));
    lw::TModPaintSim& sim = world.Sim;
    lw::TSimFlowPasses passes(sim);
    passes.Bind();
    lw::bench::DepositSixWashes(sim, w, h);
    passes.RenderFluidPasses();
    glFinish();
    for (auto _ : st) {
        passes.RenderFluidPasses();
        glFinish();
    }
    st.counters["fps"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FluidFrame)->Args({256, 256})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();
