// The colour-wheel page's ring picker at 245 x 245: rebuilding the hue ring's and the square's
// images together (what a resize, a brightness or an RYB change costs), and one drag step on the
// square (marker only, no image).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdlib>

#include "BenchQt.h"
#include "uHRingPicker.h"
#include "uHSLRingPicker.h"
#include "uSLColorPicker.h"

namespace {

using namespace lw;

void BM_RingAndSquareImages245(benchmark::State& state) {
    bench::OffscreenApp();
    THSLRingPicker picker;
    picker.resize(245, 245);
    picker.SetSelectedColor(0x3070D0);
    for (auto _ : state) {
        picker.RingPicker()->UpdateRendering();
        picker.SLPicker()->UpdateRendering();
        benchmark::DoNotOptimize(picker.RingPicker()->RingImage().constBits());
    }
}
BENCHMARK(BM_RingAndSquareImages245)->Unit(benchmark::kMillisecond);

void BM_SquareDragStep(benchmark::State& state) {
    bench::OffscreenApp();
    THSLRingPicker picker;
    picker.resize(245, 245);
    TSLColorPicker* sq = picker.SLPicker();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(sq, &press);
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % 120;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 120 - x), QPointF(x, 120 - x), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(sq, &move);
        benchmark::DoNotOptimize(picker.SelectedColor());
    }
}
BENCHMARK(BM_SquareDragStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
