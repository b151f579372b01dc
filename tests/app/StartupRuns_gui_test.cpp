// The start-up sequence of the whole program, run as a subprocess with its own per-user folders
// (offscreen, GL through EGL): folders, the older layout's move, paper data, the pre-run check, the
// language, broken user files and the single-instance guard.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <regex>

#include "AppRunner.h"
#include "TestSupport.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {
fs::path Fresh(const char* name) {
    fs::path p = TempHome() / name;
    fs::remove_all(p);
    return p;
}
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
// Every file below the folder whose name marks it as a temporary copy.
std::vector<fs::path> TemporaryFiles(const fs::path& root) {
    std::vector<fs::path> found;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (Has(e.path().filename().string(), ".tmp-")) found.push_back(e.path());
    return found;
}
} // namespace

TEST(Startup, FirstStartBuildsTheTreeSeedsPaperDataAndKeepsTheChosenLanguage) {
    TAppRun run(Fresh("first"));
    run.Answers("102\n"); // Japanese
    ASSERT_EQ(run.Run(), 0);
    fs::path user = run.UserData();
    EXPECT_TRUE(fs::is_directory(user / "Config"));
    EXPECT_TRUE(fs::is_regular_file(user / "Config" / "Data" / "Paper" / "Xuan" / "PaperData1.qim"));
    EXPECT_TRUE(fs::is_regular_file(user / "Config" / "Data" / "Paper" / "Rough" / "PaperData1.qim"));
    EXPECT_FALSE(fs::exists(user / "Config" / "Data" / "Paper.partial"));
    EXPECT_TRUE(Has(run.Asked(), "Choose the language of the user interface"));
    EXPECT_TRUE(Has(ReadFile(user / "Usage.log"), "SessionCount=1"));
    // The choice is in both stores.
    EXPECT_TRUE(Has(ReadFile(user / "Config" / "L.cfg"), "UILanguage=2"));
    EXPECT_TRUE(Has(ReadFile(user / "Config" / "Language.ini"), "Lang=2"));
    const std::string console = run.ConsoleText();
    EXPECT_TRUE(Has(console, "Lumiwash x64 (v."));
    EXPECT_TRUE(Has(console, "UI lang = ja")) << console;
    // The GPU lines describe the context the program paints with.
    EXPECT_TRUE(std::regex_search(console, std::regex("GPU: [^;\n]+; GL [3-9]\\.[0-9][^\n]*\n"))) << console;
    EXPECT_FALSE(Has(console, "2.1 Mode"));
    EXPECT_FALSE(Has(console, "Max Texture Size: 0 "));
    EXPECT_TRUE(std::regex_search(console, std::regex("Max Texture Size: [1-9][0-9]+ ")));

    // The second start is no first run: no chooser, the language is the chosen one.
    ASSERT_EQ(run.Run(), 0);
    EXPECT_FALSE(Has(run.Asked(), "Choose the language"));
    EXPECT_TRUE(Has(run.ConsoleText(), "UI lang = ja"));
    EXPECT_TRUE(Has(ReadFile(user / "Usage.log"), "SessionCount=2"));
    EXPECT_TRUE(TemporaryFiles(run.Home).empty());
}

TEST(Startup, AStartKilledAtTheLanguageChooserAsksAgain) {
    TAppRun run(Fresh("chooser-kill"));
    run.Answers("Kill\n");
    EXPECT_EQ(run.Run(), 128 + SIGKILL);
    EXPECT_TRUE(Has(run.Asked(), "Choose the language"));

    run.Answers("103\n"); // French
    ASSERT_EQ(run.Run(), 0);
    EXPECT_TRUE(Has(run.Asked(), "Choose the language"));
    EXPECT_TRUE(Has(run.ConsoleText(), "UI lang = fr"));

    run.Answers("");
    ASSERT_EQ(run.Run(), 0);
    EXPECT_FALSE(Has(run.Asked(), "Choose the language"));
    EXPECT_TRUE(Has(run.ConsoleText(), "UI lang = fr"));
}

