// The stroke recorder without an engine: hover skipping, stroke edges and searches, playback over a
// range with its events, stepping on a manual clock, trims, loading and saving through a scripted
// prompter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "uClock.h"
#include "uConsole.h"
#include "uPrompter.h"
#include "uStrokeRecorder.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

TStrokeFrame Pose(float pressure, float x = 0) {
    TStrokeFrame f;
    f.Command = 's';
    f.BrushPost.Pos = {x, 0.5f, 0};
    f.BrushPost.Pressure = pressure;
    return f;
}

// Loads frames given as letters: 'd' a touching pose, 'h' a hovering pose, others command letters.
void Load(TStrokeRecorder& r, const std::string& frames) {
    r.StrokeFrameList.Clear();
    for (size_t i = 0; i < frames.size(); ++i) {
        const char c = frames[i];
        if (c == 'd' || c == 'h')
            r.StrokeFrameList.Add(Pose(c == 'd' ? 0.5f : 0.0f, float(i)));
        else {
            const std::vector<float> numbers = {float(i), 1, 2, 3};
            const int n = c == 'l' ? 4 : std::max(StrokeCommandNumberCount(c), 0);
            r.StrokeFrameList.AddCommand(c, numbers.data(), n);
        }
    }
    r.SelectAll();
    r.State = srLoadedIdle;
}

// Every event of the recorder as a letter: D down, U up, P pose (p without physics), K spine,
// C<letter><count> command, E end of playback, R rewind, F buffer change.
struct TEventLog {
    std::string Text;
    void Attach(TStrokeRecorder& r) {
        r.OnApplyBrushPost = [this](const TBrushPost& p, bool physics) {
            Text += (physics ? "P" : "p") + std::to_string(int(p.Pos.x)) + " ";
        };
        r.OnApplyBrushConfig = [this](const TSpineConfig&) { Text += "K "; };
        r.OnPerformCommand = [this](char c, const std::vector<float>& p) {
            Text += std::string("C") + c + std::to_string(p.size()) + " ";
        };
        r.OnBrushDown = [this](TStrokeRecorder&) { Text += "D "; };
        r.OnBrushUp = [this](TStrokeRecorder&) { Text += "U "; };
        r.OnPlaybackEnd = [this](TStrokeRecorder&) { Text += "E "; };
        r.OnRewind = [this](TStrokeRecorder&) { Text += "R "; };
        r.OnBufferChange = [this](TStrokeRecorder&) { Text += "F "; };
    }
};

TEST(StrokeRecorder, HoverSkippingKeepsTheLiftAndTheLastHoverFrame) {
    struct Case {
        std::vector<float> Pressures;
        std::string Stored; // the x of every stored frame
    } cases[] = {
        // Started while hovering: the first hover frame, then the last before the touch.
        {{0, 0, 0, 0, 0.5f, 0.5f}, "0 3 4 5 "},
        // A lift, hovering, a touch again.
        {{0.5f, 0, 0, 0, 0.5f}, "0 1 3 4 "},
        // A single hover frame between two touches is stored twice.
        {{0.5f, 0, 0.5f}, "0 1 1 2 "},
        // Hovering to the end: only the lift frame.
        {{0.5f, 0, 0, 0}, "0 1 "},
    };
    for (const Case& c : cases) {
        TStrokeRecorder r;
        r.StartRecording();
        for (size_t i = 0; i < c.Pressures.size(); ++i)
            r.RecordPost(Pose(c.Pressures[i], float(i)));
        std::string stored;
        for (int i = 0; i < r.GetFrameCount(); ++i)
            stored += std::to_string(int(r.StrokeFrameList[i].BrushPost.Pos.x)) + " ";
        EXPECT_EQ(stored, c.Stored);
        EXPECT_EQ(r.StrokeFrameIndex, r.GetFrameCount());
        EXPECT_TRUE(r.NeedPromptSave);
    }
}

