// Simulation steps with a moving footprint: the module started as the program starts it
// (TSimStartup), its frame stepper driving its own deposition and fluid passes on a headless GL
// context (support/BenchMain.cpp), at 256 x 256 and 1024 x 768. The brush head stays where the
// start-up leaves it (pressed at 0.6); the footprint is a disc moved by hand, and the stepper is told
// the brush strokes. Reports frames per second.
//
// BM_SimPaper: the same start-up with no stroke, the paper holding water the way the cases name it
// ("whole page wet", "small wet area" of about 1 % of the page, "dry page", "diagonal stroke" from
// corner to corner), laid straight into the maps before the first step, at 256 x 256, 1024 x 768 and
// 2048 x 2048; the fluid passes run where the stepper's wet area says. Each case reports ms/step and
// its ratio to a floor measured in the same run on targets of the same size and format: what the
// fluid frame's four passes would cost as the plainest programs of their kind over the same
// rectangles (three 9-tap passes for the wet mask and
// the two pigment passes, one plain D2Q9 pass writing three targets for the water). The same ratio in
// CPU time of the whole process (x_floor_cpu) and the least wall and CPU time of each pass over a few
// more steps are reported too: on a machine shared with other work they vary much less than the wall
// time of a step.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>

#include "BenchWorld.h"
#include "GLMatLibPingPong.h"
#include "uBrushHead.h"
#include "uFlowProbe.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uSimStartup.h"
#include "uGLState.h"
#include "uSimStepper.h"

namespace {

void BM_SimStep(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    lw::bench::TSteppedModule run;
    if (!run.Start(st, w, h)) return;
    auto& sim = run.Sim;
    if (!sim->Deposition()) {
        st.SkipWithError("the module has no deposition passes");
        return;
    }
    lw::TSimStepper& stepper = lw::SimStepper;
    // The footprint pass draws the disc below (its own mesh), not the resting head's link mesh, and
    // the stepper deposits every frame as while a stroke is down.
    lw::TSimDeposition& dep = *sim->Deposition();
    dep.FootprintMesh().Mesh = nullptr;
    // The deposition is scissored to the disc's own rectangle, not the resting head's.
    sim->Host.GetBrushDepositRect = [&dep](lw::TDim2D mapDim, int margin) { return dep.DepositRect(mapDim, margin); };
    stepper.Host.BrushStroking = [] { return true; };
    lw::BrushHead->SetPressure(0.6f);
    const lw::TVector2f plane = sim->GLPaperSize();
    int frame = 0;
    auto moveFootprint = [&] {
        // A disc of 4 % of the plane's height on a circle of 30 % of it around the centre, one turn in
        // 240 frames.
        const double a = 2.0 * 3.14159265358979 * (frame++ % 240) / 240.0;
        const float r = 0.3f * plane.y;
        dep.FootprintMesh().SetStrip(
            lw::MakeFootprintEllipse(r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a)),
                                     0.04f * plane.y, 0.03f * plane.y, 0.03f, {0.2f, 0.3f, 0.7f, 1.0f}));
    };
    moveFootprint();
    stepper.Step(0.0, true);
    glFinish();
    for (auto _ : st) {
        moveFootprint();
        stepper.Step(0.0, true);
        glFinish();
    }
    if (!run.Error.empty()) st.SkipWithError(run.Error.c_str());
    st.counters["fps"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}


// ---------------------------------------------------------------------------------------------------
// The floor probe: raw GL passes over RGBA16F targets of the paper's size, scissored to a box.

GLuint Compile(GLenum kind, const char* src) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

GLuint Program(const char* fs) {
    static const char* vs = "#version 330 core\n"
                            "void main() { vec2 p = vec2((gl_VertexID & 1) * 4 - 1, (gl_VertexID >> 1) * 4 - 1);"
                            " gl_Position = vec4(p, 0.0, 1.0); }\n";
    const GLuint p = glCreateProgram();
    const GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

const char* kNineTap = R"(#version 330 core
uniform sampler2D uSrc;
out vec4 o;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy), s = textureSize(uSrc, 0) - 1;
    vec4 a = vec4(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) a += texelFetch(uSrc, clamp(p + ivec2(x, y), ivec2(0), s), 0);
    o = a * (1.0 / 9.0);
})";

const char* kD2Q9 = R"(#version 330 core
uniform sampler2D uD0;
uniform sampler2D uD1;
uniform sampler2D uD2;
layout(location = 0) out vec4 o0;
layout(location = 1) out vec4 o1;
layout(location = 2) out vec4 o2;
const ivec2 E[9] = ivec2[9](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(-1, 0), ivec2(0, -1), ivec2(1, 1),
                            ivec2(-1, 1), ivec2(-1, -1), ivec2(1, -1));
