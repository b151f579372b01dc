#pragma once
// The painting module started as the program starts it, for benchmarks; one world can be shared by
// every benchmark of a file.
#include "BenchMain.h"
#include "uFlowProbe.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"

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
