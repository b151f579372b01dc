// Stroke frames and the stroke file's text form: line forms, the reader's carried-over working
// frame, the coordinate order of old files, the written range, round trips and decimal commas.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "uCp1252.h"
#include "uErrors.h"
#include "uStrokeFrame.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Takes the position as x, y, z, although a written 's' line gives X, Z, Y: Pose(1.5, 0.25, -2,
// ...) prints 1.5, -2, 0.25. Keep the two orders apart when adding cases.
TStrokeFrame Pose(float x, float y, float z, float pitch, float roll, float turn, float pressure) {
    TStrokeFrame f;
    f.Command = 's';
    f.BrushPost.Pos = {x, y, z};
    f.BrushPost.Pitch = pitch;
    f.BrushPost.Roll = roll;
    f.BrushPost.Turn = turn;
    f.BrushPost.Pressure = pressure;
    return f;
}

// Goes through AddCommand on a throwaway list, so the frame gets its Params and ParamCount the way
// frames in a real list do. It is returned by value because the list dies here.
TStrokeFrame Command(char c, std::vector<float> params) {
    TStrokeFrameList l;
    l.AddCommand(c, params);
    return l[0];
}

// Splits at CR LF only, so a lone LF stays inside its line. Text after the last CR LF is not
// returned but fails the expectation below; an empty file passes with no lines.
std::vector<std::string> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    size_t start = 0;
    // i has no starting value, but the condition assigns it before anything reads it. Stepping by
    // 2 skips both the CR and the LF.
    for (size_t i; (i = s.find("\r\n", start)) != std::string::npos; start = i + 2)
        lines.push_back(s.substr(start, i - start));
    EXPECT_EQ(start, s.size()) << "every line ends in CR LF";
    return lines;
}

// Creates the folder but not the file. All tests here share that folder, so a name used by two of
// them would be the same file, and "missing.QST" must stay unwritten.
fs::path TempFile(const std::string& name) {
    const fs::path dir = test::TempHome() / "strokeframes";
    fs::create_directories(dir);
    return dir / name;
}

// The expected strings pin the columns: the letter, a space, then each number with five decimals,
// right-aligned to nine characters and followed by a space. 1234.5 needs ten characters and pushes
// the line wider instead of being cut. A letter without numbers has no trailing space.
TEST(StrokeFrame, LineFormsByLetter) {
    TSpineConfig spine;
    // Six nodes of five numbers make the 30 numbers of a 'b' line. The first number is the node's
    // index, so swapped nodes would show; the digit built from '0' + i below works because i stays
    // under 10.
    for (int i = 0; i < 6; ++i)
        spine.Data[size_t(i)] = {float(i), -0.5f, 0.25f, 1.0f / 3.0f, 100.0f};
    TStrokeFrame b;
    b.Command = 'b';
    b.SpineConfig = spine;
    std::string bLine = "b ";
    for (int i = 0; i < 6; ++i)
        bLine += std::string("  ") + char('0' + i) + ".00000  -0.50000   0.25000   0.33333 100.00000 ";

    // An 'l' line holds whole numbers, rounded (127.6 gives 128), and only the first four: the
    // fifth, 77, is dropped. An 'L' line has as many numbers as the frame was given, two or three.
    struct Case {
        TStrokeFrame Frame;
        std::string Line;
    } cases[] = {
        {Command('B', {12}), "B  12.00000 "},
        {Command('w', {0.6f}), "w   0.60000 "},
        {Command('e', {2}), "e   2.00000 "},
        {Command('P', {100, 0}), "P 100.00000   0.00000 "},
        {Command('p', {-0.0123456f, 1234.5f}), "p  -0.01235 1234.50000 "},
        {Command('P', {0, 100}), "P   0.00000 100.00000 "},
        {Command('a', {3, -0.25f}), "a   3.00000  -0.25000 "},
        {Command('L', {1, 0}), "L   1.00000   0.00000 "},
        {Command('L', {0, 2, 0}), "L   0.00000   2.00000   0.00000 "},
        {Command('S', {}), "S"},
        {Command('u', {}), "u"},
        {Command('c', {}), "c"},
        {Command('l', {1, 255, 127.6f, 0}), "l 1 255 128 0 "},
        {Command('l', {1, 10, 20, 30, 77}), "l 1 10 20 30 "},
        // X, then Z, then Y.
        {Pose(1.5f, 0.25f, -2, 30, -5, 0, 0.5f),
         "s   1.50000  -2.00000   0.25000  30.00000  -5.00000   0.00000   0.50000 "},
        {b, bLine},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Frame.AsString(), c.Line) << c.Frame.Command;
}

