// The command line: GNU-style options and the older words, what the program prints for --help,
// --version and a wrong option without a display, and the manual page and desktop entry that must
// say the same.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "AppRunner.h"
#include "TestSupport.h"
#include "uCommandLine.h"
#include "uFileAssociation.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using TWords = std::vector<std::string>;

TEST(CommandLine, OptionsOlderWordsAndFiles) {
    struct TCase {
        TWords Args;
        TCommandLine::TAction Action;
        bool Debug, Bench, Compat;
        std::string Colour;
        TWords Files;
    };
    const auto run = TCommandLine::caRun;
    const TCase cases[] = {
        {{}, run, false, false, false, "", {}},
        {{"--debug", "--bench", "--compat"}, run, true, true, true, "", {}},
        {{"-db"}, run, true, true, false, "", {}},
        // The words older desktop files and scripts pass.
        {{"debug", "BENCH", "-comp"}, run, true, true, true, "", {}},
        {{"/comp", "-TestIntel", "testsave"}, run, false, false, true, "", {}},
        // "debug" only counts first: later it is a file.
        {{"a.qaw", "debug"}, run, false, false, false, "", {"/work/a.qaw", "/work/debug"}},
        // Relative names are found where the program was started, before it changes folder.
        {{"../pics/b.qaw", "/abs/c.qaw"}, run, false, false, false, "", {"/pics/b.qaw", "/abs/c.qaw"}},
        {{"--", "-odd.qaw", "--help"}, run, false, false, false, "", {"/work/-odd.qaw", "/work/--help"}},
        {{"-"}, run, false, false, false, "", {"/work/-"}},
        // The colour in every spelling, upper case for the brush.
        {{"-c", "a0b1c2"}, run, false, false, false, "A0B1C2", {}},
        {{"-cA0B1C2"}, run, false, false, false, "A0B1C2", {}},
        {{"--colour=#a0b1c2"}, run, false, false, false, "A0B1C2", {}},
        {{"--color", "A0B1C2", "-d"}, run, true, false, false, "A0B1C2", {}},
        // Qt's own options stay for Qt, with their values.
        {{"-platform", "offscreen", "--style=Fusion", "-reverse", "x.qaw"},
         run,
         false,
         false,
         false,
         "",
         {"/work/x.qaw"}},
        {{"--help"}, TCommandLine::caHelp, false, false, false, "", {}},
        {{"-d", "-h", "--bogus"}, TCommandLine::caHelp, true, false, false, "", {}},
        {{"-V"}, TCommandLine::caVersion, false, false, false, "", {}},
        {{"--version", "x.qaw"}, TCommandLine::caVersion, false, false, false, "", {}},
    };
    for (const TCase& c : cases) {
        std::string name;
        for (const std::string& a : c.Args)
            name += "[" + a + "]";
        const TCommandLine r = ParseCommandLine(c.Args, "/work");
        EXPECT_EQ(r.Action, c.Action) << name << " " << r.Error;
        EXPECT_EQ(r.Debug, c.Debug) << name;
        EXPECT_EQ(r.Bench, c.Bench) << name;
        EXPECT_EQ(r.Compat, c.Compat) << name;
        EXPECT_EQ(r.Colour, c.Colour) << name;
        EXPECT_EQ(r.Files, c.Files) << name;
    }
    EXPECT_TRUE(ParseCommandLine({"/comp", "-TestIntel"}, "/").TestIntel);
    EXPECT_TRUE(ParseCommandLine({"testintel"}, "/").TestIntel);
    EXPECT_FALSE(ParseCommandLine({"-d"}, "/").TestIntel);
    // What the window and a running instance are handed: the colour, or else the files.
    EXPECT_EQ(ParseCommandLine({"-c", "0a0b0c"}, "/w").OpenParams(), (TWords{"-c", "0A0B0C"}));
    EXPECT_EQ(ParseCommandLine({"bench", "x.qaw"}, "/w").OpenParams(), (TWords{"/w/x.qaw"}));
}

TEST(CommandLine, WrongCommandLinesSayWhat) {
    const std::pair<TWords, std::string> cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-dx"}, "invalid option -- 'x'"},
        {{"--debug=1"}, "option '--debug' doesn't allow an argument"},
        {{"--help=me"}, "option '--help' doesn't allow an argument"},
        {{"-c"}, "option requires an argument -- 'c'"},
        {{"--colour"}, "option '--colour' requires an argument"},
        {{"-c", "12345"}, "invalid colour '12345' (six hexadecimal digits, RRGGBB)"},
        {{"--color=12345G"}, "invalid colour '12345G' (six hexadecimal digits, RRGGBB)"},
        {{"-platform"}, "option '-platform' requires an argument"},
        {{"-c", "112233", "x.qaw"}, "a colour and files to open cannot be given together"},
        // An error before --help is the answer, as with other programs.
        {{"--bogus", "--help"}, "unrecognized option '--bogus'"},
    };
    for (const auto& [args, error] : cases) {
        const TCommandLine r = ParseCommandLine(args, "/work");
        EXPECT_EQ(r.Action, TCommandLine::caError) << args[0];
        EXPECT_EQ(r.Error, error) << args[0];
    }
}

struct TProgramRun {
    int Status = -1;
    std::string Out, Err;
};

