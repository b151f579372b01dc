#pragma once
// The painting module started as the program starts it, for benchmarks; one world can be shared by
// every benchmark of a file.
#include "BenchMain.h"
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
