// Copying to the clipboard: the rendered artwork at 1024 x 768 and the settled paint of the active
// layer read back from its texture. The clipboard itself is a copy into memory here (the program's
// clipboard encodes the PNG it offers only when a reader asks for it); the target is under a second for the artwork on llvmpipe. And the auto-save of the
// same artwork: how long it holds the main thread (and so the frame loop) before the packing goes on
// on its own thread; the target is under 2 s.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <filesystem>

#include "BenchWorld.h"
#include "uArtworkFiles.h"
#include "uAutoSaver.h"
#include "uFileIO.h"
#include "uZipManager.h"
#include "uClipboardOps.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uSnapshotter.h"
#include "uUtilsMath.h"

namespace {

struct TWorld : lw::bench::TStartedModule {
    std::vector<uint32_t> Clipboard;
    bool PNGOffered = false;
    TWorld() : TStartedModule(lw::bench::PaperOptions(1024, 768)) {
        lw::TGLTexture& t = *lw::Paper->LayerManager->ActiveLayer()->DryPaintMap();
        std::vector<float> px(static_cast<size_t>(t.Width()) * t.Height() * 4);
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                float* p = &px[(static_cast<size_t>(y) * t.Width() + x) * 4];
                p[0] = 0.2f;
                p[1] = 0.3f;
                p[2] = 0.7f;
                p[3] = ((x / 40 + y / 30) % 2) ? static_cast<float>(lw::LatticeHash(x, y, 1) & 0xFF) / 255.0f : 0.0f;
            }
        t.WriteRegion(0, 0, t.Width(), t.Height(), lw::ttFloat, px.data());
        lw::Snapshotter.Init(&Sim);
        lw::Snapshotter.OnSetClipboard = [this](const lw::TPixels32& p, bool, bool png) {
            Clipboard = p.Pixels;
            PNGOffered = png;
        };
    }
    ~TWorld() {
        lw::Snapshotter.OnSetClipboard = nullptr;
        lw::Snapshotter.Init(nullptr);
    }
};

TWorld& World() { return lw::bench::SharedWorld<TWorld>(); }

void BM_CopyArtwork1024x768(benchmark::State& st) {
    TWorld& w = World();
    const lw::TRenderMode rm = lw::MakeRenderMode(lw::amTranslucent, lw::ptFullPaperTex, lw::pcFullColor);
    const std::vector<float> alphas(static_cast<size_t>(lw::Paper->LayerManager->Count()), 1.0f);
    for (auto _ : st)
        if (!lw::Snapshotter.SnapshotToClipboard({1024, 768}, rm, true, alphas, 1.0f, 1.0f, 1.0f))
            st.SkipWithError("the copy failed");
    st.counters["png_offered"] = w.PNGOffered ? 1 : 0;
}
BENCHMARK(BM_CopyArtwork1024x768)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopySettledPaintTexture(benchmark::State& st) {
    World();
    lw::TGLTexture& t = *lw::Paper->LayerManager->ActiveLayer()->DryPaintMap();
    for (auto _ : st)
        if (!lw::CopyTexToClipboard(t)) st.SkipWithError("the copy failed");
    st.counters["pixels"] = static_cast<double>(t.Width()) * t.Height();
}
BENCHMARK(BM_CopySettledPaintTexture)->Unit(benchmark::kMillisecond)->Iterations(3);

// The auto-saver's save as the window binds it (threaded packing); the time is the main thread's,
// the packing is waited for outside it. Argument: with the preview beside it (1, as the program
// saves) or without (0, to see the preview's share).
void BM_AutoSave1024x768(benchmark::State& st) {
    TWorld& w = World();
    const bool savedFlag = lw::FileIOManager.FlagSavePreviewFile;
    lw::FileIOManager.FlagSavePreviewFile = st.range(0) != 0;
    lw::BindArtworkFiles(w.Sim);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lw_autosave_bench";
    std::filesystem::remove_all(dir);
    lw::TAutoSaver saver;
    saver.SetAutoSaveFolder(dir.string());
    bool saved = false;
    saver.Host.SaveArtwork = [&saved](const std::string& file, bool messages, uint8_t previewAlpha, bool) {
        saved = lw::SaveArtworkToFile(file, *lw::Paper, messages, false, previewAlpha, true, false, false, 0);
        return saved;
    };
    for (auto _ : st) {
        saver.SetGotChangeSinceLastSave(true);
        saver.DoAutoSave("");
        st.PauseTiming();
        lw::ZipManager.WaitForThread();
        if (!saved || !std::filesystem::exists(saver.LastFile())) st.SkipWithError("the auto-save failed");
        st.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    lw::FileIOManager.FlagSavePreviewFile = savedFlag;
}
BENCHMARK(BM_AutoSave1024x768)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
