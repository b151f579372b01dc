// The colour panel's pans: one pan-set thumbnail of 64 pans (drawn for every set while the preset
// list is built, and after every pan edit), and opening the pan-set editor on 64 pans until it has
// shown.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include "BenchQt.h"
#include "uDialogEditColorPans.h"
#include "uPanSets.h"

namespace {

using namespace lw;

QStringList SixtyFourPans() {
    QStringList c;
    for (int i = 0; i < 64; ++i)
        c << QString::fromStdString(ColorToText(RGBColor(uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t(i * 7))));
    return c;
}

void BM_PanSetThumbnail64(benchmark::State& state) {
    bench::OffscreenApp();
    const QStringList pans = SixtyFourPans();
    for (auto _ : state) {
        const QImage img = GeneratePanSetThumbnail(pans, QSize(64, 16), state.range(0) != 0);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_PanSetThumbnail64)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PanEditorOpen(benchmark::State& state) {
    bench::OffscreenApp();
    const QStringList pans = SixtyFourPans();
    const QStringList names(64, "pan");
    for (auto _ : state) {
        TDialogEditColorPans d;
        d.AssignPanSet("Bench", pans, names, 32);
        d.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(d.isVisible());
        d.hide();
    }
}
BENCHMARK(BM_PanEditorOpen)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
