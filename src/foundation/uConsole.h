#pragma once
// The debug console's model: the coloured log every subsystem writes to, the live solver-data view,
// the status slots and the thread-safe hand-over buffer. Headless; the Qt window in forms/ observes
// it and drives the buffer timer. Writing never raises to the caller.
//
// The log is bounded: past kMaxLines lines or kMaxBytes of text the oldest lines go (a tenth of the
// limit at a time, so that a view rebuilds rarely) except its first kHeadLines (the version line and
// the start's lines after it, which a report needs), followed by one line that counts the lines that
// went; a line longer than kMaxLineBytes is cut, and the
// hand-over buffer keeps at most kMaxLines lines between two ticks. A program that runs for days, or
// a listener that writes a line for every bad packet, cannot make the console grow without end.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace lw {

// One log line with its colour as 0xRRGGBB.
struct TConsoleLine {
    std::string Text;
    uint32_t Color = 0;
    friend bool operator==(const TConsoleLine&, const TConsoleLine&) = default;
};

// The colour of a console colour code (0 black, 1 red, 2 green, 3 blue, 4 silver, 5 grey, 6 dark
// blue, 7 dark red, 8 dark green); any other code is black. Returned as 0xRRGGBB.
uint32_t ConsoleColor(uint8_t colorCode);

// What the brush solver tables show of one spine node.
struct TConsoleSpineNode {
    float BendAngle = 0, TurnAngle = 0, LatLineAngle = 0; // radians
    float LtLatDelta = 0, RtLatDelta = 0;
    float VerticalForce = 0, NormalForce = 0;
    float TouchSpine = 0, TouchLeft = 0;
};

struct TConsoleSpine {
    std::vector<TConsoleSpineNode> Nodes;
    float TouchSpread = 0;
};

enum class TConsoleChange { ccLineAdded, ccLinesReset, ccOptDataChanged, ccStatusChanged, ccCaptionChanged };

class TConsole {
public:
    static constexpr size_t kMaxLines = 5000;
    static constexpr size_t kMaxBytes = 1 << 20;
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kHeadLines = 4;

    using TNotifyEvent = std::function<void(TConsole* Sender)>;
    using TChangeEvent = std::function<void(TConsoleChange Change)>;
    using TNowSource = std::function<std::chrono::system_clock::time_point()>;

    TConsole();
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    // The one writer of the log.
    void Display(const std::string& Msg, uint8_t colorCode = 0, bool NoDuplicate = false);
    void DebugMsg(const std::string& Msg, uint8_t colorCode = 0, bool NoDuplicate = false);
    void DebugMsg_(const std::string& Msg, uint8_t colorCode = 0, bool NoDuplicate = false);
    void DisplayValue(const std::string& Name, int V, uint8_t colorCode = 0, bool NoDuplicate = false);
    void DisplayValue(const std::string& Name, bool V, uint8_t colorCode = 0, bool NoDuplicate = false);
    void DisplayValue(const std::string& Name, float V, uint8_t colorCode = 0, bool NoDuplicate = false);
    void DisplayValueInt(const std::string& Name, float V, bool NoDuplicate = false);
    void DisplayValueDebug(const std::string&, float, uint8_t = 0) {}
    void DisplayVector(const std::string& Name, int a, int b, int c, int d);
    void DisplayVector(const std::string& Name, float x, float y, float z);
    void DisplayVector(const std::string& Name, float x, float y, float z, float w);
    void SensorPulse(int N);

    // Any thread: queue a line for the next buffer tick (nothing once quitting).
    void DisplayThreadSafe(const std::string& Msg);
    // Main thread, the one-second buffer timer: moves the queued lines into the log.
    void DrainBuffer();

    // The solver tables of a brush spine: "Debug Forces" writes to the log, "Debug Opt Data" to the
    // solver view.
    void DisplayNormalForces(const TConsoleSpine& Spine);
    void DisplayOptData(const TConsoleSpine& Spine);
    const std::vector<std::string>& OptDataLines() const { return FOptData; }
    void ClearOptData();

    void SlotDisplay(int Slot, const std::string& Msg);
    void SlotDisplay(int Slot, const std::string& Name, float V);
    std::string GetStatusString();
    const std::vector<std::string>& Slots() const { return FSlots; }

    void Clear();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void DeleteLastLine();
    std::string MemoLastLine() const;
    const std::deque<TConsoleLine>& Lines() const { return FLines; }
    std::vector<std::string> LineTexts() const;

    const std::string& CaptionText() const { return FCaptionText; }
    void SetCaptionText(const std::string& Text);
    // Caption text plus the line count: "Console [12]".
    std::string Caption() const;
    // The log's text in bytes (without line ends); lines dropped for the bounds since the start.
    size_t TextBytes() const { return FTextBytes; }
    size_t DroppedLines() const { return FDroppedLines; }

    bool TimeStamped() const { return FTimeStamped; }
    void SetTimeStamped(bool V) { FTimeStamped = V; }
    void SetOnBeforeDisplay(TNotifyEvent E) { FOnBeforeDisplay = std::move(E); }
    void SetOnAfterDisplay(TNotifyEvent E) { FOnAfterDisplay = std::move(E); }
    // The view's hook: told of every change of the model (main thread).
    void SetOnChange(TChangeEvent E) { FOnChange = std::move(E); }

    // Start of the dockable panel's life: the first line and the writing switch.
    void WriteStartLine(const std::string& BuildDateText);
    void Init() { NowQuitting = false; }
    void UpdateDPIScale(float S) { FDPIScale = S; }
    float DPIScale() const { return FDPIScale; }
    const std::string& ProgramVersionString() const { return FProgramVersionString; }

    // Tests replace the wall clock used for time stamps.
    void SetNowSource(TNowSource S) { FNow = std::move(S); }
    // "[hh:nn:ss.zzz] " of a time point in local time.
    static std::string TimeStampText(std::chrono::system_clock::time_point T);

    bool InDebugMode = false;
    // Read by DisplayThreadSafe on any thread while the exit path sets it on the main thread.
    std::atomic<bool> NowQuitting = false;
    std::string PendingString; // lines that could not be added
    std::string StatusString;

private:
    void AddLine(const std::string& Text, uint32_t Color, bool NoDuplicate);
    void Changed(TConsoleChange C);
    // Drops the oldest lines while the log is over its bounds; true when any went.
    bool Trim();

    std::deque<TConsoleLine> FLines;
    size_t FTextBytes = 0;
    size_t FDroppedLines = 0;
    // The line after the head counts the dropped lines (once any went).
    bool FDropMarker = false;
    // The last line goes (a duplicate replaced, DeleteLastLine).
    void PopLastLine();
    size_t FBufferDropped = 0;
    std::vector<std::string> FOptData;
    std::vector<std::string> FSlots;
    std::string FCaptionText = "Console";
    std::string FProgramVersionString;
    bool FTimeStamped = false;
    float FDPIScale = 1.0f;
    uint32_t FInsertColor = 0;
    int FUpdateCount = 0;
    TNotifyEvent FOnBeforeDisplay, FOnAfterDisplay;
    TChangeEvent FOnChange;
    TNowSource FNow;

    std::mutex FBufferLock;
    std::vector<std::string> FStringBuffer;
};

// The process-wide console; empty until start-up creates it. Callers that may run earlier test it.
extern TConsole* Console;

} // namespace lw
