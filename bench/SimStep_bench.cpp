// Simulation steps with a moving footprint: the stepper drives the deposition and fluid passes of
// the module on a headless GL context (support/BenchMain.cpp), at 256 x 256 and 1024 x 768. Reports
// frames per second.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>
#include <memory>

#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimStepper.h"

namespace {

void BM_SimStep(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    lw::TSettingsModel settings;
    lw::TModPaintSim sim;
    sim.Settings = &settings;
    sim.CreateSimulationObjects();
    if (!sim.Init() || !sim.SetPaintSimDimensons(w, h, 1, 4, 1, 1.0f)) {
        st.SkipWithError("simulation start-up failed");
        return;
    }
    lw::TSimDeposition dep(sim);
    dep.Bind();
    lw::TSimFlowPasses flow(sim);
    flow.Bind();
    lw::TSimStepper stepper;
    stepper.Init(&sim);
    lw::TModuleFramePasses passes(sim);
    stepper.Passes = &passes;
    stepper.Settings = &settings;
    stepper.FixedTimeStep = 1.0 / 60.0;
    stepper.Host.BrushStroking = [] { return true; };
    std::string error;
    stepper.Host.OnGPUException = [&](const std::string& m) { error = m; };
    lw::ConnectSimStepper(stepper, sim, dep, &flow);
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    dep.Host.PaperPlaneSize = [aspect] {
        return aspect >= 1.0f ? lw::TVector2f(10.0f * aspect, 10.0f) : lw::TVector2f(10.0f, 10.0f / aspect);
    };
    int frame = 0;
    auto moveFootprint = [&] {
        // A disc of radius 0.4 on a circle of radius 3 around the centre, one turn in 240 frames.
        const double a = 2.0 * 3.14159265358979 * (frame++ % 240) / 240.0;
        dep.FootprintMesh().SetStrip(lw::MakeFootprintEllipse(3.0f * static_cast<float>(std::cos(a)),
                                                              3.0f * static_cast<float>(std::sin(a)), 0.4f,
                                                              0.3f, 0.03f, {0.2f, 0.3f, 0.7f, 1.0f}));
    };
    moveFootprint();
    stepper.Step(0.0, true);
    glFinish();
    for (auto _ : st) {
        moveFootprint();
        stepper.Step(0.0, true);
        glFinish();
    }
    if (!error.empty()) st.SkipWithError(error.c_str());
    st.counters["fps"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}

BENCHMARK(BM_SimStep)->Args({256, 256})->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimStep)->Args({1024, 768})->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