TEST(StrokeRecorder, RecordingOnlyWhileRecording) {
    TStrokeRecorder r;
    r.RecordPost(Pose(0.5f));
    r.RecordCommand('B', {3});
    EXPECT_EQ(r.GetFrameCount(), 0);
    EXPECT_FALSE(r.NeedPromptSave);
    r.StartRecording();
    r.RecordPost(Pose(0.5f, 7));
    r.RecordCommand('B', {3});
    r.RecordCommand('l', {0, 1, 2, 3});
    r.StopRecording();
    r.RecordCommand('u', {});
    EXPECT_EQ(r.State, srNotLoaded);
    EXPECT_EQ(r.StrokeFrameIndex, 0);
    ASSERT_EQ(r.GetFrameCount(), 3) << "the frames stay after stopping";
    EXPECT_EQ(r.StrokeFrameList[1].BrushPost.Pos.x, 7.0f) << "a command frame carries the last pose";
    EXPECT_EQ(r.StrokeFrameList[2].Params[4], 255.0f) << "a recorded colour-loading frame has alpha 255";
    // Starting again clears the frames.
    r.StartRecording();
    EXPECT_EQ(r.GetFrameCount(), 0);
}

TEST(StrokeRecorder, StartingStateInItsFixedOrder) {
    TStrokeRecorder r;
    r.StartHost.BrushProfileIndex = [] { return 4; };
    r.StartHost.MasterWetness = [] { return 0.6f; };
    r.StartHost.ColorProfileIndex = [] { return 2; };
    r.StartHost.BrushSize = [] { return 5; };
    r.StartHost.EraserControl = [] { return 1; };
    r.StartHost.WetAreaLock = [] { return 2; };
    r.StartHost.ColorLoadingNodes = [] { return std::vector<std::array<float, 3>>{{1, 2, 3}, {4, 5, 6}}; };
    r.StartHost.ColorAdjustments = [] { return std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}; };
    r.RecordStartingState(); // not recording: nothing
    EXPECT_EQ(r.GetFrameCount(), 0);
    r.StartRecording();
    r.RecordStartingState();
    std::vector<std::string> lines;
    for (int i = 0; i < r.GetFrameCount(); ++i)
        lines.push_back(r.StrokeFrameList[i].AsString());
    const std::vector<std::string> expected = {"T   4.00000 ",
                                               "w   0.60000 ",
                                               "C   2.00000 ",
                                               "B   5.00000 ",
                                               "e   1.00000 ",
                                               "k   2.00000 ",
                                               "l 0 1 2 3 ",
                                               "l 1 4 5 6 ",
                                               "a   0.00000   0.10000 ",
                                               "a   1.00000   0.20000 ",
                                               "a   2.00000   0.30000 ",
                                               "a   3.00000   0.40000 "};
    EXPECT_EQ(lines, expected);
    // Getters that are not there leave their frames out.
    TStrokeRecorder partial;
    partial.StartHost.BrushSize = [] { return 9; };
    partial.StartRecording();
    partial.RecordStartingState();
    ASSERT_EQ(partial.GetFrameCount(), 1);
    EXPECT_EQ(partial.StrokeFrameList[0].Command, 'B');
}

TEST(StrokeRecorder, StrokeEdgesAndSearches) {
    TStrokeRecorder r;
    EXPECT_FALSE(r.IsStrokeStartAt(0)) << "empty list";
    Load(r, "bdd");
    EXPECT_TRUE(r.IsStrokeStartAt(1)) << "a spine frame then a touching pose";
    Load(r, "hbd");
    EXPECT_FALSE(r.IsStrokeStartAt(2)) << "the pose before the spine frame decides nothing";
    Load(r, "dd");
    EXPECT_TRUE(r.IsStrokeStartAt(0));
    //       0123456789
    Load(r, "hhdddhhddh");
    std::string starts, ends;
    for (int i = 0; i < 12; ++i) {
        starts += r.IsStrokeStartAt(i) ? '1' : '0';
        ends += r.IsStrokeEndAt(i) ? '1' : '0';
    }
    EXPECT_EQ(starts, "001000010000");
    EXPECT_EQ(ends, "000001000111") << "beyond the end: the last frame decides";
    EXPECT_EQ(r.FindNextStrokeStart(0), 2);
    EXPECT_EQ(r.FindNextStrokeStart(2), 7);
    EXPECT_EQ(r.FindNextStrokeStart(7), 9) << "up to the last frame";
    EXPECT_EQ(r.FindNextStrokeEnd(0), 5);
    EXPECT_EQ(r.FindPrevStrokeStart(9), 7);
    EXPECT_EQ(r.FindPrevStrokeStart(7), 2);
    EXPECT_EQ(r.FindPrevStrokeStart(2), 0);
    EXPECT_EQ(r.FindPrevStrokeEnd(9), 5);
    EXPECT_EQ(r.FindPrevStrokeEnd(5), 0);
}

