// The canvas's HUD on the headless context at 1024 x 768: the full icon bar with a hint label, the
// brush label with its halo and the loading swatch, drawn into the viewer buffer; per frame also the
// overlay stage's icon steps. hud:1 draws the HUD group alone, hud:0 only clears the buffer (what
// every viewer render pays anyway): the HUD's cost per frame is the difference. The parts: hud:2 the
// icon bar with its label (no brush hint), hud:3 the brush hint alone (the bar disabled), hud:4 the
// bar without its label. Milliseconds per frame in the time columns.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>

#include "BenchMain.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uSCursor.h"
#include "uSettingsModel.h"

namespace {

// A font of solid blocks for the printable ASCII characters, 18 pixels high.
lw::TGLBitmapFontData BlockFont() {
    lw::TGLBitmapFontData d;
    d.Atlas.SetSize(96 * 12, 20, 0x00FFFFFFu);
    for (uint32_t c = 32; c < 127; ++c) {
        const int x = static_cast<int>(c - 32) * 12;
        for (int y = 2; y < 18; ++y)
            for (int k = 1; k < 10; ++k)
                d.Atlas.At(x + k, y) = 0xFFFFFFFFu;
        d.Glyphs.push_back({c, x, 0, 12, 20, -1, 0, 11});
    }
    d.Glyphs.push_back({0xFFFD, 0, 0, 12, 20, -1, 0, 11});
    d.LineHeight = 20;
    return d;
}

lw::TPixels32 Disc(int size) {
    lw::TPixels32 p;
    p.SetSize(size, size, 0);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            if (dx * dx + dy * dy < r * r) p.At(x, y) = 0xD0303030u;
        }
    return p;
}

void BM_HUD(benchmark::State& st) {
    const bool hud = st.range(0) != 0;
    lw::TSettingsModel settings;
    auto sim = std::make_unique<lw::TModPaintSim>(settings);
    auto win = std::make_unique<lw::TMainWindow>(*sim);
    win->Host.ViewerSize = [] { return lw::TDim2D{1024, 768}; };
    win->FormCreate();
    if (!win->InitModule({512, 512})) {
        st.SkipWithError("the module did not start");
        return;
    }
    win->Init();
    lw::TMainHUD& h = *win->HUD;
    h.GLWinFont16.Load(BlockFont());
    h.GLBrushLabelFont.Load(BlockFont());
    for (const lw::TIconSpec& s : lw::IconSet(false))
        h.SetIconImage(s.Name, Disc(64));
    h.LoadResourceImage = [](const std::string&) { return Disc(32); };
    h.LoadTuftTextures();
    lw::TIconCommands c;
    c.Undo = c.Redo = c.Clear = c.Open = c.Save = c.ViewReset = c.Settle = [] {};
    h.CreateIcons(false, c);
    h.OnWindowResize(1024, 768);
    // The pointer over the open icon (its label shows), the brush hint with the loading swatch.
    lw::THUDIcon& open = *h.Icons.FindIcon("IconOpen");
    lw::SceneCursor.FPos = {static_cast<int>(open.Position.x), static_cast<int>(open.Position.y)};
    h.BrushHint.ShowSizeChangeHint("Size 12");
    h.BrushHint.ShowLoadingHint(0.46f);
    h.BrushHint.ShowSizeChangeHint("Size 12");
    h.BrushHint.LoadingIndicator.Visible = true;
    h.FollowPointer(open.Position.x, open.Position.y, 1024);

    if (st.range(0) == 2) h.DCBrushHint->Visible = false;
    if (st.range(0) == 3) h.Icons.SetEnabled(false);
    if (st.range(0) == 4) lw::SceneCursor.FPos = {600, 600};
    lw::TGLDummyCube empty("Empty");
    lw::TGLBaseSceneObject& root = hud ? static_cast<lw::TGLBaseSceneObject&>(*win->Scene.DCHUD) : empty;
    lw::TSceneViewerBuffer& v = win->Viewer;
    v.SetSize(1024, 768);
    double t = 0;
    auto frame = [&] {
        t += 1.0 / 60.0;
        if (hud) {
            win->Overlay.Progress(1.0 / 60.0, t);
            if (st.range(0) == 2) h.DCBrushHint->Visible = false;
        }
        v.Render(root, *win->Scene.GLCameraUser);
    };
    for (int i = 0; i < 10; ++i)
        frame();
    glFinish();
    for (auto _ : st) {
        frame();
        glFinish();
    }
    win.reset();
    sim.reset();
}
BENCHMARK(BM_HUD)->ArgNames({"hud"})->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
