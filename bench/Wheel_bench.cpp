// The wheel on the main window's canvas on the headless context: one notch through FormMouseWheel
// (the middle-button menu's default "Zoom" about the pointer) and the viewer's render that shows it,
// on a 1024 x 768 paper in a 1024 x 768 viewer. Thirty notches a second each show within the next
// frame when one notch takes well under 33 ms; "notches_per_s" is the rate, and a notch that leaves
// the zoom unchanged stops the run with an error. render=0: the notch without the render.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>

#include "BenchMain.h"
#include "uMainWindow.h"
#include "uMainWindowKeys.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"

namespace {

void BM_WheelNotchToFrame(benchmark::State& st) {
    const bool render = st.range(0) != 0; // 0: the notch alone, to see the render's share
    lw::TSettingsModel settings;
    auto sim = std::make_unique<lw::TModPaintSim>(settings);
    auto win = std::make_unique<lw::TMainWindow>(*sim);
    win->Host.ViewerSize = [] { return lw::TDim2D{1024, 768}; };
    win->FormCreate();
    if (!win->InitModule({1024, 768})) {
        st.SkipWithError("the module did not start");
        return;
    }
    win->InitFirst();
    win->Init();
    win->FormShow();
    lw::TMainWindowKeys& keys = *win->Keys;
    keys.Host.RenderNow = [&win, render] {
        if (render) win->RenderViewer();
    };
    double t = 0.0;
    win->GLCadencerProgress(1.0 / 60.0, t += 1.0 / 60.0);
    win->RenderViewer();
    glFinish();
    int n = 0;
    for (auto _ : st) {
        // In and out in turn, about a point off the centre, so the zoom stays within its limits.
        const float before = win->View.SceneScale();
        keys.FormMouseWheel(0, (n++ & 1) ? -120 : 120, {700, 300});
        glFinish();
        if (win->View.SceneScale() == before) {
            st.SkipWithError("a notch left the zoom unchanged");
            break;
        }
    }
    st.counters["notches_per_s"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    win.reset();
    sim.reset();
}
BENCHMARK(BM_WheelNotchToFrame)
    ->ArgNames({"render"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
