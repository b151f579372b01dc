// Artwork files at 1024 x 768 with three layers (the scripted painting played on them), on the
// headless context: saving the package on the main thread (textures read back and written, no
// packing), packing it into a .qaw, and opening the .qaw again (unpack, checks, upload).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchMain.h"
#include "StrokeReplayer.h"
#include "uArtworkFiles.h"
#include "uFileIO.h"
#include "uPaper.h"
#include "uZipManager.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(LW_SOURCE_DIR) / "tests/data/strokes/scripted_painting.QST";
const fs::path kDir = fs::temp_directory_path() / "lw_artwork_bench";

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
        lw::ZipManager.UseThread = false;
        lw::FileIOManager.FlagSavePreviewFile = false;
        fs::create_directories(kDir);
        return player;
    }();
    return *p;
}

// The main thread's part: the package folder (saved as a folder).
void BM_SavePackage(benchmark::State& st) {
    Player();
    for (auto _ : st)
        if (!lw::SaveArtwork(kDir / "folder", *lw::Paper, true)) st.SkipWithError("save failed");
}
BENCHMARK(BM_SavePackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PackFolder(benchmark::State& st) {
    Player();
    if (!lw::SaveArtwork(kDir / "folder", *lw::Paper, true)) st.SkipWithError("save failed");
    for (auto _ : st)
        if (!lw::ZipManager.CompressFolder(kDir / "folder", kDir / "packed.qaw", true))
            st.SkipWithError("pack failed");
}
BENCHMARK(BM_PackFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OpenArtwork(benchmark::State& st) {
    Player();
    if (!lw::SaveArtwork(kDir / "open.qaw", *lw::Paper, false)) st.SkipWithError("save failed");
    for (auto _ : st)
        lw::OpenArtwork(kDir / "open.qaw", *lw::Paper);
}
BENCHMARK(BM_OpenArtwork)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
