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

// A desktop of the test's own: an X server and a window manager on it, so windows are mapped and
// exposed the way a desktop does it (through the manager, later than they are shown). Empty Display
// when either could not start.
struct TDesktop {
    std::string Display;
    pid_t Server = 0, Manager = 0;

    explicit TDesktop(const fs::path& dir) {
        fs::create_directories(dir);
        const fs::path number = dir / "display", ready = dir / "wm-ready";
        fs::remove(number);
        fs::remove(ready);
        Server = Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, number);
        if (!WaitFor([&] { return ReadFile(number).find('\n') != std::string::npos; })) return;
        const std::string display = ":" + ReadFile(number).substr(0, ReadFile(number).find('\n'));
        Manager = Spawn({"openbox", "--startup", "touch " + ready.string()}, {"DISPLAY=" + display}, {});
        if (WaitFor([&] { return fs::exists(ready); })) Display = display;
    }
    ~TDesktop() {
        for (pid_t p : {Manager, Server})
            if (p > 0) {
                kill(p, SIGTERM);
                waitpid(p, nullptr, 0);
            }
    }

private:
    static pid_t Spawn(std::vector<std::string> args, std::vector<std::string> extraEnv, const fs::path& out) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0 || extraEnv.empty()) env.push_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string o = out.string();
        posix_spawn_file_actions_addopen(&actions, 1, o.empty() ? "/dev/null" : o.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    template <class F> static bool WaitFor(F done) {
        for (int i = 0; i < 1500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    }
};

// The first start on a desktop with a window manager: after the language choice the splash is on the
// screen and paints its progress lines while the forms are made; the main window shows only once it
// is ready, after them.
TEST(StartupGui, SplashIsOnTheScreenWithItsProgressBeforeTheMainWindowShows) {
    TDesktop desktop(TempHome() / "desktop");
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed (tools/apt-packages.txt)";
    TAppRun run(TempHome() / "splash");
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Env["LW_TEST_QUIT_AFTER_MS"] = "1500";
    run.Env["LW_TEST_WINDOW_LOG"] = (run.Home / "windows").string();
    run.Answers("100\n"); // the language chooser: English
    ASSERT_EQ(run.Run(), 0);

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
