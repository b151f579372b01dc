// Movie capture: converting and encoding one 1280 x 720 frame with MPEG-4 Part 2 (FMP4) into an AVI
// file, the conversion context, picture and packet made once per file. The target is under 15 ms a
// frame; report the median of repetitions (--benchmark_repetitions=5) with the machine's load.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "uVideoWriter.h"

namespace {

using namespace lw;

void BM_VideoWriterMPEG4Frame720p(benchmark::State& st) {
    constexpr int w = 1280, h = 720;
    // A moving gradient, so that frames differ as a replay's do.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("lw_bench_video_" + std::to_string(::getpid()) + ".avi");
    TFFmpegVideoWriter writer;
    writer.CreateFile(file);
    TVideoOptions o;
    o.FourCC = FourCCToInt('F', 'M', 'P', '4');
    o.Quality = 7500;
    writer.Start(w, h, 25, o);
    int frame = 0;
    for (auto _ : st) {
        st.PauseTiming();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y) * w + x] =
                    0xFF000000u | uint32_t((x + frame) & 0xFF) << 16 | uint32_t((y * 2 + frame) & 0xFF) << 8 | 0x40u;
        ++frame;
        st.ResumeTiming();
        writer.WriteBGRA(reinterpret_cast<const uint8_t*>(pixels.data()), w * 4);
    }
    writer.Close();
    std::filesystem::remove(file);
    st.counters["frames"] = frame;
}
BENCHMARK(BM_VideoWriterMPEG4Frame720p)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

BENCHMARK_MAIN();
