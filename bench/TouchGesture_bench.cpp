// One touch update of a two-finger gesture: a touch event with both contacts moved goes through the
// canvas input hooks, the touch manager's check and the manipulator to its delta events. The events
// are ones Qt delivered to a widget through its window-system layer (as a touch screen's come, with
// their widget positions), recorded first and replayed in turn. The budget is 0.05 ms an update.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "uCanvasInputHooks.h"
#include "uManipulator.h"
#include "uTouchManager.h"

using namespace lw;

namespace {

// Keeps a copy of each touch update the widget receives.
class TRecorder : public QObject {
public:
    std::unique_ptr<QEvent> Begin;
    std::vector<std::unique_ptr<QEvent>> Updates;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::TouchBegin) Begin.reset(e->clone());
        if (e->type() == QEvent::TouchUpdate) Updates.emplace_back(e->clone());
        e->accept();
        return e->type() == QEvent::TouchBegin || e->type() == QEvent::TouchUpdate || e->type() == QEvent::TouchEnd;
    }
};

void BM_TouchUpdateThroughHooksAndProcessor(benchmark::State& state) {
    QPointingDevice* finger = QTest::createTouchDevice();
    QWidget canvas;
    canvas.resize(400, 300);
    canvas.setAttribute(Qt::WA_AcceptTouchEvents);
    TRecorder recorder;
    canvas.installEventFilter(&recorder);
    canvas.show();
    // A turn with a breathing spread, both fingers moving in every update.
    QTest::touchEvent(&canvas, finger).press(1, QPoint(100, 150)).press(2, QPoint(200, 150));
    for (int i = 1; i <= 200; ++i) {
        const double a = i * 0.0314, r = 50 + (i % 20);
        QTest::touchEvent(&canvas, finger)
            .move(1, QPoint(int(150 - r * std::cos(a)), int(150 - r * std::sin(a))))
            .move(2, QPoint(int(150 + r * std::cos(a)), int(150 + r * std::sin(a))));
    }
    QTest::touchEvent(&canvas, finger).release(1, QPoint(100, 150)).release(2, QPoint(200, 150));
    canvas.removeEventFilter(&recorder);
    if (!recorder.Begin || recorder.Updates.size() < 100) {
        state.SkipWithError("Qt delivered too few touch updates");
        return;
    }

    TTouchManager touch;
    TManipulator manip;
    TCanvasInputHooks hooks;
    hooks.RegisterTouch();
    hooks.OnTouchDown = [&](int x, int y, int, int, uint32_t id, int, bool) {
        if (touch.AllowMutiTouchGesture()) manip.DoTouch(x, y, id, tmDown);
    };
    hooks.OnTouchMove = [&](int x, int y, int, int, uint32_t id, int, bool) {
        if (touch.AllowMutiTouchGesture()) manip.DoTouch(x, y, id, tmMove);
    };
    int64_t deltas = 0;
    manip.OnManipulate = [&](float, float, float, float, float, float, float, float, float, float, float, float) {
        ++deltas;
    };
    hooks.HandleEvent(recorder.Begin.get());
    if (!manip.IsManipulating()) {
        state.SkipWithError("the recorded contacts did not come down");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        hooks.HandleEvent(recorder.Updates[i].get());
        if (++i == recorder.Updates.size()) i = 0;
    }
    // Both contacts move in nearly every update: close to two deltas each.
    if (deltas < state.iterations()) state.SkipWithError("the updates raised too few deltas");
    state.counters["deltas/update"] = double(deltas) / double(state.iterations());
}
BENCHMARK(BM_TouchUpdateThroughHooksAndProcessor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // A screen of Qt's own is enough: the touch events need the GUI application, not a display.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
