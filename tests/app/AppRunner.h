#pragma once
// Runs the built program as a subprocess with its own per-user folders and test hooks.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace lw::test {

inline std::filesystem::path ProgramUnderTest() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "bin" / "lumiwash";
}

// Polls every 100 ms until done() holds; false when it still fails after the given seconds.
template <class F> bool WaitUntilSeconds(F done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Starts args[0] (looked up on the PATH unless it is a path) with this process's environment and the
// given variables over it; stdout and stderr go to the files when named. 0 when it could not start.
inline pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                   const std::filesystem::path& out = {}, const std::filesystem::path& err = {}) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        auto eq = s.find('=');
        if (eq != std::string::npos) all[s.substr(0, eq)] = s.substr(eq + 1);
    }
    for (auto& [k, v] : env)
        all[k] = v;
    std::vector<std::string> envs;
    for (auto& [k, v] : all)
        envs.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : envs)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string o = out.string(), e = err.string();
    if (!o.empty()) posix_spawn_file_actions_addopen(&actions, 1, o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!e.empty()) posix_spawn_file_actions_addopen(&actions, 2, e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The xdotool words of a left-button drag (for "xdotool" + ...): the pointer goes to (X0, Y0), rests
// there Rest seconds, presses, moves in Steps equal steps to (X1, Y1) with StepPause seconds after
// each, and releases.
inline std::string XdoDrag(int X0, int Y0, int X1, int Y1, int Steps, double Rest, double StepPause) {
    std::ostringstream s;
    s << " mousemove " << X0 << ' ' << Y0 << " sleep " << Rest << " mousedown 1";
    for (int i = 1; i <= Steps; ++i)
        s << " mousemove " << X0 + (X1 - X0) * i / Steps << ' ' << Y0 + (Y1 - Y0) * i / Steps << " sleep "
          << StepPause;
    s << " mouseup 1";
    return s.str();
}

struct TAppRun {
    std::filesystem::path Home; // XDG_DATA_HOME and the hook files live here
    std::map<std::string, std::string> Env;
    std::vector<std::string> Args;
    std::filesystem::path StderrFile; // when set, the program's stderr goes there
    pid_t Pid = 0;
    int Serial = 0; // counts the starts of this runner (each has its own ready file)

    explicit TAppRun(std::filesystem::path home) : Home(std::move(home)) {
        std::filesystem::create_directories(Home / "data");
        std::filesystem::create_directories(Home / "tmp");
        std::filesystem::create_directories(Home / "runtime");
        std::filesystem::permissions(Home / "runtime", std::filesystem::perms::owner_all);
        Env["XDG_RUNTIME_DIR"] = (Home / "runtime").string();
        Env["XDG_DATA_HOME"] = (Home / "data").string();
        Env["TMPDIR"] = (Home / "tmp").string();
        Env["QT_QPA_PLATFORM"] = "offscreen";
        Env["LW_TEST_PROMPTER_SCRIPT"] = (Home / "script").string();
        Env["LW_TEST_PROMPTER_LOG"] = (Home / "asked").string();
        Env["LW_TEST_CONSOLE_DUMP"] = (Home / "console").string();
        Env["LW_TEST_QUIT_AFTER_MS"] = "300";
        // The start page would cover the canvas the tests paint on; its own tests erase this.
        Env["LW_TEST_NO_START_PAGE"] = "1";
        Env["EGL_PLATFORM"] = "surfaceless";
        Env["LIBGL_ALWAYS_SOFTWARE"] = "1";
        std::ofstream(Home / "script", std::ios::app);
    }
    // A program still running when its test ends (a failed check returned early) goes with it: it
    // would run on, unseen, for the rest of the test run.
    ~TAppRun() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    TAppRun(const TAppRun&) = delete;
    TAppRun& operator=(const TAppRun&) = delete;
    void Answers(const std::string& lines) { std::ofstream(Home / "script") << lines; }
    // The program writes this file when its main window is up and its message loop starts.
    std::filesystem::path ReadyFile() const {
        return Home / ("ready-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
                       std::to_string(Serial));
    }
    std::filesystem::path UserData() const { return Home / "data" / "Lumiwash" / "Lumiwash x64"; }
    std::string Asked() const { return ReadFile(Home / "asked"); }
    std::string ConsoleText() const { return ReadFile(Home / "console"); }

    // The program runs until Quit() instead of quitting after a time; WaitStarted() waits for the end
    // of its start (the splash gone, the loop running), when it takes pointer and keys as a user's.
    void QuitOnRequest() {
        Env.erase("LW_TEST_QUIT_AFTER_MS");
        Env["LW_TEST_QUIT_FILE"] = (Home / "quit").string();
        Env["LW_TEST_STARTED_FILE"] = (Home / "started").string();
    }
    bool WaitStarted(int seconds = 120) {
        return WaitFor([this] { return std::filesystem::exists(Home / "started"); }, seconds);
    }
    // Asks the program started with QuitOnRequest() to take its screenshots and quit.
    void Quit() const { std::ofstream(Home / "quit") << "quit\n"; }
    // Runs the program until its start has ended, then quits it: the exit code, or -1 when the start
    // did not end in time (the process is then killed).
    int RunStarted(int seconds = 120) {
        QuitOnRequest();
        Start();
        if (!WaitStarted(seconds)) return Running() ? Wait(0) : LastStatus;
        Quit();
        return Wait();
    }

    void Start() {
        std::filesystem::remove(Home / "asked");
        std::filesystem::remove(Home / "console");
        std::filesystem::remove(Home / "quit");
        std::filesystem::remove(Home / "started");
        ++Serial;
        std::filesystem::remove(ReadyFile());
        Env["LW_TEST_READY_FILE"] = ReadyFile().string();
        std::vector<std::string> args{ProgramUnderTest().string()};
        args.insert(args.end(), Args.begin(), Args.end());
        LastStatus = -2;
        Pid = Spawn(args, Env, {}, StderrFile);
    }
    // The exit code, or -1 after the time-out (the process is then killed).
    // The bound only catches a program that hangs: a start on a loaded machine takes far longer than
    // on an idle one.
    int Wait(int seconds = 120) {
        if (Pid == 0) return LastStatus;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(Pid, &status, WNOHANG) == Pid) {
                Pid = 0;
                return LastStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
        Pid = 0;
        return -1;
    }
    // Polls until the condition holds or the process ended or the time is up; returns the condition.
    template <class F> bool WaitFor(F condition, int seconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end || !Running()) return condition();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Waits until the main window is up.
    bool WaitReady(int seconds = 60) {
        return WaitFor([this] { return std::filesystem::exists(ReadyFile()); }, seconds);
    }
    bool Running() {
        if (Pid == 0) return false;
        int status = 0;
        if (waitpid(Pid, &status, WNOHANG) != Pid) return true;
        Pid = 0;
        LastStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    int LastStatus = -2;
    int Run(int seconds = 120) {
        Start();
        return Wait(seconds);
    }
};

} // namespace lw::test
