// The paper size dialog over the main window under a real X server (run under xvfb-run, llvmpipe):
// from its creation to the end of its after-show step on a 1024 x 768 paper with content (made,
// initialised, shown, the thumbnail rendered through the screen cache and the preview drawn).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "BenchMainWindow.h"
#include "uCacheManager.h"
#include "uDialogSetPaperSize.h"
#include "uPaper.h"
#include "uPixels32.h"

namespace {

using namespace lw;

// The main window with a 1024 x 768 paper.
struct TWorld : bench::TBenchMainWindow {
    TWorld() {
        GL->MakeCurrent();
        Sim->SetPaintSimDimensons(1024, 768, 1, 4, 4, 4.0f);
    }
};

std::unique_ptr<TWorld> gWorld; // freed by main while the application and the context are there

TWorld& World() {
    if (!gWorld) gWorld = std::make_unique<TWorld>();
    return *gWorld;
}

void BM_PaperSizeDialogOpen(benchmark::State& st) {
    TWorld& w = World();
    TGLContext* gl = w.GL.get();
    DialogSetPaperSizeHost.RenderThumbnail = [gl](int width, int height) {
        gl->MakeCurrent();
        TPixels32 p;
        if (!ScreenCaching || !ScreenCaching->RenderToBitmap(width, height, p, false, false, false))
            throw std::runtime_error("render failed");
        return QImage(reinterpret_cast<const uchar*>(p.Pixels.data()), p.Width, p.Height, p.Width * 4,
                      QImage::Format_ARGB32)
            .copy();
    };
    bool thumbs = true;
    double thumbMs = 0;
    for (auto _ : st) {
        auto d = std::make_unique<TDialogSetPaperSize>(w.Form.get());
        d->Init(Paper->PaintSimDimensons, false, 0, true, false, true, 32768);
        d->show();
        QElapsedTimer t;
        t.start();
        while (!d->AfterShowDone() && t.elapsed() < 10000)
            QApplication::processEvents();
        thumbs = thumbs && d->HasThumbnail();
        thumbMs += d->ThumbnailMs();
        st.PauseTiming();
        d->reject();
        d.reset();
        QApplication::processEvents();
        st.ResumeTiming();
    }
    if (!thumbs) st.SkipWithError("no thumbnail was rendered");
    st.counters["thumbnail_ms"] = benchmark::Counter(thumbMs / std::max<double>(1, double(st.iterations())));
    DialogSetPaperSizeHost = {};
}
BENCHMARK(BM_PaperSizeDialogOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return lw::bench::RunWindowBenchmarks(argc, argv, [] { gWorld.reset(); });
}
