/*
 * Drives the usage log through whole sessions on a hand-set clock, then through its error
 * questions with scripted answers. The session tests write or seed an INI-style log in the test
 * home, let SessionStart read it back, and compare counts, totals and the previous session's data.
 * The error tests go through the static TUsageLog::ErrorMessage, so the fixture must first point
 * the global ModUserData at its own object. ErrorCount, SupportPageOffered, AverageFPS and Console
 * are globals as well, and the tests reset them so that one test does not colour the next.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "uClock.h"
#include "uConsole.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uUsageLog.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {
// A log left by an earlier run would raise the session count, so it is deleted first; removing a
// file that is not there is no error.
fs::path FreshLog(const char* name) {
    fs::path p = test::TempHome() / name;
    fs::remove(p);
    return p;
}

// One run: start, count, end after `seconds`.
void RunSession(const fs::path& log, TManualClock& clock, int seconds, int strokes) {
    TUsageLog u(log);
    u.SessionStart();
    for (int i = 0; i < strokes; ++i)
        u.LogStrokeCount();
    // The clock counts milliseconds. Widening before the multiplication keeps long sessions from
    // overflowing an int.
    clock.Advance(int64_t(seconds) * 1000);
    u.SessionEnd();
}

// The prompter is declared before the scope that refers to it, so it is built first and destroyed
// last.
struct ErrorPathFixture : ::testing::Test {
    void SetUp() override {
        // The third error asks a different question, so a count carried over from another test
        // would change which boxes appear.
        ErrorCount = 0;
        SupportPageOffered = false;
        mod = std::make_unique<TModUserData>(FreshLog("ErrUsage.log"));
        ModUserData = mod.get();
    }
    // Runs before the fixture's members are destroyed, so the global never points at a dead
    // object.
    void TearDown() override { ModUserData = nullptr; }
    std::vector<std::string> Asked() const {
        std::vector<std::string> r;
        for (auto& rec : prompter.Records())
            r.push_back(rec.Text);
        return r;
    }
    TScriptedPrompter prompter;
    TScopedPrompter scope{prompter};
    std::unique_ptr<TModUserData> mod;
};
} // namespace

TEST(UsageLog, SessionsRoundTripAndCount) {
    TManualClock clock;
    TScopedClock scoped(clock);
    auto log = FreshLog("Usage.log");
    {
        TUsageLog first(log);
        first.SessionStart();
        EXPECT_EQ(first.FSessionCount, 1);
        EXPECT_TRUE(first.IsNewUser());
        clock.Advance(90'000);
        first.SessionEnd();
    }
    TIniFile ini(log);
    // The section of session 1 has no Stroke key because no stroke was counted.
    EXPECT_EQ(ini.ReadSection("1"),
              (std::vector<std::string>{"Time", "Start", "AvgFPS", "AvgFPS.Str", "AvgFPS.Idl"}));
    // No frame rate was fed in, and that is stored as -1. The read default is 0, so -1 can only
    // come from the file.
    EXPECT_EQ(ini.ReadInteger("1", "AvgFPS", 0), -1);
    EXPECT_EQ(ini.ReadInteger("1", "Time", 0), 90);

    // The flag marks a stroking sample: 60 goes to Stroking, 30 to Idle, and the overall average
    // is (60 + 30) / 2 = 45.
    AverageFPS = {};
    AverageFPS.UpdateNewValue(60, true);
    AverageFPS.UpdateNewValue(30, false);
    RunSession(log, clock, 30, 2);
    AverageFPS = {};

    TUsageLog third(log);
    third.SessionStart();
    EXPECT_EQ(third.FSessionCount, 3);
    EXPECT_FALSE(third.IsNewUser());
    EXPECT_EQ(third.LastSessionData.FSessionNumber, 2);
    EXPECT_EQ(third.LastSessionData.FStrokeCount, 2);
    EXPECT_EQ(third.LastSessionData.FSessionTime, 30);
    EXPECT_EQ(third.LastSessionData.FAvgFPS.Overall, 45);
    EXPECT_EQ(third.LastSessionData.FAvgFPS.Stroking, 60);
    EXPECT_EQ(third.LastSessionData.FAvgFPS.Idle, 30);
    EXPECT_EQ(third.LastSessionData.FStartTime, third.LastSessionData.FStartTime);
    // The clock has not moved since session 2 ended, so its start lies exactly its length, 30
    // seconds, before now.
    EXPECT_EQ(SessionStartText(third.LastSessionData.FStartTime),
              SessionStartText(clock.WallNow() - std::chrono::seconds(30)));
    // The two finished sessions give 90 + 30 = 120 seconds, and 120 / 2 = 60. The third has just
    // started and adds nothing.
    EXPECT_EQ(third.FTotalSessionTime, 120u);
    EXPECT_EQ(third.FAvgSessionTime, 60);
}

TEST(UsageLog, OlderFileWithoutAveragesIsRebuiltFromSessions) {
    auto log = FreshLog("Old.log");
    // Main holds a count but no totals, so they are summed from the sections: 60 + 120 + 180 =
    // 360, and 360 / 3 = 120.
    std::ofstream(log) << "[Main]\nSessionCount=3\n[1]\nTime=60\n[2]\nTime=120\n[3]\nTime=180\nStroke=4\n";
    TUsageLog u(log);
    u.SessionStart();
    EXPECT_EQ(u.FTotalSessionTime, 360u);
    EXPECT_EQ(u.FAvgSessionTime, 120);
    EXPECT_EQ(u.LastSessionData.FStrokeCount, 4);
    EXPECT_EQ(u.CurSessionData.FSessionNumber, 4);

    // A missing or garbled file reads as a first run.
    auto bad = FreshLog("Bad.log");
    std::ofstream(bad) << "garbage\n[Main]\nSessionCount=abc\n";
    TUsageLog b(bad);
    b.SessionStart();
    EXPECT_EQ(b.FSessionCount, 1);
    EXPECT_EQ(b.FAvgSessionTime, 0);
}

// Counts out of range start a fresh count; a count the file cannot back with sections costs only
// the sections it has. Each start must finish and give a countable next session.
TEST(UsageLog, OutOfRangeCountsStartNormally) {
    // At 2147483647 the next session number would overflow, so counting restarts at 1; one below
    // that still works and reaches the maximum. In that case the total is 60: the section named 02
    // and the negative time add nothing. A negative average makes the stored total of 100 give way
    // to the sections' own 5 + 6 = 11.
    const struct {
        const char* Text;
        int32_t Count;  // FSessionCount after SessionStart
        uint32_t Total; // FTotalSessionTime
    } cases[] = {
        {"[Main]\nSessionCount=2147483647\n[1]\nTime=60\n", 1, 0},
        {"[Main]\nSessionCount=-5\nAvgSessionTime=3\nTotalSessionTime=9\n", 1, 9},
        {"[Main]\nSessionCount=99999999999\n", 1, 0},
        {"[Main]\nSessionCount=2147483646\n[1]\nTime=60\n[02]\nTime=1000\n[7]\nTime=-40\n", 2147483647, 60},
        {"[Main]\nSessionCount=1\n[1]\nTime=-60\nStroke=-3\n", 2, 0},
        {"[Main]\nSessionCount=2\nAvgSessionTime=-7\nTotalSessionTime=100\n[1]\nTime=5\n[2]\nTime=6\n", 3,
         11},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Text);
        auto log = FreshLog("Range.log");
        std::ofstream(log) << c.Text;
        TUsageLog u(log);
        u.SessionStart();
        EXPECT_EQ(u.FSessionCount, c.Count);
        EXPECT_EQ(u.CurSessionData.FSessionNumber, c.Count);
        EXPECT_EQ(u.FTotalSessionTime, c.Total);
        EXPECT_GE(u.FAvgSessionTime, 0);
        EXPECT_GE(u.LastSessionData.FSessionTime, 0);
        EXPECT_GE(u.LastSessionData.FStrokeCount, 0);
        u.SessionEnd();
        // Read while the log object is still alive, so SessionEnd itself must have put the count
        // on disk.
        TIniFile written(log);
        EXPECT_EQ(written.ReadInteger("Main", "SessionCount", -1), c.Count);
    }
}

TEST(UsageLog, ReportBarAndLines) {
    TSessionData s;
    s.FSessionNumber = 250;
    s.FSessionTime = 59;
    s.FStrokeCount = 3;
    std::vector<std::string> lines;
    s.Report(lines);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Session = 250");
    // The bar has one mark per five sessions, which would be 50 for session 250, but it stops at
    // 20.
    EXPECT_EQ(lines[1], std::string(20, '|'));
    EXPECT_EQ(lines[2], "Time   = 59s (59s)");
    EXPECT_EQ(lines[3], "Stroke = 3");
    EXPECT_EQ(lines[8], "AvgFPS = -1   Str: -1   Idl: -1");
    lines.clear();
    s.FSessionNumber = 12; // 2.4 rounds to 2
    s.Report(lines);
    EXPECT_EQ(lines[1], "||");
}

TEST_F(ErrorPathFixture, ThirdErrorAsksToQuitAndQuitComesAfterTheQuestions) {
    bool quit = false;
    std::vector<std::string> order;
    mod->UsageLog.OnQuitApp = [&] {
        quit = true;
        order.push_back("quit");
    };
    // An empty handler is enough to make the support page question appear; unbound, it would be
    // left out and the scripted answers would no longer line up.
    mod->UsageLog.OnOpenURL = [](const std::string&) {};
    prompter.PushResult(mrOk); // 1: error box
    prompter.PushResult(mrNo); // send report?
    prompter.PushResult(mrNo); // support page?
    TUsageLog::ErrorMessage("first");
    prompter.PushResult(mrOk);
    prompter.PushResult(mrNo);
    prompter.PushResult(mrNo);
    TUsageLog::ErrorMessage("second");
    // Two errors with three boxes apiece, and no quit question yet.
    EXPECT_EQ(Asked().size(), 6u);
    for (auto& a : Asked())
        EXPECT_NE(a, "Too many errors occurred. Quit app?");
    prompter.Clear();

    // On the third error the quit question comes before the error box, so its answer must be
    // queued first.
    prompter.PushResult(mrYes); // quit?
    prompter.PushResult(mrOk);  // error box
    prompter.PushResult(mrYes); // send report?
    prompter.PushResult(mrNo);  // support page?
    TUsageLog::ErrorMessage("third", "a tip");
    // The tip follows the message after a blank line in the box, but the message log below records
    // "third" without it.
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Too many errors occurred. Quit app?", "third\r\n\r\na tip",
                                                 "Send error report?",
                                                 "Visit the Support webpage for possible solution?"}));
    EXPECT_TRUE(quit);
    EXPECT_TRUE(mod->UsageLog.FSendErrorReport);
    auto& log = mod->UsageLog.FMessageLog;
    EXPECT_EQ(
        log, (std::vector<std::string>{"first", "User chose to NOT visit support page.", "second",
                                       "User chose to NOT visit support page.", "Too many error. User quits.",
                                       "third", "User chose to NOT visit support page."}));
}

// The support page is offered only while something can open it: unbound, Yes would do nothing.
TEST_F(ErrorPathFixture, TheSupportPageIsOfferedOnlyWhileItCanBeOpened) {
    prompter.PushResult(mrOk); // error box
    prompter.PushResult(mrNo); // send report?
    TUsageLog::ErrorMessage("Error in saving artwork: disk full");
    EXPECT_EQ(Asked(),
              (std::vector<std::string>{"Error in saving artwork: disk full", "Send error report?"}));

    std::vector<std::string> opened;
    mod->UsageLog.OnOpenURL = [&](const std::string& url) { opened.push_back(url); };
    prompter.Clear();
    prompter.PushResult(mrOk);
    prompter.PushResult(mrNo);  // send report?
    prompter.PushResult(mrYes); // support page?
    TUsageLog::ErrorMessage("again");
    EXPECT_EQ(Asked(), (std::vector<std::string>{"again", "Send error report?",
                                                 "Visit the Support webpage for possible solution?"}));
    EXPECT_EQ(opened, (std::vector<std::string>{TUsageLog::SupportPageURL}));
}

// Enter (the box's default) sends no report: sending is the user's active choice.
TEST_F(ErrorPathFixture, TheReportQuestionDefaultsToNo) {
    // No answers are scripted, so the boxes return their defaults.
    TUsageLog::ErrorMessage("a fault");
    ASSERT_GE(prompter.Records().size(), 2u);
    EXPECT_EQ(prompter.Records()[1].Text, "Send error report?");
    EXPECT_FALSE(mod->UsageLog.FSendErrorReport);
}

TEST_F(ErrorPathFixture, DriverDialogReplacesTheBoxAndSuppressesTheSupportQuestion) {
    mod->UsageLog.OnDriverUpdateDialog = [] { return true; };
    prompter.PushResult(mrNo); // send report?
    // The handler returned true, so the error box is dropped and a single answer is enough.
    TUsageLog::ErrorMessage("Access violation in atioglxx.dll");
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Send error report?"}));
    EXPECT_EQ(mod->UsageLog.FMessageLog.back(), "User chose to visit AMD driver page.");
}

TEST_F(ErrorPathFixture, QuitReportIsCapturedWhileRunningAndNothingIsAskedWhileQuitting) {
    TConsole console;
    Console = &console;
    console.Display("a console line");
    std::vector<std::string> sent;
    // The title is put in front of the lines, so sent[0] is the title and sent[1] the first
    // console line.
    mod->OnSendMail = [&](const std::string& title, const std::vector<std::string>& lines, const fs::path&) {
        sent = lines;
        sent.insert(sent.begin(), title);
        return true;
    };
    EXPECT_FALSE(mod->DoOnQuit()); // nobody agreed

    prompter.PushResult(mrOk);
    prompter.PushResult(mrYes); // send report
    prompter.PushResult(mrNo);
    TUsageLog::ErrorMessage("boom", "", true);
    EXPECT_EQ(console.MemoLastLine(), "@@boom");

    // The quit path begins: the console stops, errors raised now ask nothing more.
    bool quitting = true;
    mod->UsageLog.IsAppQuitting = [&] { return quitting; };
    // The console must already hold "@@boom" by now, since the report sent on quitting is checked
    // for it.
    console.NowQuitting = true;
    prompter.Clear();
    TUsageLog::ErrorMessage("during quit");
    EXPECT_EQ(Asked(), (std::vector<std::string>{"during quit"})); // the error box only

    // The Yes given to the earlier error still counts: quitting asks nothing new, yet the report
    // is sent.
    EXPECT_TRUE(mod->DoOnQuit());
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "Error Report");
    EXPECT_EQ(sent[1], "a console line");
    EXPECT_NE(std::find(sent.begin(), sent.end(), "@@boom"), sent.end());
    // The console is a local object, so the global must let go of it before the test returns.
    Console = nullptr;
}
