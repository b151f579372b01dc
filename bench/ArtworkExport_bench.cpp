// Artwork export time and memory: a painted two-layer paper (5:3) written as PNG and JPEG at
// 1024 x 614, and as a tiled 10000 x 6000 PNG (tiles of at most 4096 pixels a side, written band by
// band). "peak_MB" is the process's peak resident memory after the run (VmHWM).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchWorld.h"
#include "uArtworkExport.h"
#include "uCacheCompositing.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSnapshotter.h"
#include "uUtilsMath.h"

namespace {

// One painted paper shared by the three export benchmarks through World(). The constructor fills
// layer 1's dry paint map and points Snapshotter at Sim, and Dir holds the exported files until
// the destructor removes it.
struct TWorld : lw::bench::TStartedModule {
    std::filesystem::path Dir = std::filesystem::temp_directory_path() / "lw_export_bench";
    TWorld() : TStartedModule(lw::bench::PaperOptions(1000, 600)) {
        lw::TLayerManager& lm = *lw::Paper->LayerManager;
        lm.SetLayerCount(2);
        lw::TGLTexture& t = *lm.Layer(1).BufferTex(lw::LyDryPaintMap);
        std::vector<float> px(static_cast<size_t>(t.Width()) * t.Height() * 4);
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                float* p = &px[(static_cast<size_t>(y) * t.Width() + x) * 4];
                p[0] = 0.2f;
                p[1] = 0.3f;
                p[2] = 0.7f;
                // Alpha forms a checkerboard of 40 x 30 texel cells: x=45, y=10 gives 1+0, odd, so
                // a hashed alpha between 0 and 1; x=45, y=35 gives 1+1, even, so 0.
                p[3] = ((x / 40 + y / 30) % 2) ? static_cast<float>(lw::LatticeHash(x, y, 1) & 0xFF) / 255.0f
                                               : 0.0f;
            }
        t.WriteRegion(0, 0, t.Width(), t.Height(), lw::ttFloat, px.data());
        lw::Snapshotter.Init(&Sim);
        std::filesystem::create_directories(Dir);
    }
    ~TWorld() {
        // Unbinds Snapshotter while Sim still exists, since this body runs before the base class
        // is destroyed.
        lw::Snapshotter.Init(nullptr);
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
};

TWorld& World() { return lw::bench::SharedWorld<TWorld>(); }

double PeakMB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    // VmHWM is given in kB; stod skips the blanks after the label and stops at the unit, so 204800
    // kB returns 200. Without such a line the result is 0.
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void Export(benchmark::State& st, lw::TImageFileType type, bool tiled) {
    TWorld& w = World();
    const lw::TDim2D d{static_cast<int>(st.range(0)), static_cast<int>(st.range(1))};
    const lw::TRenderMode rm = lw::MakeRenderMode(lw::amNoAlpha, lw::ptFullPaperTex, lw::pcFullColor);
    const std::string name = (w.Dir / "out").string();
    for (auto _ : st)
        if (lw::SaveArtworkAppearanceToFile(name, d, lw::MakeOutputParam(rm, tiled, false), false, type,
                                            nullptr) != lw::srSuccess)
            st.SkipWithError(lw::LastFileIOErrorMessage.c_str());
    st.counters["pixels"] = static_cast<double>(d.Width) * d.Height;
    // The high-water mark belongs to the whole process and never falls between benchmarks, so a
    // run also reports any higher peak left by an earlier one.
    st.counters["peak_MB"] = PeakMB();
    std::error_code ec;
    // The name passed to the export has no extension, so it is added here to find the file.
    st.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size(name + lw::ImageFileTypeToExt(type), ec)) / 1048576.0;
}

void BM_ExportPNG(benchmark::State& st) {
    Export(st, lw::ftPNG, false);
}
void BM_ExportJPEG(benchmark::State& st) {
    Export(st, lw::ftJPG, false);
}
void BM_ExportTiledPNG(benchmark::State& st) {
    Export(st, lw::ftPNG, true);
}
BENCHMARK(BM_ExportPNG)->Args({1024, 614})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportJPEG)->Args({1024, 614})->Unit(benchmark::kMillisecond)->UseRealTime();
// Registered last, so its larger peak does not show in the two smaller exports' figures when all
// run in order.
BENCHMARK(BM_ExportTiledPNG)
    ->Args({10000, 6000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