// The exact float comparisons hold because each number here has at most five decimals, the
// precision of the text. A value such as 0.123456 would come back as 0.12346 and fail.
TEST(StrokeFrame, WrittenLinesReadBackToTheSameLettersAndNumbers) {
    TStrokeFrameList list;
    list.Add(Pose(0.1f, 0.2f, 0.3f, 25, 5, 0, 0));
    list.AddCommand('P', {100, 0});
    list.AddCommand('p', {0.5f, -0.25f});
    list.AddCommand('p', {0.125f, 0});
    list.AddCommand('P', {0, 100});
    list.AddCommand('S', {});
    list.AddCommand('l', {0, 1, 2, 3});
    list.AddCommand('L', {0, 1, 2});
    list.Add(Pose(-1, 0.05f, 2, 10, 0, 45, 0.75f));
    std::vector<std::string> lines;
    // The end index is included. The five header lines written first begin with '#', so the reader
    // makes no frames of them and the counts can match.
    WriteStrokeFrames(list, 0, list.Count() - 1, "now", lines);
    TStrokeFrameList back;
    back.LoadfromStringList(lines, false);
    ASSERT_EQ(back.Count(), list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(back[i].Command, list[i].Command) << i;
        // An 'l' frame is compared over five numbers although its line holds four. The reader
        // fills in 255 for the fifth, so the frame that AddCommand built from four numbers must
        // hold 255 as well.
        const int n = list[i].Command == 'l' ? 5 : list[i].ParamCount;
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(back[i].Params[size_t(k)], list[i].Params[size_t(k)]) << i << " " << k;
        // Compared for command frames too, so AddCommand has to carry the pose of the frame before
        // it, as the reader does.
        EXPECT_EQ(back[i].BrushPost, list[i].BrushPost) << i;
    }
    EXPECT_EQ(back[6].Params[4], 255.0f) << "a written colour-loading frame reads alpha 255";
    EXPECT_EQ(back[7].ParamCount, 3) << "the layer frame keeps its third number";
}

// The reader keeps one working frame, changes only what a line supplies and appends a copy. Params
// are shared between letters, so a number read for 'l' can turn up in a later 'B'. The order of
// these lines therefore matters: inserting one can change the values expected further down.
TEST(StrokeFrame, ReadingCarriesTheWorkingFrame) {
    const std::vector<std::string> lines = {
        "# Lumiwash Stroke File v0.6",
        "s 1 2 3 10 20 30 0.5 ",
        "B  12.00000 ",    // carries the pose before it
        "s 9 9 9",         // too few numbers: keeps the pose
        "   u     ",       // a bare letter, indented
        "u 1 2",           // the numbers after a bare letter are ignored
        "z 5",             // no frame letter
        "#  comment",      // no frame
        "",                // no frame
        "l 2 10 20 30",    // alpha 255
        "l 2 10 20 30 40", // alpha 40
        "l 7 1",           // wrong count: keeps every number
        "B abc",           // a malformed number leaves the field
        "w 0,25",          // a decimal comma reads alike
        "  s   4   5\t6  7 8 9   0  ",
        "s nan inf 1 2 3 4 5", // non-finite numbers are not read
        "L 0 1",               // two numbers
        "L 0 1 2",             // three numbers
        "B",                   // nothing to read: carries 12
    };
    TStrokeFrameList l;
    l.LoadfromStringList(lines, false);
    // Nineteen lines less four without a frame: the header, "z 5", the comment and the empty line.
    ASSERT_EQ(l.Count(), 15);
    const std::string letters = [&] {
        std::string s;
        for (int i = 0; i < l.Count(); ++i)
            s += l[i].Command;
        return s;
    }();
    EXPECT_EQ(letters, "sBsuulllBwssLLB");
    // The line "1 2 3" is X, Z, Y, hence the position {1, 3, 2}.
    const TBrushPost first{{1, 3, 2}, 10, 20, 30, 0.5f};
    EXPECT_EQ(l[0].BrushPost, first);
    EXPECT_EQ(l[1].BrushPost, first) << "a command frame carries the last pose";
    EXPECT_EQ(l[1].Params[0], 12.0f);
    EXPECT_EQ(l[2].BrushPost, first) << "a pose line of three numbers keeps the pose";
    EXPECT_EQ(l[5].Params[4], 255.0f);
    EXPECT_EQ(l[6].Params[4], 40.0f);
    EXPECT_EQ(l[7].Params[0], 2.0f);
    EXPECT_EQ(l[7].Params[4], 40.0f);
    EXPECT_EQ(l[8].Params[0], 2.0f) << "B abc keeps the number last read into p0";
    EXPECT_EQ(l[9].Params[0], 0.25f);
    const TBrushPost second{{4, 6, 5}, 7, 8, 9, 0};
    EXPECT_EQ(l[10].BrushPost, second);
    // With all seven numbers present the pose is taken field by field: X and Z keep 4 and 5 from
    // the frame before, while Y becomes 1. A line with too few numbers, like "s 9 9 9", changes
    // nothing.
    EXPECT_EQ(l[11].BrushPost.Pos, (TVector3f{4, 1, 5})) << "nan and inf leave X and Z";
    EXPECT_EQ(l[12].ParamCount, 2);
    EXPECT_EQ(l[13].ParamCount, 3);
    EXPECT_EQ(l[13].Params[2], 2.0f);
    EXPECT_EQ(l[14].Params[0], 0.0f) << "the last number read into p0 was L's 0";
    // Up and down follow the pressure, 0.5 against 0. The 'B' frame carries pressure 0.5 and is
    // still not down, so the letter counts too.
    EXPECT_TRUE(l[0].IsDown());
    EXPECT_TRUE(l[10].IsUp());
    EXPECT_FALSE(l[1].IsDown());
}