TEST(StrokeRecorder, PlayingARangeRewindsPerformsAndStopsPastItsEnd) {
    TStrokeRecorder r;
    TEventLog log;
    log.Attach(r);
    //       0         1         2
    //       0123456789012345678901234
    Load(r, "hhhhhhhhhhhddhhhhhhhhhhhhh");
    r.SetSelectBeginIndex(10);
    r.SetSelectEndIndex(20);
    r.StrokeFrameIndex = 23;
    r.PlayLoadedStrokes();
    EXPECT_EQ(r.StrokeFrameIndex, 10) << "at or past the end: rewound first";
    int frames = 0;
    while (r.IsPlaying() && frames < 100) {
        r.ProgressPlaying();
        ++frames;
    }
    EXPECT_EQ(frames, 11);
    // The end's handlers see the last frame's index (the window rewinds there); it is not stepped on.
    EXPECT_EQ(r.StrokeFrameIndex, 20);
    EXPECT_EQ(r.State, srLoadedIdle);
    EXPECT_EQ(log.Text, "R P10 P11 D P12 P13 U P14 P15 P16 P17 P18 P19 P20 E ");
    r.PlayLoadedStrokes();
    EXPECT_EQ(r.StrokeFrameIndex, 10) << "the next play rewinds again";

    // From a position below the range start playback starts there.
    r.StopPlaying(true);
    r.StrokeFrameIndex = 4;
    log.Text.clear();
    r.PlayLoadedStrokes();
    r.ProgressPlaying();
    EXPECT_EQ(log.Text, "P4 ");
}

TEST(StrokeRecorder, PerformingAFrameByLetter) {
    TStrokeRecorder r;
    TEventLog log;
    log.Attach(r);
    Load(r, "dblfikmBLuSPh");
    r.StrokeFrameList.AddCommand('L', {0, 1, 2}); // a layer frame with a third number
    r.SelectAll();
    for (int i = 0; i < r.GetFrameCount(); ++i) {
        r.StrokeFrameIndex = i;
        r.PlayOneStep(); // not playing: no physics, no edges
    }
    EXPECT_EQ(log.Text, "p0 K Cl5 Cf1 Ci1 Ck1 Cm1 CB2 CL2 Cu2 CS2 CP2 p12 CL3 E ");
    // The one-step action performs without moving the position.
    EXPECT_EQ(r.StrokeFrameIndex, r.GetFrameCount() - 1);
}

TEST(StrokeRecorder, APositionBeyondTheFramesPerformsNothingSaysSoAndEndsPlayback) {
    TConsole console;
    console.InDebugMode = true;
    Console = &console;
    TStrokeRecorder r;
    TEventLog log;
    log.Attach(r);
    Load(r, "hdh");
    r.State = srPlaying;
    r.SetSelectEndIndex(10);
    r.StrokeFrameIndex = 5;
    r.PlayOneStep();
    Console = nullptr;
    // Nothing is performed, and playback ends instead of playing nothing for ever.
    EXPECT_EQ(log.Text, "E ");
    EXPECT_EQ(r.State, srLoadedIdle);
    ASSERT_FALSE(console.Lines().empty());
    EXPECT_EQ(console.Lines().back().Text, "StrokeFrameList.Count 3 < StrokeFrameIndex 5!");

    // An empty list (the selection ending at -1) and frames removed while playing end on the next frame.
    for (const std::string frames : {"", "hdhdh"}) {
        Load(r, frames);
        log.Text.clear();
        r.PlayLoadedStrokes();
        if (!frames.empty()) {
            r.ProgressPlaying();
            r.TrimEndAt(1);
        }
        int calls = 0;
        while (r.IsPlaying() && calls < 10) {
            r.ProgressPlaying();
            ++calls;
        }
        EXPECT_FALSE(r.IsPlaying()) << frames;
        EXPECT_LE(calls, 1) << frames;
    }
}

