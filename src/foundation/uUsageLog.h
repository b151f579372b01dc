#pragma once
// Usage statistics of each run in "Usage.log" (INI text in the per-user data folder), the run's
// message log, the one user-facing error routine, and the usage-data module that builds and sends
// the system-data report.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lw {

class TIniFile;

struct TAveragedValue {
    float Total = 0;
    int32_t Count = 0;
    void UpdateNewValue(float X) {
        Total += X;
        ++Count;
    }
    float Value() const { return Count == 0 ? 0.0f : Total / static_cast<float>(Count); }
};

struct TAverageFPS {
    TAveragedValue Overall, Idle, Stroking;
    void UpdateNewValue(float FPS, bool IsStroking);
};

// The process-wide frame-rate accumulator the main window feeds.
extern TAverageFPS AverageFPS;

struct TAvgFPS {
    float Overall = -1, Stroking = -1, Idle = -1;
    // Each rate from its accumulator; one that never got a value stays -1 ("not known").
    void Assign(const TAverageFPS& Src);
};

struct TSessionData {
    using TTime = std::chrono::system_clock::time_point;
    int32_t FUndoCount = 0, FSaveCount = 0, FClearCount = 0, FSaveSnapCount = 0, FStrokeCount = 0;
    int32_t FSessionTime = 0; // seconds
    TTime FStartTime{};
    int32_t FSessionNumber = 0;
    TAvgFPS FAvgFPS;

    void Init();
    void SessionStart();
    void UpdateSessionTime();
    void SessionEnd() { UpdateSessionTime(); }
    void LogUndo() { ++FUndoCount; }
    void LogSave() { ++FSaveCount; }
    void LogClear() { ++FClearCount; }
    void LogSaveSnap() { ++FSaveSnapCount; }
    void LogStrokeCount() { ++FStrokeCount; }
    void SaveLogToINIFile(TIniFile& Ini, const std::string& Section) const;
    void ReadLogINIFile(const TIniFile& Ini, const std::string& Section);
    void Report(std::vector<std::string>& Lines) const;
};

// "yy-mm-dd hh.nn" of a local time, as "Start" is written; and back (false when it does not parse).
std::string SessionStartText(TSessionData::TTime T);
bool ParseSessionStartText(const std::string& Text, TSessionData::TTime& T);

class TUsageLog {
public:
    // The largest session count a file may hold: one more session must still be countable.
    static constexpr int32_t kMaxSessionCount = INT32_MAX - 1;

    explicit TUsageLog(std::filesystem::path LogFileName);
    TUsageLog(const TUsageLog&) = delete;
    TUsageLog& operator=(const TUsageLog&) = delete;

    TSessionData CurSessionData, LastSessionData;
    int32_t FSessionCount = 0;
    float FAvgSessionTime = 0;
    uint32_t FTotalSessionTime = 0;
    std::vector<std::string> FMessageLog;
    bool FSendErrorReport = false;

    const std::filesystem::path& LogFileName() const { return FLogFileName; }

    void SessionStart();
    void SessionEnd(); // never raises
    void LogUndo() { CurSessionData.LogUndo(); }
    void LogSave() { CurSessionData.LogSave(); }
    void LogClear() { CurSessionData.LogClear(); }
    void LogSaveSnap() { CurSessionData.LogSaveSnap(); }
    void LogStrokeCount() { CurSessionData.LogStrokeCount(); }
    void LogMessage(const std::string& Msg) { FMessageLog.push_back(Msg); }
    bool IsNewUser() const { return LastSessionData.FSessionNumber == 0; }

    // The start-up mail's title and lines (the network manager's fill event).
    void AppStartMailFill(std::string& Title, std::vector<std::string>& Content, bool ReportCurSessionFPS,
                          const std::string& MachineAddress, const std::string& BuildDateText);

    // The one user-facing error routine (never raises); on the process-wide usage log when there
    // is one, else on a log of its own for this run.
    static void ErrorMessage(const std::string& Msg, const std::string& Tip = "", bool ConsoleDisplay = true);
    bool ErrorMessageRaw(const std::string& Msg, const std::string& Tip, bool ConsoleDisplay);

    // What the error routine asks of the rest of the program; unassigned hooks do nothing (the
    // dialogs count as declined).
    std::function<void()> OnQuitApp;                       // exit without save prompt or confirmation
    std::function<bool()> OnDriverUpdateDialog;            // "atioglxx.dll" in the message
    std::function<bool()> OnImageCreationDialog;           // "Unabled to create pbuffer"
    std::function<void(const std::string& Url)> OnOpenURL; // the support page
    std::function<void()> OnSendReportAgreed;              // the user agreed to send a report at quit
    std::function<bool()> IsAppQuitting;                   // the program is already on its way out

    static const char* SupportPageURL;

private:
    void ReadLog(TIniFile& Ini);
    void SaveLog(TIniFile& Ini);
    void DoErrorMessage(const std::string& Msg, const std::string& Tip, bool ConsoleDisplay);
    std::filesystem::path FLogFileName;
};

// Error-path state of this run.
extern int ErrorCount;
extern bool SupportPageOffered;

// The usage-data module: owns the usage log and builds the system-data report.
class TModUserData {
public:
    // Sends a mail (title, lines, attachment); false when not sent or no sender is installed.
    using TSendMailEvent = std::function<bool(const std::string& Title, const std::vector<std::string>& Lines,
                                              const std::filesystem::path& Attachment)>;

    explicit TModUserData(std::filesystem::path UsageLogFile);
    ~TModUserData();

    TUsageLog UsageLog;
    std::vector<std::string> Lines; // the last report

    // The console's lines, its status text and the message log.
    std::vector<std::string> GetSystemDataReport();
    void FillUsageDataLines(const std::vector<std::string>& SrcLines, const std::string& StatusString);
    bool SendUserSystemData(const std::string& Title, const std::filesystem::path& Attachment);

    // Captures the report now, while the program still runs; the quit path calls it before it
    // starts quitting, and agreeing to send a report captures it at once as well.
    void CaptureQuitReport();
    const std::vector<std::string>& QuitReport() const { return FQuitReport; }
    // At quit: sends the captured report when the user agreed to. True when one was sent.
    bool DoOnQuit();

    TSendMailEvent OnSendMail;

private:
    std::vector<std::string> FQuitReport;
};

// The process-wide module; empty until start-up creates it.
extern TModUserData* ModUserData;

} // namespace lw
