// Stroke playback through the engine at 1024 x 768 (paper and viewer): main-loop frames per second
// of the scripted painting of tests/data/strokes (each frame: the recorder's frame, the brush, one
// simulation step), on the headless context of support/BenchMain.cpp. And the stroke file itself:
// writing and reading a file of 100,000 frames.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "BenchMain.h"
#include "StrokeReplayer.h"
#include "uStrokeFrame.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(LW_SOURCE_DIR) / "tests/data/strokes/scripted_painting.QST";

lw::TStrokeReplayer& Player() {
    static lw::TStrokeReplayer* p = [] {
        auto* player = new lw::TStrokeReplayer(lw::TStrokeReplayerOptions{});
        lw::bench::AtShutdown([player] { delete player; });
        if (!player->Recorder().LoadRecordingFromFile(kFixture)) throw lw::ELumiwash("no fixture");
        return player;
    }();
    return *p;
}

void BM_ReplayFrame(benchmark::State& st) {
    lw::TStrokeReplayer& p = Player();
    lw::TStrokeRecorder& r = p.Recorder();
    for (auto _ : st) {
        if (!r.IsPlaying()) {
            r.SelectAll();
            r.PlayLoadedStrokes();
        }
        p.Frame();
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_ReplayFrame)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

// 100,000 frames: poses with a stroke start every 200 frames and a command every 50.
lw::TStrokeFrameList BigList() {
    lw::TStrokeFrameList l;
    l.Reserve(100000);
    lw::TStrokeFrame f;
    f.Command = 's';
    for (int i = 0; l.Count() < 100000; ++i) {
        if (i % 50 == 49) {
            l.AddCommand('w', {0.25f + 0.001f * float(i % 100)});
            continue;
        }
        if (i % 200 == 0) {
            lw::TStrokeFrame b = f;
            b.Command = 'b';
            b.SpineConfig.Data[1].BendAngle = 0.01f * float(i % 17);
            l.Add(b);
            continue;
        }
        f.BrushPost.Pos = {0.001f * float(i % 3000) - 1.5f, 0.0125f, 0.3f * float(i % 7)};
        f.BrushPost.Pitch = 25.0f + 0.01f * float(i % 100);
        f.BrushPost.Pressure = i % 200 < 180 ? 0.5f + 0.001f * float(i % 200) : 0.0f;
        l.Add(f);
    }
    return l;
}

const fs::path& BigFile() {
    static const fs::path p = [] {
        const fs::path file = fs::temp_directory_path() / "lw_replay_bench_100k.QST";
        std::vector<std::string> lines;
        lw::WriteStrokeFrames(BigList(), 0, 99999, "bench", lines);
        lw::WriteTextFileLines(file, lines);
        lw::bench::AtShutdown([file] { fs::remove(file); });
        return file;
    }();
    return p;
}

void BM_WriteStrokeFile100k(benchmark::State& st) {
    const lw::TStrokeFrameList l = BigList();
    const fs::path file = fs::temp_directory_path() / "lw_replay_bench_write.QST";
    std::vector<std::string> lines;
    for (auto _ : st) {
        lw::WriteStrokeFrames(l, 0, l.Count() - 1, "bench", lines);
        lw::WriteTextFileLines(file, lines);
    }
    fs::remove(file);
    st.SetItemsProcessed(st.iterations() * l.Count());
}
BENCHMARK(BM_WriteStrokeFile100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadStrokeFile100k(benchmark::State& st) {
    const fs::path& file = BigFile();
    lw::TStrokeFrameList l;
    for (auto _ : st) {
        benchmark::DoNotOptimize(l.LoadFromFile(file, false));
        if (l.Count() != 100000) st.SkipWithError("wrong frame count");
    }
    st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_ReadStrokeFile100k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
