// Refreshing the layer list's eight row thumbnails of a 1024 x 768 painting: each row's picture is
// rendered down on the GPU from the thumbnail cache and read back (what a refresh after a stroke,
// an undo or a layer move does). Target: under 100 ms for all eight on llvmpipe.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <QApplication>

#include <cstdlib>

#include "BenchQt.h"
#include "BenchWorld.h"
#include "uCacheManager.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uThumbLayers.h"
#include "uUILayerCtrl.h"

namespace {

struct TWorld : lw::bench::TStartedModule {
    TWorld() : TStartedModule(lw::bench::PaperOptions(1024, 768)) {
        lw::Paper->LayerManager->SetLayerCount(8);
        if (lw::CacheManager) lw::CacheManager->MatchLayerCount(8);
    }
};

TWorld& World() { return lw::bench::SharedWorld<TWorld>(); }

void BM_RefreshEightLayerThumbs(benchmark::State& st) {
    lw::bench::OffscreenApp();
    World();
    lw::TThumbLayersHost host;
    host.LayerName = [](int i) { return "Layer " + std::to_string(i + 1); };
    host.Thumbnail = [](int layer, int size) -> QImage {
        const lw::TPixels32 p = lw::Thumbnailing2->CreateBitmapFromThumb2(layer, size, 80);
        if (p.Width <= 0) return {};
        return QImage(reinterpret_cast<const uchar*>(p.Pixels.data()), p.Width, p.Height, p.Width * 4,
                      QImage::Format_ARGB32)
            .convertToFormat(QImage::Format_RGB32);
    };
    lw::TUILayerCtrlList list;
    for (int i = 0; i < 8; ++i)
        list.Add();
    lw::TThumbLayers rows(host, {});
    rows.Init(&list);
    rows.FillRows(true);
    lw::Thumbnailing2->RenderNow(true);
    for (auto _ : st) {
        rows.RefreshVDTThumbnails(false);
        glFinish();
    }
    st.counters["rows"] = rows.RowCount();
    // The pictures are real read-backs, not the blank stand-ins.
    st.counters["thumb_w"] = host.Thumbnail(0, rows.ThumbSize()).width();
}
BENCHMARK(BM_RefreshEightLayerThumbs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
