// Under Xvfb: the program starts, shows its main window and, with "debug", the console, and quits
// cleanly. The screenshot is kept as an artifact of the test run (build folder, artifacts/).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "TestSupport.h"

using namespace lw::test;
namespace fs = std::filesystem;

TEST(StartupGui, MainWindowAndDebugConsoleShowAndQuitCleanly) {
    TDesktop desktop(TempHome() / "gui-screen", false);
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb is needed (tools/apt-packages.txt)";
    fs::path artifacts = ProgramUnderTest().parent_path().parent_path() / "artifacts";
    fs::create_directories(artifacts);
    fs::path shot = artifacts / "startup.png";
    fs::remove(shot);

    TAppRun run(TempHome() / "gui");
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Env["LW_TEST_SCREENSHOT"] = shot.string();
    run.Answers("100\n");
    run.Args = {"debug"};
    ASSERT_EQ(run.RunStarted(), 0);
    EXPECT_TRUE(fs::is_regular_file(shot));
    EXPECT_GT(fs::file_size(shot), 1000u);
    std::string console = run.ConsoleText();
    EXPECT_NE(console.find("started"), std::string::npos);
    EXPECT_NE(console.find("Screen resolution: "), std::string::npos);
}

// The first start on a desktop with a window manager: after the language choice the splash is on the
// screen and paints its progress lines while the forms are made; the main window shows only once it
// is ready, after them.
TEST(StartupGui, SplashIsOnTheScreenWithItsProgressBeforeTheMainWindowShows) {
    TDesktop desktop(TempHome() / "desktop", true, "1280x1024x24");
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed (tools/apt-packages.txt)";
    TAppRun run(TempHome() / "splash");
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Env["LW_TEST_WINDOW_LOG"] = (run.Home / "windows").string();
    run.Answers("100\n"); // the language chooser: English
    ASSERT_EQ(run.RunStarted(), 0);

    std::vector<std::string> lines;
    {
        std::istringstream in(ReadFile(run.Home / "windows"));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
    }
    std::string all;
    for (auto& l : lines)
        all += l + "\n";
    auto at = [&](const std::string& line) {
        return static_cast<int>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    };
    const int n = static_cast<int>(lines.size());
    const int splashExposed = at("expose FormSplashWindow");
    const int mainShown = at("show TFormMain");
    ASSERT_LT(splashExposed, n) << "the splash never reached the screen:\n" << all;
    ASSERT_LT(mainShown, n) << all;
    EXPECT_LT(splashExposed, mainShown) << all;
    EXPECT_LT(mainShown, at("expose TFormMainWindow")) << all;
    // Each step of the start-up is painted on the splash before the main window shows.
    for (const char* status : {"status Loading Application.", "status Loading Shortcuts", "status Loading Forms",
                               "status Loading Settings", "status Initializing"}) {
        const int i = at(status);
        EXPECT_GT(i, splashExposed) << status << "\n" << all;
        EXPECT_LT(i, mainShown) << status << "\n" << all;
    }
}
