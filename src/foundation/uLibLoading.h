#pragma once
// The routines that talk to the operating system about the program itself: its folder, loading the
// device libraries shipped in Lib/, the user's UI language, running an external program and waiting
// for it, restarting, and lines for an attached debugger.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lw {

// The folder of the running executable with a trailing separator ("/opt/lumiwash/bin/").
std::string ProgramFolder();
// Overrides it (start-up sets the same value again; tests point it elsewhere).
void SetProgramFolder(const std::string& Folder);
// The running executable's full path.
std::filesystem::path ProgramPath();

// A Windows-style language identifier (primary id | sub-language << 10) of the user's UI language,
// taken from LC_ALL / LC_MESSAGES / LANG; 0 when none is set or it is "C" / "POSIX".
uint16_t GetUserDefaultUILanguage();

// True when the file exists; otherwise the warning box "File %s not found. ..." and false.
bool CheckFileExists(const std::filesystem::path& Path);

enum class TLibStatus { lsLoaded, lsMissing, lsFailed };

// A loaded shared library (dlopen); closed when destroyed.
class TDynLib {
public:
    TDynLib() = default;
    ~TDynLib();
    TDynLib(TDynLib&& o) noexcept;
    TDynLib& operator=(TDynLib&& o) noexcept;
    TDynLib(const TDynLib&) = delete;
    TDynLib& operator=(const TDynLib&) = delete;

    TLibStatus Status() const { return FStatus; }
    bool Loaded() const { return FHandle != nullptr; }
    void* Symbol(const char* Name) const;
    const std::string& Error() const { return FError; }

private:
    friend TDynLib LoadDLL(const std::filesystem::path& Path);
    friend TDynLib LoadDLLChecked(const std::filesystem::path& Path);
    friend TDynLib LoadDLLQuiet(const std::filesystem::path& Path);
    void* FHandle = nullptr;
    TLibStatus FStatus = TLibStatus::lsFailed;
    std::string FError;
};

// Loads the library; on failure the warning box "Cannot load DLL (%s) Error: %d" and an empty handle.
TDynLib LoadDLL(const std::filesystem::path& Path);
// CheckFileExists first: a missing file gives status lsMissing and nothing is loaded.
TDynLib LoadDLLChecked(const std::filesystem::path& Path);
// Loads a library whose absence is normal (a bare name is looked up in the system's folders): no
// box; the status and the loader's text tell what became of it.
TDynLib LoadDLLQuiet(const std::filesystem::path& Path);

// Version text of a shared library from its file name ("libfoo.so.1.2.3" gives "1.2.3"); empty when
// the name carries none.
std::string GetFileVersionText(const std::filesystem::path& Path);

// RunAndWait polls this between waits; a caller sets it for one run and clears it afterwards.
extern std::function<bool()> RunAndWaitAbortCheck;
// What lets the user interface process its pending events while RunAndWait waits (set by the app).
extern std::function<void()> ProcessMessagesHandler;
// Asks the application to end (set by the app; RestartApplication calls it).
extern std::function<void()> TerminateApplicationHandler;
// Lets go of what would stop the new process from running on its own (the single-instance guard
// sets it); RestartApplication calls it before it starts the new process.
extern std::function<void()> BeforeRestartHandler;

// Starts the trimmed command line (program and arguments, double quotes group words) and waits for
// it, processing messages every 10 ms. True when it ended; false when the abort check stopped the
// wait (the process keeps running). Raises EOSError when the program cannot be started.
bool RunAndWait(const std::string& CommandLine);
// The same with the program and its arguments given one by one.
bool RunAndWait(const std::vector<std::string>& Args);
// Starts the program again (after BeforeRestartHandler) and asks this one to end.
void RestartApplication();
// "[time]text" to stderr while a debugger is attached; nothing otherwise. Any thread.
void DebugOutput(const std::string& Text);

// The words of a command line: blanks separate, double quotes group, "\"" inside quotes is a quote.
std::vector<std::string> SplitCommandLine(const std::string& CommandLine);

} // namespace lw
