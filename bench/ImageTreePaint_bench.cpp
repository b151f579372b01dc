// Painting one page of the image file list: 20 rows of thumbnail, wrapped bold name and shortened
// folder, as a scroll or a hover repaints them (nothing is cached between paints). Target: a page in
// under 16 ms, one frame at 60 Hz.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>

#include "uFrImageTree.h"

namespace {

QApplication* gApp = nullptr;

void BM_ImageTreePaintPage(benchmark::State& state) {
    lw::TFrameImageTree tree;
    tree.Init();
    constexpr int kRows = 20;
    tree.resize(420, kRows * 68);
    for (int i = 0; i < kRows; ++i) {
        lw::TTreeData d;
        d.Filename = "/home/ana/Pictures/Studies " + std::to_string(2020 + i % 5) +
                     "/summer sky over the hills, study " + std::to_string(i) +
                     (i % 3 ? ".png" : "-with-a-rather-long-name.jpg");
        d.FIndex = i;
        tree.AddNode(d);
    }
    tree.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QWidget* vp = tree.VST->viewport();
    QImage target(vp->size() * vp->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(vp->devicePixelRatio());
    for (auto _ : state) {
        target.fill(Qt::white);
        vp->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ImageTreePaintPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    gApp = &app;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
