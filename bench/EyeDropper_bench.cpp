// A pointer move with the eyedropper on, at a 1024 x 1024 paint map on the headless context of
// support/BenchMain.cpp: the sample under the pointer (the paper sampler's pass and its one-texel
// read-back) over paint, where the first source is taken, and over bare paper, where both maps of
// every layer are tried and the clear colour is taken; and one source's sample alone.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "BenchWorld.h"
#include "uEyeDropper.h"
#include "uGLTexture.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimBase.h"
#include "uSimLayers.h"

namespace {

struct TWorld : lw::bench::TStartedModule {
    TWorld() : TStartedModule(lw::bench::PaperOptions(1024, 1024)) { Out.SetBlankSize(128, 128); }
    lw::TGLTexture Out; // the ring's sample texture
};

TWorld& World() { return lw::bench::SharedWorld<TWorld>(); }

void Move(TWorld& w) {
    const lw::TVector2f paper = w.Sim.GLPaperSize();
    lw::EyeDropper->SampleColor(lw::Paper, true, nullptr, nullptr, false, lw::TVector2f(0.1f, -0.2f), paper, paper,
                                paper, &w.Out);
}

void BM_EyeDropperMove(benchmark::State& st) {
    TWorld& w = World();
    lw::TCustomPaintLayer& l = *lw::Paper->LayerManager->ActiveLayer();
    const bool onPaint = st.range(0) != 0;
    lw::TexOp->ClearTexture(*l.PaintMap(), onPaint ? glm::vec4(0.8f, 0.1f, 0.1f, 1.0f) : glm::vec4(0.0f));
    lw::TexOp->ClearTexture(*l.DryPaintMap(), glm::vec4(0.0f));
    lw::EyeDropper->SetEnabled(true);
    Move(w);
    for (auto _ : st)
        Move(w);
    st.counters["paintmap"] = static_cast<double>(l.PaintMap()->Width());
    st.counters["layers"] = static_cast<double>(lw::Paper->LayerManager->Count());
}
BENCHMARK(BM_EyeDropperMove)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

// One source alone: the wet paint map (0) or the dry paint map (1).
void BM_EyeDropperSampleOneSource(benchmark::State& st) {
    TWorld& w = World();
    lw::TCustomPaintLayer& l = *lw::Paper->LayerManager->ActiveLayer();
    lw::TGLTexture* tex = st.range(0) == 0 ? l.PaintMap() : l.DryPaintMap();
    const lw::TVector2f paper = w.Sim.GLPaperSize();
    for (auto _ : st)
        lw::PaperSampler->Sample(tex, glm::vec2(0.1f, -0.2f), glm::vec2(paper.x, paper.y), &w.Out);
    st.counters["width"] = tex->Width();
}
BENCHMARK(BM_EyeDropperSampleOneSource)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
