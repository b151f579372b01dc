// Simulation steps with a moving footprint: the module started as the program starts it
// (TSimStartup), its frame stepper driving its own deposition and fluid passes on a headless GL
// context (support/BenchMain.cpp), at 256 x 256 and 1024 x 768. The brush head stays where the
// start-up leaves it (pressed at 0.6); the footprint is a disc moved by hand, and the stepper is told
// the brush strokes. Reports frames per second.
//
// BM_SimPaper: the same start-up with no stroke, the paper holding water the way the cases name it
// ("whole page wet", "small wet area" of about 1 % of the page, "dry page"), laid straight into the
// maps before the first step; the fluid passes run where the stepper's wet area says.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <string>

#include "GLMatLibPingPong.h"
#include "uBrushHead.h"
#include "uFlowProbe.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uSimStartup.h"
#include "uSimStepper.h"

namespace {

void BM_SimStep(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    lw::TSettingsModel settings;
    // The deposition is not scissored to the resting head's deposit rectangle, which the disc
    // below does not follow.
    settings.SetBool(lw::TSettingsCtl::CheckBox_Scissoring, false);
    auto sim = std::make_unique<lw::TModPaintSim>(settings);
    lw::TSimStartupOptions o;
    o.ViewerSize = {w, h};
    o.PaperSize = {w, h};
    o.LBMRatio = 1;
    o.DryMaskRatio = 4;
    auto startup = std::make_unique<lw::TSimStartup>(*sim, o);
    if (!startup->Start() || !sim->Deposition()) {
        st.SkipWithError("simulation start-up failed");
        return;
    }
    lw::TSimStepper& stepper = lw::SimStepper;
    stepper.FixedTimeStep = 1.0 / 60.0;
    // The footprint pass draws the disc below (its own mesh), not the resting head's link mesh, and
    // the stepper deposits every frame as while a stroke is down.
    lw::TSimDeposition& dep = *sim->Deposition();
    dep.FootprintMesh().Mesh = nullptr;
    stepper.Host.BrushStroking = [] { return true; };
    lw::BrushHead->SetPressure(0.6f);
    std::string error;
    stepper.Host.OnGPUException = [&](const std::string& m) { error = m; };
    const lw::TVector2f plane = sim->GLPaperSize();
    int frame = 0;
    auto moveFootprint = [&] {
        // A disc of 4 % of the plane's height on a circle of 30 % of it around the centre, one turn in
        // 240 frames.
        const double a = 2.0 * 3.14159265358979 * (frame++ % 240) / 240.0;
        const float r = 0.3f * plane.y;
        dep.FootprintMesh().SetStrip(
            lw::MakeFootprintEllipse(r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a)),
                                     0.04f * plane.y, 0.03f * plane.y, 0.03f, {0.2f, 0.3f, 0.7f, 1.0f}));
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
    stepper.FixedTimeStep = 0.0;
    startup.reset();
    sim.reset();
}

// Case 0 whole page wet, 1 small wet area (about 1 % of the page), 2 dry page; then 1 with the
// stepper's wet area, 0 over the whole map as without it.
void BM_SimPaper(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    const int wetCase = static_cast<int>(st.range(2));
    const bool wetArea = st.range(3) != 0;
    lw::TSettingsModel settings;
    auto sim = std::make_unique<lw::TModPaintSim>(settings);
    lw::TSimStartupOptions o;
    o.ViewerSize = {w, h};
    o.PaperSize = {w, h};
    o.LBMRatio = 1;
    o.DryMaskRatio = 4;
    auto startup = std::make_unique<lw::TSimStartup>(*sim, o);
    if (!startup->Start()) {
        st.SkipWithError("simulation start-up failed");
        return;
    }
    lw::TSimStepper& stepper = lw::SimStepper;
    stepper.FixedTimeStep = 1.0 / 60.0;
    stepper.WetAreaScissor = wetArea;
    std::string error;
    stepper.Host.OnGPUException = [&](const std::string& m) { error = m; };
    const lw::TActiveLayerMLPPSet set = lw::Paper->LayerManager->ActiveMLPPSet();
    const lw::TDim2D paint = lw::Paper->PaintSimDimensons.GetPaintMapDim();
    if (wetCase == 0) {
        set.LBM->ClearTexture("Dist0Map", {0.05f, 0.0f, 0.0f, 0.0f});
        set.WetMask->ClearTexture("MaskMap", {1.0f, 0.05f, 0.0f, 0.0f});
    } else if (wetCase == 1) {
        lw::TFlowDeposit d;
        d.CenterX = 0.5f * static_cast<float>(paint.Width);
        d.CenterY = 0.5f * static_cast<float>(paint.Height);
        d.RadiusX = d.RadiusY =
            std::sqrt(0.01f * static_cast<float>(paint.Width * paint.Height) / 3.14159265f);
        lw::FlowDeposit(set, sim->Tex("MLPaintMap2", "SupPaintMap"), d);
    }
    sim->SkipEarlyExit = true; // the maps were written behind the stepper's back
    for (int i = 0; i < 20; ++i)
        stepper.Step(0.0, true);
    glFinish();
    for (auto _ : st) {
        stepper.Step(0.0, true);
        glFinish();
    }
    if (!error.empty()) st.SkipWithError(error.c_str());
    st.counters["fps"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    static const char* names[] = {"whole page wet", "small wet area", "dry page"};
    st.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " " + names[wetCase] +
                (wetArea ? "" : ", whole map (no wet area)"));
    stepper.FixedTimeStep = 0.0;
    stepper.WetAreaScissor = true;
    startup.reset();
    sim.reset();
}

BENCHMARK(BM_SimStep)->Args({256, 256})->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimStep)->Args({1024, 768})->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {
void SimPaperArgs(benchmark::internal::Benchmark* b) {
    for (int c = 0; c < 3; ++c)
        for (int on = 0; on < 2; ++on) {
            b->Args({256, 256, c, on});
            b->Args({1024, 768, c, on});
        }
}
BENCHMARK(BM_SimPaper)->Apply(SimPaperArgs)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
