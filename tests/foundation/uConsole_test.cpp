/*
 * Drives a TConsole through its public calls and compares the lines it holds afterwards. Display
 * and the value forms write to the log directly, while DisplayThreadSafe only queues a line until
 * DrainBuffer moves it into the log. The later tests put load on that path: eight writers against
 * one draining thread, then far more lines and bytes than the log may keep. Solver tables have a
 * list of their own, apart from the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "uConsole.h"

using namespace lw;

namespace {
// The nodes keep their default values, which the solver table test expects to print as zeros.
TConsoleSpine SpineOf(size_t n) {
    TConsoleSpine s;
    s.Nodes.resize(n);
    return s;
}
} // namespace

TEST(Console, DuplicateFlagReplacesAnIdenticalLastLineButNotAStampedOne) {
    TConsole c;
    c.Display("same", 1, true);
    c.Display("same", 1, true);
    ASSERT_EQ(c.Lines().size(), 1u);
    EXPECT_EQ(c.Lines()[0], (TConsoleLine{"same", 0xFF0000}));

    // With time stamps the two lines differ, so both stay.
    TConsole t;
    int tick = 0;
    // The clock moves on 1 ms at each reading, so two displays in a row get different stamps.
    t.SetNowSource(
        [&] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1000 + tick++)); });
    t.SetTimeStamped(true);
    t.Display("same", 1, true);
    t.Display("same", 1, true);
    ASSERT_EQ(t.Lines().size(), 2u);
    EXPECT_NE(t.Lines()[0].Text, t.Lines()[1].Text);
    EXPECT_EQ(t.Lines()[0].Text.size(), std::string("[hh:nn:ss.zzz] same").size());
    // The first reading is 1000 ms, a whole second, hence ".000"; a reading taken before the first
    // Display would break this. Comparing just the last ten characters keeps the hour, and so the
    // time zone, out of the test.
    EXPECT_EQ(t.Lines()[0].Text.substr(t.Lines()[0].Text.size() - 10), ".000] same");
}

TEST(Console, ColourCodesAndOutOfRangeIsBlack) {
    const std::pair<uint8_t, uint32_t> cases[] = {{0, 0x000000}, {1, 0xFF0000}, {2, 0x008000},  {3, 0x0000FF},
                                                  {4, 0xC0C0C0}, {5, 0x808080}, {6, 0x00008B},  {7, 0x8B0000},
                                                  {8, 0x006400}, {9, 0x000000}, {255, 0x000000}};
    // The cast makes a failure print the code as a number; a uint8_t would print as a character.
    for (auto [code, rgb] : cases)
        EXPECT_EQ(ConsoleColor(code), rgb) << int(code);
}

TEST(Console, ValueFormsAndTheirDuplicateRules) {
    TConsole c;
    c.Display("FPS = 12 old");
    // The value forms compare by name and not by the whole line: "FPS = 12 old" gives way to "FPS
    // = 60", with 59.6 rounded. In the same way the second Alpha replaces the first, so eight
    // calls leave six lines.
    c.DisplayValueInt("FPS", 59.6f, true);
    c.DisplayValue("Flag", true);
    c.DisplayValue("Count", 7, 2);
    c.DisplayValue("Alpha", 0.5f);
    c.DisplayValue("Alpha", 0.25f, 0, true);
    c.DisplayVector("V", 1.0f, 2.5f, -3.0f);
    c.DisplayVector("R", 1, 2, 3, 4);
    EXPECT_EQ(c.LineTexts(),
              (std::vector<std::string>{"FPS = 60", "Flag = True", "Count = 7", "Alpha = 0.250",
                                        "V (1.00, 2.50, -3.00)", "R (1, 2, 3, 4)"}));
    // The third argument of DisplayValue is the colour code; 2 is this green.
    EXPECT_EQ(c.Lines()[2].Color, 0x008000u);
    EXPECT_EQ(c.Caption(), "Console [6]");
}

TEST(Console, DebugMessagesOnlyInDebugModeAndNothingWhileQuitting) {
    TConsole c;
    c.DebugMsg("hidden");
    c.DebugMsg_("hidden too");
    EXPECT_TRUE(c.Lines().empty());
    c.InDebugMode = true;
    c.DebugMsg_("shown", 3);
    // DebugMsg_ puts a rule of 35 dashes above its message, so one call adds two lines.
    EXPECT_EQ(c.LineTexts(), (std::vector<std::string>{std::string(35, '-'), "shown"}));

    c.DisplayThreadSafe("before quit");
    c.NowQuitting = true;
    c.DisplayThreadSafe("after quit");
    c.Display("after quit");
    c.DrainBuffer();
    c.Init(); // a new start resumes writing
    c.DrainBuffer();
    // The line queued before the flag was set is kept, while the two sent during quitting are lost
    // and not held back for later. Init leaves the log as it is: two debug lines and "before quit"
    // make three.
    EXPECT_EQ(c.MemoLastLine(), "before quit");
    EXPECT_EQ(c.Lines().size(), 3u);
}

TEST(Console, EventsBracketEachDisplay) {
    TConsole c;
    std::vector<std::string> seen;
    c.SetOnBeforeDisplay([&](TConsole* s) { seen.push_back("before " + std::to_string(s->Lines().size())); });
    c.SetOnAfterDisplay([&](TConsole* s) { seen.push_back("after " + std::to_string(s->Lines().size())); });
    c.Display("x");
    EXPECT_EQ(seen, (std::vector<std::string>{"before 0", "after 1"}));
}

TEST(Console, SolverTablesSkipTheLastTwoNodes) {
    TConsole c;
    c.DisplayOptData(SpineOf(2));
    // With two nodes no row is left, just the heading.
    EXPECT_EQ(c.OptDataLines(), (std::vector<std::string>{"Node  Bnd   Trn   LatA     LtDlt     RtDlt"}));
    auto s = SpineOf(3);
    s.Nodes[0].BendAngle = 3.14159265f / 2;
    s.Nodes[0].LtLatDelta = 0.125f;
    s.Nodes[0].VerticalForce = 1.5f;
    s.TouchSpread = 0.75f;
    c.DisplayOptData(s);
    // A heading and node 0, as nodes 1 and 2 are the last two. The second call replaced the first
    // table; appending would give three lines.
    ASSERT_EQ(c.OptDataLines().size(), 2u);
    // The bend angle is stored in radians and shown in degrees: pi / 2 gives 90.
    EXPECT_EQ(c.OptDataLines()[1], "     0     90      0      0      0.125      0.000");
    c.DisplayNormalForces(s);
    EXPECT_EQ(c.LineTexts(), (std::vector<std::string>{"Node  VForce  NForce TP.spine TP.left",
                                                       "     0    1.500    0.000    0.000    0.000",
                                                       "TouchSpread = 0.750"}));
}

TEST(Console, StatusSlotsAndString) {
    TConsole c;
    c.SlotDisplay(0, "zero");
    c.SlotDisplay(2, "FPS", 59.5f);
    c.SetCaptionText("Console");
    // Slot 1 was not set but still takes its separator, hence the two spaces after "zero".
    EXPECT_EQ(c.GetStatusString(), "zero  FPS:59.50 Console");
    EXPECT_EQ(c.StatusString, c.GetStatusString());
}

TEST(Console, EightThreadsEveryLineOnceAndInOrderPerThread) {
    TConsole c;
    // Within the log's bound, so that every line stays.
    constexpr int kThreads = 8, kLines = 600;
    // 8 * 600 is 4800 lines. Should the bound go below that, compiling stops here, instead of the
    // test failing later over lines the log dropped.
    static_assert(kThreads * kLines <= TConsole::kMaxLines);
    std::vector<std::thread> threads;
    std::atomic<bool> done{false};
    // The main thread drains while the writers run, as the buffer timer does.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&c, t] {
            // The writer has its own copy of t, since the outer loop goes on changing the variable
            // while the thread runs.
            for (int i = 0; i < kLines; ++i)
                c.DisplayThreadSafe(std::to_string(t) + ":" + std::to_string(i));
        });
    // Waiting for the writers happens on a thread of its own, which leaves this one free to drain.
    // The flag is set after the last join, so once it is seen nothing more is queued.
    std::thread joiner([&] {
        for (auto& th : threads)
            th.join();
        done = true;
    });
    while (!done)
        c.DrainBuffer();
    joiner.join();
    // Picks up lines queued after the loop's last drain.
    c.DrainBuffer();

    ASSERT_EQ(c.Lines().size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (auto& line : c.Lines()) {
        auto colon = line.Text.find(':');
        int t = std::stoi(line.Text.substr(0, colon));
        int i = std::stoi(line.Text.substr(colon + 1));
        // "3:17" must be the line that thread 3 is due to show next, so a lost, repeated or
        // swapped line fails here. How the threads interleave does not matter.
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines);
}

TEST(Console, TheHistoryIsBoundedInLinesAndBytesAndTheOldestGo) {
    // Lines: a day of one line a frame keeps the start's lines (the version line first) and the
    // newest lines, in order, with the count of those that went between them.
    TConsole c;
    int resets = 0;
    c.SetOnChange([&](TConsoleChange ch) { resets += ch == TConsoleChange::ccLinesReset; });
    c.WriteStartLine("2026.12.17");
    constexpr int kWritten = 60000;
    for (int i = 1; i < kWritten; ++i)
        c.Display("line " + std::to_string(i));
    ASSERT_LE(c.Lines().size(), TConsole::kMaxLines);
    // Lines are dropped a tenth of the bound at a time, so a full log never falls below nine
    // tenths.
    ASSERT_GE(c.Lines().size(), TConsole::kMaxLines * 9 / 10);
    EXPECT_EQ(c.Lines().front().Text.rfind("Lumiwash x64 (v.2026.12.17) - ", 0), 0u) << c.Lines().front().Text;
    const size_t head = TConsole::kHeadLines;
    for (size_t i = 1; i < head; ++i)
        EXPECT_EQ(c.Lines()[i].Text, "line " + std::to_string(i));
    EXPECT_EQ(c.Lines()[head].Text, "(" + std::to_string(c.DroppedLines()) + " older lines are no longer shown)");
    EXPECT_EQ(c.Lines().back().Text, "line " + std::to_string(kWritten - 1));
    EXPECT_EQ(c.Lines().size() - 1 + c.DroppedLines(), size_t(kWritten));
    // Index head is the notice and head + 1 has the notice before it, so the first pair of
    // numbered lines ends at head + 2.
    for (size_t i = head + 2; i < c.Lines().size(); ++i)
        ASSERT_EQ(std::stoi(c.Lines()[i].Text.substr(5)), std::stoi(c.Lines()[i - 1].Text.substr(5)) + 1);
    size_t counted = 0;
    for (const TConsoleLine& l : c.Lines())
        counted += l.Text.size();
    // TextBytes has to stay equal to a fresh count after lines were dropped and the notice
    // rewritten.
    EXPECT_EQ(counted, c.TextBytes());
    // The views rebuild once per tenth dropped, not at every line.
    EXPECT_LE(resets, kWritten / int(TConsole::kMaxLines / 10) + 1);

    // Bytes: long lines (2 KB datagrams quoted) are bounded by the text's size; a longer one is cut.
    TConsole b;
    const std::string kb2(2000, 'x');
    for (int i = 0; i < 5000; ++i)
        b.Display(kb2);
    // About a million characters in one line; the cut line, with its note, must still fit
    // kMaxLineBytes.
    b.Display(std::string(1 << 20, 'y'));
    size_t bytes = 0;
    for (const TConsoleLine& l : b.Lines()) {
        bytes += l.Text.size();
        ASSERT_LE(l.Text.size(), TConsole::kMaxLineBytes);
    }
    EXPECT_EQ(bytes, b.TextBytes());
    EXPECT_LE(bytes, TConsole::kMaxBytes);
    EXPECT_NE(b.Lines().back().Text.find("more bytes not shown"), std::string::npos);

    // Other threads' lines: at most one bound's worth waits for a tick; the rest are counted.
    TConsole t;
    // Nothing drains during the loop, so 5000 of the 20000 lines wait and the other 15000 are just
    // counted.
    for (int i = 0; i < 20000; ++i)
        t.DisplayThreadSafe("from a listener " + std::to_string(i));
    t.DrainBuffer();
    EXPECT_LE(t.Lines().size(), TConsole::kMaxLines);
    EXPECT_NE(t.Lines().back().Text.find("15000 more lines from other threads were not shown"),
              std::string::npos)
        << t.Lines().back().Text;
}
