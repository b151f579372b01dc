// The shortcut dialog (the offscreen platform unless QT_QPA_PLATFORM says otherwise): its first
// showing, from its creation to shown with every row's 46-item list filled in the interface
// language, and a later opening of the same dialog (shown again, laid out and painted).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "BenchQt.h"
#include "uDialogShortcut.h"
#include "uShortcuts.h"

namespace {

using namespace lw;

void ShowAndPaint(QWidget& w) {
    w.show();
    w.repaint();
    QApplication::processEvents();
}

void BM_ShortcutDialogFirstShowing(benchmark::State& st) {
    bench::OffscreenApp();
    TShortcutSetup setup;
    for (auto _ : st) {
        auto d = std::make_unique<TDialogShortcut>(setup);
        ShowAndPaint(*d);
        if (!d->Translated()) st.SkipWithError("the lists were not filled");
        st.PauseTiming();
        d.reset();
        QApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_ShortcutDialogFirstShowing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ShortcutDialogOpen(benchmark::State& st) {
    bench::OffscreenApp();
    TShortcutSetup setup;
    TDialogShortcut d(setup);
    ShowAndPaint(d);
    for (auto _ : st) {
        st.PauseTiming();
        d.hide();
        QApplication::processEvents();
        st.ResumeTiming();
        ShowAndPaint(d);
    }
}
BENCHMARK(BM_ShortcutDialogOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