// A stroke file's poses that are not numbers or lie absurdly far off the paper are skipped (they
// would stretch the brush from its last pose across the paper), with one console line a playback;
// every other frame plays as usual, and a skipped start or end frame never leaves the brush down.
TEST(StrokeRecorder, PosesThatAreNotNumbersOrFarOffAreSkippedWithOneLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct TCase {
        const char* Frames;
        std::vector<std::pair<int, float>> Bad; // frame, x (an infinity goes to the pressure)
        const char* Played;
        int Lines;
    } cases[] = {
        {"hhddddh", {{3, nan}, {4, inf}, {5, 1e6f}}, "P0 P1 P2 D P6 U E ", 2},
        {"hhddddh", {{4, -1e6f}}, "P0 P1 P2 D P3 P5 P6 U E ", 2},
        {"hhddddh", {{2, 1e6f}}, "P0 P1 P3 D P4 P5 P6 U E ", 2},      // the start waits for a played frame
        {"hhddhhh", {{4, -1e6f}}, "P0 P1 P2 D P3 U P5 P6 E ", 2},      // a skipped end still lifts
        {"hhddhh", {{2, nan}, {3, 1e6f}}, "P0 P1 P4 P5 E ", 2},        // never down, so never up
        {"hhddddh", {{3, 999.0f}}, "P0 P1 P2 D P999 P4 P5 P6 U E ", 0}, // off the paper, but played
    };
    for (const TCase& c : cases) {
        TConsole console;
        Console = &console;
        TStrokeRecorder r;
        TEventLog log;
        log.Attach(r);
        Load(r, c.Frames);
        for (const auto& [frame, x] : c.Bad) {
            if (std::isinf(x))
                r.StrokeFrameList[frame].BrushPost.Pressure = x;
            else
                r.StrokeFrameList[frame].BrushPost.Pos.x = x;
        }
        for (int pass = 0; pass < 2; ++pass) {
            log.Text.clear();
            r.PlayLoadedStrokes();
            for (int i = 0; i < 20 && r.IsPlaying(); ++i)
                r.ProgressPlaying();
            // The second playback starts from the end, so it rewinds first.
            EXPECT_EQ(log.Text, std::string(pass ? "R " : "") + c.Played) << c.Frames << " pass " << pass;
        }
        Console = nullptr;
        int lines = 0;
        for (const auto& l : console.Lines())
            lines += l.Text.find("far off the paper") != std::string::npos;
        EXPECT_EQ(lines, c.Lines) << c.Frames << ": one line for each playback";
    }
}

TEST(StrokeRecorder, GotoFrameAndTrims) {
    TStrokeRecorder r;
    TEventLog log;
    log.Attach(r);
    Load(r, "hhddhh");
    r.GotoFrame(2, false);
    EXPECT_EQ(log.Text, "p2 ") << "moving the position without physics never starts a stroke";
    log.Text.clear();
    r.GotoFrame(2, true);
    EXPECT_EQ(log.Text, "P2 D ");
    log.Text.clear();
    r.GotoFrame(9, true);
    EXPECT_EQ(log.Text, "");
    EXPECT_EQ(r.StrokeFrameIndex, 9);

    // Trimming the front applies the new first frame with physics: a touching pose starts a stroke.
    log.Text.clear();
    r.TrimFrontAt(2);
    EXPECT_EQ(log.Text, "P2 D F ");
    EXPECT_EQ(r.GetFrameCount(), 4);
    EXPECT_EQ(r.SelectBeginIndex(), 0);
    EXPECT_EQ(r.SelectEndIndex(), 3);

    Load(r, "hdddhh");
    log.Text.clear();
    r.TrimRange(1, 2);
    EXPECT_EQ(log.Text, "P3 F ") << "frame 1 is now the old frame 3 (touching after touching: no start)";
    EXPECT_EQ(r.GetFrameCount(), 4);
    log.Text.clear();
    r.TrimRange(3, 2);
    EXPECT_EQ(log.Text, "") << "a reversed range trims nothing";
    r.TrimEndAt(2);
    EXPECT_EQ(log.Text, "F ");
    EXPECT_EQ(r.GetFrameCount(), 2);
}