const float W[9] = float[9](4.0 / 9.0, 1.0 / 9.0, 1.0 / 9.0, 1.0 / 9.0, 1.0 / 9.0, 1.0 / 36.0, 1.0 / 36.0,
                            1.0 / 36.0, 1.0 / 36.0);
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy), s = textureSize(uD0, 0) - 1;
    float f[9];
    f[0] = texelFetch(uD0, p, 0).r;
    for (int i = 1; i < 9; ++i) {
        ivec2 q = clamp(p - E[i], ivec2(0), s);
        f[i] = i <= 4 ? texelFetch(uD1, q, 0)[i - 1] : texelFetch(uD2, q, 0)[i - 5];
    }
    float rho = 0.0;
    vec2 m = vec2(0.0);
    for (int i = 0; i < 9; ++i) { rho += f[i]; m += f[i] * vec2(E[i]); }
    vec2 u = rho > 1e-6 ? m / rho : vec2(0.0);
    for (int i = 0; i < 9; ++i) {
        float eu = dot(vec2(E[i]), u);
        f[i] += 1.0 * (W[i] * rho * (1.0 + 3.0 * eu + 4.5 * eu * eu - 1.5 * dot(u, u)) - f[i]);
    }
    o0 = vec4(f[0], u, rho);
    o1 = vec4(f[1], f[2], f[3], f[4]);
    o2 = vec4(f[5], f[6], f[7], f[8]);
})";

// CPU time of the whole process (every thread of the rasteriser) in milliseconds: on a machine shared
// with other work the wall time of a step swings with the load, the CPU it takes much less.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Milliseconds per fluid frame of the floor over the region's rectangles (each pass drawn once in
// each) on w x h targets; cpuMs the process CPU time per frame.
double FloorMs(int w, int h, const lw::TRectRegion& region, double& cpuMs) {
    cpuMs = 0.0;
    if (region.Empty()) return 0.0;
    auto draw = [&region] {
        for (const lw::TMyRect& r : region.Rects()) {
            glScissor(r.Left, r.Top, r.Width(), r.Height());
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    };
    GLuint tex[6], fbo[2], vao; // 0..2 read, 3..5 written
    glGenTextures(6, tex);
    for (GLuint t : tex) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glGenFramebuffers(2, fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo[0]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex[3], 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo[1]);
    for (int i = 0; i < 3; ++i)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, tex[3 + i], 0);
    const GLenum bufs[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
    glDrawBuffers(3, bufs);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    const GLuint nine = Program(kNineTap), d2q9 = Program(kD2Q9);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, w, h);
    glEnable(GL_SCISSOR_TEST);
    auto frame = [&] {
        glUseProgram(nine);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo[0]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex[0]);
        glUniform1i(glGetUniformLocation(nine, "uSrc"), 0);
        for (int k = 0; k < 3; ++k) draw();
        glUseProgram(d2q9);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo[1]);
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, tex[i]);
        }
        glUniform1i(glGetUniformLocation(d2q9, "uD0"), 0);
        glUniform1i(glGetUniformLocation(d2q9, "uD1"), 1);
        glUniform1i(glGetUniformLocation(d2q9, "uD2"), 2);
        draw();
    };
    frame();
    glFinish();
    const int n = std::max(5, std::min(100, 20000000 / std::max(1, w * h / 16)));
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ProcessCpuMs();
    for (int i = 0; i < n; ++i) frame();
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
    cpuMs = (ProcessCpuMs() - c0) / n;
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glDeleteProgram(nine);
    glDeleteProgram(d2q9);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(2, fbo);
    glDeleteTextures(6, tex);
    glActiveTexture(GL_TEXTURE0);
    lw::GLState().Invalidate(); // bound behind the GL layer's back
    return ms;
}