TEST(StrokeFrame, TheListSaysWhenALineCouldNotBeRead) {
    // Whole lines (headers, comments and blank lines among them) read as true; each damaged line
    // makes the answer false, while the reader still takes what it can.
    const std::vector<std::string> whole = {"# Lumiwash Stroke File v0.6",
                                            "",
                                            "s 1 2 3 4 5 6 0.5",
                                            "B 12",
                                            "u",
                                            "u 1 2",
                                            "l 2 10 20 30",
                                            "L 0 1 2",
                                            "w 0,25"};
    TStrokeFrameList l;
    EXPECT_TRUE(l.LoadfromStringList(whole, false));
    struct Case {
        const char* Why;
        std::string Line;
    } const damaged[] = {
        {"unknown letter", "z 5"},  {"too few pose numbers", "s 9 9 9"}, {"no number", "B"},
        {"not a number", "B abc"},  {"non-finite", "s nan 1 2 3 4 5 6"}, {"l of two", "l 7 1"},
        {"short spine", "b 1 2 3"}, {"beyond a float", "B 1e39"},
    };
    // The damaged line comes last, after lines that alone read as true, so the false can only come
    // from it. An answer of false does not mean that no frame was added: "B" and "B abc" still
    // give one.
    for (const Case& c : damaged) {
        std::vector<std::string> lines = whole;
        lines.push_back(c.Line);
        EXPECT_FALSE(l.LoadfromStringList(lines, false)) << c.Why;
        EXPECT_GE(l.Count(), 7) << c.Why; // the whole lines' seven frames are read all the same
    }
}

TEST(StrokeFrame, OddLinesNeverBreakTheReader) {
    std::string many = "s";
    for (int i = 0; i < 500; ++i)
        many += " 1";
    std::string bTooFew = "b";
    for (int i = 0; i < 29; ++i)
        bTooFew += " 9";
    // The length 4 is needed for the line with the zero byte, since a string built from the bare
    // literal would end after "B". The 'b' line has 29 numbers, one short of the 30 a spine takes.
    const std::vector<std::string> lines = {
        "s 1 2 3 4 5 6 0.5",
        many,                         // a pose from the first seven numbers
        bTooFew,                      // too few numbers: the spine stays
        std::string(100000, 'Z'),     // no frame letter
        "B " + std::string(200, '7'), // a number too long to be one: not read
        "B 1e39",                     // beyond a float: not read
        "B 12abc",                    // not wholly a number: not read
        std::string("B\0 3", 4),      // a control character separates
        "\t\tw\t0.5\t",               // tabs
        "\xC3\xA9 1",                 // a non-ASCII first character: no frame
        "l 1 2 3 4 5 6 7",            // too many numbers for l: none read
    };
    TStrokeFrameList l;
    l.LoadfromStringList(lines, false);
    std::string letters;
    for (int i = 0; i < l.Count(); ++i)
        letters += l[i].Command;
    EXPECT_EQ(letters, "ssbBBBBwl");
    EXPECT_EQ(l[1].BrushPost.Pos, TVector3f(1, 1, 1));
    EXPECT_EQ(l[2].SpineConfig.Data[0].BendAngle, 0.0f);
    // Nothing before these frames sets the first parameter, so 0 shows that no part of the number
    // was taken. Reading "12abc" as far as it goes would leave 12 here.
    for (int i = 3; i <= 5; ++i)
        EXPECT_EQ(l[i].Params[0], 0.0f) << i;
    EXPECT_EQ(l[6].Params[0], 3.0f);
    EXPECT_EQ(l[7].Params[0], 0.5f);
    EXPECT_EQ(l[8].Params[0], 0.5f) << "carried from the w line";
}

