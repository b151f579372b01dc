// The quick colour picker: popping it up (as the second Alt does) once it exists, and the first
// time, when it is made; and one frame of loading from its pressed square with the square's repaint,
// which must keep up with the pen at the frame rate.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QTest>

#include "../tests/engine/brush/BrushTestHead.h"
#include "BenchQt.h"
#include "uBrushLoading.h"
#include "uFormHUDColorPicker.h"
#include "uSCursor.h"
#include "uSLColorPicker.h"
#include "uSLHColorPicker.h"

namespace {

using namespace lw;

void BM_PopupFirstCreation(benchmark::State& state) {
    bench::OffscreenApp();
    for (auto _ : state) {
        TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
        p->ShowAsPopup(clRed);
        QApplication::processEvents();
        state.PauseTiming();
        delete p;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PopupFirstCreation)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PopupShowAgain(benchmark::State& state) {
    bench::OffscreenApp();
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    p->ShowAsPopup(clRed);
    QApplication::processEvents();
    TColor c = clRed;
    for (auto _ : state) {
        p->close();
        c ^= 0x203040;
        p->ShowAsPopup(c);
        p->repaint();
        QApplication::processEvents();
    }
    delete p;
}
BENCHMARK(BM_PopupShowAgain)->Unit(benchmark::kMillisecond);

void BM_DabLoadingAndSquareRepaint(benchmark::State& state) {
    bench::OffscreenApp();
    test::HeadFixture head;
    TBrushHead* saved = BrushHead;
    BrushHead = head.Head.get();
    BrushHead->BrushLoading->Clock = [] { return 100.0; };
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    p->ShowAsToolWindow(0xD07030);
    QApplication::processEvents();
    TSLColorPicker* square = p->SLHColorPicker->SLPicker();
    const QPoint at(square->width() / 2, square->height() / 2);
    QCursor::setPos(square->mapToGlobal(at));
    QTest::mousePress(square, Qt::LeftButton, {}, at);
    SceneCursor.SetPressure(0.8f);
    if (!p->OnPickingArea() || !p->PickerMouseDown())
        state.SkipWithError("the pointer is not on the pressed square");
    for (auto _ : state) {
        p->DabLoadingOnProgress(1.0 / 60);
        square->repaint();
    }
    QTest::mouseRelease(square, Qt::LeftButton, {}, at);
    SceneCursor.SetPressure(0);
    delete p;
    BrushHead = saved;
}
BENCHMARK(BM_DabLoadingAndSquareRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
