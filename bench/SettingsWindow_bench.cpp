// The control panel under a real X server (run under xvfb-run): creating it with its tool frames and
// preset frames, Init and the first show until the after-show work has run; the tool hotkeys F2 to
// F7 (each activates another tab, the panel relays and repaints); a change of the interface language
// (German and back, every window re-translated and repainted; target under 500 ms) and of the
// system mode (Lite and back to Full; target under 150 ms); the developer page's first show (target
// under 300 ms) and its later shows (under 50 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "uCommon.h"
#include "uDebugPage.h"
#include "uFormSettings.h"
#include "uProfileSets.h"
#include "uSettingsModel.h"
#include "uTranslate.h"

namespace {

using namespace lw;
namespace fs = std::filesystem;

// The presets of the shipped defaults, read once into a scratch configuration folder.
struct TPresets {
    TSettingsModel Model;
    TProfileSets Sets{Model};
    TPresets() {
        const fs::path config = fs::temp_directory_path() / "lw_bench_settings_window";
        fs::remove_all(config);
        fs::create_directories(config);
        std::error_code ec;
        const fs::path defaults =
            fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" / "Default";
        Sets.Init(config, defaults);
    }
};

TPresets& Presets() {
    static TPresets p;
    return p;
}

void Settle(TFormSettings& f) {
    QElapsedTimer t;
    t.start();
    while (f.AfterShowCount() == 0 && t.elapsed() < 2000)
        QApplication::processEvents();
}

// A shown panel with its frames and tool hosts, ready.
std::unique_ptr<TFormSettings> ShownPanel() {
    TPresets& p = Presets();
    auto f = std::make_unique<TFormSettings>(&p.Model);
    f->AttachPresetFrames(p.Sets);
    f->Init();
    f->setGeometry(1300, 0, 265, 900);
    f->show();
    Settle(*f);
    return f;
}

void BM_SettingsWindowCreateInitFirstShow(benchmark::State& st) {
    for (auto _ : st) {
        auto f = ShownPanel();
        st.PauseTiming();
        f.reset();
        QApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsWindowCreateInitFirstShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SettingsWindowHotkeys(benchmark::State& st) {
    const auto panel = ShownPanel();
    TFormSettings& f = *panel;
    const TMainTabs keys[] = {mtAppMenu, mtPaperMat, mtPaperOp, mtLayers, mtBrush, mtColors}; // F2..F7
    int i = 0;
    for (auto _ : st) {
        f.HotkeyToggleForm(keys[i++ % 6]);
        f.repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SettingsWindowHotkeys)->Unit(benchmark::kMillisecond);

// Each iteration switches a shown panel to the second state or back to the first (a repaint and
// the events it raises included); the panel ends in the first.
template <class F> void Alternate(benchmark::State& st, F set) {
    auto f = ShownPanel();
    bool second = false;
    for (auto _ : st) {
        second = !second;
        set(*f, second);
        f->repaint();
        QApplication::processEvents();
    }
    set(*f, false);
}

void BM_SettingsWindowLanguageChange(benchmark::State& st) {
    // The shipped catalogues, beside the program.
    std::error_code ec;
    SetLocaleFolder(fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" / "locale");
    if (!UseLanguage("de") || !CatalogueUsable()) {
        st.SkipWithError("no German catalogue");
        return;
    }
    UseLanguage("en_US");
    Alternate(st, [](TFormSettings& f, bool second) { f.SetUILanguage(second ? uiGerman : uiEnglish); });
}
BENCHMARK(BM_SettingsWindowLanguageChange)->Unit(benchmark::kMillisecond);

void BM_SettingsWindowSystemMode(benchmark::State& st) {
    Alternate(st, [](TFormSettings& f, bool second) { f.SetSystemMode(second ? smLite : smFull); });
}
BENCHMARK(BM_SettingsWindowSystemMode)->Unit(benchmark::kMillisecond);

// The developer page: its first show makes all its groups, the flow mask, apart generation,
// workbench and orientation groups included (target under 300 ms); later shows switch to the page
// again (target under 50 ms).
void ShowDebugPage(TFormSettings& f, bool debug) {
    auto* main = f.findChild<QTabWidget*>("PageControlMain");
    main->setCurrentIndex(debug ? main->indexOf(f.ScrollBox_Debug()->parentWidget()) : 0);
    f.repaint();
    QApplication::processEvents();
}

void BM_SettingsWindowDebugPageFirstShow(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        auto f = ShownPanel();
        f->SetDevModeEnabled(true);
        f->SetUserLevel(3);
        QApplication::processEvents();
        st.ResumeTiming();
        ShowDebugPage(*f, true);
        st.PauseTiming();
        if (!f->DebugGroups() || !f->DebugGroups()->Built() || !f->DebugGroups()->Group("scExPanel_Debug"))
            st.SkipWithError("the page was not made");
        f.reset();
        QApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsWindowDebugPageFirstShow)->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SettingsWindowDebugPageLaterShow(benchmark::State& st) {
    auto f = ShownPanel();
    f->SetDevModeEnabled(true);
    f->SetUserLevel(3);
    ShowDebugPage(*f, true);
    for (auto _ : st) {
        st.PauseTiming();
        ShowDebugPage(*f, false);
        st.ResumeTiming();
        ShowDebugPage(*f, true);
    }
}
BENCHMARK(BM_SettingsWindowDebugPageLaterShow)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