// The ending alone does not decide: "v10.4" also ends in 0.4 and is not old, nor is "v0.4" without
// the program's name in front. An empty first line means the newer order.
TEST(StrokeFrame, OldFilesHoldThePoseAsXYZ) {
    struct Case {
        const char* FirstLine;
        bool Old;
    } cases[] = {
        {"# Lumiwash Stroke File v0.4", true},
        {"# Lumiwash Stroke File v0.3", true},
        {"# Lumiwash Stroke File v0.6", false},
        {"# Lumiwash Stroke File v0.4 ", true}, // the last four characters hold "0.4"
        {"# Lumiwash Stroke File v10.4", false},
        {"# Stroke File v0.4", false},
        {"s 1 2 3 4 5 6 7 ", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSavedInOldXYZFormat(c.FirstLine), c.Old) << c.FirstLine;

    // The same seven numbers are read under each header, so only the places of 2 and 3 can differ:
    // Y, Z in an old file, Z, Y otherwise.
    for (const char* header : {"# Lumiwash Stroke File v0.4", "# Lumiwash Stroke File v0.6", ""}) {
        const fs::path p = TempFile("order.qst");
        std::ofstream(p, std::ios::binary) << header << "\r\ns 1 2 3 4 5 6 7 \r\n";
        std::ifstream in(p);
        std::string first;
        std::getline(in, first);
        // getline splits at LF and leaves the CR, which is dropped so that the check sees the bare
        // header. With the empty header this leaves an empty string.
        if (!first.empty() && first.back() == '\r') first.pop_back();
        TStrokeFrameList l;
        ASSERT_TRUE(l.LoadFromFile(p, IsSavedInOldXYZFormat(first)));
        ASSERT_EQ(l.Count(), 1);
        const bool old = std::string(header).find("0.4") != std::string::npos;
        EXPECT_EQ(l[0].BrushPost.Pos, old ? TVector3f(1, 2, 3) : TVector3f(1, 3, 2)) << header;
    }
}

TEST(StrokeFrame, TheWrittenRangeStartsOneFrameEarlierAboveOne) {
    TStrokeFrameList list;
    // Each frame carries its own index as its number, so a written line tells which frame it came
    // from.
    for (int i = 0; i < 10; ++i)
        list.AddCommand('B', {float(i)});
    struct Case {
        // Start and End are both included. Start 5 with End 7 writes frames 4 to 7, four lines;
        // Start 1 stays at 1, so 1 to 3 gives three.
        int Start, End;
        int FirstWritten, Count;
    } cases[] = {{0, 9, 0, 10}, {1, 3, 1, 3}, {2, 3, 1, 3}, {5, 7, 4, 4}, {9, 9, 8, 2}};
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        WriteStrokeFrames(list, c.Start, c.End, "t", lines);
        // Five header lines come before the frames, so lines[5] is the first frame. The count is
        // asserted because a shorter result would make that access run past the end.
        ASSERT_EQ(int(lines.size()), 5 + c.Count) << c.Start;
        EXPECT_EQ(lines[5], Command('B', {float(c.FirstWritten)}).AsString()) << c.Start;
    }
    std::vector<std::string> lines;
    WriteStrokeFrames(list, 0, 0, "12/12/26 10:00:00", lines);
    const std::vector<std::string> header = {"# Lumiwash Stroke File v0.6",
                                             "# Record time: 12/12/26 10:00:00",
                                             "# Format:", "# Stroke \"s\" [x y z Pitch Roll Turn Pressure]",
                                             "# Color Loading \"l\" [Node# R G B]"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), header);
}

