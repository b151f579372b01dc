#pragma once
// An X server of the test's own (Xvfb), with a window manager on it when asked: the windows of tests
// running beside it never cover its screen, and a screenshot or a pointer drag on it meets only the
// program under test. Without a manager a window sits at the screen's top-left corner and is mapped
// at once; with one, windows are mapped and exposed the way a desktop does it (through the manager,
// later than they are shown). Display is empty when the server or the manager could not start.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "AppRunner.h"

namespace lw::test {

struct TDesktop {
    std::string Display;
    pid_t Server = 0, Manager = 0;

    TDesktop(const std::filesystem::path& dir, bool windowManager, const std::string& screen = "1600x1000x24") {
        namespace fs = std::filesystem;
        fs::create_directories(dir);
        const fs::path number = dir / "display", ready = dir / "wm-ready";
        fs::remove(number);
        fs::remove(ready);
        Server = Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {},
                       number, "/dev/null");
        if (!WaitFor([&] { return ReadFile(number).find('\n') != std::string::npos; })) return;
        const std::string display = ":" + ReadFile(number).substr(0, ReadFile(number).find('\n'));
        if (!windowManager) {
            Display = display;
            return;
        }
        Manager = Spawn({"openbox", "--startup", "touch " + ready.string()}, {{"DISPLAY", display}}, "/dev/null",
                        "/dev/null");
        if (WaitFor([&] { return fs::exists(ready); })) Display = display;
    }
    ~TDesktop() {
        // Xvfb can miss a TERM that lands just before it goes back to waiting for clients: it gets
        // the usual wait, then KILL.
        for (pid_t p : {Manager, Server})
            if (p > 0) {
                kill(p, SIGTERM);
                bool reaped = false;
                if (!WaitFor([p, &reaped] {
                        if (!reaped) reaped = waitpid(p, nullptr, WNOHANG) == p;
                        return reaped;
                    })) {
                    kill(p, SIGKILL);
                    waitpid(p, nullptr, 0);
                }
            }
    }
    TDesktop(const TDesktop&) = delete;
    TDesktop& operator=(const TDesktop&) = delete;

    // A shell command run against this screen (xdotool and the like).
    std::string On(const std::string& command) const { return "DISPLAY=" + Display + " " + command; }

private:
    template <class F> static bool WaitFor(F done) {
        for (int i = 0; i < 1500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    }
};

} // namespace lw::test
