// The batch window and the image import options dialog under a real X server (run under xvfb-run,
// llvmpipe):
// - BM_BatchTenArtworks: one run over ten saved 1024 x 768 artworks exported as PNGs through the
//   export dialog; a 5 ms timer measures how long the interface waits between two turns of the event
//   loop (max_ui_wait_ms), beside the longest export step (max_export_step_ms): the interface is to
//   wait no longer than one export step.
// - BM_ImportDialogOpen4096: the import options dialog over a 4096 x 4096 PNG, from its creation to
//   its first paint (target below 300 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "BenchMainWindow.h"
#include "uArtworkFiles.h"
#include "uArtworkOps.h"
#include "uDialogImportOptions.h"
#include "uDialogSnapshot.h"
#include "uDialogSnapshotBinding.h"
#include "uDialogSnapshotReady.h"
#include "uFormBatchProcess.h"
#include "uFrBarSpinEdit.h"
#include "uImageCodecs.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uSnapshotter.h"
#include "uZipManager.h"

namespace {

using namespace lw;
namespace fs = std::filesystem;

fs::path Folder() {
    static const fs::path f = fs::temp_directory_path() / ("lw_batch_bench_" + std::to_string(::getpid()));
    return f;
}

// The main window with a 1024 x 768 paper and ten artworks of it saved.
struct TWorld : bench::TBenchMainWindow {
    TScriptedPrompter Prompter;
    TPrompter* Previous = nullptr;
    TIniFile DialogIni;
    QStringList Files;
    TWorld() {
        Previous = SetPrompter(&Prompter);
        GL->MakeCurrent();
        BindArtworkFiles(*Sim);
        Snapshotter.Init(Sim.get());
        Sim->SetPaintSimDimensons(1024, 768, 1, 4, 4, 4.0f);
        // The export dialog's choices: a quarter of the raw size (2048 x 1536 outputs).
        BindSnapshotExport(*Form, nullptr, &DialogIni);
        {
            TDialogSnapshot d;
            d.InitBatch(16384, 16384);
            d.BarSpinEdit_Output_Scale->SetValue(0.25f);
            d.StoreStored();
        }
        fs::create_directories(Folder() / "in");
        for (int i = 0; i < 10; ++i) {
            const fs::path f = Folder() / "in" / ("art" + std::to_string(i) + ".qaw");
            Prompter.PushFiles({f});
            GL->MakeCurrent();
            if (!Form->ArtworkOps().UserSaveArtWork(false, true, false))
                throw std::runtime_error("save failed");
            ZipManager.WaitForThread();
            Files << QString::fromStdString(f.string());
        }
        TDialogSnapshotReady::RunModal = [](TDialogSnapshotReady&) { return 0; };
        TDialogSnapshotReady::Beep = [] {};
    }
    ~TWorld() override {
        TDialogSnapshotReady::RunModal = nullptr;
        TDialogSnapshotReady::Beep = nullptr;
        DialogSnapshotHost = {};
        FormBatchProcessHost = {};
        Snapshotter.Init(nullptr);
        SetPrompter(Previous);
        fs::remove_all(Folder());
    }
};

std::unique_ptr<TWorld> gWorld; // freed by main while the application and the context are there

TWorld& World() {
    if (!gWorld) gWorld = std::make_unique<TWorld>();
    return *gWorld;
}

void BM_BatchTenArtworks(benchmark::State& st) {
    TWorld& w = World();
    double maxWait = 0, maxStep = 0;
    TDim2D out{0, 0};
    for (auto _ : st) {
        TDialogSnapshot dialog(w.Form.get());
        dialog.InitBatch(16384, 16384);
        out = dialog.OutputDim();
        TFormBatchProcess form(w.Form.get());
        form.Init(&dialog);
        form.CheckBox_TimeStamp->setChecked(false);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, stepStart = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            maxWait = std::max(maxWait, double(now - last));
            last = now;
        });
        form.OnProgressStep = [&](int s) {
            const qint64 now = clock.elapsed();
            if (s % 2 == 0 && s > 0) maxStep = std::max(maxStep, double(now - stepStart));
            stepStart = now;
        };
        tick.start();
        form.BatchProcess(w.Files, {}, sfArtwork, nullptr, ofPNG, (Folder() / "out").string(), &dialog);
        tick.stop();
        if (form.OutputFiles().size() != 10) st.SkipWithError("not every artwork was exported");
    }
    st.counters["max_ui_wait_ms"] = maxWait;
    st.counters["max_export_step_ms"] = maxStep;
    st.counters["output_width"] = out.Width;
    st.counters["output_height"] = out.Height;
}
BENCHMARK(BM_BatchTenArtworks)->Unit(benchmark::kMillisecond)->Iterations(1);

// The 4096 x 4096 picture the import dialog opens (written once).
fs::path BigPng() {
    const fs::path file = Folder() / "big.png";
    if (!fs::exists(file)) {
        fs::create_directories(Folder());
        TPixels32 p;
        p.SetSize(4096, 4096, 0);
        for (int y = 0; y < 4096; ++y)
            for (int x = 0; x < 4096; ++x)
                p.At(x, y) = 0xFF000000u | (uint32_t(x & 255) << 16) | (uint32_t(y & 255) << 8) |
                             uint32_t((x ^ y) & 255);
        std::ofstream(file, std::ios::binary) << EncodePNG(p);
    }
    return file;
}

// Its share of the opening: the PNG decoder alone.
void BM_DecodePNG4096(benchmark::State& st) {
    const fs::path file = BigPng();
    for (auto _ : st)
        benchmark::DoNotOptimize(LoadImageFile(file));
}
BENCHMARK(BM_DecodePNG4096)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ImportDialogOpen4096(benchmark::State& st) {
    const fs::path file = BigPng();
    TSettingsModel settings;
    for (auto _ : st) {
        TDialogImportOptions d(&settings);
        if (!d.Init(file.string(), true)) st.SkipWithError("the picture did not load");
        d.show();
        d.Image32->repaint();
        st.PauseTiming();
        d.reject();
        QApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_ImportDialogOpen4096)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    return lw::bench::RunWindowBenchmarks(argc, argv, [] { gWorld.reset(); });
}