// Compares text, not frames: 0.123456 is written as 0.12346 and read back as that, so the frames
// differ while a second writing gives the same characters. Rounding happens once and must not
// drift with each save.
TEST(StrokeFrame, WriteReadWriteIsByteIdenticalButTheTimeLine) {
    TStrokeFrameList list;
    list.AddCommand('T', {2});
    list.AddCommand('w', {0.6f});
    list.AddCommand('l', {0, 12, 34, 56});
    list.Add(Pose(0.123456f, 0.3f, -1.987654f, 25, 5, -3, 0));
    list.Add(Pose(0.2f, 0.1f, -1.9f, 25, 5, -3, 0.654321f));
    TStrokeFrame b;
    b.Command = 'b';
    b.SpineConfig.Data[3].TurnAngle = 0.0001234f;
    list.Add(b);
    list.AddCommand('L', {0, 1, 2});
    list.AddCommand('u', {});
    std::vector<std::string> lines;
    WriteStrokeFrames(list, 0, list.Count() - 1, "first", lines);
    const fs::path a = TempFile("a.QST"), c = TempFile("c.QST");
    WriteTextFileLines(a, lines);
    TStrokeFrameList back;
    ASSERT_TRUE(back.LoadFromFile(a, false));
    std::vector<std::string> again;
    WriteStrokeFrames(back, 0, back.Count() - 1, "second", again);
    WriteTextFileLines(c, again);
    std::vector<std::string> x = Read(a), y = Read(c);
    ASSERT_EQ(x.size(), y.size());
    EXPECT_NE(x[1], y[1]);
    x.erase(x.begin() + 1);
    y.erase(y.begin() + 1);
    EXPECT_EQ(x, y);
}