TEST(StrokeRecorder, SteppingWaitsOnTheClockAfterEveryFrame) {
    TManualClock clock;
    TScopedClock scoped(clock);
    TStrokeRecorder r;
    TEventLog log;
    log.Attach(r);
    Load(r, "hhhh");
    r.Stepping = true;
    r.PlayLoadedStrokes();
    r.ProgressPlaying();
    r.ProgressPlaying();
    clock.Advance(749);
    r.ProgressPlaying();
    EXPECT_EQ(log.Text, "P0 ");
    clock.Advance(1);
    r.ProgressPlaying();
    r.ProgressPlaying();
    EXPECT_EQ(log.Text, "P0 P1 ");
    EXPECT_EQ(r.StrokeFrameIndex, 2);
}

TEST(StrokeRecorder, AnErrorWhilePlayingStopsPlayback) {
    TStrokeRecorder r;
    Load(r, "hhhh");
    r.OnApplyBrushPost = [](const TBrushPost&, bool) { throw std::runtime_error("no brush"); };
    r.PlayLoadedStrokes();
    r.ProgressPlaying();
    EXPECT_EQ(r.State, srLoadedIdle);
}

TEST(StrokeRecorder, CopyPutsTheSelectionsLinesOnTheClipboard) {
    TStrokeRecorder r;
    std::string clip = "untouched";
    r.Host.CopyTextToClipboard = [&clip](const std::string& t) { clip = t; };
    r.CopySelectionToClipboard();
    EXPECT_EQ(clip, "untouched") << "no frames: no selection";
    Load(r, "BSu");
    r.SetSelectBeginIndex(2);
    r.SetSelectEndIndex(2);
    r.CopySelectionToClipboard();
    const std::string body = "S\r\nu\r\n"; // from 2, the frame before it comes along
    ASSERT_GE(clip.size(), body.size());
    EXPECT_EQ(clip.substr(clip.size() - body.size()), body);
    EXPECT_EQ(clip.rfind("# Lumiwash Stroke File v0.6\r\n", 0), 0u);
}

// ---------------------------------------------------------------------------------------------------
// Files

class Prompts : public TScriptedPrompter {
public:
    TFileDialogRequest LastSave, LastOpen;
    int ChosenFilterIndex = 1;
    TFileDialogResult SaveFileDialog(const TFileDialogRequest& r) override {
        LastSave = r;
        TFileDialogResult res = TScriptedPrompter::SaveFileDialog(r);
        res.FilterIndex = ChosenFilterIndex;
        return res;
    }
    TFileDialogResult OpenFileDialog(const TFileDialogRequest& r) override {
        LastOpen = r;
        return TScriptedPrompter::OpenFileDialog(r);
    }
};

class StrokeRecorderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The automatic save name is in local time: pin the zone.
        setenv("TZ", "UTC", 1);
        tzset();
        dir = test::TempHome() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    std::string Text(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A recording of a few frames with a number that the file rounds.
    void Record(TStrokeRecorder& r) {
        r.StartRecording();
        r.RecordPost(Pose(0.0f, 1.123456f));
        r.RecordPost(Pose(0.5f, 2));
        r.RecordCommand('w', {0.3333333f});
        r.RecordPost(Pose(0.0f, 3));
        r.StopRecording();
    }

    fs::path dir;
    Prompts prompts;
    TScopedPrompter scoped{prompts};
    TManualClock clock{std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours{5}};
    TScopedClock scopedClock{clock};
};

