// The distance map of one layer, one colour-blur pass and one flow-mask generation on a headless GL
// context at 1024 x 768 over a painting with wet strokes (the painting of FlowPasses_bench), all
// reached through the program's start-up as the app binds them. Runs on support/BenchMain.cpp.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "BenchWorld.h"
#include "GLMatLibPingPong.h"
#include "uFlowMaskGenerator.h"
#include "uFlowProbe.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSDFGenerator.h"
#include "uSimStepper.h"

namespace {

enum TWhat { wDistanceMap, wBlurPass, wFlowMask };

void BM_FullModePass(benchmark::State& st) {
    const int w = 1024, h = 768;
    lw::bench::TStartedModule world(lw::bench::PaperOptions(w, h));
    lw::TModPaintSim& sim = world.Sim;
    lw::bench::DepositSixWashes(sim, w, h);
    const int active = lw::Paper->LayerManager->ActiveLayerIndex();
    auto run = [&] {
        switch (static_cast<TWhat>(st.range(0))) {
        case wDistanceMap:
            lw::SDFGenerator.GenerateForLayer(active);
            break;
        case wBlurPass:
            lw::SimStepper.BlurPaint(1, false, true);
            break;
        case wFlowMask:
            lw::FlowMaskGenerator.GenerateMask(1);
            break;
        }
    };
    run();
    glFinish();
    for (auto _ : st) {
        run();
        glFinish();
    }
}

} // namespace

// 0: GenerateForLayer, 1: one blur pass, 2: one flow-mask generation (one round, second order).
BENCHMARK(BM_FullModePass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