TEST(StrokeFrame, FilesHoldFullStopsUnderACommaLocaleAndReadAlike) {
    // A German locale built into the test's own folder.
    const fs::path locales = test::TempHome() / "locales";
    fs::create_directories(locales);
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // A failing exit code alone does not skip the test, because the locale may exist all the same,
    // built despite warnings or left from an earlier run.
    if (std::system(cmd.c_str()) != 0 && !fs::exists(locales / "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale can be built here";
    // The C library looks for locales under LOCPATH, so it has to be set before setlocale is
    // called.
    setenv("LOCPATH", locales.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Makes sure the comma is really in force; without it the rest would pass and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    TStrokeFrameList list;
    list.AddCommand('w', {0.5f});
    list.Add(Pose(1.25f, 0.5f, -0.75f, 25, 0, 0, 0.5f));
    std::vector<std::string> lines;
    WriteStrokeFrames(list, 0, 1, "t", lines);
    EXPECT_EQ(lines[5], "w   0.50000 ");
    EXPECT_EQ(lines[6], "s   1.25000  -0.75000   0.50000  25.00000   0.00000   0.00000   0.50000 ");
    TStrokeFrameList back, commas;
    back.LoadfromStringList(lines, false);
    commas.LoadfromStringList({"w 0,5", "s 1,25 -0,75 0,5 25 0 0 0,5"}, false);
    // The locale belongs to the whole process, so it is put back before the assertions below,
    // which leave the test at once when they fail and would hand the comma to later tests.
    std::setlocale(LC_ALL, "C.UTF-8");
    unsetenv("LOCPATH");
    ASSERT_EQ(back.Count(), 2);
    ASSERT_EQ(commas.Count(), 2);
    for (const TStrokeFrameList* l : {&back, &commas}) {
        EXPECT_EQ((*l)[0].Params[0], 0.5f);
        EXPECT_EQ((*l)[1].BrushPost, list[1].BrushPost);
    }
}

TEST(StrokeFrame, FilesAndTheirEncodings) {
    // A missing file: false, the list as it was.
    TStrokeFrameList l;
    // One frame to lose: a failed load must leave it in place, which an empty list could not show.
    l.AddCommand('B', {3});
    EXPECT_FALSE(l.LoadFromFile(TempFile("missing.QST"), false));
    EXPECT_EQ(l.Count(), 1);
    // A folder where the file should be: false as well.
    fs::create_directories(TempFile("folder.QST"));
    // On Linux a folder can be opened as a stream and only the reading fails, so a successful open
    // is not enough for the loader.
    EXPECT_FALSE(l.LoadFromFile(TempFile("folder.QST"), false));
    EXPECT_EQ(l.Count(), 1);

    // UTF-16 with a byte-order mark, LF line ends; UTF-8 with one.
    const fs::path u16 = TempFile("u16.QST");
    {
        // Little-endian: the mark FF FE, then each ASCII character followed by a zero byte. The
        // block closes the stream, so the file is complete before it is loaded.
        std::ofstream o(u16, std::ios::binary);
        o << '\xFF' << '\xFE';
        for (char ch : std::string("# Lumiwash Stroke File v0.6\nB 7\nu\n"))
            o << ch << '\0';
    }
    ASSERT_TRUE(l.LoadFromFile(u16, false));
    // Two frames, not three: a successful load replaces the frame the list held.
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0].Params[0], 7.0f);
    const fs::path u8 = TempFile("u8.QST");
    // The literal is split after the mark because "\xBFB" would be read as one longer hex escape.
    // The last line, "S", has no line end and must still give a frame.
    std::ofstream(u8, std::ios::binary) << "\xEF\xBB\xBF"
                                        << "B 9\r\nS";
    ASSERT_TRUE(l.LoadFromFile(u8, false));
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0].Params[0], 9.0f);
    EXPECT_EQ(l[1].Command, 'S');
    // Windows-1252 text comes back as UTF-8.
    const fs::path ansi = TempFile("ansi.QST");
    std::ofstream(ansi, std::ios::binary) << "# caf\xE9 \x80\r\n";
    EXPECT_EQ(ReadTextFileLines(ansi), std::vector<std::string>{"# caf\xC3\xA9 \xE2\x82\xAC"});
    // Every byte of the upper half reads as the program's one code page says (0x84..0x8E were one
    // character off).
    std::string high;
    // An int counter, since a char could never reach 0x100 and the loop would not end.
    for (int b = 0x80; b < 0x100; ++b)
        high += static_cast<char>(b);
    std::ofstream(ansi, std::ios::binary | std::ios::trunc) << "# " << high << "\r\n";
    // Ties the reader to Cp1252ToUtf8 and would also pass if both were wrong alike; the three
    // characters spelled out below check the result independently.
    EXPECT_EQ(ReadTextFileLines(ansi), std::vector<std::string>{"# " + Cp1252ToUtf8(high)});
    std::ofstream(ansi, std::ios::binary | std::ios::trunc) << "# \x8A\x84\x8E\r\n";
    EXPECT_EQ(ReadTextFileLines(ansi), std::vector<std::string>{"# Š„Ž"});

    // A file over the bound is refused whole, in words that name it and the bound: one that says its
    // size, one that grows while it is read, a device without an end.
    const auto refusal = [](const fs::path& f, uintmax_t bound) {
        // Gives the message of the refusal, or "read" when nothing was thrown, so a missing
        // refusal fails as a plain text mismatch.
        try {
            ReadTextFileLines(f, bound);
        } catch (const ELumiwash& e) {
            return std::string(e.what());
        }
        return std::string("read");
    };
    // 998 letters plus CR LF are exactly 1000 bytes: a bound of 1000 lets the file through and 999
    // refuses it, so the bound itself is allowed.
    std::ofstream(ansi, std::ios::binary | std::ios::trunc) << std::string(998, 'u') << "\r\n";
    EXPECT_EQ(ReadTextFileLines(ansi, 1000).size(), 1u);
    EXPECT_EQ(refusal(ansi, 999), ansi.string() + " is larger than 999 bytes, more than a stroke file holds: it is not read.");
    const fs::path huge = TempFile("huge.QST");
    std::ofstream(huge, std::ios::binary | std::ios::trunc) << "B 4\r\n";
    // Stretches the file to one byte over the bound without writing the content here. The message
    // gives this bound in MiB, the small ones in bytes.
    fs::resize_file(huge, kMaxStrokeTextBytes + 1);
    EXPECT_EQ(refusal(huge, kMaxStrokeTextBytes), huge.string() + " is larger than 64 MiB, more than a stroke file holds: it is not read.");
    fs::remove(huge);
    // Reading until the end would never return here, so the reader has to count what it has read
    // and stop past the bound.
    EXPECT_NE(refusal("/dev/zero", 1000).find("is larger than 1000 bytes"), std::string::npos);
}

} // namespace
} // namespace lw
