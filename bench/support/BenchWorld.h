#pragma once
// The painting module started as the program starts it, for benchmarks; one world can be shared by
// every benchmark of a file.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchMain.h"
#include "uFlowProbe.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"
#include "uSimStepper.h"

namespace lw::bench {

// Viewer and paper of one size, dry masks four times the paint map, output at four times.
inline TSimStartupOptions PaperOptions(int width, int height) {
    TSimStartupOptions o;
    o.ViewerSize = {width, height};
    o.PaperSize = {width, height};
    o.DryMaskRatio = 4;
    o.OutputScale = 4.0f;
    return o;
}

struct TStartedModule {
    TSettingsModel Settings;
    TModPaintSim Sim{Settings};
    TSimStartup Startup;
    explicit TStartedModule(const TSimStartupOptions& options) : Startup(Sim, options) { Startup.Start(); }
};

// A module of its own for one benchmark run, started at w x h with the lattice at the paint map's
// size and the stepper on a fixed 60 Hz step; a GPU error the stepper reports is kept in Error.
// The run is skipped with an error when the module does not start. Ending the run puts the stepper's
// step back and frees the module before the context goes.
class TSteppedModule {
public:
    TSettingsModel Settings;
    std::unique_ptr<TModPaintSim> Sim = std::make_unique<TModPaintSim>(Settings);
    std::string Error;

    TSteppedModule() = default;
    TSteppedModule(const TSteppedModule&) = delete;
    TSteppedModule& operator=(const TSteppedModule&) = delete;
    ~TSteppedModule() {
        SimStepper.FixedTimeStep = 0.0;
        SimStepper.Host.OnGPUException = nullptr;
        FStartup.reset();
        Sim.reset();
    }

    bool Start(benchmark::State& st, int w, int h) {
        TSimStartupOptions o;
        o.ViewerSize = {w, h};
        o.PaperSize = {w, h};
        o.LBMRatio = 1;
        o.DryMaskRatio = 4;
        FStartup = std::make_unique<TSimStartup>(*Sim, o);
        if (!FStartup->Start()) {
            st.SkipWithError("simulation start-up failed");
            return false;
        }
        SimStepper.FixedTimeStep = 1.0 / 60.0;
        SimStepper.Host.OnGPUException = [this](const std::string& m) { Error = m; };
        return true;
    }

private:
    std::unique_ptr<TSimStartup> FStartup;
};

// Six wet washes in a row across the active layer's paper (w x h pixels): the wet area the fluid
// benchmarks work on.
inline void DepositSixWashes(TModPaintSim& sim, int w, int h) {
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    for (int i = 0; i < 6; ++i) {
        TFlowDeposit d;
        d.CenterX = w * (0.15f + 0.14f * i);
        d.CenterY = h * (0.3f + 0.08f * (i % 3));
        d.RadiusX = w * 0.08f;
        d.RadiusY = h * 0.2f;
        FlowDeposit(set, sim.Tex("MLPaintMap2", "SupPaintMap"), d);
    }
}

// One W made on first use and freed by the shutdown hooks, before the context goes.
template <class W> W& SharedWorld() {
    static W* w = [] {
        auto* world = new W;
        AtShutdown([world] { delete world; });
        return world;
    }();
    return *w;
}

} // namespace lw::bench