TEST_F(StrokeRecorderFiles, LoadingAFileAndItsFailures) {
    TStrokeRecorder r;
    Load(r, "BSu");
    r.SetSelectBeginIndex(1);
    r.StrokeFileName = "old.QST";
    r.State = srPaused;
    fs::path lastUsed = "unchanged";
    r.Host.SetLastUsedStrokeFile = [&lastUsed](const fs::path& p) { lastUsed = p; };
    auto unchanged = [&] {
        EXPECT_EQ(r.GetFrameCount(), 3);
        EXPECT_EQ(r.State, srPaused);
        EXPECT_EQ(r.SelectBeginIndex(), 1);
        EXPECT_EQ(r.StrokeFileName, "old.QST");
        EXPECT_EQ(lastUsed, "unchanged");
    };
    // Missing: the box names the file.
    EXPECT_FALSE(r.LoadRecordingFromFile(dir / "none.QST"));
    ASSERT_EQ(prompts.Records().size(), 1u);
    EXPECT_EQ(prompts.Records()[0].Text, "Sorry, file not found: " + (dir / "none.QST").string());
    unchanged();
    // Unreadable (a folder), another extension, a painting-record file with nothing to read it.
    fs::create_directories(dir / "folder.QST");
    std::ofstream(dir / "notes.txt") << "B 5\r\n";
    std::ofstream(dir / "rec.QPT") << "PK";
    // Files with no frame: empty, only comments, only the header lines.
    std::ofstream(dir / "empty.QST");
    std::ofstream(dir / "comments.QST", std::ios::binary) << "# a note\r\n\r\n   # another\r\n";
    {
        TStrokeFrameList none;
        std::vector<std::string> header;
        WriteStrokeFrames(none, 0, -1, "today", header);
        WriteTextFileLines(dir / "header.QST", header);
    }
    const char* refused[] = {"folder.QST", "notes.txt", "rec.QPT", "empty.QST", "comments.QST", "header.QST"};
    for (const char* name : refused) {
        const size_t before = prompts.Records().size();
        EXPECT_FALSE(r.LoadRecordingFromFile(dir / name)) << name;
        unchanged();
        // Each refusal is told in a box that names the file.
        ASSERT_EQ(prompts.Records().size(), before + 1) << name;
        EXPECT_NE(prompts.Records().back().Text.find((dir / name).string()), std::string::npos)
            << prompts.Records().back().Text;
        EXPECT_EQ(r.LastLoadError, prompts.Records().back().Text);
    }
    // A batch run keeps the reason without a box.
    r.QuietLoadErrors = true;
    const size_t boxes = prompts.Records().size();
    EXPECT_FALSE(r.LoadRecordingFromFile(dir / "header.QST"));
    EXPECT_EQ(prompts.Records().size(), boxes);
    EXPECT_NE(r.LastLoadError.find("header.QST"), std::string::npos);
    r.QuietLoadErrors = false;

    // A v0.4 file in lower-case extension.
    std::ofstream(dir / "old.qst", std::ios::binary)
        << "# Lumiwash Stroke File v0.4\r\ns 1 2 3 4 5 6 0.5\r\nB 3\r\n";
    r.NeedPromptSave = true;
    int changes = 0;
    r.OnBufferChange = [&changes](TStrokeRecorder&) { ++changes; };
    ASSERT_TRUE(r.LoadRecordingFromFile(dir / "old.qst"));
    EXPECT_EQ(r.GetFrameCount(), 2);
    EXPECT_EQ(r.StrokeFrameList[0].BrushPost.Pos, TVector3f(1, 2, 3));
    EXPECT_EQ(r.State, srLoadedIdle);
    EXPECT_EQ(r.StrokeFileName, "old.qst");
    EXPECT_EQ(lastUsed, dir / "old.qst");
    EXPECT_FALSE(r.NeedPromptSave);
    EXPECT_EQ(r.SelectBeginIndex(), 0);
    EXPECT_EQ(r.SelectEndIndex(), 1);
    EXPECT_EQ(changes, 1);

    // A painting-record file through its module.
    r.Host.LoadQPT = [](TStrokeRecorder& rec, const fs::path&) {
        rec.StrokeFrameList.LoadfromStringList({"u", "r", "u"}, false);
        return true;
    };
    ASSERT_TRUE(r.LoadRecordingFromFile(dir / "rec.QPT"));
    EXPECT_EQ(r.GetFrameCount(), 3);
    EXPECT_EQ(r.StrokeFileName, "rec.QPT");

    // Lines from the web command service; a damaged one leaves the recorder as it was.
    changes = 0;
    EXPECT_FALSE(r.LoadfromStringList({"s 1 2 3 4 5 6 0.5", "B four"}));
    EXPECT_EQ(r.GetFrameCount(), 3);
    EXPECT_EQ(r.StrokeFileName, "rec.QPT");
    EXPECT_EQ(changes, 0);
    // Lines with no frame are refused too.
    for (const std::vector<std::string>& none :
         {std::vector<std::string>{}, {"# Lumiwash Stroke File v0.6", "# Format:"}, {"", "  "}}) {
        EXPECT_FALSE(r.LoadfromStringList(none));
        EXPECT_FALSE(r.LastLoadError.empty());
        EXPECT_EQ(r.GetFrameCount(), 3);
    }
    EXPECT_TRUE(r.LoadfromStringList({"s 1 2 3 4 5 6 0.5", "B 4"}));
    EXPECT_EQ(r.StrokeFrameList[0].BrushPost.Pos, TVector3f(1, 3, 2));
    EXPECT_EQ(r.StrokeFileName, "");
    EXPECT_EQ(lastUsed, fs::path());
}

