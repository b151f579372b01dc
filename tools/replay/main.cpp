// lw_replay [--step SECONDS] [--paper WxH] [--viewer WxH] [--settle N] [--open-artwork FILE]
//           [--save-artwork FILE] [--save-artwork-folder FOLDER] [--presets FOLDER]...
//           [--paper-pictures FOLDER] [--view-scale S] IN.QST|- OUT.PNG
// (paper and viewer 1024x768 unless given: a stroke file does not hold the paper size). The paper's
// size is its paint map's, in texels: a window's title shows its dry mask's, four times as large at the
// default ratios, so a recording made on "1024 x 1024" replays as the window plays it with 256x256.
// The paper's height field and disorder map come from --paper-pictures (a paper preset's folder, e.g.
// Config/Data/Paper/Xuan) where it holds them, else from the program's built-in pictures. The paper is
// prepared for a view at scene scale S (default 1): the program prepares it for its main view's zoom.
// An artwork (.qaw file or package folder) given to --open-artwork is opened before the strokes play
// ("-" plays none); --save-artwork saves the painting as a .qaw with its preview afterwards.
// The brush and colour-loading presets a recording chooses (T, C) are read from the first --presets
// folder holding the preset file (by default the user's configuration folder, then the program's
// defaults); they are never written.
// Plays a stroke file through the engine on a headless GL context, one simulation step of a fixed
// time step per frame (1/60 s unless --step says otherwise), lets the paint settle for N more steps
// (default 30) and writes what the screen cache shows as a PNG. The same file gives the same bits
// every time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "StrokeReplayer.h"
#include "uArtworkFiles.h"
#include "uFileIO.h"
#include "uGLContext.h"
#include "uPaper.h"
#include "uZipManager.h"

using namespace lw;

namespace {

bool ParseDim(const char* s, TDim2D& d) {
    int w = 0, h = 0;
    if (std::sscanf(s, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    d = {w, h};
    return true;
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: lw_replay [--step SECONDS] [--paper WxH] [--viewer WxH] [--settle N] [--open-artwork FILE]\n"
        "                 [--save-artwork FILE] [--save-artwork-folder FOLDER] [--presets FOLDER]...\n"
        "                 [--paper-pictures FOLDER] [--view-scale S] IN.QST|- OUT.PNG\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    TStrokeReplayerOptions o;
    int settle = 30;
    std::string in, out, openArtwork, saveArtwork, saveFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--step" && more) {
            o.FixedTimeStep = std::atof(argv[++i]);
            if (!(o.FixedTimeStep > 0 && o.FixedTimeStep <= 1)) return Usage();
        } else if (a == "--paper" && more) {
            if (!ParseDim(argv[++i], o.PaperSize)) return Usage();
        } else if (a == "--viewer" && more) {
            if (!ParseDim(argv[++i], o.ViewerSize)) return Usage();
        } else if (a == "--settle" && more) {
            settle = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--open-artwork" && more) {
            openArtwork = argv[++i];
        } else if (a == "--save-artwork" && more) {
            saveArtwork = argv[++i];
        } else if (a == "--save-artwork-folder" && more) {
            saveFolder = argv[++i];
        } else if (a == "--presets" && more) {
            o.PresetFolders.emplace_back(argv[++i]);
        } else if (a == "--paper-pictures" && more) {
            o.PaperFolder = argv[++i];
            std::error_code ec;
            if (!std::filesystem::is_directory(o.PaperFolder, ec)) {
                std::fprintf(stderr, "lw_replay: %s is not a folder\n", o.PaperFolder.string().c_str());
                return 2;
            }
        } else if (a == "--view-scale" && more) {
            o.ViewScale = static_cast<float>(std::atof(argv[++i]));
            if (!(o.ViewScale > 0 && o.ViewScale <= 10000)) return Usage();
        } else if (in.empty() && (a[0] != '-' || a == "-")) {
            in = a;
        } else if (out.empty() && a[0] != '-') {
            out = a;
        } else {
            return Usage();
        }
    }
    if (in.empty() || out.empty()) return Usage();
    try {
        auto ctx = TGLContext::CreateHeadless();
        TStrokeReplayer player(o);
        ZipManager.UseThread = false; // a tool packs at once
        if (!openArtwork.empty()) {
            OpenArtwork(openArtwork, *Paper);
            std::printf("%s opened (file version %d)\n", openArtwork.c_str(),
                        CurrentArtworkFile.FFileVersion);
        }
        int frames = 0;
        if (in != "-") {
            player.Recorder().QuietLoadErrors = true; // the reason goes to stderr, not to a box
            if (!player.Recorder().LoadRecordingFromFile(in)) {
                std::fprintf(stderr, "Cannot read the stroke file %s: %s\n", in.c_str(),
                             player.Recorder().LastLoadError.c_str());
                return 1;
            }
            frames = player.PlayAll(settle);
        } else {
            player.Frame();
        }
        for (char c : player.NotPerformed())
            std::fprintf(stderr, "Stroke command \"%c\" not performed\n", c);
        if (!player.WriteScreenPNG(out)) {
            std::fprintf(stderr, "Cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("%d frames played, %s written\n", frames, out.c_str());
        for (const auto& [target, asFolder] : {std::pair{saveArtwork, false}, std::pair{saveFolder, true}}) {
            if (target.empty()) continue;
            if (!SaveArtwork(target, *Paper, asFolder)) {
                std::fprintf(stderr, "Cannot save the artwork %s: %s\n", target.c_str(),
                             FileIOManager.LastErrorMsg.c_str());
                return 1;
            }
            std::printf("artwork saved: %s\n", CurrentArtworkFile.FFilenameWithFullPath.c_str());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lw_replay: %s\n", e.what());
        return 1;
    }
}
