// The fluid passes (wet mask, two-pass pigment transport, lattice-Boltzmann water) on a headless GL
// context at 256 x 256 and 1024 x 768, over a painting with wet strokes; frames per second in the
// "fps" counter. Runs on the headless context of support/BenchMain.cpp.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "GLMatLibPingPong.h"
#include "uFlowProbe.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimFlowPasses.h"
#include "uSimStartup.h"

namespace {

void BM_FluidFrame(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    lw::TSettingsModel settings;
    lw::TModPaintSim sim(settings);
    lw::TSimStartupOptions o;
    o.ViewerSize = {w, h};
    o.PaperSize = {w, h};
    o.DryMaskRatio = 4;
    o.OutputScale = 4.0f;
    lw::TSimStartup startup(sim, o);
    startup.Start();
    lw::TSimFlowPasses passes(sim);
    passes.Bind();
    const lw::TActiveLayerMLPPSet set = lw::Paper->LayerManager->ActiveMLPPSet();
    for (int i = 0; i < 6; ++i) {
        lw::TFlowDeposit d;
        d.CenterX = w * (0.15f + 0.14f * i);
        d.CenterY = h * (0.3f + 0.08f * (i % 3));
        d.RadiusX = w * 0.08f;
        d.RadiusY = h * 0.2f;
        lw::FlowDeposit(set, sim.Tex("MLPaintMap2", "SupPaintMap"), d);
    }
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