// Times each pass the stepper renders (a glFinish on either side), forwarding everything else: where a
// step's time goes, measured after the timed loop.
class TTimedPasses : public lw::TSimFramePasses {
public:
    explicit TTimedPasses(lw::TSimFramePasses& inner) : FInner(inner) {}
    void Render(lw::TSimPass pass) override {
        glFinish();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuMs();
        FInner.Render(pass);
        glFinish();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const int i = static_cast<int>(pass);
        Ms[i] += ms;
        MinMs[i] = MinMs[i] > 0.0 ? std::min(MinMs[i], ms) : ms;
        const double cpu = ProcessCpuMs() - c0;
        MinCpuMs[i] = MinCpuMs[i] > 0.0 ? std::min(MinCpuMs[i], cpu) : cpu;
    }
    void SetBrushMeshInUse(lw::TMeshInUse m) override { FInner.SetBrushMeshInUse(m); }
    void SetTipStripeMode(lw::TStripeMode m) override { FInner.SetTipStripeMode(m); }
    void BlurPassAsNeeded(int32_t f, bool force) override { Timed(Other, [&] { FInner.BlurPassAsNeeded(f, force); }); }
    void BlurPaint(int32_t c, bool sc, bool force) override { Timed(Other, [&] { FInner.BlurPaint(c, sc, force); }); }
    void CaptureAdjusterSource() override { FInner.CaptureAdjusterSource(); }
    void FlowMaskProgress(int32_t t, int32_t f) override { Timed(Other, [&] { FInner.FlowMaskProgress(t, f); }); }
    void PaintLiftProgress(int32_t f) override { Timed(Lift, [&] { FInner.PaintLiftProgress(f); }); }
    void QuarterModePass() override { Timed(Other, [&] { FInner.QuarterModePass(); }); }
    void UpdateActiveLayerSDF() override { Timed(Sdf, [&] { FInner.UpdateActiveLayerSDF(); }); }
    void GenerateLayerSDF(int32_t l) override { Timed(Sdf, [&] { FInner.GenerateLayerSDF(l); }); }
    double Ms[9] = {};
    double MinMs[9] = {}; // the fastest of each pass: on a loaded machine the steadiest figure
    double MinCpuMs[9] = {}; // the least process CPU time of each pass
    double Sdf = 0.0;   // the active layer's distance field at the frame end
    double Other = 0.0; // the full-mode passes after the fluid ones (blur, flow mask)
    double Lift = 0.0;  // the paint lift

private:
    template <class F> void Timed(double& ms, F&& f) {
        glFinish();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        glFinish();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    lw::TSimFramePasses& FInner;
};

// Case 0 whole page wet, 1 small wet area (about 1 % of the page), 2 dry page, 3 a diagonal stroke
// from corner to corner; then 1 with the stepper's wet area, 0 over the whole map as without it.
void BM_SimPaper(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    const int wetCase = static_cast<int>(st.range(2));
    const bool wetArea = st.range(3) != 0;
    lw::bench::TSteppedModule run;
    if (!run.Start(st, w, h)) return;
    auto& sim = run.Sim;
    lw::TSimStepper& stepper = lw::SimStepper;
    stepper.WetAreaScissor = wetArea;
    const lw::TActiveLayerMLPPSet set = lw::Paper->LayerManager->ActiveMLPPSet();
    const lw::TDim2D paint = lw::Paper->PaintSimDimensons.GetPaintMapDim();
    if (wetCase == 0) {
        set.LBM->ClearTexture("Dist0Map", {0.05f, 0.0f, 0.0f, 0.0f});
        set.WetMask->ClearTexture("MaskMap", {1.0f, 0.05f, 0.0f, 0.0f});
    } else if (wetCase == 1) {
        lw::TFlowDeposit d;
        d.CenterX = 0.5f * static_cast<float>(paint.Width);
        d.CenterY = 0.5f * static_cast<float>(paint.Height);
        d.RadiusX = d.RadiusY =
            std::sqrt(0.01f * static_cast<float>(paint.Width * paint.Height) / 3.14159265f);
        lw::FlowDeposit(set, sim->Tex("MLPaintMap2", "SupPaintMap"), d);
    } else if (wetCase == 3) {
        // A stroke across the page from corner to corner, 2 % of the page's diagonal wide.
        const float dx = static_cast<float>(paint.Width), dy = static_cast<float>(paint.Height);
        const float r = 0.01f * std::hypot(dx, dy);
        const int n = static_cast<int>(std::hypot(dx, dy) * 0.8f / r);
        for (int i = 0; i <= n; ++i) {
            lw::TFlowDeposit d;
            const float t = 0.1f + 0.8f * static_cast<float>(i) / static_cast<float>(n);
            d.CenterX = t * dx;
            d.CenterY = t * dy;
            d.RadiusX = d.RadiusY = r;
            lw::FlowDeposit(set, sim->Tex("MLPaintMap2", "SupPaintMap"), d);
        }
    }
    sim->SkipEarlyExit = true; // the maps were written behind the stepper's back
    for (int i = 0; i < 20; ++i)
        stepper.Step(0.0, true);
    glFinish();
    // The floor over the box the fluid passes run on now (nothing on a dry page).
    lw::TRectRegion region = stepper.WetArea.For(set.LBM, paint).Region();
    if (!wetArea && wetCase != 2) region.Set({0, 0, paint.Width, paint.Height});
    double floorCpuMs = 0.0;
    const double floorMs = FloorMs(paint.Width, paint.Height, region, floorCpuMs);
    // The region the passes ran over, averaged over the timed steps (it grows between measurements).
    double boxTexels = 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ProcessCpuMs();
    for (auto _ : st) {
        stepper.Step(0.0, true);
        glFinish();
        boxTexels += static_cast<double>(stepper.WetArea.For(set.LBM, paint).Region().Area());
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
        static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
    if (!run.Error.empty()) st.SkipWithError(run.Error.c_str());
    st.counters["fps"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["ms_step"] = ms;
    st.counters["floor_ms"] = floorMs;
    if (!wetArea && wetCase != 2)
        boxTexels = static_cast<double>(paint.Width) * paint.Height * st.iterations();
    st.counters["box_pct"] = 100.0 * boxTexels /
                             (static_cast<double>(paint.Width) * paint.Height *
                              static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations())));
    if (floorMs > 0.0) st.counters["x_floor"] = ms / floorMs;
    // The same in CPU time of all the process's threads (the rasteriser's included), steadier than the
    // wall time on a loaded machine.
    const double cpuMs = (ProcessCpuMs() - c0) /
                         static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
    st.counters["cpu_ms_step"] = cpuMs;
    if (floorCpuMs > 0.0) st.counters["x_floor_cpu"] = cpuMs / floorCpuMs;
    // Where it goes: the fluid passes one by one over a few more steps.
    lw::TSimFramePasses* inner = stepper.Passes;
    if (inner) {
        TTimedPasses timed(*inner);
        stepper.Passes = &timed;
        constexpr int kProfiled = 20;
        for (int i = 0; i < kProfiled; ++i)
            stepper.Step(0.0, true);
        glFinish();
        stepper.Passes = inner;
        using P = lw::TSimPass;
        auto at = [&](P p) { return timed.Ms[static_cast<int>(p)] / kProfiled; };
        st.counters["wet_ms"] = at(P::WetMaskUpdate);
        st.counters["pigment_ms"] = at(P::AdvectPass1) + at(P::AdvectPass2) + at(P::ColorUpdate);
        st.counters["water_ms"] = at(P::LBMUpdate);
        auto least = [&](P p) { return timed.MinMs[static_cast<int>(p)]; };
        st.counters["wet_min"] = least(P::WetMaskUpdate);
        st.counters["pigment_min"] = least(P::AdvectPass1) + least(P::AdvectPass2) + least(P::ColorUpdate);
        st.counters["water_min"] = least(P::LBMUpdate);
        auto cpu = [&](P p) { return timed.MinCpuMs[static_cast<int>(p)]; };
        st.counters["wet_cpu"] = cpu(P::WetMaskUpdate);
        st.counters["pigment_cpu"] = cpu(P::AdvectPass1) + cpu(P::AdvectPass2) + cpu(P::ColorUpdate);
        st.counters["water_cpu"] = cpu(P::LBMUpdate);
        // The two pigment passes apart (0 under the one-pass scheme).
        st.counters["pigment1_cpu"] = cpu(P::AdvectPass1);
        st.counters["pigment2_cpu"] = cpu(P::AdvectPass2);
        st.counters["sdf_ms"] = timed.Sdf / kProfiled;
        st.counters["other_ms"] = timed.Other / kProfiled;
        st.counters["lift_ms"] = timed.Lift / kProfiled;
    }
    static const char* names[] = {"whole page wet", "small wet area", "dry page", "diagonal stroke"};
    st.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " " + names[wetCase] +
                (wetArea ? "" : ", whole map (no wet area)"));
    stepper.WetAreaScissor = true;
}

BENCHMARK(BM_SimStep)->Args({256, 256})->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimStep)->Args({1024, 768})->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {
void SimPaperArgs(benchmark::internal::Benchmark* b) {
    for (int c = 0; c < 4; ++c)
        for (int on = 1; on >= 0; --on) {
            if (c == 3 && !on) continue; // the same as the whole page
            b->Args({256, 256, c, on});
            b->Args({1024, 768, c, on});
            if (on) b->Args({2048, 2048, c, on});
        }
}
BENCHMARK(BM_SimPaper)->Apply(SimPaperArgs)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
