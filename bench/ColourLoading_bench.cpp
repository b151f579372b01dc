// The colour-loading bar: one drag step of an adjustment (the applied gradient re-derived from the
// base, its strip rebuilt and the loading texture's bytes rewritten, ready for the upload), and the
// thumbnails of a 16-preset list rebuilt; each in RGB (argument 0) and in RYB mode (argument 1), where
// every strip column and thumbnail column goes through the RYB cube.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdlib>
#include <vector>

#include "BenchQt.h"
#include "uBrushLoading.h"
#include "uFrColorsPresets.h"
#include "uGradientRamp.h"

namespace {

using namespace lw;

void NineNodes(TGradientRamp& g, uint32_t seed) {
    std::vector<TColor32> colors;
    std::vector<float> stops;
    for (int i = 0; i < 9; ++i) {
        colors.push_back(0xFF000000u | ((seed * 2654435761u + uint32_t(i) * 40503u) & 0xFFFFFFu));
        stops.push_back(float(i) / 8.0f);
    }
    g.SetGradient(colors, stops);
}

void BM_DragStep(benchmark::State& state) {
    TGradientRamp applied, base;
    applied.SetRYBMode(state.range(0) != 0);
    base.SetRYBMode(state.range(0) != 0);
    TBrushLoading loading;
    loading.Init(&applied, &base);
    NineNodes(base, 7);
    loading.SetInitialized(true);
    loading.ResetAdjustment(true);
    float d = 0.05f;
    for (auto _ : state) {
        loading.AdjustColorGrdient(d);
        if (loading.AdjustmentLightness.FAdjustmentRounded <= -0.9f || loading.AdjustmentLightness.FAdjustmentRounded >= 0.9f)
            d = -d;
        benchmark::DoNotOptimize(loading.LoadingTexture().Bytes.data());
    }
}
BENCHMARK(BM_DragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PresetThumbnails16(benchmark::State& state) {
    bench::OffscreenApp();
    std::vector<TGradientRamp> gradients(16);
    for (size_t i = 0; i < gradients.size(); ++i) {
        NineNodes(gradients[i], uint32_t(i + 1));
        gradients[i].SetRYBMode(state.range(0) != 0);
    }
    std::vector<QIcon> icons;
    for (auto _ : state) {
        icons.clear();
        for (const TGradientRamp& g : gradients)
            icons.emplace_back(QPixmap::fromImage(GenerateColorProfileThumbnail(g, 64, 16)));
        benchmark::DoNotOptimize(icons.data());
    }
}
BENCHMARK(BM_PresetThumbnails16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
