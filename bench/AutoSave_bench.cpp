// One auto-save of a 1024 x 768 artwork with three layers (the scripted painting played on them), on
// the headless context, as in the program: the save queues the active layer's encoding and takes the
// whole-view thumbnail as its preview, then the layers' textures are read back in place in steps
// between frames and packed on the zip thread. The time reported is the longest stretch the main
// thread spends in the save at one go (the window cannot draw meanwhile): the save call itself, each
// step of the read-back and each delivery of the packing thread's news, while the painting's frames
// go on between them (each frame's GPU work ends before the next step, as it does in the program
// when the frame is shown). Counters: what the save holds on disk at its largest (the staging
// folders and the partial artwork file), the packed artwork's size and their ratio, and the whole
// save's time from its start to the artwork in place.
//
// BM_AutoSaveFirstOfSession is the first auto-save of the process (run first, once): what it alone
// meets (the first read-back buffers, the first JPEG) shows there. BM_AutoSaveLongestStall is the
// later ones, five repetitions; read the median. bench/autosave_sessions.sh runs the whole bench as
// five sessions and prints the medians of both. The thumbnails are brought up to date after the
// painting is played, as the program's frames keep them while they show; with LW_BENCH_STALE_THUMBS
// set they are not, and the first auto-save's preview draws the whole painting's thumbnail itself.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "BenchMain.h"
#include "StrokeReplayer.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uArtworkFiles.h"
#include "uFileIO.h"
#include "uPaper.h"
#include "uUtilsFiles.h"
#include "uZipManager.h"
#include "uZlibMultiple.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kFixture = fs::path(LW_SOURCE_DIR) / "tests/data/strokes/scripted_painting.QST";
// One folder per process: two runs at once on a shared machine must not share the artwork file.
const fs::path kDir = fs::temp_directory_path() / ("lw_autosave_bench_" + std::to_string(::getpid()));

lw::TStrokeReplayer& Player() {
    static lw::TStrokeReplayer* p = [] {
        auto* player = new lw::TStrokeReplayer(lw::TStrokeReplayerOptions{});
        lw::bench::AtShutdown([player] {
            delete player;
            fs::remove_all(kDir);
        });
        player->Sim().UserSetLayerCount(3);
        if (!player->Recorder().LoadRecordingFromFile(kFixture)) throw lw::ELumiwash("no fixture");
        player->PlayAll(10);
        // The thumbnails are current when the user rests, as the program's frames keep them while the
        // layers panel or the whole view shows them: the preview then draws only what changed since.
        if (lw::Thumbnailing && lw::Thumbnailing->Initialized() && !std::getenv("LW_BENCH_STALE_THUMBS"))
            lw::Thumbnailing->RenderNow(false);
        glFinish();
        fs::create_directories(kDir);
        return player;
    }();
    return *p;
}

// Bytes of the save staging folders in the program's temporary folder and of the partial artwork
// files beside the target.
uintmax_t StagingBytes() {
    uintmax_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(kDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (it->path().filename().string().find(".qaw.") != std::string::npos && it->is_regular_file(fe))
            total += it->file_size(fe);
    }
    for (fs::directory_iterator it(lw::GetTempFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind("lwsave", 0) != 0) continue;
        for (fs::recursive_directory_iterator f(it->path(), ec), fend; !ec && f != fend; f.increment(ec)) {
            std::error_code fe;
            if (f->is_regular_file(fe)) total += f->file_size(fe);
        }
    }
    return total;
}

// With LW_BENCH_STAGES set, the main thread's stages of each save and its long steps go to stderr.
const bool kStages = std::getenv("LW_BENCH_STAGES") != nullptr;

struct TSaveFigures {
    double Stall = 0, Staging = 0, Packed = 0, Whole = 0;
};

