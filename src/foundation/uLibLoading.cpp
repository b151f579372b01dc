/*
 * Finds the program's own path, loads shared libraries and runs other programs on Linux. The
 * loaders hand back a TDynLib that owns its handle and carries a status and error text, so a
 * failed load is a value to check and not an exception; starting a child that cannot run does
 * throw. RunAndWait and RestartApplication call the handlers defined at the top, each of which may
 * be empty. The program folder is worked out once and then kept in a global.
 */
#include "uLibLoading.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "uConsole.h"
#include "uErrors.h"
#include "uPrompter.h"
#include "uTranslate.h"

extern char** environ;

namespace lw {

std::function<bool()> RunAndWaitAbortCheck;
std::function<void()> ProcessMessagesHandler;
std::function<void()> TerminateApplicationHandler;
std::function<void()> BeforeRestartHandler;

namespace {

std::string gProgramFolder;
std::once_flag gProgramFolderOnce;

// Replaces the first "%s" only; a text without one comes back unchanged, so a translation that
// lost its placeholder does no harm.
std::string Fmt1(const std::string& f, const std::string& a) {
    std::string r = f;
    auto p = r.find("%s");
    if (p != std::string::npos) r.replace(p, 2, a);
    return r;
}

} // namespace

std::filesystem::path ProgramPath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

// Ends in "/" when derived from the program's path, so callers can append a file name directly.
// When the path cannot be read it falls back to "./", the current directory.
std::string ProgramFolder() {
    std::call_once(gProgramFolderOnce, [] {
        if (gProgramFolder.empty()) {
            auto p = ProgramPath();
            gProgramFolder = p.empty() ? std::string("./") : p.parent_path().string() + "/";
        }
    });
    return gProgramFolder;
}

void SetProgramFolder(const std::string& Folder) {
    // Without this, setting an empty folder would not last: the first later ProgramFolder() would
    // find it empty and derive one.
    ProgramFolder(); // settle the once-flag first
    gProgramFolder = Folder.empty() || Folder.back() == '/' ? Folder : Folder + "/";
}

// Builds a Windows-style language id, primary language in the low 10 bits and sublanguage above
// them: "de_DE.UTF-8" gives 7 | (1 << 10) = 1031. The first variable that is set and not empty
// decides, even when it names the C locale. That locale and languages outside the table give 0.
uint16_t GetUserDefaultUILanguage() {
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string loc;
    for (auto v : vars) {
        const char* s = std::getenv(v);
        if (s && *s) {
            loc = s;
            break;
        }
    }
    if (loc.empty() || loc == "C" || loc == "POSIX" || loc.rfind("C.", 0) == 0) return 0;
    std::string lang = loc.substr(0, loc.find_first_of("_.@"));
    std::string region;
    auto us = loc.find('_');
    // For "de_DE.UTF-8" the "_" is at 2 and the "." at 5, so 5 - 2 - 1 = 2 characters are taken.
    // With no "." or "@" the count becomes huge and substr stops at the end of the string.
    if (us != std::string::npos) region = loc.substr(us + 1, loc.find_first_of(".@", us) - us - 1);
    struct TLang {
        const char* Code;
        uint16_t Primary;
    };
    static const TLang table[] = {{"ar", 1},  {"zh", 4},  {"de", 7},  {"en", 9},  {"es", 10}, {"fi", 11},
                                  {"fr", 12}, {"it", 16}, {"ja", 17}, {"ko", 18}, {"pt", 22}, {"hr", 26}};
    for (auto& t : table) {
        if (lang != t.Code) continue;
        uint16_t sub = 1;
        if (t.Primary == 4) {
            const std::pair<const char*, uint16_t> regions[] = {
                {"TW", 1}, {"CN", 2}, {"HK", 3}, {"SG", 4}, {"MO", 5}};
            // Chinese alone depends on the region; a missing or unlisted one counts as "CN", so
            // plain "zh" gives 4 | (2 << 10) = 2052.
            sub = 2;
            for (auto& [r, s] : regions)
                if (region == r) sub = s;
        }
        return static_cast<uint16_t>(t.Primary | (sub << 10));
    }
    return 0;
}

// Links are followed, and a folder counts as not found. The error_code form keeps an unreadable
// path from throwing; it ends in the warning as well.
bool CheckFileExists(const std::filesystem::path& Path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(Path, ec)) return true;
    ShowMessageBox(
        TMsgKind::mkWarning, "Warning",
        Fmt1(_("File %s not found. Program may not function properly. Please reinstall this app to "
               "fix the issue."),
             Path.string()));
    return false;
}

TDynLib::~TDynLib() {
    if (FHandle) dlclose(FHandle);
}

TDynLib::TDynLib(TDynLib&& o) noexcept : FHandle(o.FHandle), FStatus(o.FStatus), FError(std::move(o.FError)) {
    // The source must let go of the handle, or both destructors would close it.
    o.FHandle = nullptr;
}

TDynLib& TDynLib::operator=(TDynLib&& o) noexcept {
    if (this != &o) {
        // The library held so far is released first, so pointers taken from it through Symbol()
        // must no longer be used.
        if (FHandle) dlclose(FHandle);
        FHandle = o.FHandle;
        FStatus = o.FStatus;
        FError = std::move(o.FError);
        o.FHandle = nullptr;
    }
    return *this;
}