TEST_F(StrokeRecorderFiles, TheUsersLoadAsksInTheLastFilesFolder) {
    TStrokeRecorder r;
    std::ofstream(dir / "a.QST") << "B 5\r\n";
    fs::path last = dir / "previous.QST";
    r.State = srPlaying;
    EXPECT_FALSE(r.UserLoadStrokeRecordFromFile(last)) << "not while playing";
    EXPECT_TRUE(prompts.Records().empty());
    r.State = srLoadedIdle;
    prompts.PushFiles({dir / "a.QST"});
    ASSERT_TRUE(r.UserLoadStrokeRecordFromFile(last));
    EXPECT_EQ(prompts.LastOpen.Title, "Open Stroke File");
    EXPECT_EQ(prompts.LastOpen.Filter, "Lumiwash Stroke Files (*.QST; *.QPT)|*.QST;*.QPT");
    EXPECT_EQ(prompts.LastOpen.InitialDir, dir);
    EXPECT_EQ(r.GetFrameCount(), 1);
    EXPECT_EQ(last, dir / "a.QST");
}

TEST_F(StrokeRecorderFiles, SavingTheWholeRecordingReadsItBack) {
    TStrokeRecorder r;
    r.Host.BrushProfileName = [] { return std::string("Round"); };
    Record(r);
    ASSERT_TRUE(r.NeedPromptSave);
    // The automatic name is tested in the dialog's folder.
    std::ofstream(dir / "Rec20260304_050000 Round.QST") << "mine";
    std::ofstream(dir / "Rec20260304_050000 Round (0).QST") << "mine";
    fs::path name = dir / "last.QST";
    prompts.PushCancel();
    prompts.ChosenFilterIndex = 2;
    EXPECT_FALSE(r.SaveStrokeRecordToFile(name));
    EXPECT_EQ(prompts.LastSave.FileName, "Rec20260304_050000 Round (1)");
    EXPECT_EQ(prompts.LastSave.Title, "Save Strokes To File");
    EXPECT_EQ(prompts.LastSave.Filter,
              "Lumiwash Stroke Files (*.QST)|*.QST|Lumiwash Painting Files (*.QPT)|*.QPT");
    EXPECT_EQ(prompts.LastSave.DefaultExt, ".QST");
    EXPECT_TRUE(prompts.LastSave.OverwritePrompt);
    EXPECT_EQ(prompts.LastSave.InitialDir, dir);
    EXPECT_EQ(prompts.LastSave.FilterIndex, 1);
    EXPECT_EQ(r.LastFileFormatIndex(), 2) << "the file type is kept, cancelled or not";
    EXPECT_EQ(name, dir / "last.QST");

    prompts.ChosenFilterIndex = 1;
    prompts.PushFiles({dir / "take.qst"});
    ASSERT_TRUE(r.SaveStrokeRecordToFile(name));
    EXPECT_EQ(prompts.LastSave.FilterIndex, 2);
    EXPECT_EQ(name, dir / "take.qst");
    const std::string text = Text(dir / "take.qst");
    EXPECT_NE(text.find("\r\ns   1.12346   0.00000   0.50000"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nw   0.33333 \r\n"), std::string::npos) << text;
    EXPECT_FALSE(r.NeedPromptSave);
    // The hover frame before the first touch is stored twice (the first and the last hover frame).
    ASSERT_EQ(r.GetFrameCount(), 5);
    EXPECT_EQ(r.StrokeFrameList[0].BrushPost.Pos.x, 1.12346f) << "the frames are the ones read back";
    EXPECT_EQ(r.StrokeFrameList[3].Params[0], 0.33333f);

    // Another extension becomes .QST.
    prompts.PushFiles({dir / "other.txt"});
    ASSERT_TRUE(r.SaveStrokeRecordToFile(name));
    EXPECT_TRUE(fs::exists(dir / "other.QST"));
    EXPECT_FALSE(fs::exists(dir / "other.txt"));
}

TEST_F(StrokeRecorderFiles, SavingASelectionKeepsTheFramesInMemory) {
    TStrokeRecorder r;
    Record(r);
    fs::path name;
    prompts.PushFiles({dir / "sel.QST"});
    ASSERT_TRUE(r.SaveStrokeRecordToFile(name, 3, 4, true));
    EXPECT_TRUE(r.NeedPromptSave);
    EXPECT_EQ(r.StrokeFrameList[0].BrushPost.Pos.x, 1.123456f);
    std::vector<std::string> lines = ReadTextFileLines(dir / "sel.QST");
    ASSERT_EQ(lines.size(), 5u + 3u) << "from frame 3 the file starts at frame 2";
    EXPECT_EQ(lines[5].substr(0, 12), "s   2.00000 ");
}

TEST_F(StrokeRecorderFiles, AFailedSaveKeepsTheOldFile) {
    TStrokeRecorder r;
    Record(r);
    // The target is a folder: nothing can be written there.
    fs::create_directories(dir / "busy.QST");
    std::ofstream(dir / "busy.QST" / "inside") << "keep";
    fs::path name = dir / "x.QST";
    prompts.PushFiles({dir / "busy.QST"});
    EXPECT_FALSE(r.SaveStrokeRecordToFile(name));
    EXPECT_EQ(Text(dir / "busy.QST" / "inside"), "keep");
    EXPECT_EQ(name, dir / "x.QST");
    EXPECT_TRUE(r.NeedPromptSave);
    EXPECT_EQ(r.StrokeFrameList[0].BrushPost.Pos.x, 1.123456f) << "no read-back after a failure";
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir))
        left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"busy.QST"}) << "no temporary file is left";
}

