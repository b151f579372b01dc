// Artwork files: packing a 64 MB package folder into the container at levels -1 and 0 and unpacking
// it, the event loop's largest gap while the zip thread packs 150 MB, and a 2048 x 1536 texture
// written to and loaded from its .raw (whole and in strips) on a headless GL context
// (support/BenchMain.cpp).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchMain.h"
#include "uGLContext.h"
#include "uSimBase.h"
#include "uSimDataMan.h"
#include "uTextureFiles.h"
#include "uZipManager.h"
#include "uZlibMultiple.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("lw_bench_files_" + std::to_string(::getpid())) / name;
    fs::create_directories(p);
    return p;
}

// Eight 8 MB texture-like files: smooth float data with noise, about as compressible as paint maps.
const fs::path& Package() {
    static fs::path pkg = [] {
        fs::path p = Folder("pkg");
        std::mt19937 g(1);
        for (int f = 0; f < 8; ++f) {
            std::vector<float> data(2u << 20);
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<float>(i % 4096) / 4096.0f + static_cast<float>(g() % 16) / 65536.0f;
            fs::create_directories(p / (f < 4 ? "" : "Ly00"));
            std::ofstream(p / (f < 4 ? "" : "Ly00") / ("Map" + std::to_string(f) + ".raw"), std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()),
                       static_cast<std::streamsize>(data.size() * 4));
        }
        return p;
    }();
    return pkg;
}

// Argument: level (-1 or 0).
void BM_PackFolder(benchmark::State& st) {
    const fs::path& pkg = Package();
    const fs::path out = Folder("out") / "a.qaw";
    for (auto _ : st) {
        lw::TZlibMultiple z;
        z.CompressionLevel = static_cast<int>(st.range(0));
        z.CompressDirectory(pkg, true, out);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * (64LL << 20));
    st.counters["ratio"] = static_cast<double>(fs::file_size(out)) / static_cast<double>(64LL << 20);
}
BENCHMARK(BM_PackFolder)->Arg(-1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UnpackFolder(benchmark::State& st) {
    const fs::path out = Folder("out") / "u.qaw";
    lw::TZlibMultiple z;
    z.CompressionLevel = static_cast<int>(st.range(0));
    z.CompressDirectory(Package(), true, out);
    for (auto _ : st)
        z.DecompressFile(out, Folder("unpacked"), true, true);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * (64LL << 20));
}
BENCHMARK(BM_UnpackFolder)->Arg(-1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

// Six 25 MB files of random bytes (150 MB) packed without compression on the zip thread while a
// 10 ms timer ticks on the main thread's event loop: the counter is the largest gap between two
// ticks (ms) while the pack ran. The pack removes its folder, so each run writes a new one.
void BM_ZipThreadLoopGap(benchmark::State& st) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    double worst = 0.0;
    for (auto _ : st) {
        st.PauseTiming();
        const fs::path pkg = Folder("zippkg");
        std::mt19937_64 g(7);
        std::vector<uint64_t> data((25u << 20) / 8);
        for (int f = 0; f < 6; ++f) {
            for (auto& v : data)
                v = g();
            fs::create_directories(pkg / (f < 3 ? "" : "Ly00"));
            std::ofstream(pkg / (f < 3 ? "" : "Ly00") / ("t" + std::to_string(f) + ".raw"), std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()),
                       static_cast<std::streamsize>(data.size() * 8));
        }
        st.ResumeTiming();
        lw::TZipManager m;
        m.OnWakeMainThread = [&m] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&m] { m.DeliverPending(); }, Qt::QueuedConnection);
        };
        QEventLoop loop;
        QTimer timer;
        QElapsedTimer clock;
        int64_t last = -1, gap = 0;
        bool ended = false;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const int64_t now = clock.elapsed();
            if (last >= 0 && !ended) gap = std::max(gap, now - last);
            last = now;
        });
        clock.start();
        timer.start();
        m.PackFolder(pkg, Folder("zipout") / "a.qaw", false, false, nullptr, nullptr,
                     [&](bool ok, const std::string& error) {
                         ended = true;
                         if (!ok) st.SkipWithError(error.c_str());
                         loop.quit();
                     });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        m.WaitForThread();
        worst = std::max(worst, static_cast<double>(gap));
    }
    st.counters["max_gap_ms"] = worst;
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * (150LL << 20));
}
BENCHMARK(BM_ZipThreadLoopGap)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Arguments: format, in parts.
void BM_TextureRawSaveLoad(benchmark::State& st) {
    lw::InitTextureOps();
    lw::TextureImageStripsMode = true;
    const auto f = static_cast<lw::TGLTextureFormat>(st.range(0));
    const bool parts = st.range(1) != 0;
    lw::TGLTexture t;
    t.SetFormat(f);
    t.SetBlankSize(2048, 1536);
    std::vector<float> data(2048u * 1536u * 4u, 0.25f);
    t.WriteRegion(0, 0, 2048, 1536, lw::ttFloat, data.data());
    const std::string name = (Folder("tex") / "DryMaskMap").string();
    for (auto _ : st) {
        lw::SaveTextureToRawFile(t, name, &lw::bench::Context(), false, parts);
        lw::LoadTextureFromRawFile(t, name, &lw::bench::Context(), parts, false);
    }
    st.SetLabel(std::string(lw::TextureFormatName(f)) + (parts ? " strips" : " whole"));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * 2048 * 1536 *
                         lw::TextureFormatTexelBytes(f) * 2);
}
BENCHMARK(BM_TextureRawSaveLoad)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
