// The settings window's storages at start and at exit: restoring every stored value of the main and
// "_extra" files (reading both files, the change handlers of the rows and the restore sequences) and
// saving them all (both files written atomically). Each should take well under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "uSettingsPersistence.h"

namespace {

using namespace lw;
namespace fs = std::filesystem;

fs::path BenchFolder() {
    const fs::path dir = fs::temp_directory_path() / ("lw-settings-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Files holding every stored value (each row away from its default, so every write changes it).
fs::path WrittenFolder() {
    static const fs::path dir = [] {
        const fs::path d = BenchFolder();
        TSettingsModel m;
        const auto all = AllSettingDefs();
        for (const TSettingDef& def : SettingDefsOf(TSettingOwner::soSettings)) {
            const TSettingId id(static_cast<uint16_t>(&def - all.data()));
            if (def.Kind != TSettingKind::skText)
                m.SetValueSilently(id, def.Default == def.Max ? def.Min : def.Max);
        }
        TSettingsPersistence p(m, d);
        p.SaveAll();
        return d;
    }();
    return dir;
}

void BM_SettingsRestoreAll(benchmark::State& st) {
    const fs::path dir = WrittenFolder();
    for (auto _ : st) {
        TSettingsModel m; // a fresh window's values, as at start
        TSettingsPersistence p(m, dir);
        p.OnRestoreError = [](const std::string&) {};
        for (const TRestoreStep& s : RestoreSequence(TSettingsStorage::ssMain, true))
            if (s.Kind == TRestoreStepKind::rkWindow) p.RegisterWindowHandler(s.Name, [] {});
        p.RestoreAll(true);
        benchmark::DoNotOptimize(m.Float(TSettingsCtl::FrameSlider_wetDarkening));
    }
}
BENCHMARK(BM_SettingsRestoreAll)->Unit(benchmark::kMillisecond);

void BM_SettingsSaveAll(benchmark::State& st) {
    const fs::path dir = WrittenFolder();
    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    p.OnRestoreError = [](const std::string&) {};
    p.RestoreAll(true);
    for (auto _ : st)
        benchmark::DoNotOptimize(p.SaveAll());
}
BENCHMARK(BM_SettingsSaveAll)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
