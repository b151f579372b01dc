// Whole-texture copy and read-back at 1024 x 768 on a headless GL context (support/BenchMain.cpp).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <vector>

#include "uGLContext.h"
#include "uSimBase.h"
#include "uSimDataMan.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

lw::TGLTextureFormat FormatArg(const benchmark::State& st) {
    return static_cast<lw::TGLTextureFormat>(st.range(0));
}

void MakeTexture(lw::TGLTexture& t, lw::TGLTextureFormat f) {
    t.SetFormat(f);
    t.SetBlankSize(kW, kH);
    std::vector<float> data(static_cast<size_t>(kW) * kH * 4, 0.5f);
    t.WriteRegion(0, 0, kW, kH, lw::ttFloat, data.data());
}

// Waits for the GPU so each iteration measures finished work.
void Finish() { glFinish(); }

void BM_CopyTexture(benchmark::State& st) {
    lw::InitTextureOps();
    lw::TGLTexture src, dst;
    MakeTexture(src, FormatArg(st));
    dst.SetFormat(FormatArg(st));
    dst.SetBlankSize(kW, kH);
    lw::TexOp->CopyTexture(dst, src, false);
    Finish();
    for (auto _ : st) {
        lw::TexOp->CopyTexture(dst, src, false);
        Finish();
    }
    st.SetLabel(lw::TextureFormatName(FormatArg(st)));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kW * kH * lw::TextureFormatTexelBytes(FormatArg(st)));
}

void BM_ReadBack(benchmark::State& st) {
    lw::InitTextureOps();
    lw::TGLTexture src;
    MakeTexture(src, FormatArg(st));
    Finish();
    std::vector<uint8_t> buf;
    for (auto _ : st) {
        lw::TTextureMemImage img;
        img.Init(false, lw::TGLContext::Current(), nullptr);
        img.ReadFromGPU(src, 0, 0, false);
        benchmark::DoNotOptimize(img.GetBuffer());
        img.FreeBuffers();
    }
    st.SetLabel(lw::TextureFormatName(FormatArg(st)));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kW * kH * lw::TextureFormatTexelBytes(FormatArg(st)));
}

BENCHMARK(BM_CopyTexture)->Arg(lw::tfRGBA)->Arg(lw::tfRGBAFloat16)->Arg(lw::tfRGBAFloat32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBack)->Arg(lw::tfRGBA)->Arg(lw::tfRGBAFloat16)->Arg(lw::tfRGBAFloat32)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