TEST_F(StrokeRecorderFiles, SavingAsAPaintingRecordStagesTheStrokeFileAway) {
    TStrokeRecorder r;
    Record(r);
    // A file of the user's beside the target, named as the stroke file used to be.
    std::ofstream(dir / "paint.QST") << "the user's own";
    fs::path staged;
    std::string stagedText;
    r.Host.SaveQPT = [&](const fs::path& qst, const fs::path& qpt) {
        staged = qst;
        stagedText = Text(qst);
        std::ofstream(qpt) << "archive";
        return true;
    };
    fs::path name;
    prompts.PushFiles({dir / "paint.QPT"});
    ASSERT_TRUE(r.SaveStrokeRecordToFile(name));
    EXPECT_EQ(staged.filename(), "paint.QST") << "the stroke file inside carries the archive's name";
    EXPECT_NE(staged.parent_path(), dir);
    EXPECT_FALSE(fs::exists(staged.parent_path())) << "the staging folder is removed";
    EXPECT_EQ(stagedText.rfind("# Lumiwash Stroke File v0.6\r\n", 0), 0u);
    EXPECT_EQ(Text(dir / "paint.QST"), "the user's own");
    EXPECT_EQ(Text(dir / "paint.QPT"), "archive");
    EXPECT_EQ(name, dir / "paint.QPT");
    EXPECT_FALSE(r.NeedPromptSave);
    EXPECT_EQ(r.StrokeFrameList[0].BrushPost.Pos.x, 1.12346f);

    // Without the module, or when it fails: false, the frames unsaved.
    Record(r);
    r.Host.SaveQPT = [](const fs::path&, const fs::path&) { return false; };
    prompts.PushFiles({dir / "paint2.QPT"});
    EXPECT_FALSE(r.SaveStrokeRecordToFile(name));
    r.Host.SaveQPT = nullptr;
    prompts.PushFiles({dir / "paint3.QPT"});
    EXPECT_FALSE(r.SaveStrokeRecordToFile(name));
    EXPECT_TRUE(r.NeedPromptSave);
    EXPECT_FALSE(fs::exists(dir / "paint2.QST"));
    EXPECT_FALSE(fs::exists(dir / "paint3.QST"));
}

} // namespace
} // namespace lw

namespace lw {
namespace {

TEST(StrokeRecorderFileKinds, StrokeAndPaintingRecordExtensionsInAnyCase) {
    for (const char* yes : {".QST", ".qst", ".Qpt", "QPT", "qst"})
        EXPECT_TRUE(IsStrokeFileExt(yes)) << yes;
    for (const char* no : {"", ".", ".QAW", ".QSTX", ".txt", "QS"})
        EXPECT_FALSE(IsStrokeFileExt(no)) << no;
}

} // namespace
} // namespace lw
