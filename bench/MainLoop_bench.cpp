// The main window's frame loop on the headless context: one tick (input stage, overlays, simulation
// step, screen cache) plus the viewer buffer's render per frame, on a 512 x 512 and a 1024 x 768
// paper in a 1024 x 768 viewer, with the brush resting above the paper (stepping) and with a brush
// drawing circles on it (stroking); once without the viewer's render (at both sizes, for the
// viewer's share of a stroking frame); and the 1024 x 768 stroking cases again with the window's
// measured frame rate set, so that the screen cache is paced as the program paces it. Frames per
// second in "fps", the process's CPU time a frame in "cpu_ms"; then where a frame goes, over 30 more frames with a glFinish between the stages
// (brush_ms, deposit_ms, fluid_ms, other_passes_ms with sdf_ms, tick_rest_ms, cache_ms, scene_ms),
// how often the paper's picture was drawn whole and in part, and the screen cache's active pass.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>

#include "BenchMain.h"
#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimStepper.h"

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time of the whole process (the rasteriser's threads too): on a shared machine it swings much
// less with the load than the wall time of a frame.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Times the stepper's passes (a glFinish on either side): deposition, fluid, and the frame's other
// passes (the active layer's distance field among them, on its own too).
class TTimedPasses : public lw::TSimFramePasses {
public:
    explicit TTimedPasses(lw::TSimFramePasses& inner) : FInner(inner) {}
    void Render(lw::TSimPass pass) override {
        glFinish();
        const double t0 = NowMs();
        FInner.Render(pass);
        glFinish();
        const bool deposit = pass == lw::TSimPass::FootprintUpdate || pass == lw::TSimPass::DryMaskUpdate ||
                             pass == lw::TSimPass::Stamp2D || pass == lw::TSimPass::Stamp2DDryPaint;
        (deposit ? DepositMs : FluidMs) += NowMs() - t0;
    }
    void SetBrushMeshInUse(lw::TMeshInUse m) override { FInner.SetBrushMeshInUse(m); }
    void SetTipStripeMode(lw::TStripeMode m) override { FInner.SetTipStripeMode(m); }
    // The frame's other passes (blur, flow mask, paint lift, quarter mode, distance fields).
    void BlurPassAsNeeded(int32_t f, bool force) override {
        Timed([&] { FInner.BlurPassAsNeeded(f, force); });
    }
    void BlurPaint(int32_t c, bool sc, bool force) override { Timed([&] { FInner.BlurPaint(c, sc, force); }); }
    void CaptureAdjusterSource() override { Timed([&] { FInner.CaptureAdjusterSource(); }); }
    void FlowMaskProgress(int32_t t, int32_t f) override { Timed([&] { FInner.FlowMaskProgress(t, f); }); }
    void PaintLiftProgress(int32_t f) override { Timed([&] { FInner.PaintLiftProgress(f); }); }
    void QuarterModePass() override { Timed([&] { FInner.QuarterModePass(); }); }
    void UpdateActiveLayerSDF() override {
        const double before = OtherMs;
        Timed([&] { FInner.UpdateActiveLayerSDF(); });
        SdfMs += OtherMs - before;
    }
    void GenerateLayerSDF(int32_t l) override { Timed([&] { FInner.GenerateLayerSDF(l); }); }
    double DepositMs = 0.0, FluidMs = 0.0, OtherMs = 0.0, SdfMs = 0.0;

private:
    template <class F> void Timed(F&& f) {
        glFinish();
        const double t0 = NowMs();
        f();
        glFinish();
        OtherMs += NowMs() - t0;
    }
    lw::TSimFramePasses& FInner;
};

void BM_MainLoop(benchmark::State& st) {
    const lw::TDim2D paper{static_cast<int32_t>(st.range(0)), static_cast<int32_t>(st.range(1))};
    const bool stroking = st.range(2) != 0;
    const bool render = st.range(3) != 0; // 0: the tick alone, to see the viewer's share
    // 1: the window's measured frame rate 60, as in the program: the screen cache renders every third
    // or fourth frame, and evaporation follows the rate; 0: no measured rate, the cache renders about
    // once a second and evaporation is unscaled.
    const bool paced = st.range(4) != 0;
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
    if (paced) win->NonIdleFPS = 60.0f;

    // The pen: input every frame; the posture follows a circle on the paper while stroking.
    int frame = 0;
    bool down = false;
    win->Host.ProcessBrushControllerInput = [] { return true; };
    bool profiling = false;
    double postureMs = 0.0;
    win->Host.UpdateBrushPosture = [&](bool, bool) {
        const double t0 = profiling ? NowMs() : 0.0;
        struct TTime {
            bool On;
            double T0;
            double& Sum;
            ~TTime() {
                if (On) Sum += NowMs() - T0;
            }
        } time{profiling, t0, postureMs};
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
    const double cpu0 = ProcessCpuMs();
    for (auto _ : st) {
        oneFrame();
        glFinish();
    }
    st.counters["cpu_ms"] = (ProcessCpuMs() - cpu0) / static_cast<double>(std::max<int64_t>(1, st.iterations()));
    st.counters["fps"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);

    // Where a frame goes, over a few more frames with a glFinish between the stages: the brush head
    // (posture), deposition and fluid passes, the rest of the tick (input, overlays, caches'
    // bookkeeping), the screen cache's composite and the scene render into the viewer buffer.
    {
        lw::TSimFramePasses* inner = lw::SimStepper.Passes;
        std::unique_ptr<TTimedPasses> timed;
        if (inner) {
            timed = std::make_unique<TTimedPasses>(*inner);
            lw::SimStepper.Passes = timed.get();
        }
        constexpr int kProfiled = 30;
        double tickMs = 0.0, cacheMs = 0.0, sceneMs = 0.0;
        profiling = true;
        for (int i = 0; i < kProfiled; ++i) {
            t += 1.0 / 60.0;
            glFinish();
            double t0 = NowMs();
            win->GLCadencerProgress(1.0 / 60.0, t);
            glFinish();
            tickMs += NowMs() - t0;
            if (render) {
                t0 = NowMs();
                if (win->Scene.DGLPaintLayer->Visible) {
                    win->Scene.DGLPaintLayer->Visible = false;
                    if (lw::ScreenCaching) lw::ScreenCaching->Render();
                }
                glFinish();
                cacheMs += NowMs() - t0;
                t0 = NowMs();
                win->RenderViewer();
                glFinish();
                sceneMs += NowMs() - t0;
            }
            ++frame;
        }
        profiling = false;
        if (inner) lw::SimStepper.Passes = inner;
        const double dep = timed ? timed->DepositMs : 0.0, fluid = timed ? timed->FluidMs : 0.0;
        const double other = timed ? timed->OtherMs : 0.0;
        st.counters["brush_ms"] = postureMs / kProfiled;
        st.counters["deposit_ms"] = dep / kProfiled;
        st.counters["fluid_ms"] = fluid / kProfiled;
        st.counters["other_passes_ms"] = other / kProfiled;
        st.counters["sdf_ms"] = timed ? timed->SdfMs / kProfiled : 0.0; // of other_passes_ms
        st.counters["tick_rest_ms"] = (tickMs - postureMs - dep - fluid - other) / kProfiled;
        st.counters["cache_ms"] = cacheMs / kProfiled;
        st.counters["scene_ms"] = sceneMs / kProfiled;
        st.counters["paper_whole"] = win->Viewer.PaperFullDraws();
        st.counters["paper_part"] = win->Viewer.PaperPartDraws();
        if (lw::ScreenCaching) {
            const auto& n = lw::ScreenCaching->ActivePassCounts();
            st.counters["layer_whole"] = n.Whole;
            st.counters["layer_part"] = n.Part;
            st.counters["layer_skip"] = n.Skipped;
        }
    }
    if (down) sim->DoStrokeUp();
    win.reset();
    sim.reset();
}
BENCHMARK(BM_MainLoop)
    ->ArgNames({"w", "h", "stroking", "viewer", "paced"})
    ->Args({512, 512, 0, 1, 0})
    ->Args({512, 512, 1, 1, 0})
    ->Args({512, 512, 1, 0, 0})
    ->Args({1024, 768, 0, 1, 0})
    ->Args({1024, 768, 1, 1, 0})
    ->Args({1024, 768, 1, 0, 0})
    ->Args({1024, 768, 1, 1, 1})
    ->Args({1024, 768, 1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

} // namespace
