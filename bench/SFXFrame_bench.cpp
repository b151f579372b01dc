// One simulation frame with the special effects running against a plain wet frame, at 512 x 512: the
// module started as the program starts it (TSimStartup) on a headless GL context, the whole page wet
// as in SimStep's "whole page wet" case. Case 0 is the plain frame; case 1 adds an SFX map (source
// in its green channel over the left half, block in its red channel over a band) with the counter
// running, so the flow passes read the map and feed and hold paint. Reports ms/step; the effects'
// cost is the ratio of the two.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <string>

#include "BenchWorld.h"
#include "GLMatLibPingPong.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPixels32.h"
#include "uSettingsModel.h"
#include "uSimMisc.h"
#include "uSimStartup.h"
#include "uSimStepper.h"

namespace {

void BM_SFXFrame(benchmark::State& st) {
    const bool sfx = st.range(0) != 0;
    constexpr int kSize = 512;
    lw::bench::TSteppedModule run;
    if (!run.Start(st, kSize, kSize)) return;
    auto& sim = run.Sim;
    lw::TSimStepper& stepper = lw::SimStepper;
    const lw::TActiveLayerMLPPSet set = lw::Paper->LayerManager->ActiveMLPPSet();
    set.LBM->ClearTexture("Dist0Map", {0.05f, 0.0f, 0.0f, 0.0f});
    set.WetMask->ClearTexture("MaskMap", {1.0f, 0.05f, 0.0f, 0.0f});
    lw::TSFXMan& m = lw::SFXMan;
    m = lw::TSFXMan{};
    if (sfx) {
        lw::TPixels32 map;
        map.Width = map.Height = kSize;
        map.Pixels.assign(static_cast<size_t>(kSize) * kSize, 0xFF000000u);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                uint32_t& p = map.Pixels[static_cast<size_t>(y * kSize + x)];
                if (x < kSize / 2) p |= 0x0000FF00u;                  // source (G)
                if (y > kSize / 3 && y < kSize / 2) p |= 0x00FF0000u; // block (R)
            }
        sim->Tex("MLSFX", "SFXMap").SetPicture(map);
        m.SFXMapTextureLoaded = true;
        m.ChannelIndices = {1, 2, 0, 0};
        m.SetSFXEnabled(lw::siSource, true);
        m.SetSFXEnabled(lw::siBlock, true);
        m.SetMultiplier(lw::siSource, 0.03f);
        m.SetMultiplier(lw::siBlock, 1.0f);
        m.SetMaxFrameCount(1 << 30);
        m.ApplyControlCodes();
        m.SetFrameCounterEnabled(true);
        if (!m.IsActive()) {
            st.SkipWithError("the effect did not start");
            return;
        }
    }
    sim->SkipEarlyExit = true;
    for (int i = 0; i < 20; ++i)
        stepper.Step(0.0, true);
    glFinish();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : st) {
        stepper.Step(0.0, true);
        glFinish();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
        static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
    if (!run.Error.empty()) st.SkipWithError(run.Error.c_str());
    st.counters["ms_step"] = ms;
    st.SetLabel(sfx ? "sfx" : "plain wet");
    m = lw::TSFXMan{};
}

BENCHMARK(BM_SFXFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
