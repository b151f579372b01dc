// The brush panel under a real X server (run under xvfb-run): building it with all its groups,
// Init and the first show with the shipped brush presets until it has painted; and one step of
// the brush size as the slider gives it while painting (the engine's size change with the physics
// refresh, the panel's size feedback and thumbnail), to set against a frame's time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "BenchQt.h"
#include "uBrushHead.h"
#include "uBrushSettings.h"
#include "uFrBrush.h"
#include "uFrameProfileManager.h"
#include "uProfileSets.h"
#include "uSettingsModel.h"
#include "uTuft.h"

namespace {

using namespace lw;
namespace fs = std::filesystem;

// A brush head of 5 tufts x 6 segments without the program around it.
struct THead {
    TTuftMesh MainMesh{"TuftMesh"}, LinkMesh{"TuftLinkMesh"};
    std::unique_ptr<TBrushHead> Head;
    THead() {
        Head = std::make_unique<TBrushHead>(5, 6, MainMesh, LinkMesh, nullptr, nullptr);
        TBrushHeadHost& h = Head->Host;
        h.UndoEnabled = [] { return false; };
        h.DryMaskDim = [] { return TDim2D{512, 512}; };
        h.DryMaskTextureDim = [] { return TDim2D{512, 512}; };
        h.Stamp2DEnabled = [] { return false; };
        Head->SetBaseWidth(0.2f);
    }
};

// The shipped brush presets, read once into a scratch configuration folder.
struct TPresets {
    TSettingsModel Model;
    TProfileSets Sets{Model};
    TPresets() {
        const fs::path config = fs::temp_directory_path() / "lw_bench_brush_panel";
        fs::remove_all(config);
        fs::create_directories(config);
        std::error_code ec;
        const fs::path defaults =
            fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" / "Default";
        Sets.Init(config, defaults);
    }
};

void BM_BrushPanelBuildInitShow(benchmark::State& st) {
    lw::bench::OffscreenApp();
    static TPresets p;
    THead head;
    auto binding = BindBrushSettings(p.Model, *head.Head);
    for (auto _ : st) {
        auto panel = std::make_unique<TFrBrush>(&p.Model);
        panel->SetBrushHead(head.Head.get());
        auto* bar = new TFrameProfileManager(p.Sets.Brush());
        panel->SetProfileManager(bar);
        panel->SetProfileSource(&p.Sets.Brush());
        panel->Init(0, 1);
        panel->setGeometry(1300, 0, 265, 900);
        panel->show();
        panel->MyOnAfterShow();
        panel->repaint();
        QApplication::processEvents();
        st.PauseTiming();
        panel.reset();
        QApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_BrushPanelBuildInitShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BrushSizeStepWhilePainting(benchmark::State& st) {
    lw::bench::OffscreenApp();
    TSettingsModel model;
    THead head;
    TBrushSettingsHost host;
    host.MainWindowInitialized = [] { return true; }; // the physics refresh runs as in the program
    auto binding = BindBrushSettings(model, *head.Head, host);
    TFrBrush panel(&model);
    panel.SetBrushHead(head.Head.get());
    panel.Init(0, 1);
    panel.setGeometry(1300, 0, 265, 900);
    panel.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : st) {
        panel.SetBrushSize(2 + (i++ % 5));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BrushSizeStepWhilePainting)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