// Null means either that no library is loaded or that the name was not found.
void* TDynLib::Symbol(const char* Name) const {
    return FHandle ? dlsym(FHandle, Name) : nullptr;
}

TDynLib LoadDLL(const std::filesystem::path& Path) {
    TDynLib lib;
    errno = 0;
    lib.FHandle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib.FHandle) {
        lib.FStatus = TLibStatus::lsLoaded;
        return lib;
    }
    // Saved at once, since the calls below may change errno.
    int code = errno;
    const char* err = dlerror();
    lib.FError = err ? err : "";
    lib.FStatus = TLibStatus::lsFailed;
    if (Console) Console->Display(lib.FError, 1);
    char buf[1024];
    std::snprintf(buf, sizeof buf, "Cannot load DLL (%s) Error: %d", Path.c_str(), code);
    ShowMessageBox(TMsgKind::mkWarning, "Warning", buf);
    return lib;
}

// The path must lead to a file: a bare library name is looked up in the current directory here,
// not on the loader's search path. A missing file has already been reported by CheckFileExists, so
// the user sees one message.
TDynLib LoadDLLChecked(const std::filesystem::path& Path) {
    if (!CheckFileExists(Path)) {
        TDynLib lib;
        lib.FStatus = TLibStatus::lsMissing;
        return lib;
    }
    return LoadDLL(Path);
}

// Shows nothing to the user. Every failure gets lsMissing, even when the file exists but cannot be
// loaded; the error text tells them apart.
TDynLib LoadDLLQuiet(const std::filesystem::path& Path) {
    TDynLib lib;
    lib.FHandle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib.FHandle) {
        lib.FStatus = TLibStatus::lsLoaded;
        return lib;
    }
    const char* err = dlerror();
    lib.FError = err ? err : "";
    lib.FStatus = TLibStatus::lsMissing;
    return lib;
}

// Reads the version from the file name alone: "libx.so.1.2" gives "1.2", "libx.so" gives an empty
// string.
std::string GetFileVersionText(const std::filesystem::path& Path) {
    static const std::regex re(R"(\.so\.([0-9]+(\.[0-9]+)*)$)");
    std::smatch m;
    std::string name = Path.filename().string();
    if (std::regex_search(name, m, re)) return m[1].str();
    return {};
}

// Splits at spaces and tabs outside quotes. The flag any remembers that a word had quotes, so ""
// still yields an empty argument, while runs of blanks yield none. A backslash is special only
// before a quote inside quotes; elsewhere it stays as it is. An unclosed quote runs to the end of
// the line.
std::vector<std::string> SplitCommandLine(const std::string& CommandLine) {
    std::vector<std::string> words;
    std::string cur;
    bool inQuotes = false, any = false;
    for (size_t i = 0; i < CommandLine.size(); ++i) {
        char c = CommandLine[i];
        if (inQuotes && c == '\\' && i + 1 < CommandLine.size() && CommandLine[i + 1] == '"') {
            cur += '"';
            ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if (!inQuotes && (c == ' ' || c == '\t')) {
            if (any || !cur.empty()) words.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    if (any || !cur.empty()) words.push_back(cur);
    return words;
}

bool RunAndWait(const std::string& CommandLine) {
    return RunAndWait(SplitCommandLine(CommandLine));
}

bool RunAndWait(const std::vector<std::string>& Args) {
    // A copy, because argv needs writable strings that outlive the spawn call.
    auto words = Args;
    if (words.empty()) throw EOSError("Cannot start an empty command line");
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH, and returns its error code directly instead of setting errno.
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) throw EOSError("Cannot start " + words[0] + ": " + std::strerror(rc));
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // True means the child is over, whatever its exit status. A waitpid error other than EINTR
        // also ends the wait, as there is nothing left to wait for.
        if (r == pid || (r < 0 && errno != EINTR)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ProcessMessagesHandler) ProcessMessagesHandler();
        // False means the wait was given up, not that the child has ended.
        if (RunAndWaitAbortCheck && RunAndWaitAbortCheck()) return false;
    }
}

void RestartApplication() {
    // Runs before the new process exists, so whatever it does is done by the time the new one
    // starts. The new process gets no arguments.
    if (BeforeRestartHandler) BeforeRestartHandler();
    auto exe = ProgramPath();
    if (!exe.empty()) {
        std::string p = exe.string();
        char* argv[] = {p.data(), nullptr};
        pid_t pid = 0;
        posix_spawn(&pid, p.c_str(), nullptr, nullptr, argv, environ);
    }
    if (TerminateApplicationHandler) TerminateApplicationHandler();
}

void DebugOutput(const std::string& Text) {
    std::ifstream status("/proc/self/status");
    std::string line;
    bool traced = false;
    // Text is printed only while a debugger or tracer is attached, which a TracerPid other than 0
    // shows. The 10 skips the label "TracerPid:", and atoi skips the blank after it. If the status
    // file cannot be read, nothing is printed.
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) traced = std::atoi(line.c_str() + 10) != 0;
    if (!traced) return;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%X", &tm);
    std::fprintf(stderr, "[%s]%s\n", stamp, Text.c_str());
}

} // namespace lw
