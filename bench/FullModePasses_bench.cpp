// The distance map of one layer, one colour-blur pass and one flow-mask generation on a headless GL
// context at 1024 x 768 over a painting with wet strokes (the painting of FlowPasses_bench), all
// reached through the program's start-up as the app binds them. Runs on support/BenchMain.cpp.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "GLMatLibPingPong.h"
#include "uFlowMaskGenerator.h"
#include "uFlowProbe.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSDFGenerator.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"
#include "uSimStepper.h"

namespace {

enum TWhat { wDistanceMap, wBlurPass, wFlowMask };

void BM_FullModePass(benchmark::State& st) {
    const int w = 1024, h = 768;
    lw::TSettingsModel settings;
    lw::TModPaintSim sim(settings);
    lw::TSimStartupOptions o;
    o.ViewerSize = {w, h};
    o.PaperSize = {w, h};
    o.DryMaskRatio = 4;
    o.OutputScale = 4.0f;
    lw::TSimStartup startup(sim, o);
    startup.Start();
    const lw::TActiveLayerMLPPSet set = lw::Paper->LayerManager->ActiveMLPPSet();
    for (int i = 0; i < 6; ++i) {
        lw::TFlowDeposit d;
        d.CenterX = w * (0.15f + 0.14f * i);
        d.CenterY = h * (0.3f + 0.08f * (i % 3));
        d.RadiusX = w * 0.08f;
        d.RadiusY = h * 0.2f;
        lw::FlowDeposit(set, sim.Tex("MLPaintMap2", "SupPaintMap"), d);
    }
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
