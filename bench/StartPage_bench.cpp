// The start page's recent list with nine artworks, each with a 1024 x 1024 JPEG preview: the list
// refilled as the page does when it shows (prune, a thumbnail made for every row). Target: within
// 300 ms of showing.
#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "BenchQt.h"
#include "MRUfiles.h"
#include "uFormWelcome.h"
#include "uNetActivity.h"

namespace {

namespace fs = std::filesystem;

void Prepare(const fs::path& dir) {
    fs::create_directories(dir);
    lw::FreeMRUList();
    lw::CreateMRUList();
    for (int i = 0; i < 9; ++i) {
        const fs::path base = dir / ("artwork" + std::to_string(i));
        std::ofstream(base.string() + ".qaw") << "artwork";
        QImage img(1024, 1024, QImage::Format_RGB32);
        QPainter p(&img);
        // A picture with detail, so the decoder has real work.
        for (int y = 0; y < 1024; y += 16)
            for (int x = 0; x < 1024; x += 16)
                p.fillRect(x, y, 16, 16, QColor::fromHsv((x + y + i * 40) % 360, 160 + (x % 96), 200));
        p.end();
        img.save(QString::fromStdString(base.string() + "_preview.jpg"), "JPG", 90);
        lw::MRUList()->Add(QString::fromStdString(base.string()));
    }
}

void BM_NineRecentArtworksListed(benchmark::State& st) {
    lw::bench::OffscreenApp();
    lw::SetConnectivityProbe([] { return false; }); // no feeds: the list alone is measured
    const fs::path dir = fs::temp_directory_path() / ("lw-bench-start-page-" + std::to_string(::getpid()));
    Prepare(dir);
    lw::TFormWelcome page(nullptr);
    page.Init();
    for (auto _ : st) {
        page.RefreshMRUView();
        benchmark::DoNotOptimize(page.VST->topLevelItemCount());
    }
    if (page.VST->topLevelItemCount() != 9) st.SkipWithError("not all nine rows listed");
    for (int i = 0; i < page.VST->topLevelItemCount(); ++i)
        if (page.VST->topLevelItem(i)->data(0, Qt::UserRole + 2).value<QPixmap>().width() != page.ThumbSize())
            st.SkipWithError("a row without its thumbnail");
    lw::FreeMRUList();
    lw::SetConnectivityProbe({});
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_NineRecentArtworksListed)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