TEST(Startup, OldLayoutMovesIntoThePerUserFolderAndNothingIsLost) {
    TAppRun run(Fresh("old"));
    fs::path product = run.Home / "data" / "Lumiwash";
    fs::create_directories(product / "Config" / "Presets");
    std::ofstream(product / "Usage.log") << "[Main]\nSessionCount=7\n";
    std::ofstream(product / "Config" / "L.cfg") << "[FormSettings]\nUILanguage=3\n";
    std::ofstream(product / "Config" / "Presets" / "Brush.cfg") << "brush presets";
    ASSERT_EQ(run.Run(), 0);
    fs::path user = run.UserData();
    EXPECT_EQ(ReadFile(user / "Config" / "Presets" / "Brush.cfg"), "brush presets");
    EXPECT_TRUE(Has(ReadFile(user / "Usage.log"), "SessionCount=8"));
    EXPECT_TRUE(Has(ReadFile(user / "Config" / "L.cfg"), "UILanguage=3"));
    EXPECT_FALSE(fs::exists(product / "Usage.log"));
    EXPECT_FALSE(fs::exists(product / "Config"));
    EXPECT_FALSE(Has(run.Asked(), "Choose the language")); // the moved configuration counts
    EXPECT_TRUE(Has(run.ConsoleText(), "UI lang = fr"));
    EXPECT_FALSE(fs::exists(run.Home / "data" / "Lumiwash.migrating"));
    EXPECT_TRUE(fs::is_empty(run.Home / "tmp"));
}

// A start killed half-way through the move left the usage log in the staging folder and the rest in
// the product folder: the next start finds the staging folder and finishes the move.
TEST(Startup, AnInterruptedMoveIsFinishedByTheNextStart) {
    TAppRun run(Fresh("old-resume"));
    fs::path product = run.Home / "data" / "Lumiwash";
    fs::path staging = run.Home / "data" / "Lumiwash.migrating";
    fs::create_directories(product / "Config");
    fs::create_directories(staging);
    std::ofstream(staging / ".lumiwash-migration") << "moving\n";
    std::ofstream(staging / "Usage.log") << "[Main]\nSessionCount=7\n";
    std::ofstream(product / "Config" / "L.cfg") << "[FormSettings]\nUILanguage=3\n";
    std::ofstream(product / "Artwork.qaw", std::ios::binary) << std::string(100000, 'a');
    ASSERT_EQ(run.Run(), 0);
    fs::path user = run.UserData();
    EXPECT_TRUE(Has(ReadFile(user / "Usage.log"), "SessionCount=8"));
    EXPECT_TRUE(Has(ReadFile(user / "Config" / "L.cfg"), "UILanguage=3"));
    EXPECT_EQ(fs::file_size(user / "Artwork.qaw"), 100000u);
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_FALSE(fs::exists(user / ".lumiwash-migration"));
}

