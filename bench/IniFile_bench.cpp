// Reading a large INI file: one with many sections (a usage log after years of sessions) and one
// with many keys in one section, and writing keys one by one into a section.
#include <benchmark/benchmark.h>

#include <string>

#include "uIniFile.h"

namespace {

using namespace lw;

std::string ManySections(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "[" + std::to_string(i) + "]\nTime=60\nStroke=3\n";
    return text;
}

void BM_IniLoadManySections(benchmark::State& st) {
    const std::string text = ManySections(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        TIniFile ini;
        ini.SetText(text);
        benchmark::DoNotOptimize(ini.ReadInteger(std::to_string(st.range(0)), "Time", 0));
    }
}
BENCHMARK(BM_IniLoadManySections)
    ->Arg(20000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);

void BM_IniWriteManyKeys(benchmark::State& st) {
    for (auto _ : st) {
        TIniFile ini;
        for (int i = 0; i < st.range(0); ++i)
            ini.WriteInteger("Main", "Key" + std::to_string(i), i);
        benchmark::DoNotOptimize(ini.ReadInteger("Main", "Key0", -1));
    }
}
BENCHMARK(BM_IniWriteManyKeys)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
