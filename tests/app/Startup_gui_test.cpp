// Under Xvfb: the program starts, shows its main window and, with "debug", the console, and quits
// cleanly. The screenshot is kept as an artifact of the test run (build folder, artifacts/).
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppRunner.h"
#include "TestSupport.h"

using namespace lw::test;
namespace fs = std::filesystem;

TEST(StartupGui, MainWindowAndDebugConsoleShowAndQuitCleanly) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    fs::path artifacts = ProgramUnderTest().parent_path().parent_path() / "artifacts";
    fs::create_directories(artifacts);
    fs::path shot = artifacts / "startup.png";
    fs::remove(shot);

    TAppRun run(TempHome() / "gui");
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Env["LW_TEST_QUIT_AFTER_MS"] = "2500";
    run.Env["LW_TEST_SCREENSHOT"] = shot.string();
    run.Answers("100\n");
    run.Args = {"debug"};
    ASSERT_EQ(run.Run(), 0);
    EXPECT_TRUE(fs::is_regular_file(shot));
    EXPECT_GT(fs::file_size(shot), 1000u);
    std::string console = run.ConsoleText();
    EXPECT_NE(console.find("started"), std::string::npos);
    EXPECT_NE(console.find("Screen resolution: "), std::string::npos);
}
