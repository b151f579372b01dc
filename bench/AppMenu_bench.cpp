// The application page's black-and-white switch on the headless context: the switch is written as
// the page writes it, the composite shader is chosen again, every view cache re-composes and the
// viewer renders the canvas, on the default paper in a 1024 x 768 viewer. Target: under 100 ms per
// toggle on llvmpipe.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>

#include "BenchMain.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"

namespace {

void BM_ToggleBlackAndWhite(benchmark::State& st) {
    lw::TSettingsModel settings;
    auto sim = std::make_unique<lw::TModPaintSim>(settings);
    auto win = std::make_unique<lw::TMainWindow>(*sim);
    win->Host.ViewerSize = [] { return lw::TDim2D{1024, 768}; };
    win->FormCreate();
    if (!win->InitModule()) {
        st.SkipWithError("the module did not start");
        return;
    }
    win->InitFirst();
    win->Init();
    win->FormShow();
    double t = 0.0;
    for (int i = 0; i < 10; ++i) {
        t += 1.0 / 60.0;
        win->GLCadencerProgress(1.0 / 60.0, t);
        win->RenderViewer();
    }
    glFinish();
    bool on = false;
    const bool toggle = st.range(0) != 0;
    for (auto _ : st) {
        on = !on;
        if (toggle) settings.SetBool(lw::TSettingsCtl::scGPSwitch_BlackAndWhite, on);
        win->RenderViewer();
        glFinish();
    }
    win.reset();
    sim.reset();
}
// Arg 1: the toggle and the canvas; arg 0: the canvas's render alone, for comparison.
BENCHMARK(BM_ToggleBlackAndWhite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
