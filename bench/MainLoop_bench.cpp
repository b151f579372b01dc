// The main window's frame loop on the headless context: one tick (input stage, overlays, simulation
// step, screen cache) plus the viewer buffer's render per frame, on a 512 x 512 and a 1024 x 768
// paper in a 1024 x 768 viewer, with the brush resting above the paper (stepping) and with a brush
// drawing circles on it (stroking); once without the viewer's render. Frames per second in "fps".
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>
#include <memory>

#include "BenchMain.h"
#include "uBrushHead.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"

namespace {

void BM_MainLoop(benchmark::State& st) {
    const lw::TDim2D paper{static_cast<int32_t>(st.range(0)), static_cast<int32_t>(st.range(1))};
    const bool stroking = st.range(2) != 0;
    const bool render = st.range(3) != 0; // 0: the tick alone, to see the viewer's share
    lw::TSettingsModel settings;
    auto sim = std::make_unique<lw::TModPaintSim>(settings);
    auto win = std::make_unique<lw::TMainWindow>(*sim);
    win->Host.ViewerSize = [] { return lw::TDim2D{1024, 768}; };
    win->FormCreate();
    if (!win->InitModule(paper)) {
        st.SkipWithError("the module did not start");
        return;
    }
    win->InitFirst();
    win->Init();
    win->FormShow();

    // The pen: input every frame; the posture follows a circle on the paper while stroking.
    int frame = 0;
    bool down = false;
    win->Host.ProcessBrushControllerInput = [] { return true; };
    win->Host.UpdateBrushPosture = [&](bool, bool) {
        lw::TBrushHead& h = *lw::BrushHead;
        const float a = static_cast<float>(frame) * 0.05f;
        const float pressure = stroking ? 0.5f : 0.0f;
        if (stroking && !down) {
            down = true;
            sim->DoStrokeDown(true);
        }
        h.SetPressure(pressure);
        const float y = pressure > 0 ? h.GetHeightForPressure(pressure) : h.UpHeight() + 0.05f;
        const lw::T3DFrame f = lw::BrushFrameFromAngles(25, 0, 0);
        const lw::TVector3f tip(2.0f * std::cos(a), y, 2.0f * std::sin(a));
        h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, false, 1, false);
    };
    double t = 0.0;
    auto oneFrame = [&] {
        t += 1.0 / 60.0;
        win->GLCadencerProgress(1.0 / 60.0, t);
        if (render) win->RenderViewer();
        ++frame;
    };
    for (int i = 0; i < 10; ++i)
        oneFrame();
    glFinish();
    for (auto _ : st) {
        oneFrame();
        glFinish();
    }
    st.counters["fps"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    if (down) sim->DoStrokeUp();
    win.reset();
    sim.reset();
}
BENCHMARK(BM_MainLoop)
    ->ArgNames({"w", "h", "stroking", "viewer"})
    ->Args({512, 512, 0, 1})
    ->Args({512, 512, 1, 1})
    ->Args({512, 512, 1, 0})
    ->Args({1024, 768, 0, 1})
    ->Args({1024, 768, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

} // namespace