// One file that cannot move (its name fits under the product folder, not under the longer staging
// folder's path; run as any user, a mode bit would not stop it): it stays where it was, its path
// is reported, the rest arrives, and the staging folder stays for the next start to try again.
TEST(Startup, AFileThatCannotMoveStaysWhereItWasAndIsReported) {
    TAppRun run(Fresh("old-keep"));
    const size_t dataLength = 3900 - std::string("/Lumiwash").size();
    fs::path data = run.Home / "data";
    while (data.string().size() + 202 < dataLength)
        data /= std::string(200, 'd');
    data /= std::string(dataLength - data.string().size() - 1, 'e');
    fs::path product = data / "Lumiwash";
    ASSERT_EQ(product.string().size(), 3900u);
    const std::string stuck(4090 - 3901, 'x'); // 4090 under the product folder, 4100 under the staging
    fs::create_directories(product / "Config");
    std::ofstream(product / "Usage.log") << "[Main]\nSessionCount=7\n";
    std::ofstream(product / "Config" / "L.cfg") << "[FormSettings]\nUILanguage=3\n";
    std::ofstream(product / stuck) << "kept";
    run.Env["XDG_DATA_HOME"] = data.string();
    run.StderrFile = run.Home / "stderr";
    ASSERT_EQ(run.Run(), 0);

    fs::path user = product / "Lumiwash x64";
    EXPECT_TRUE(Has(ReadFile(user / "Usage.log"), "SessionCount=8"));
    EXPECT_TRUE(Has(ReadFile(user / "Config" / "L.cfg"), "UILanguage=3"));
    EXPECT_EQ(ReadFile(product / stuck), "kept");
    EXPECT_TRUE(Has(ReadFile(run.Home / "stderr"), (product / stuck).string()))
        << ReadFile(run.Home / "stderr");
    EXPECT_TRUE(fs::exists(data / "Lumiwash.migrating" / ".lumiwash-migration"));

    // The next start tries again, loses nothing and still starts.
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(ReadFile(product / stuck), "kept");
    EXPECT_TRUE(Has(ReadFile(user / "Usage.log"), "SessionCount=9"));
}

TEST(Startup, OutdatedPaperDataIsReplacedOnlyAtItsExactSize) {
    for (std::uintmax_t size : {std::uintmax_t(609372), std::uintmax_t(609371), std::uintmax_t(609373)}) {
        TAppRun run(Fresh("paper"));
        fs::path paper = run.UserData() / "Config" / "Data" / "Paper" / "Xuan" / "PaperData1.qim";
        fs::create_directories(paper.parent_path());
        std::ofstream(paper, std::ios::binary) << std::string(size, 'x');
        ASSERT_EQ(run.Run(), 0);
        if (size == 609372)
            EXPECT_NE(fs::file_size(paper), size);
        else
            EXPECT_EQ(fs::file_size(paper), size);
    }
}

// A full disk on the first start (every write beyond 16 kB fails): the program is not ended by the
// signal, reports the paper copy that failed with its path and reason, and leaves no temporary file;
// the next start with room completes the paper data.
TEST(Startup, AFullDiskIsReportedAndTheNextStartCompletesThePaperData) {
    TAppRun run(Fresh("full-disk"));
    run.Answers("OK\nOK\nOK\nOK\nOK\n100\n");
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto prevSig = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::signal(SIGXFSZ, SIG_DFL); // the program gets the default action unless it changes it
    run.Start();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, prevSig);
    ASSERT_EQ(run.Wait(), 0);
    const fs::path config = run.UserData() / "Config";
    EXPECT_TRUE(Has(run.Asked(), "File too large")) << run.Asked();
    EXPECT_TRUE(Has(run.Asked(), (config / "Data" / "Paper.partial").string())) << run.Asked();
    // Whatever paper data arrived (the presets' factory copy may have started the folder) is whole.
    const fs::path factory = ProgramUnderTest().parent_path() / "Default" / "Data" / "Paper";
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(config / "Data" / "Paper", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        EXPECT_EQ(fs::file_size(it->path()),
                  fs::file_size(factory / it->path().lexically_relative(config / "Data" / "Paper")))
            << it->path();
    }
    EXPECT_TRUE(TemporaryFiles(run.Home).empty());

    run.Answers("");
    ASSERT_EQ(run.Run(), 0);
    for (const char* kind : {"Xuan", "Rough", "ColdPress"})
        EXPECT_GT(fs::file_size(config / "Data" / "Paper" / kind / "PaperData1.qim"), 16u * 1024) << kind;
    EXPECT_FALSE(fs::exists(config / "Data" / "Paper.partial"));
    EXPECT_TRUE(TemporaryFiles(run.Home).empty());
}

