// A whole import (nine stages, undo saved) of a 2048 x 1536 picture into the settled paint of a
// paper whose dry-mask map is 2048 x 1536, on a headless GL context (support/BenchMain.cpp).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "BenchMain.h"
#include "uGLTexture.h"
#include "uImageImporter.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"

namespace {

struct TWorld {
    lw::TSettingsModel Settings;
    lw::TModPaintSim Sim{Settings};
    lw::TSimStartup Startup{Sim, [] {
                                lw::TSimStartupOptions o;
                                o.PaperSize = {512, 384};
                                o.DryMaskRatio = 4;
                                return o;
                            }()};
    TWorld() { Startup.Start(); }
};

void BM_ImportWhole(benchmark::State& st) {
    auto* world = new TWorld;
    lw::TPixels32 p;
    p.SetSize(2048, 1536);
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            p.At(x, y) =
                0xFF000000u | static_cast<uint32_t>((x & 255) << 16 | (y & 255) << 8 | ((x + y) & 255));
    lw::TGLTexture pic;
    pic.SetMinFilter(lw::miNearest);
    pic.SetMagFilter(lw::maNearest);
    pic.SetPicture(p);
    for (auto _ : st) {
        world->Sim.ImageImporter()->ImportImage(pic, 0, true, lw::laStraightRGBA);
        glFinish();
    }
    delete world;
}
BENCHMARK(BM_ImportWhole)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
