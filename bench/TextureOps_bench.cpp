// Whole-texture copy and a full-screen shader pass at 256, 1024 and 2048 texels square, and
// read-back at 1024 x 768, on a headless GL context (support/BenchMain.cpp).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "uGLContext.h"
#include "uSimBase.h"
#include "uSimDataMan.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

// The format travels as a plain integer benchmark argument and is cast back unchecked, so register
// only enum values. Index 0 suits BM_ReadBack, whose sole argument is the format; the
// side-and-format benchmarks pass 1.
lw::TGLTextureFormat FormatArg(const benchmark::State& st, int i = 0) {
    return static_cast<lw::TGLTextureFormat>(st.range(i));
}

void MakeTexture(lw::TGLTexture& t, lw::TGLTextureFormat f, int w = kW, int h = kH) {
    t.SetFormat(f);
    t.SetBlankSize(w, h);
    // Four floats a texel whatever the texture's own format, since the upload below passes
    // ttFloat. The cast comes first so the whole product is computed in size_t.
    std::vector<float> data(static_cast<size_t>(w) * h * 4, 0.5f);
    t.WriteRegion(0, 0, w, h, lw::ttFloat, data.data());
}

// Waits for the GPU so each iteration measures finished work.
void Finish() { glFinish(); }

void Label(benchmark::State& st, lw::TGLTextureFormat f, int side) {
    st.SetLabel(std::string(lw::TextureFormatName(f)) + " " + std::to_string(side) + "^2");
    // Widening the iteration count first keeps the product in 64 bits: at 2048 x 2048 and 16 bytes
    // a texel, one iteration is already 67,108,864 bytes, and 32 of them would overflow a 32-bit
    // int.
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * side * side * lw::TextureFormatTexelBytes(f));
}

// Arguments: side, format.
void BM_CopyTexture(benchmark::State& st) {
    lw::InitTextureOps();
    const int side = static_cast<int>(st.range(0));
    const lw::TGLTextureFormat f = FormatArg(st, 1);
    lw::TGLTexture src, dst;
    MakeTexture(src, f, side, side);
    dst.SetFormat(f);
    dst.SetBlankSize(side, side);
    // One untimed copy, then a wait, keeps the upload and any first-call cost out of the measured
    // loop.
    lw::TexOp->CopyTexture(dst, src, false);
    Finish();
    for (auto _ : st) {
        lw::TexOp->CopyTexture(dst, src, false);
        Finish();
    }
    Label(st, f, side);
}

// A full-screen shader pass that reads one texture and writes another (alpha premultiplication).
void BM_FullScreenPass(benchmark::State& st) {
    lw::InitTextureOps();
    const int side = static_cast<int>(st.range(0));
    const lw::TGLTextureFormat f = FormatArg(st, 1);
    lw::TGLTexture src, dst;
    MakeTexture(src, f, side, side);
    MakeTexture(dst, f, side, side);
    // Untimed first pass, for the same reason as in BM_CopyTexture.
    lw::TexOp->MultiplyAlpha(src, dst, lw::maMultiplyAlpha);
    Finish();
    for (auto _ : st) {
        lw::TexOp->MultiplyAlpha(src, dst, lw::maMultiplyAlpha);
        Finish();
    }
    Label(st, f, side);
}

void SizesAndFormats(benchmark::internal::Benchmark* b) {
    for (int side : {256, 1024, 2048})
        for (lw::TGLTextureFormat f : {lw::tfRGBA, lw::tfRGBAFloat16, lw::tfRGBAFloat32}) b->Args({side, f});
    // Wall-clock time is used because CPU time would miss what the thread spends blocked in
    // glFinish.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_ReadBack(benchmark::State& st) {
    lw::InitTextureOps();
    lw::TGLTexture src;
    MakeTexture(src, FormatArg(st));
    // Drains the upload so that the first read-back does not wait for it.
    Finish();
    std::vector<uint8_t> buf;
    for (auto _ : st) {
        // A new image each iteration, so its setup and release are timed together with the read.
        lw::TTextureMemImage img;
        img.Init(false, lw::TGLContext::Current(), nullptr);
        img.ReadFromGPU(src, 0, 0, false);
        benchmark::DoNotOptimize(img.GetBuffer());
        img.FreeBuffers();
    }
    st.SetLabel(lw::TextureFormatName(FormatArg(st)));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kW * kH * lw::TextureFormatTexelBytes(FormatArg(st)));
}

BENCHMARK(BM_CopyTexture)->Apply(SizesAndFormats);
BENCHMARK(BM_FullScreenPass)->Apply(SizesAndFormats);
BENCHMARK(BM_ReadBack)->Arg(lw::tfRGBA)->Arg(lw::tfRGBAFloat16)->Arg(lw::tfRGBAFloat32)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