// One auto-save with the painting's frames going on until the artwork is in place.
bool TimedAutoSave(lw::TStrokeReplayer& player, Clock::time_point& stageT0, TSaveFigures& out) {
    const fs::path file = kDir / "20260101_0000.qaw";
    // The last save's file goes first: a pack that fails leaves none, and the run is then failed.
    std::error_code rm;
    fs::remove(file, rm);
    // The frames' own GPU work ends first, as it does in the program when a frame is shown.
    glFinish();
    const auto start = Clock::now();
    double stall = 0;
    uintmax_t staging = 0;
    auto t0 = Clock::now();
    stageT0 = t0;
    const bool ok = lw::SaveArtworkToFile(file.string(), *lw::Paper, false, false, 0, true, false, false, 1);
    stall = std::chrono::duration<double>(Clock::now() - t0).count();
    if (kStages) std::fprintf(stderr, "  save call %7.1f ms\n", stall * 1e3);
    if (!ok) return false;
    staging = std::max(staging, StagingBytes());
    // The painting goes on while the textures are read back and packed; the read-back's steps and
    // the thread's news come between frames.
    while (lw::ZipManager.ZipThreadIsRunning()) {
        player.Frame();
        glFinish();
        staging = std::max(staging, StagingBytes());
        t0 = Clock::now();
        lw::ZipManager.StepProducer();
        const double step = std::chrono::duration<double>(Clock::now() - t0).count();
        if (kStages && step > 0.03) std::fprintf(stderr, "  step %7.1f ms\n", step * 1e3);
        stall = std::max(stall, step);
        t0 = Clock::now();
        lw::ZipManager.DeliverPending();
        const double news = std::chrono::duration<double>(Clock::now() - t0).count();
        if (kStages && news > 0.03) std::fprintf(stderr, "  news %7.1f ms\n", news * 1e3);
        stall = std::max(stall, news);
    }
    t0 = Clock::now();
    lw::ZipManager.DeliverPending();
    stall = std::max(stall, std::chrono::duration<double>(Clock::now() - t0).count());
    out.Whole = std::chrono::duration<double>(Clock::now() - start).count();
    out.Stall = stall;
    out.Staging = static_cast<double>(staging);
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    if (ec || size == 0) return false;
    out.Packed = static_cast<double>(size);
    return true;
}

void RunAutoSaves(benchmark::State& st) {
    lw::TStrokeReplayer& player = Player();
    const auto mainThread = std::this_thread::get_id();
    static Clock::time_point stageT0 = Clock::now();
    if (kStages)
        lw::OnSaveStage = [mainThread](const char* stage) {
            if (std::this_thread::get_id() != mainThread) return;
            std::fprintf(stderr, "  %-16s %7.1f ms\n", stage,
                         std::chrono::duration<double, std::milli>(Clock::now() - stageT0).count());
            stageT0 = Clock::now();
        };
    lw::ZipManager.UseThread = true;
    lw::FileIOManager.FlagSavePreviewFile = true;
    // The preview as the program makes it: the whole-view thumbnail.
    lw::ArtworkFileHost.RenderPreviewToTexture = [&player](lw::TDim2D, lw::TGLTexture& target) {
        return lw::WholeViewThumbnailToTexture(player.Sim(), target);
    };
    TSaveFigures f;
    for (auto _ : st) {
        if (!TimedAutoSave(player, stageT0, f)) {
            st.SkipWithError("the auto-save failed");
            break;
        }
        st.SetIterationTime(f.Stall);
    }
    st.counters["staging_MB"] = f.Staging / 1e6;
    st.counters["packed_MB"] = f.Packed / 1e6;
    st.counters["staging_per_packed"] = f.Packed > 0 ? f.Staging / f.Packed : 0;
    st.counters["whole_save_s"] = f.Whole;
}

void BM_AutoSaveFirstOfSession(benchmark::State& st) {
    RunAutoSaves(st);
}
BENCHMARK(BM_AutoSaveFirstOfSession)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_AutoSaveLongestStall(benchmark::State& st) {
    RunAutoSaves(st);
}
BENCHMARK(BM_AutoSaveLongestStall)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->ReportAggregatesOnly(false);

} // namespace
