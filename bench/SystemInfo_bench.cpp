// The system-information window: from its creation to its first show with every page built and a
// report of 200 lines in it (the offscreen platform unless QT_QPA_PLATFORM says otherwise). The
// target is an opening under 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>

#include <memory>
#include <string>
#include <vector>

#include "BenchQt.h"
#include "uDialogSystemInfo.h"

namespace {

using namespace lw;

void BM_SystemInfoOpen(benchmark::State& st) {
    bench::OffscreenApp();
    std::vector<std::string> report;
    for (int i = 0; i < 200; ++i)
        report.push_back((i % 7 == 3 ? "@error " : "Line of the report ") + std::to_string(i));
    for (auto _ : st) {
        auto d = std::make_unique<TDialogSystemInfo>();
        d->Host.Report = [&report] { return report; };
        d->Init(false, false);
        d->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(d->PageControl1->count());
        d->done(0);
        d.reset();
    }
}
BENCHMARK(BM_SystemInfoOpen)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