// Something other than a readable file where a user file should be: a box naming the path and the
// reason, then the program goes on with defaults; what cannot be made at all ends the start-up
// after its box.
TEST(Startup, BrokenUserFilesAreNamedWithTheirReason) {
    enum TKind { Folder, File, DanglingLink };
    const struct {
        const char* Name;
        const char* Path; // below the per-user data folder
        TKind Kind;
        int Rc;
        const char* Box; // a part of the box text after the path; empty: no box
    } cases[] = {
        {"config-folder", "Config/L.cfg", Folder, 0, ": Is a directory"},
        {"usage-folder", "Usage.log", Folder, 0, ": Is a directory"},
        {"language-folder", "Config/Language.ini", Folder, 0, ": Is a directory"},
        {"config-link", "Config/L.cfg", DanglingLink, 0, ""},
        {"usage-link", "Usage.log", DanglingLink, 0, ": it is a link to"}, // then replaced by a new log
        {"userdata-file", "", File, 1, ": a file of that name is in the way"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAppRun run(Fresh(c.Name));
        run.Answers("OK\nOK\n100\n");
        const fs::path target = c.Path[0] ? run.UserData() / c.Path : run.UserData();
        fs::create_directories(target.parent_path());
        if (c.Path[0]) fs::create_directories(run.UserData() / "Config");
        if (c.Kind == Folder) fs::create_directories(target);
        if (c.Kind == File) std::ofstream(target) << "not a folder";
        if (c.Kind == DanglingLink) fs::create_symlink(run.Home / "gone", target);
        EXPECT_EQ(run.Run(), c.Rc);
        const std::string asked = run.Asked();
        if (*c.Box)
            EXPECT_TRUE(Has(asked, target.string() + c.Box)) << asked;
        else
            EXPECT_FALSE(Has(asked, target.string())) << asked;
        // The session was counted wherever the log could be written.
        EXPECT_EQ(fs::is_regular_file(run.UserData() / "Usage.log"),
                  c.Rc == 0 && !(std::string(c.Path) == "Usage.log" && c.Kind == Folder));
    }
}

// A usage log at the largest count starts like any other (it once kept the splash up for ever).
TEST(Startup, AUsageLogAtTheLargestCountStartsNormally) {
    TAppRun run(Fresh("usage-max"));
    fs::create_directories(run.UserData() / "Config");
    std::ofstream(run.UserData() / "Usage.log") << "[Main]\nSessionCount=2147483647\n";
    run.Answers("100\n");
    ASSERT_EQ(run.RunStarted(), 0) << "the start did not end, or the program failed";
    EXPECT_TRUE(Has(ReadFile(run.UserData() / "Usage.log"), "SessionCount=1\n"));
}

// Abort ends the start as a failure (exit code 1) with one line on stderr naming what is missing and
// how to get it; Ignore goes on.
TEST(Startup, TooOldOpenGLAbortEndsBeforeTheMessageLoopIgnoreGoesOn) {
    const std::string required = "OpenGL version 3.3 is required but version 2.1 is detected.";
    const std::string warning = "The OpenGL version supported by your graphics card is only 2.1 [";
    const std::string line = "Lumiwash: OpenGL 3.3 is needed, and the graphics driver offers OpenGL 2.1";
    {
        TAppRun run(Fresh("gl-abort"));
        run.StderrFile = run.Home / "stderr";
        run.Env["LW_TEST_GL_VERSION"] = "2.1";
        run.Answers("Abort\nOK\n");
        ASSERT_EQ(run.Run(), 1);
        std::string asked = run.Asked();
        ASSERT_TRUE(Has(asked, required)) << asked;
        EXPECT_LT(asked.find(required), asked.find(warning)); // the warning follows the error box
        EXPECT_FALSE(Has(asked, "Choose the language"));
        EXPECT_FALSE(fs::exists(run.UserData() / "Usage.log")); // no session ran
        const std::string err = ReadFile(run.StderrFile);
        EXPECT_TRUE(Has(err, line) && Has(err, "apt-get install libgl1-mesa-dri")) << err;
    }
    {
        // A driver that cannot make a 3.3 core context: what it does offer is named, not left blank.
        TAppRun run(Fresh("gl-old-driver"));
        run.StderrFile = run.Home / "stderr";
        run.Env["MESA_GL_VERSION_OVERRIDE"] = "2.1";
        run.Env["MESA_GLSL_VERSION_OVERRIDE"] = "120";
        run.Answers("Abort\nOK\n");
        ASSERT_EQ(run.Run(), 1);
        EXPECT_TRUE(Has(run.Asked(), "OpenGL version 3.3 is required but version 2.1 Mesa")) << run.Asked();
        EXPECT_TRUE(Has(ReadFile(run.StderrFile), line + " Mesa")) << ReadFile(run.StderrFile);
    }
    {
        TAppRun run(Fresh("gl-ignore"));
        run.StderrFile = run.Home / "stderr";
        run.Env["LW_TEST_GL_VERSION"] = "3.2";
        run.Answers("Ignore\nOK\n100\n");
        ASSERT_EQ(run.Run(), 0);
        EXPECT_TRUE(Has(run.Asked(), "OpenGL version 3.3 is required but version 3.2 is detected."));
        EXPECT_TRUE(fs::exists(run.UserData() / "Usage.log"));
        EXPECT_TRUE(Has(ReadFile(run.StderrFile), "offers OpenGL 3.2:"));
    }
    {
        // A version text that cannot be read counts as 0.0: the requirement box, not a crash.
        TAppRun run(Fresh("gl-garbage"));
        run.Env["LW_TEST_GL_VERSION"] = "unknown";
        run.Answers("Abort\nOK\n");
        ASSERT_EQ(run.Run(), 1);
        EXPECT_TRUE(Has(run.Asked(), "OpenGL version 3.3 is required but version unknown is detected."));
    }
}

// The instances wait on each other's state (the first one's main window is up), not on fixed sleeps;
// the first one's quit timer only has to outlast the second one's short run.
TEST(Startup, SecondInstanceHandsItsFileToTheFirstUnlessMultiInsExists) {
    TAppRun first(Fresh("single"));
    // The first runs until the test is done with it: on a loaded machine an instance takes seconds.
    first.QuitOnRequest();
    first.Start();
    ASSERT_TRUE(first.WaitReady());

    TAppRun second(first.Home);
    second.Env["LW_TEST_CONSOLE_DUMP"] = (first.Home / "console2").string();
    second.Env["LW_TEST_PROMPTER_LOG"] = (first.Home / "asked2").string();
    second.Args = {"x.qaw"};
    EXPECT_EQ(second.Run(), 0);
    EXPECT_FALSE(fs::exists(second.ReadyFile())); // it never started its own windows
    EXPECT_FALSE(fs::exists(first.Home / "console2"));
    first.Quit();
    ASSERT_EQ(first.Wait(), 0);
    // The name reaches the first instance made absolute against the folder the second was started
    // in (the first one's own folder is the program's).
    const std::string opened = "Open: " + (fs::current_path() / "x.qaw").string();
    EXPECT_TRUE(Has(first.ConsoleText(), opened)) << first.ConsoleText();

    // With the flag file both run side by side: exactly one of them, the second, opens the file.
    std::ofstream(first.UserData() / "Multi.ins");
    first.Start();
    ASSERT_TRUE(first.WaitReady());
    second.Env["LW_TEST_QUIT_AFTER_MS"] = "300";
    EXPECT_EQ(second.Run(), 0);
    EXPECT_TRUE(fs::exists(second.ReadyFile()));
    EXPECT_TRUE(first.Running()) << "the first instance ended before the second one ran";
    first.Quit();
    ASSERT_EQ(first.Wait(), 0);
    const bool firstOpened = Has(first.ConsoleText(), opened);
    const bool secondOpened = Has(ReadFile(first.Home / "console2"), opened);
    EXPECT_EQ(int(firstOpened) + int(secondOpened), 1) << "exactly one instance opens the file";
    EXPECT_TRUE(secondOpened);
}
