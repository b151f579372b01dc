// Ink-drop particles: the CPU side alone (a manager with the sprayer's landing checks holding 2000
// or 5000 drops, stepped one frame), and whole simulation frames on a 512 x 384 paper with 5000 drops
// in the sprayer's manager, a stream of them landing and depositing through the footprint pass each
// frame, against the same frames without drops (support/BenchMain.cpp gives the headless GL context).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "BenchWorld.h"
#include "uBrushHead.h"
#include "uPaintSim.h"
#include "uPaintSimParticles.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"
#include "uSimStepper.h"
#include "uSprayer.h"

namespace {

// Drops spread over the paper at heights that make a steady stream land, refilled as they go.
void Refill(lw::TGLParticleManager& m, lw::TGLParticleRandom& r, int count, float width, float depth) {
    while (m.Count() < count) {
        lw::TGLParticle& p =
            m.CreateParticle({(r.Uniform() - 0.5f) * width, r.Uniform() * 8.0f, (r.Uniform() - 0.5f) * depth},
                             {0.0f, -15.0f, 0.0f});
        p.Tag = 200 + static_cast<int32_t>(r.Next() % 300);
        p.CreationTime = lw::kDropInFlight;
    }
}

void BM_ParticleProgress(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    lw::TSprayer sprayer;
    lw::TGLParticleManager m;
    m.OnParticleProgress = [&sprayer](lw::TGLParticle& p, double, bool& remove) {
        sprayer.PFXManParticleProgress(p, remove);
    };
    lw::TGLParticleRandom r(3);
    for (auto _ : st) {
        Refill(m, r, count, 10.0f, 7.5f);
        m.Progress(1.0 / 60.0);
        benchmark::DoNotOptimize(m.Count());
    }
    st.counters["particles"] = count;
}

void BM_SprayFrame(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    lw::bench::TSteppedModule run;
    if (!run.Start(st, 512, 384)) return;
    auto& sim = run.Sim;
    if (!sim->Particles()) {
        st.SkipWithError("the module has no particles");
        return;
    }
    run.Settings.SetIndex(lw::TBrushCtl::ComboBoxEx_DepositionMode, 1); // sprayer: the footprint pass runs
    lw::BrushHead->SetPressure(0.0f);
    lw::TSimStepper& stepper = lw::SimStepper;
    stepper.StepEnabled = true;
    lw::TGLParticleManager& m = sim->Particles()->SprayerManager;
    const lw::TVector2f plane = sim->GLPaperSize();
    lw::TGLParticleRandom r(5);
    Refill(m, r, count, plane.x, plane.y);
    stepper.Step(0.0, false);
    glFinish();
    for (auto _ : st) {
        Refill(m, r, count, plane.x, plane.y);
        stepper.Step(0.0, false);
        glFinish();
    }
    if (!run.Error.empty()) st.SkipWithError(run.Error.c_str());
    st.counters["fps"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["particles"] = count;
}

} // namespace

BENCHMARK(BM_ParticleProgress)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SprayFrame)->Arg(0)->Arg(5000)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
