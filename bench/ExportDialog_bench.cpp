// The export dialog over the main window under a real X server (run under xvfb-run, llvmpipe): from
// File > Export to the preview's first render (the dialog made, initialised, shown, its preview cache
// sized and rendered), and a scale change until the preview has repainted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <cstdlib>

#include "BenchMainWindow.h"
#include "uCacheManager.h"
#include "uDialogSnapshot.h"
#include "uPrompter.h"
#include "uSnapshotter.h"

namespace {

using namespace lw;

// The main window at 1024 x 768 of canvas, its snapshotter on the painting module.
struct TWorld : bench::TBenchMainWindow {
    TWorld() { Snapshotter.Init(Sim.get()); }
    ~TWorld() override {
        GL->MakeCurrent();
        Snapshotter.Init(nullptr);
    }
};

std::unique_ptr<TWorld> gWorld; // freed by main while the application and the context are there

TWorld& World() {
    if (!gWorld) gWorld = std::make_unique<TWorld>();
    return *gWorld;
}

void WaitForPreview(TDialogSnapshot& d, int renders) {
    QElapsedTimer t;
    t.start();
    while (d.PreviewRenders() <= renders && t.elapsed() < 10000)
        QApplication::processEvents();
}

// range(0) 1: the preview cache comes with another frame (the whole view's or the layer panel's), so
// the dialog resizes it first, as on the first export of a session.
void BM_ExportDialogFirstPreview(benchmark::State& st) {
    TWorld& w = World();
    for (auto _ : st) {
        if (st.range(0) && Thumbnailing) {
            st.PauseTiming();
            w.GL->MakeCurrent();
            Thumbnailing->SetFrameDim(236, 178);
            st.ResumeTiming();
        }
        w.GL->MakeCurrent();
        auto d = std::make_unique<TDialogSnapshot>(w.Form.get());
        d->Init(16384, 16384);
        d->show();
        WaitForPreview(*d, 0);
        st.PauseTiming();
        d->done(mrCancel);
        d.reset();
        QApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_ExportDialogFirstPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ExportDialogScaleChange(benchmark::State& st) {
    TWorld& w = World();
    w.GL->MakeCurrent();
    TDialogSnapshot d(w.Form.get());
    d.Init(16384, 16384);
    d.show();
    WaitForPreview(d, 0);
    // As a user would: the dialog is on the screen before the scale changes.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 500)
        QApplication::processEvents();
    int k = 2; // the dialog opens at 3x (nothing stored)
    for (auto _ : st) {
        const int paints = d.PreviewPaints();
        d.ComboBox_Scale->setCurrentIndex(k);
        k = k == 1 ? 2 : 1;
        if (d.PreviewPaints() == paints) st.SkipWithError("the preview did not repaint");
    }
    w.GL->MakeCurrent();
    d.done(mrCancel);
}
BENCHMARK(BM_ExportDialogScaleChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return lw::bench::RunWindowBenchmarks(argc, argv, [] { gWorld.reset(); });
}
