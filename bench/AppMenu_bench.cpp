// The application page's black-and-white switch on the headless context: the switch is written as
// the page writes it, the composite shader is chosen again, every view cache re-composes and the
// viewer renders the canvas, on the default paper in a 1024 x 768 viewer. Target: under 100 ms per
// toggle on llvmpipe.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "BenchMain.h"
#include "BenchMainLogic.h"

namespace {

void BM_ToggleBlackAndWhite(benchmark::State& st) {
    lw::bench::TStartedMainLogic started;
    if (!started.Start()) {
        st.SkipWithError("the module did not start");
        return;
    }
    lw::TSettingsModel& settings = started.Settings;
    lw::TMainWindow* win = started.Win.get();
    bool on = false;
    const bool toggle = st.range(0) != 0;
    for (auto _ : st) {
        on = !on;
        if (toggle) settings.SetBool(lw::TSettingsCtl::scGPSwitch_BlackAndWhite, on);
        win->RenderViewer();
        glFinish();
    }
    started.Win.reset();
    started.Sim.reset();
}
// Arg 1: the toggle and the canvas; arg 0: the canvas's render alone, for comparison.
BENCHMARK(BM_ToggleBlackAndWhite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