// Runs the built program with only these variables: no DISPLAY, no WAYLAND_DISPLAY, and the X11
// platform, so that a window or an application object that needs a display would fail the run.
TProgramRun RunWithoutDisplay(const TWords& args, const fs::path& home) {
    const fs::path out = home / "out", err = home / "err";
    TWords words{test::ProgramUnderTest().string()};
    words.insert(words.end(), args.begin(), args.end());
    TWords env{"PATH=/usr/bin:/bin",
               "HOME=" + home.string(),
               "XDG_DATA_HOME=" + (home / "data").string(),
               "XDG_RUNTIME_DIR=" + home.string(),
               "QT_QPA_PLATFORM=xcb",
               "LC_ALL=C"};
    std::vector<char*> argv, envp;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    TProgramRun r;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.Out = test::ReadFile(out);
    r.Err = test::ReadFile(err);
    return r;
}

// The long options a text lists: "--name" words that begin an option's line.
std::set<std::string> LongOptions(const std::string& text, const std::regex& line) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

TEST(CommandLine, ProgramAnswersWithoutADisplayAndTheManualAgrees) {
    const fs::path home = test::TempHome() / "command-line";
    fs::remove_all(home);
    fs::create_directories(home);

    const TProgramRun help = RunWithoutDisplay({"--help"}, home);
    EXPECT_EQ(help.Status, 0) << help.Err;
    EXPECT_EQ(help.Out.rfind("Usage: lumiwash [OPTION]... [ARTWORK]...\n", 0), 0u) << help.Out;
    EXPECT_EQ(help.Err, "");
    EXPECT_EQ(RunWithoutDisplay({"-h"}, home).Out, help.Out);

    const TProgramRun version = RunWithoutDisplay({"--version"}, home);
    EXPECT_EQ(version.Status, 0) << version.Err;
    EXPECT_TRUE(std::regex_match(version.Out,
                                 std::regex("Lumiwash [0-9.]+ \\(built [0-9]{4}\\.[0-9]{2}\\.[0-9]{2}\\)\n")))
        << version.Out;
    // Answering made none of the per-user folders.
    EXPECT_FALSE(fs::exists(home / "data"));

    // A start without a display ends at once, as a failed start, saying why.
    const TProgramRun start = RunWithoutDisplay({}, home);
    EXPECT_EQ(start.Status, 1) << start.Err;
    EXPECT_NE(start.Err.find("lumiwash: no display"), std::string::npos) << start.Err;
    EXPECT_FALSE(fs::exists(home / "data"));

    const TProgramRun wrong = RunWithoutDisplay({"--bogus"}, home);
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_EQ(wrong.Out, "");
    EXPECT_EQ(wrong.Err,
              "lumiwash: unrecognized option '--bogus'\nTry 'lumiwash --help' for more information.\n");

    // The manual page lists the options --help lists, no more and no fewer.
    const std::string manual = test::ReadFile(fs::path(LW_SOURCE_DIR) / "docs" / "lumiwash.1");
    ASSERT_FALSE(manual.empty());
    const auto inHelp = LongOptions(help.Out, std::regex(R"(\n  (?:-[a-zA-Z], |    )--([a-z]+))"));
    const auto inManual = LongOptions(manual, std::regex(R"(\n\.BR? (?:\\-[a-zA-Z] ", " )?\\-\\-([a-z]+))"));
    EXPECT_GE(inHelp.size(), 6u);
    EXPECT_EQ(inManual, inHelp);
    fs::remove_all(home);
}

TEST(CommandLine, DisplayFoundForThePlatform) {
    const struct {
        const char *Platform, *Display, *Wayland;
        bool Available;
    } cases[] = {
        {"", nullptr, nullptr, false},
        {"", "", "", false},
        {"", ":0", nullptr, true},
        {"", nullptr, "wayland-0", true},
        {"xcb", nullptr, "wayland-0", false},
        {"xcb:nograb", ":1", nullptr, true},
        {"wayland", ":0", nullptr, false},
        {"wayland-egl", nullptr, "wayland-1", true},
        {"offscreen", nullptr, nullptr, true},
        {"minimal", nullptr, nullptr, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayAvailable(c.Platform, c.Display, c.Wayland), c.Available)
            << c.Platform << " " << (c.Display ? c.Display : "-") << " " << (c.Wayland ? c.Wayland : "-");
    EXPECT_EQ(ParseCommandLine({"-platform", "offscreen"}, "/").QtPlatform, "offscreen");
    EXPECT_EQ(ParseCommandLine({"--platform=xcb:nograb"}, "/").QtPlatform, "xcb:nograb");
    EXPECT_EQ(ParseCommandLine({"-display", ":3"}, "/").QtDisplay, ":3");
}

TEST(CommandLine, TheDesktopEntryStartsTheProgramWithFilesOnly) {
    // The menu entry's Exec line, with the files a file manager hands over in place of %F.
    const std::string entry = DesktopEntryText("lumiwash %F", "application/x-test");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(entry, m, std::regex("\nExec=([^\n]*)\n")));
    std::istringstream words(m[1].str());
    TWords args;
    for (std::string w; words >> w;)
        if (w == "%F") {
            args.push_back("/home/u/One.qaw");
            args.push_back("/home/u/debug");
        } else {
            args.push_back(w);
        }
    ASSERT_EQ(args.front(), "lumiwash");
    const TCommandLine r = ParseCommandLine(TWords(args.begin() + 1, args.end()), "/");
    EXPECT_EQ(r.Action, TCommandLine::caRun);
    EXPECT_EQ(r.Files, (TWords{"/home/u/One.qaw", "/home/u/debug"}));
}

} // namespace
} // namespace lw
