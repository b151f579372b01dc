// The system settings dialog: from its creation to its first show with every page built (the
// offscreen platform unless QT_QPA_PLATFORM says otherwise), and the settings export of the shipped
// configuration folder (bin/Default) into one archive.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "BenchQt.h"
#include "uDialogSystemSettings.h"
#include "uSettingsArchive.h"
#include "uSettingsModel.h"

namespace {

using namespace lw;
namespace fs = std::filesystem;

void BM_SystemSettingsOpen(benchmark::State& st) {
    lw::bench::OffscreenApp();
    TSettingsModel model;
    for (auto _ : st) {
        auto d = std::make_unique<TDialogSystemSettings>(model);
        d->SetDeveloperMode(false);
        d->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(d->Pages()->count());
        d->hide();
        d.reset();
    }
}
BENCHMARK(BM_SystemSettingsOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SettingsExportShipped(benchmark::State& st) {
    const fs::path shipped =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Default";
    if (!fs::is_directory(shipped)) {
        st.SkipWithError("bin/Default is not built");
        return;
    }
    const fs::path archive =
        fs::temp_directory_path() / ("lw_bench_settings_" + std::to_string(::getpid()) + ".zip");
    for (auto _ : st)
        ExportSettingsArchive(archive, shipped);
    st.counters["MB"] = double(fs::file_size(archive)) / (1024.0 * 1024.0);
    fs::remove(archive);
}
BENCHMARK(BM_SettingsExportShipped)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
