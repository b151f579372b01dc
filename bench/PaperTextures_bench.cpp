// The paper's pictures on llvmpipe: what the start adds (the paper page built on its model and the
// selected preset's pictures loaded, the texture map prepared), and switching between two factory
// presets whose height fields are 2048 x 2048 JPEG pictures (decode, upload, texture-map pass).
// Needs the generated factory papers (bin/Default); the page's widgets use the offscreen platform.
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "BenchWorld.h"
#include "uSimComposition.h"
#include "uFrPaperMat.h"
#include "uGLContext.h"
#include "uPaperTextures.h"
#include "uProfileSets.h"
#include "uPrompter.h"
#include "uSimBase.h"

namespace {

using namespace lw;
namespace fs = std::filesystem;

fs::path Defaults() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" / "Default";
}

// The module as the program starts it, with the factory paper presets in a scratch folder.
struct TWorld {
    bench::TStartedModule Module{bench::PaperOptions(1024, 768)};
    TProfileSets Sets{Module.Settings};
    TWorld() {
        const fs::path config = fs::temp_directory_path() / "lw_bench_paper_textures";
        fs::remove_all(config);
        fs::create_directories(config);
        Sets.Init(config, Defaults());
    }
};

std::unique_ptr<TWorld> gWorld; // freed before the context

TWorld& World() {
    if (!gWorld) gWorld = std::make_unique<TWorld>();
    return *gWorld;
}

void BM_PaperPresetSwitch2048(benchmark::State& st) {
    TWorld& w = World();
    TPaperTextureLoader& loader = w.Module.Startup.Composition().PaperTextures;
    const fs::path papers = w.Sets.Paper().ProfileRootPath();
    int i = 0;
    for (auto _ : st) {
        loader.LoadPaperTextures(papers / (i % 2 ? "Rough" : "Xuan"), i % 2);
        ++i;
        glFinish();
    }
    if (loader.DefaultPaperTexture()) st.SkipWithError("no factory papers (build lw_default_data)");
}
BENCHMARK(BM_PaperPresetSwitch2048)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the start adds: the page's controls on the model, then its Init (the selected preset's
// pictures, built-in disorder map, texture map, thumbnails).
void BM_PaperPageAtStart(benchmark::State& st) {
    TWorld& w = World();
    TSimComposition& c = w.Module.Startup.Composition();
    for (auto _ : st) {
        auto values = std::make_unique<TPaperMaterialValues>(w.Module.Settings);
        auto loader = std::make_unique<TPaperTextureLoader>(w.Module.Sim);
        auto page = std::make_unique<TFrPaperMat>();
        page->Bind(w.Module.Settings, *values, *loader, w.Sets.Paper(), nullptr);
        page->Init(0, 1.0f);
        glFinish();
        st.PauseTiming();
        page.reset();
        loader.reset();
        values.reset();
        QApplication::processEvents();
        st.ResumeTiming();
    }
    (void)c;
}
BENCHMARK(BM_PaperPageAtStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::unique_ptr<TGLContext> gl;
    try {
        gl = TGLContext::CreateHeadless();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "No GL context: %s\n", e.what());
        return 1;
    }
    gl->MakeCurrent();
    {
        TScriptedPrompter prompter;
        TScopedPrompter scoped{prompter};
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        gWorld.reset();
    }
    FreeTextureOps();
    gl.reset();
    return 0;
}
