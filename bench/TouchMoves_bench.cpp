// Two fingers on the canvas at 120 touch moves a second: each 60 fps frame of the main window at
// 1024 x 768 takes two moves of both contacts (a pan with a breathing pinch) through the touch
// handling and the manipulator, then its tick and the viewer's render. Nothing may pile up: the
// moves of a frame are applied within it; the budget is a frame under 33 ms on llvmpipe.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchMain.h"
#include "BenchMainLogic.h"
#include "uCacheManager.h"
#include "uMainWindow.h"
#include "uManipulator.h"
#include "uTouchInput.h"
#include "uViewControl.h"

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_TouchMovesPerFrame(benchmark::State& st) {
    lw::bench::TStartedMainLogic app;
    if (!app.Start({1024, 768})) {
        st.SkipWithError("the module did not start");
        return;
    }
    std::unique_ptr<lw::TMainWindow>& win = app.Win;
    win->NonIdleFPS = 60.0f; // not a slow machine: the simulation keeps running under the fingers
    lw::TTouchInput& touch = *win->Touch;
    int manipulations = 0;
    auto prior = touch.Manipulator->OnManipulate;
    touch.Manipulator->OnManipulate = [&](float x, float y, float a, float b, float c, float d, float e, float f,
                                          float g, float h, float i, float j) {
        ++manipulations;
        prior(x, y, a, b, c, d, e, f, g, h, i, j);
    };
    touch.GLSceneViewerTouchDown(462, 384, 800, 800, 1, 1, false);
    touch.GLSceneViewerTouchDown(562, 384, 800, 800, 2, 2, false);
    double t = 0.0;
    int step = 0, moves = 0;
    double worst = 0.0, movesMs = 0.0, tickMs = 0.0, renderMs = 0.0, cacheMs = 0.0;
    int passes = 0;
    lw::ScreenCaching->OnPass = [&passes](lw::TViewCache&, const lw::TGLFBORenderer&, int) { ++passes; };
    std::vector<double> frames;
    for (auto _ : st) {
        const double t0 = NowMs();
        for (int k = 0; k < 2; ++k, ++step) {
            const float a = static_cast<float>(step) * 0.05f;
            const float cx = 512.0f + 40.0f * std::sin(a), spread = 50.0f + 20.0f * std::sin(a * 0.7f);
            touch.GLSceneViewerTouchMove(static_cast<int>(cx - spread), 384, 800, 800, 1, 2, false);
            touch.GLSceneViewerTouchMove(static_cast<int>(cx + spread), 384, 800, 800, 2, 2, false);
            moves += 2;
        }
        glFinish();
        const double t1 = NowMs();
        t += 1.0 / 60.0;
        win->GLCadencerProgress(1.0 / 60.0, t);
        glFinish();
        const double t2 = NowMs();
        // The viewer's render: the screen cache's passes (when its regulator asked), then the scene.
        if (win->Scene.DGLPaintLayer->Visible) {
            win->Scene.DGLPaintLayer->Visible = false;
            lw::ScreenCaching->Render();
            glFinish();
        }
        cacheMs += NowMs() - t2;
        win->RenderViewer();
        glFinish();
        const double t3 = NowMs();
        movesMs += t1 - t0;
        tickMs += t2 - t1;
        renderMs += t3 - t2;
        worst = std::max(worst, t3 - t0);
        frames.push_back(t3 - t0);
    }
    lw::ScreenCaching->OnPass = nullptr;
    touch.GLSceneViewerTouchUp(562, 384, 800, 800, 2, 2, false);
    touch.GLSceneViewerTouchUp(462, 384, 800, 800, 1, 1, false);
    if (manipulations < moves / 2) st.SkipWithError("the moves raised too few manipulations");
    st.counters["worst_ms"] = worst;
    // The typical frame (the first frame of a move draws the paper's picture once).
    std::sort(frames.begin(), frames.end());
    st.counters["median_frame_ms"] = frames.empty() ? 0.0 : frames[frames.size() / 2];
    // Where a frame's time goes: the moves, the loop's tick, the viewer's render (means).
    const double n = double(std::max<int64_t>(1, st.iterations()));
    st.counters["moves_ms"] = movesMs / n;
    st.counters["tick_ms"] = tickMs / n;
    st.counters["render_ms"] = renderMs / n;
    st.counters["cache_ms"] = cacheMs / n;
    st.counters["cache_passes/frame"] = double(passes) / n;
    st.counters["moves/frame"] = double(moves) / double(std::max<int64_t>(1, st.iterations()));
}
BENCHMARK(BM_TouchMovesPerFrame)->Unit(benchmark::kMillisecond)->Iterations(120)->Repetitions(5);

// The same frames without fingers: still (what a frame costs on its own), and with the view panned
// and zoomed by as much through the view control directly (what a moving view costs whatever moves
// it). Together they tell the touch handling's share from the view's re-render.
void BM_FramesWithoutFingers(benchmark::State& st) {
    lw::bench::TStartedMainLogic app;
    if (!app.Start({1024, 768})) {
        st.SkipWithError("the module did not start");
        return;
    }
    app.Win->NonIdleFPS = 60.0f;
    const bool moving = st.range(0) != 0;
    double t = 0.0;
    int step = 0;
    for (auto _ : st) {
        if (moving) {
            const float a = static_cast<float>(step) * 0.1f;
            app.Win->View.PanViewByScreenDelta(8.0f * std::cos(a), 0.0f, app.Win->View.ViewRotateAngle());
            app.Win->View.ZoomAboutScreenPoint(1.0f + 0.02f * std::cos(a * 0.7f), {512.0f, 384.0f});
            step += 2;
        }
        t += 1.0 / 60.0;
        app.Win->GLCadencerProgress(1.0 / 60.0, t);
        app.Win->RenderViewer();
        glFinish();
    }
}
BENCHMARK(BM_FramesWithoutFingers)
    ->ArgName("view_moving")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5);
} // namespace
