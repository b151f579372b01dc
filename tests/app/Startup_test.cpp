// The start-up sequence of the whole program, run as a subprocess with its own per-user folders.
#include <gtest/gtest.h>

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
} // namespace

TEST(Startup, FirstStartBuildsTheTreeSeedsPaperDataAndAsksForTheLanguageOnce) {
    TAppRun run(Fresh("first"));
    ASSERT_EQ(run.Run(), 0);
    fs::path user = run.UserData();
    EXPECT_TRUE(fs::is_directory(user / "Config"));
    EXPECT_TRUE(fs::is_regular_file(user / "Config" / "L.cfg"));
    EXPECT_TRUE(fs::is_regular_file(user / "Config" / "Data" / "Paper" / "Xuan" / "PaperData1.qim"));
    EXPECT_TRUE(fs::is_regular_file(user / "Config" / "Data" / "Paper" / "Rough" / "PaperData1.qim"));
    EXPECT_TRUE(Has(run.Asked(), "Choose the language of the user interface"));
    EXPECT_TRUE(Has(ReadFile(user / "Usage.log"), "SessionCount=1"));
    EXPECT_TRUE(Has(run.ConsoleText(), "Lumiwash x64 (v."));
    EXPECT_TRUE(Has(run.ConsoleText(), "GPU: "));

    // The second start is no first run: no chooser; the session count goes on.
    ASSERT_EQ(run.Run(), 0);
    EXPECT_FALSE(Has(run.Asked(), "Choose the language"));
    EXPECT_TRUE(Has(ReadFile(user / "Usage.log"), "SessionCount=2"));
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
    EXPECT_TRUE(fs::is_empty(run.Home / "tmp")) << "the temporary folder was left behind";
}

// One file that cannot arrive in the per-user folder: the temporary folder stays with that file in
// it, and its path is reported. (Run as any user, a mode bit would not stop the move; the path
// length does: the name fits under the product folder and the temporary folder, not 13 characters
// further down under the per-user folder.)
TEST(Startup, OldLayoutKeepsTheTemporaryFolderWhenAFileDoesNotArrive) {
    TAppRun run(Fresh("old-keep"));
    const size_t dataLength = 3900 - std::string("/Lumiwash").size();
    fs::path data = run.Home / "data";
    while (data.string().size() + 202 < dataLength)
        data /= std::string(200, 'd');
    data /= std::string(dataLength - data.string().size() - 1, 'e');
    fs::path product = data / "Lumiwash";
    ASSERT_EQ(product.string().size(), 3900u);
    const std::string stuck(4090 - 3901, 'x'); // 4090 under the product folder, 4103 under the user's
    fs::create_directories(product / "Config");
    std::ofstream(product / "Usage.log") << "[Main]\nSessionCount=7\n";
    std::ofstream(product / "Config" / "L.cfg") << "[FormSettings]\nUILanguage=3\n";
    std::ofstream(product / stuck) << "kept";
    run.Env["XDG_DATA_HOME"] = data.string();
    run.StderrFile = run.Home / "stderr";
    ASSERT_EQ(run.Run(), 0);

    fs::path user = product / "Lumiwash x64";
    EXPECT_TRUE(Has(ReadFile(user / "Usage.log"), "SessionCount=8")); // the rest arrived
    EXPECT_TRUE(Has(ReadFile(user / "Config" / "L.cfg"), "UILanguage=3"));
    std::vector<fs::path> kept;
    for (auto& e : fs::directory_iterator(run.Home / "tmp"))
        if (e.path().filename().string().rfind("Lumiwash", 0) == 0) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << "the temporary folder was removed";
    EXPECT_EQ(ReadFile(kept[0] / stuck), "kept");
    EXPECT_TRUE(Has(ReadFile(run.Home / "stderr"), kept[0].string())) << ReadFile(run.Home / "stderr");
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

TEST(Startup, TooOldOpenGLAbortEndsBeforeTheMessageLoopIgnoreGoesOn) {
    const std::string required = "OpenGL version 3.0 is required but version 2.1 is detected.";
    const std::string warning = "The OpenGL version supported by your graphics card is only 2.1 [";
    {
        TAppRun run(Fresh("gl-abort"));
        run.Env["LW_TEST_GL_VERSION"] = "2.1";
        run.Answers("Abort\nOK\n");
        ASSERT_EQ(run.Run(), 0);
        std::string asked = run.Asked();
        ASSERT_TRUE(Has(asked, required)) << asked;
        EXPECT_LT(asked.find(required), asked.find(warning)); // the warning follows the error box
        EXPECT_FALSE(Has(asked, "Choose the language"));
        EXPECT_FALSE(fs::exists(run.UserData() / "Usage.log")); // no session ran
    }
    {
        TAppRun run(Fresh("gl-ignore"));
        run.Env["LW_TEST_GL_VERSION"] = "2.1";
        run.Answers("Ignore\nOK\n100\n");
        ASSERT_EQ(run.Run(), 0);
        EXPECT_TRUE(Has(run.Asked(), warning));
        EXPECT_TRUE(fs::exists(run.UserData() / "Usage.log"));
    }
    {
        // A version text that cannot be read counts as 0.0: the requirement box, not a crash.
        TAppRun run(Fresh("gl-garbage"));
        run.Env["LW_TEST_GL_VERSION"] = "unknown";
        run.Answers("Abort\nOK\n");
        ASSERT_EQ(run.Run(), 0);
        EXPECT_TRUE(Has(run.Asked(), "OpenGL version 3.0 is required but version unknown is detected."));
    }
}

TEST(Startup, SecondInstanceHandsItsFileToTheFirstUnlessMultiInsExists) {
    TAppRun first(Fresh("single"));
    first.Env["LW_TEST_QUIT_AFTER_MS"] = "6000";
    first.Start();
    // Wait for the first instance to be up (its usage session has started by then).
    for (int i = 0; i < 200 && !fs::exists(first.UserData() / "Config" / "L.cfg"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    TAppRun second(first.Home);
    second.Env["LW_TEST_CONSOLE_DUMP"] = (first.Home / "console2").string();
    second.Env["LW_TEST_PROMPTER_LOG"] = (first.Home / "asked2").string();
    second.Args = {"x.qaw"};
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(second.Run(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
    EXPECT_FALSE(fs::exists(first.Home / "console2")); // it never started its own windows
    ASSERT_EQ(first.Wait(), 0);
    EXPECT_TRUE(Has(first.ConsoleText(), "Open: x.qaw")) << first.ConsoleText();

    // With the flag file both run side by side.
    std::ofstream(first.UserData() / "Multi.ins");
    first.Start();
    for (int i = 0; i < 60 && !fs::exists(first.Home / "asked"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    second.Env["LW_TEST_QUIT_AFTER_MS"] = "300";
    EXPECT_EQ(second.Run(), 0);
    EXPECT_TRUE(fs::exists(first.Home / "console2"));
    EXPECT_FALSE(Has(ReadFile(first.Home / "console2"), "Open: x.qaw") &&
                 Has(first.ConsoleText(), "Open: x.qaw"));
    EXPECT_EQ(first.Wait(), 0);
}
