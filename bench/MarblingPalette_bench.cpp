// The marbling palette editor: one step of a node's colour drag on the colour square, from the
// square's change through the gradient to the 32-texel look-up strip uploaded into its texture
// (target under 2 ms), and the same step without a texture (the editor's own share).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchMain.h"
#include "BenchQt.h"
#include "uFrGradientEditSet.h"
#include "uGLContext.h"
#include "uGLTexture.h"
#include "uSLColorPicker.h"
#include "uSettingsModel.h"

namespace {

using namespace lw;

void DragStep(benchmark::State& state, bool withTexture) {
    bench::OffscreenApp();
    TSettingsModel model;
    TGLTexture lut;
    TFrGradientEditSet frame(model);
    frame.resize(280, 320);
    frame.show();
    QApplication::processEvents();
    if (withTexture) {
        frame.TargetTexture = &lut;
        frame.MakeTargetCurrent = [] { bench::Context().MakeCurrent(); };
    }
    frame.Init(1.0f);
    frame.Gradient().SetGradient({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},
                                 {0.0f, 0.3f, 0.6f, 1.0f});
    frame.Gradient().SetSelectedIndex(1);
    int step = 0;
    for (auto _ : state) {
        // The square moves as a drag moves it: its saturation changes, the node takes the colour.
        step = (step + 7) % 256;
        frame.SLColorPicker->SetSaturation(step);
    }
    if (withTexture && lut.Width() != TFrGradientEditSet::kLUTWidth) state.SkipWithError("no strip written");
}

void BM_NodeDragToTexture(benchmark::State& state) {
    DragStep(state, true);
}
BENCHMARK(BM_NodeDragToTexture)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_NodeDragWithoutTexture(benchmark::State& state) {
    DragStep(state, false);
}
BENCHMARK(BM_NodeDragWithoutTexture)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
