// The developer's texture view and the drawing aid on the main window's logic over the headless
// context, with a 1024 x 768 painting of four layers: a full rebuild of the texture view's planes
// (one labelled plane per texture of every library) and the view's first frame with them (their
// labels' glyphs made; budget under 1 s on llvmpipe), and one frame's
// drawing of the aid over the 1024 x 768 view for its key states (budget under 0.3 ms).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "BenchMain.h"
#include "BenchMainLogic.h"
#include "uDebugPlanes.h"
#include "uGLScene.h"
#include "uLayerOps.h"
#include "uMainWindow.h"
#include "uPaper.h"
#include "uSimLayers.h"

namespace {

// The painting with four layers, added as the layer panel adds them.
struct TWorld {
    lw::bench::TStartedMainLogic App;
    std::unique_ptr<lw::TLayerOps> Layers;
    bool Started = false;
    TWorld() {
        if (!App.Start({1024, 768})) return;
        Layers = std::make_unique<lw::TLayerOps>(*App.Win, *App.Sim);
        Layers->BindUndoHistory();
        while (lw::Paper->LayerManager->Count() < 4)
            Layers->UserAddLayer(false, -1, false);
        Started = true;
    }
    ~TWorld() { Layers.reset(); }
};

lw::bench::TStartedMainLogic* Started() {
    static TWorld w;
    return w.Started ? &w.App : nullptr;
}

void BM_DebugPlanesFullRebuild(benchmark::State& st) {
    lw::bench::TStartedMainLogic* app = Started();
    if (!app) {
        st.SkipWithError("the module did not start");
        return;
    }
    lw::TMainWindow& w = *app->Win;
    lw::TLayerManager& lm = *lw::Paper->LayerManager;
    w.SetDebugPlaneHidingPosition(false); // the developer level
    w.SetDebugGroupVisible(true);
    lw::TTextureVis& tv = *w.TextureVis;
    for (auto _ : st) {
        w.RebuildDebugPlanes();
        w.RenderViewer();
        glFinish();
    }
    st.counters["planes"] = tv.PlaneCount();
    st.counters["layers"] = lm.Count();
    w.SetDebugGroupVisible(false);
}
BENCHMARK(BM_DebugPlanesFullRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5);

// Each iteration clears the view and waits for the rasteriser, as a frame does; the aid's share of a
// frame is its time less that of 2. 0: hovering with no key (the ruler and the circle through the
// pointer); 1: pressed with no key (the ruler and both circles, the most it draws); 2: no aid;
// 3: Ctrl+Shift (the ruler and the radial guides).
void BM_GeometricAidFrame(benchmark::State& st) {
    lw::bench::TStartedMainLogic* app = Started();
    if (!app) {
        st.SkipWithError("the module did not start");
        return;
    }
    lw::TMainWindow& w = *app->Win;
    w.SetGeometricAid(true);
    w.GeometricAid.SetAngle(0.5f);
    w.GeometricAid.PointerMove(false, false, 300.0f, 500.0f);
    lw::TAidKeys keys;
    if (st.range(0) == 1) w.GeometricAid.PointerDown(300.0f, 500.0f);
    if (st.range(0) == 3) keys.Radial = keys.Shift = true;
    // The aid draws over whatever the frame drew: here into a view-sized picture of its own.
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 768, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glViewport(0, 0, 1024, 768);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const lw::TGLRenderInfo ri = w.Scene.GLCameraUser->MakeRenderInfo(1024, 768);
    glFinish();
    const bool draw = st.range(0) != 2;
    for (auto _ : st) {
        glClear(GL_COLOR_BUFFER_BIT);
        if (draw) w.GeometricAid.Render(ri, glm::vec2(700.0f, 200.0f), keys);
        glFinish();
    }
    // Something was drawn: the ruler crosses the view's middle row.
    GLubyte row[1024 * 4];
    glReadPixels(0, 768 / 2, 1024, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
    bool red = false;
    for (int x = 0; x < 1024; ++x)
        red = red || (row[x * 4] > 200 && row[x * 4 + 1] < 230);
    if (draw && !red) st.SkipWithError("the aid drew nothing");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    w.GeometricAid.PointerUp();
    w.SetGeometricAid(false);
}
BENCHMARK(BM_GeometricAidFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

} // namespace
