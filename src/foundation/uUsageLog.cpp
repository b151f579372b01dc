/*
 * Counts what happens in a session, keeps the totals of past sessions in an INI file, and leads
 * the user through errors and the sending of a report. SessionStart loads the totals and takes the
 * next session number; SessionEnd adds this session and writes them back. Errors enter through the
 * static ErrorMessage, which uses the log inside the global ModUserData or a private one when
 * there is none. If the user agrees to a report, TModUserData captures it at that moment and
 * DoOnQuit mails the captured text.
 */
#include "uUsageLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "uClock.h"
#include "uConsole.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uSystemInfo.h"
#include "uTranslate.h"
#include "uUtilsText.h"

namespace lw {

TAverageFPS AverageFPS;
// Shared by the whole process, whichever log handles the error.
int ErrorCount = 0;
// Set when the user accepts the support page; after a refusal the question returns with the next
// error.
bool SupportPageOffered = false;
// May be null, and users here test it first. The destructor clears it when it points to the object
// being destroyed.
TModUserData* ModUserData = nullptr;
const char* TUsageLog::SupportPageURL = "https://lumiwash.example.org/support";

namespace {

int RoundInt(double v) {
    // Rounds to the nearest whole number; with the default rounding mode 2.5 gives 2.
    return static_cast<int>(std::nearbyint(v));
}

std::string IntText(double v) {
    return std::to_string(RoundInt(v));
}

} // namespace

void TAverageFPS::UpdateNewValue(float FPS, bool IsStroking) {
    // Each value counts twice, once overall and once in the group for its state.
    Overall.UpdateNewValue(FPS);
    (IsStroking ? Stroking : Idle).UpdateNewValue(FPS);
}

void TAvgFPS::Assign(const TAverageFPS& Src) {
    // -1 stands for "no samples". It survives the INI file, being written as -1, and is also the
    // default when the key is absent.
    Overall = Src.Overall.Count ? Src.Overall.Value() : -1.0f;
    Stroking = Src.Stroking.Count ? Src.Stroking.Value() : -1.0f;
    Idle = Src.Idle.Count ? Src.Idle.Value() : -1.0f;
}

// Gives local time as year, month, day, hour and minute, for example "24-03-05 14.07".
// ParseSessionStartText reads this form back, so the two must change together.
std::string SessionStartText(TSessionData::TTime T) {
    std::time_t t = std::chrono::system_clock::to_time_t(T);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d %02d.%02d", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min);
    return buf;
}

bool ParseSessionStartText(const std::string& Text, TSessionData::TTime& T) {
    int yy = 0, mo = 0, dd = 0, hh = 0, mi = 0;
    char s1 = 0, s2 = 0;
    // Five fields are a date alone, seven a date with a time. An hour without minutes makes six
    // and is refused. T is left untouched on any failure.
    int n = std::sscanf(Text.c_str(), "%d%c%d%c%d %d.%d", &yy, &s1, &mo, &s2, &dd, &hh, &mi);
    if (n != 5 && n != 7) return false;
    if ((s1 != '-' && s1 != '/') || s2 != s1) return false;
    if (mo < 1 || mo > 12 || dd < 1 || dd > 31 || hh < 0 || hh > 23 || mi < 0 || mi > 59 || yy < 0 || yy > 99)
        return false;
    std::tm tm{};
    // Two-digit years below 50 belong to the 2000s: 24 becomes 2024 and is stored as 124, while 87
    // becomes 1987 and is stored as 87.
    tm.tm_year = (yy < 50 ? 2000 + yy : 1900 + yy) - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = dd;
    tm.tm_hour = hh;
    tm.tm_min = mi;
    // -1 lets mktime work out whether daylight saving applied on that date; 0 would shift summer
    // times by an hour.
    tm.tm_isdst = -1;
    // mktime also normalises days a month lacks, which the range check lets through: 31 February
    // 2024 becomes 2 March.
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    T = std::chrono::system_clock::from_time_t(t);
    return true;
}

void TSessionData::Init() {
    *this = TSessionData{};
}

void TSessionData::SessionStart() {
    FStartTime = Clock().WallNow();
}

void TSessionData::UpdateSessionTime() {
    // Computed from the start each time, so repeated calls do not add up. The wall clock can be
    // set back during a session, and the clamp then gives 0 instead of a negative time.
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(Clock().WallNow() - FStartTime).count();
    FSessionTime = static_cast<int32_t>(std::clamp<int64_t>(secs, 0, INT32_MAX));
    FAvgFPS.Assign(AverageFPS);
}

void TSessionData::SaveLogToINIFile(TIniFile& Ini, const std::string& Section) const {
    // A count of 0 is not written; reading a missing key yields 0 again.
    auto count = [&](const char* key, int32_t v) {
        if (v != 0) Ini.WriteInteger(Section, key, v);
    };
    count("Stroke", FStrokeCount);
    count("Undo", FUndoCount);
    count("Save", FSaveCount);
    count("Clear", FClearCount);
    count("Snap", FSaveSnapCount);
    Ini.WriteInteger(Section, "Time", FSessionTime);
    Ini.WriteString(Section, "Start", SessionStartText(FStartTime));
    Ini.WriteInteger(Section, "AvgFPS", RoundInt(FAvgFPS.Overall));
    Ini.WriteInteger(Section, "AvgFPS.Str", RoundInt(FAvgFPS.Stroking));
    Ini.WriteInteger(Section, "AvgFPS.Idl", RoundInt(FAvgFPS.Idle));
}

void TSessionData::ReadLogINIFile(const TIniFile& Ini, const std::string& Section) {
    try {
        // A section name that is not a number gives session 0, which AppStartMailFill takes as "no
        // last session".
        FSessionNumber = std::stoi(Section);
    } catch (...) {
        FSessionNumber = 0;
    }
    // Counts and times are never negative; a damaged file cannot make them so.
    auto count = [&](const char* key) { return std::max(0, Ini.ReadInteger(Section, key, 0)); };
    FStrokeCount = count("Stroke");
    FUndoCount = count("Undo");
    FSaveCount = count("Save");
    FClearCount = count("Clear");
    FSaveSnapCount = count("Snap");
    FSessionTime = count("Time");
    // A missing entry falls back to 1 January 2001, in the slash form the parser also takes. A
    // damaged one leaves FStartTime as it was.
    ParseSessionStartText(Ini.ReadString(Section, "Start", "01/01/01"), FStartTime);
    FAvgFPS.Overall = static_cast<float>(Ini.ReadInteger(Section, "AvgFPS", -1));
    FAvgFPS.Stroking = static_cast<float>(Ini.ReadInteger(Section, "AvgFPS.Str", -1));
    FAvgFPS.Idle = static_cast<float>(Ini.ReadInteger(Section, "AvgFPS.Idl", -1));
}

void TSessionData::Report(std::vector<std::string>& Lines) const {
    char buf[160];
    Lines.push_back("Session = " + std::to_string(FSessionNumber));
    // A bar with one mark per five sessions, at most 20: session 37 gives 7.4 and so 7 marks. The
    // lower bound of 0 keeps a negative number from turning into a huge length in the cast.
    Lines.push_back(
        std::string(static_cast<size_t>(std::max(0, RoundInt(std::min(FSessionNumber, 100) / 5.0))), '|'));
    Lines.push_back("Time   = " + std::to_string(FSessionTime) + "s (" + FormatDuration(FSessionTime) + ")");
    Lines.push_back("Stroke = " + std::to_string(FStrokeCount));
    Lines.push_back("Undo   = " + std::to_string(FUndoCount));
    Lines.push_back("Clear  = " + std::to_string(FClearCount));
    Lines.push_back("Save   = " + std::to_string(FSaveCount));
    Lines.push_back("Snap   = " + std::to_string(FSaveSnapCount));
    std::snprintf(buf, sizeof buf, "AvgFPS = %s   Str: %s   Idl: %s", IntText(FAvgFPS.Overall).c_str(),
                  IntText(FAvgFPS.Stroking).c_str(), IntText(FAvgFPS.Idle).c_str());
    Lines.push_back(buf);
}

TUsageLog::TUsageLog(std::filesystem::path LogFileName) : FLogFileName(std::move(LogFileName)) {
    CurSessionData.Init();
}

void TUsageLog::ReadLog(TIniFile& Ini) {
    // The count leaves room for this session's number; anything outside gives a fresh count.
    const int32_t count = Ini.ReadInteger("Main", "SessionCount", 0);
    FSessionCount = count >= 0 && count <= kMaxSessionCount ? count : 0;
    // The default of -1 marks a missing average and leads into the rebuild below.
    FAvgSessionTime = static_cast<float>(Ini.ReadInteger("Main", "AvgSessionTime", -1));
    int64_t total = Ini.ReadInt64("Main", "TotalSessionTime", -1);
    // SessionStart raises FSessionCount after this call, so both end up with the same number,
    // which SaveLog uses as the section name.
    CurSessionData.FSessionNumber = FSessionCount + 1;
    // Without the averages (an older file) or with a damaged total, both are rebuilt from the
    // sessions' own times rather than carrying -1 into an unsigned sum. Only the sections the file
    // holds are visited, however large the count claims to be.
    if (FAvgSessionTime == -1.0f || total < 0 || FAvgSessionTime < 0) {
        int64_t sum = 0;
        for (const std::string& name : Ini.ReadSections()) {
            int64_t n = 0;
            // The number must turn back into the same text, so "007" is skipped and cannot count
            // beside "7". Names such as "Main" fail to parse, and numbers above the count are left
            // out.
            if (!TIniFile::TextToInt64(name, n) || n < 1 || n > FSessionCount || std::to_string(n) != name)
                continue;
            sum += std::max(0, Ini.ReadInteger(name, "Time", 0));
        }
        total = sum;
        // With no sessions or no time the average is 0, which also avoids dividing by zero; 600
        // seconds over 3 sessions give 200.
        FAvgSessionTime = sum == 0 || FSessionCount == 0 ? 0.0f : static_cast<float>(sum) / FSessionCount;
    }
    FTotalSessionTime = static_cast<uint32_t>(std::min<int64_t>(total, UINT32_MAX));
    // The newest stored session sits under the count as loaded, so this has to happen before
    // SessionStart raises it.
    if (FSessionCount > 0) LastSessionData.ReadLogINIFile(Ini, std::to_string(FSessionCount));
}

void TUsageLog::SaveLog(TIniFile& Ini) {
    // FSessionCount already includes the running session here, so this names a new section.
    std::string section = std::to_string(FSessionCount);
    // Adds to the running total, so a second call in the same session would count its time twice.
    // With 900 seconds stored, 300 now and a count of 4, the average below becomes 1200 / 4 = 300.
    FTotalSessionTime += static_cast<uint32_t>(std::max(0, CurSessionData.FSessionTime));
    FAvgSessionTime = FSessionCount == 0 ? 0.0f : static_cast<float>(FTotalSessionTime) / FSessionCount;
    Ini.WriteInteger("Main", "SessionCount", FSessionCount);
    Ini.WriteInteger("Main", "AvgSessionTime", RoundInt(FAvgSessionTime));
    Ini.WriteFloat("Main", "TotalSessionTime", FTotalSessionTime);
    CurSessionData.SaveLogToINIFile(Ini, section);
}

void TUsageLog::SessionStart() {
    // Stamped before the log is read, so the loading time belongs to the session.
    CurSessionData.SessionStart();
    TIniFile ini(FLogFileName);
    ReadLog(ini);
    // The new number is kept in memory until SessionEnd. A run that ends without it leaves no
    // entry, and the next run takes the same number.
    FSessionCount += 1;
}

void TUsageLog::SessionEnd() {
    CurSessionData.SessionEnd();
    // Exceptions stop here, so a log that cannot be written does not disturb the program's
    // closing.
    try {
        TIniFile ini(FLogFileName);
        if (ini.LoadFailed()) return; // never overwrite a file we could not read
        SaveLog(ini);
        ini.UpdateFile();
    } catch (...) {
    }
}

void TUsageLog::AppStartMailFill(std::string& Title, std::vector<std::string>& Content,
                                 bool ReportCurSessionFPS, const std::string& MachineAddress,
                                 const std::string& BuildDateText) {
    std::string addr = MachineAddress;
    auto dot = addr.rfind('.');
    // Drops the last part of the address, so "a.b.c.d" is titled "a.b.c.*". Without a dot the
    // whole text is kept before the ".*". A new user's title gets a leading star as well.
    if (dot != std::string::npos) addr = addr.substr(0, dot);
    Title = addr + ".*";
    if (IsNewUser()) Title = "*" + Title;
    Content.push_back("version=" + BuildDateText + " Full" + (IsNewUser() ? " (New User)" : ""));
    Content.push_back("Total Time = " + FormatDuration(FTotalSessionTime));
    Content.push_back("Avg   Time = " + FormatDuration(FAvgSessionTime));
    Content.push_back(std::string(
        static_cast<size_t>(std::max(0, RoundInt(std::min(FAvgSessionTime, 100.0f) / 300.0))), '|'));
    Content.push_back("");
    if (ReportCurSessionFPS) {
        Content.push_back("[Curr Session]");
        // Brings time and frame rates up to date first; otherwise the report would show the values
        // of the last update.
        CurSessionData.UpdateSessionTime();
        CurSessionData.Report(Content);
    } else if (LastSessionData.FSessionNumber > 0) {
        Content.push_back("[Last Session]");
        LastSessionData.Report(Content);
    }
    Content.push_back("");
    Content.push_back(TSystemInfo::GetSystemBuilderInfo());
    Content.push_back("");
}

// Returns true when a special dialog dealt with the error, and DoErrorMessage then leaves out the
// support page question.
bool TUsageLog::ErrorMessageRaw(const std::string& Msg, const std::string& Tip, bool ConsoleDisplay) {
    LogMessage(Msg);
    if (ConsoleDisplay && Console) Console->Display("@@" + Msg, 0);
    std::string text = Tip.empty() ? Msg : Msg + "\r\n\r\n" + Tip;
    bool handled = false;
    // The special cases are recognised by pieces of the message text, odd spelling included, so
    // these strings must match the messages letter for letter. They use their own dialogs in place
    // of the plain error box.
    if (text.find("atioglxx.dll") != std::string::npos) {
        // The handler is tested first because calling an empty std::function throws.
        handled = OnDriverUpdateDialog && OnDriverUpdateDialog();
        if (handled) LogMessage("User chose to visit AMD driver page.");
    } else if (text.find("Unabled to create pbuffer") != std::string::npos) {
        handled = OnImageCreationDialog && OnImageCreationDialog();
        if (!handled) LogMessage("User Don't Understand.");
    } else {
        ShowMessageBox(TMsgKind::mkError, _("Error"), _(text), {mrOk});
    }
    return handled;
}

void TUsageLog::DoErrorMessage(const std::string& Msg, const std::string& Tip, bool ConsoleDisplay) {
    // Once the program is on its way out, nothing more is asked: the answers could no longer act.
    const bool quitting = IsAppQuitting && IsAppQuitting();
    // Counted even while quitting, though the question below is then left out. It first appears
    // with the third error.
    ErrorCount += 1;
    bool quitChosen = false;
    if (ErrorCount > 2 && !quitting) {
        if (ShowMessageBox(TMsgKind::mkConfirmation, _("Confirm"), _("Too many errors occurred. Quit app?"),
                           {mrYes, mrNo}) == mrYes) {
            LogMessage("Too many error. User quits.");
            // Just remembered for now: the error itself is still shown and the other questions are
            // asked before the program is told to quit.
            quitChosen = true;
        }
    }
    bool handled = ErrorMessageRaw(Msg, Tip, ConsoleDisplay);
    if (!quitting) {
        // Asked again at each error until the first yes, which then holds for this log.
        if (!FSendErrorReport) {
            // Sending is the user's active choice: Enter or Esc sends nothing.
            TMessageRequest r;
            r.Kind = TMsgKind::mkConfirmation;
            r.Caption = _("Confirm");
            r.Text = _("Send error report?");
            r.Buttons = {StandardButton(mrYes), StandardButton(mrNo)};
            r.DefaultResult = mrNo;
            r.EscapeResult = mrNo;
            // The flag has to be set before the callback runs, because CaptureQuitReport does
            // nothing without it.
            FSendErrorReport = Prompter().MessageBox(r) == mrYes;
            if (FSendErrorReport && OnSendReportAgreed) OnSendReportAgreed();
        }
        // The support page is offered only while something can open it.
        if (!SupportPageOffered && !handled && OnOpenURL) {
            if (ShowMessageBox(TMsgKind::mkConfirmation, _("Confirm"),
                               _("Visit the Support webpage for possible solution?"),
                               {mrYes, mrNo}) == mrYes) {
                OnOpenURL(SupportPageURL);
                LogMessage("User visited support page.");
                SupportPageOffered = true;
            } else {
                LogMessage("User chose to NOT visit support page.");
            }
        }
    }
    // The exit comes last, after every question was answered while the program still ran.
    if (quitChosen && OnQuitApp) OnQuitApp();
}

void TUsageLog::ErrorMessage(const std::string& Msg, const std::string& Tip, bool ConsoleDisplay) {
    try {
        // While no user data exists, a log with an empty path takes over. It is static, so a
        // consent given there is remembered for later errors.
        if (ModUserData) {
            ModUserData->UsageLog.DoErrorMessage(Msg, Tip, ConsoleDisplay);
        } else {
            static TUsageLog own{std::filesystem::path()};
            own.DoErrorMessage(Msg, Tip, ConsoleDisplay);
        }
    } catch (...) {
    }
}

TModUserData::TModUserData(std::filesystem::path UsageLogFile) : UsageLog(std::move(UsageLogFile)) {
    // The callback holds this object's address, so the object must stay where it was built for as
    // long as its log is in use.
    UsageLog.OnSendReportAgreed = [this] { CaptureQuitReport(); };
    // Texts missing from the catalogue go into the usage log of the program's user data.
    SetMissingTextReport([](const std::string& Line) {
        // Goes through the global pointer instead of capturing the object, so a text reported
        // after the destructor has cleared the pointer is dropped.
        if (ModUserData) ModUserData->UsageLog.LogMessage(Line);
    });
}

TModUserData::~TModUserData() {
    // Another object may have taken the global place meanwhile; its pointer must stay.
    if (ModUserData == this) ModUserData = nullptr;
}

void TModUserData::FillUsageDataLines(const std::vector<std::string>& SrcLines,
                                      const std::string& StatusString) {
    // Replaces the previous content. The order is console lines, status line, then the messages
    // logged so far.
    Lines = SrcLines;
    Lines.push_back(StatusString);
    Lines.insert(Lines.end(), UsageLog.FMessageLog.begin(), UsageLog.FMessageLog.end());
}

std::vector<std::string> TModUserData::GetSystemDataReport() {
    // Without a console the report still carries the logged messages, after an empty status line.
    if (Console)
        FillUsageDataLines(Console->LineTexts(), Console->GetStatusString());
    else
        FillUsageDataLines({}, "");
    return Lines;
}

bool TModUserData::SendUserSystemData(const std::string& Title, const std::filesystem::path& Attachment) {
    auto report = GetSystemDataReport();
    // False also when no mail handler is bound.
    return OnSendMail && OnSendMail(Title, report, Attachment);
}

void TModUserData::CaptureQuitReport() {
    // Taken while the console can still be read. Each call replaces the earlier capture.
    if (UsageLog.FSendErrorReport) FQuitReport = GetSystemDataReport();
}

bool TModUserData::DoOnQuit() {
    if (!UsageLog.FSendErrorReport) return false;
    if (FQuitReport.empty()) return false; // nothing was captured while the program ran
    // Sends the captured lines instead of building new ones, so what was logged after the last
    // capture is not in the mail.
    return OnSendMail && OnSendMail("Error Report", FQuitReport, {});
}

} // namespace lw
