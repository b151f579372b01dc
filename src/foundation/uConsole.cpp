/*
 * Keeps a bounded log of coloured lines, plus status slots and a table of node data, and reports
 * each change to a single listener. Display adds the optional time stamp and calls the hooks
 * around AddLine, which stores the line and lets Trim discard old ones. Every change to the lines
 * has to keep FTextBytes and FDropMarker in step with them. Other threads may only queue text
 * through DisplayThreadSafe; DrainBuffer later moves it into the log. Only that queue and its drop
 * count are locked, so everything else belongs to one thread.
 */
#include "uConsole.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace lw {

TConsole* Console = nullptr;

namespace {

std::string Fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
// Formats into a stack buffer first and allocates only when the text does not fit. vsnprintf
// returns the full length needed even when it cuts the text, and that length sizes the second
// attempt.
std::string Fmt(const char* f, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, f);
    int n = std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string s(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be started again.
    va_start(ap, f);
    std::vsnprintf(s.data(), s.size(), f, ap);
    va_end(ap);
    s.resize(static_cast<size_t>(n));
    return s;
}

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

} // namespace

// Colours are 0xRRGGBB, red in the high byte, unlike TColor. Code 0 and every code above 8 give
// black.
uint32_t ConsoleColor(uint8_t colorCode) {
    switch (colorCode) {
    case 1:
        return 0xFF0000; // red
    case 2:
        return 0x008000; // green
    case 3:
        return 0x0000FF; // blue
    case 4:
        return 0xC0C0C0; // silver
    case 5:
        return 0x808080; // grey
    case 6:
        return 0x00008B; // dark blue
    case 7:
        return 0x8B0000; // dark red
    case 8:
        return 0x006400; // dark green
    default:
        return 0x000000;
    }
}

TConsole::TConsole() : FNow([] { return std::chrono::system_clock::now(); }) {
    FSlots.resize(1);
}

std::string TConsole::TimeStampText(std::chrono::system_clock::time_point T) {
    using namespace std::chrono;
    std::time_t t = system_clock::to_time_t(T);
    std::tm tm{};
    localtime_r(&t, &tm);
    auto ms = duration_cast<milliseconds>(T.time_since_epoch()).count() % 1000;
    // For times before 1970 the remainder is negative: -1 becomes 999, which keeps the field at
    // three digits.
    if (ms < 0) ms += 1000;
    return Fmt("[%02d:%02d:%02d.%03d] ", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
}

void TConsole::Changed(TConsoleChange C) {
    // Single additions are silent during an update because EndUpdate reports them all with one
    // reset. The other kinds still go through.
    if (FUpdateCount > 0 && C == TConsoleChange::ccLineAdded) return;
    if (FOnChange) {
        // A listener's exception stops here. If it reached AddLine, its handler would put a line
        // already in the log into PendingString as well.
        try {
            FOnChange(C);
        } catch (...) {
        }
    }
    // Caption() contains the line count, so it changes whenever lines come or go.
    if (C == TConsoleChange::ccLineAdded || C == TConsoleChange::ccLinesReset) {
        if (FOnChange) {
            try {
                FOnChange(TConsoleChange::ccCaptionChanged);
            } catch (...) {
            }
        }
    }
}

namespace {

// A line cut to the console's bound, on a UTF-8 character boundary.
std::string Bounded(const std::string& Text) {
    if (Text.size() <= TConsole::kMaxLineBytes) return Text;
    // The 64 bytes leave room for the suffix: its fixed text takes 28 and a 64-bit count at most
    // 20, so the result stays within kMaxLineBytes.
    size_t keep = TConsole::kMaxLineBytes - 64;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back to a byte that starts
    // one drops a character lying across the cut as a whole.
    while (keep > 0 && (static_cast<unsigned char>(Text[keep]) & 0xC0) == 0x80)
        --keep;
    return Text.substr(0, keep) + " ... (" + std::to_string(Text.size() - keep) + " more bytes not shown)";
}

} // namespace

// Returns true when it has rearranged the log, which tells AddLine to report a reset instead of a
// single added line.
bool TConsole::Trim() {
    if (FLines.size() <= kMaxLines && FTextBytes <= kMaxBytes) return false;
    // Down to nine tenths of both bounds: the views rebuild once per tenth, not at every line. The
    // head stays, and the count after it; the oldest lines after those go.
    const size_t head = std::min(FLines.size(), kHeadLines);
    const size_t from = head + (FDropMarker ? 1 : 0);
    size_t lines = FLines.size(), bytes = FTextBytes, n = 0;
    // Only counts what has to go, so that the lines are erased in one move. With a line bound of
    // 1000 and the bytes within theirs, the 1001st line would remove 101 and leave 900. At least
    // one line after the protected ones stays, so the line just added survives even when it is
    // large.
    while (lines > from + 1 && (lines > kMaxLines - kMaxLines / 10 || bytes > kMaxBytes - kMaxBytes / 10)) {
        bytes -= FLines[from + n].Text.size();
        --lines;
        ++n;
    }
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(from),
                 FLines.begin() + static_cast<std::ptrdiff_t>(from + n));
    FTextBytes = bytes;
    FDroppedLines += n;
    const std::string count = "(" + std::to_string(FDroppedLines) + " older lines are no longer shown)";
    // The count line sits at index head. Its old text leaves FTextBytes before the new one is
    // added below; otherwise the total would drift with every trim.
    if (FDropMarker) {
        FTextBytes -= FLines[head].Text.size();
        FLines[head].Text = count;
    } else {
        FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(head), TConsoleLine{count, ConsoleColor(5)});
        FDropMarker = true;
    }
    FTextBytes += count.size();
    return true;
}

// Raises no change itself; the callers report the reset. The count line has index kHeadLines, so
// once no more than kHeadLines lines are left it has been removed.
void TConsole::PopLastLine() {
    if (FLines.empty()) return;
    FTextBytes -= FLines.back().Text.size();
    FLines.pop_back();
    if (FDropMarker && FLines.size() <= kHeadLines) FDropMarker = false; // the count itself went
}

void TConsole::AddLine(const std::string& Text, uint32_t Color, bool NoDuplicate) {
    if (NowQuitting) return;
    try {
        std::string line = Bounded(Text);
        // Compares the bounded text, since that is what the log stores. The old line is removed
        // and the new one added, so a repeated message takes the new colour.
        if (NoDuplicate && !FLines.empty() && FLines.back().Text == line) {
            PopLastLine();
            Changed(TConsoleChange::ccLinesReset);
        }
        // Remembered for DrainBuffer, whose queued strings carry no colour.
        FInsertColor = Color;
        // The size has to be taken before the next statement moves the text away.
        FTextBytes += line.size();
        FLines.push_back({std::move(line), Color});
        if (Trim()) {
            // Within an update the views rebuild once at its end.
            if (FUpdateCount == 0) Changed(TConsoleChange::ccLinesReset);
        } else
            Changed(TConsoleChange::ccLineAdded);
    } catch (...) {
        try {
            // What could not be added waits here, as bounded as the log.
            if (PendingString.size() < kMaxLineBytes * 4) {
                // The limit is tested before appending, so PendingString can grow to five times
                // kMaxLineBytes but no further. Each entry starts with a carriage return.
                PendingString += '\r';
                PendingString += Text.substr(0, kMaxLineBytes);
            }
        } catch (...) {
        }
    }
}

void TConsole::Display(const std::string& Msg, uint8_t colorCode, bool NoDuplicate) {
    try {
        if (FOnBeforeDisplay) FOnBeforeDisplay(this);
        // The stamp becomes part of the text that NoDuplicate compares, so with stamps on, equal
        // messages match only if their times agree to the millisecond.
        std::string line = FTimeStamped ? TimeStampText(FNow()) + Msg : Msg;
        AddLine(line, ConsoleColor(colorCode), NoDuplicate);
        if (FOnAfterDisplay) FOnAfterDisplay(this);
    } catch (...) {
        try {
            if (PendingString.size() < kMaxLineBytes * 4) {
                PendingString += '\r';
                PendingString += Msg.substr(0, kMaxLineBytes);
            }
        } catch (...) {
        }
    }
}

void TConsole::DebugMsg(const std::string& Msg, uint8_t colorCode, bool NoDuplicate) {
    if (InDebugMode) Display(Msg, colorCode, NoDuplicate);
}

void TConsole::DebugMsg_(const std::string& Msg, uint8_t colorCode, bool NoDuplicate) {
    if (!InDebugMode) return;
    Display(std::string(35, '-'), colorCode, NoDuplicate);
    Display(Msg, colorCode, NoDuplicate);
}

void TConsole::DisplayValue(const std::string& Name, int V, uint8_t colorCode, bool NoDuplicate) {
    Display(Fmt("%s = %d", Name.c_str(), V), colorCode, NoDuplicate);
}

void TConsole::DisplayValue(const std::string& Name, bool V, uint8_t colorCode, bool NoDuplicate) {
    Display(Fmt("%s = %s", Name.c_str(), V ? "True" : "False"), colorCode, NoDuplicate);
}

void TConsole::DisplayValue(const std::string& Name, float V, uint8_t colorCode, bool NoDuplicate) {
    // The value usually differs from the last one, so the match is on the name alone: "Speed =
    // 1.000" is replaced by "Speed = 1.250". The name may stand anywhere in the last line, so "Max
    // Speed = 2.000" would be replaced too. Display then gets false because the old line is
    // already gone.
    if (NoDuplicate && !FLines.empty() && FLines.back().Text.find(Name) != std::string::npos)
        DeleteLastLine();
    Display(Fmt("%s = %.3f", Name.c_str(), static_cast<double>(V)), colorCode, false);
}

void TConsole::DisplayValueInt(const std::string& Name, float V, bool NoDuplicate) {
    if (NoDuplicate && !FLines.empty() && FLines.back().Text.find(Name) != std::string::npos)
        DeleteLastLine();
    Display(Fmt("%s = %.0f", Name.c_str(), static_cast<double>(V)), 0, false);
}

void TConsole::DisplayVector(const std::string& Name, int a, int b, int c, int d) {
    Display(Fmt("%s (%d, %d, %d, %d)", Name.c_str(), a, b, c, d));
}

void TConsole::DisplayVector(const std::string& Name, float x, float y, float z) {
    Display(Fmt("%s (%.2f, %.2f, %.2f)", Name.c_str(), static_cast<double>(x), static_cast<double>(y),
                static_cast<double>(z)));
}

void TConsole::DisplayVector(const std::string& Name, float x, float y, float z, float w) {
    Display(Fmt("%s (%.2f, %.2f, %.2f, %.2f)", Name.c_str(), static_cast<double>(x), static_cast<double>(y),
                static_cast<double>(z), static_cast<double>(w)));
}

void TConsole::SensorPulse(int N) {
    DebugMsg("Sensor " + std::to_string(N), 3);
}

// Callable from any thread: it touches only the queue and calls no listener or hook. The text
// appears at the next DrainBuffer.
void TConsole::DisplayThreadSafe(const std::string& Msg) {
    if (NowQuitting) return;
    try {
        std::lock_guard<std::mutex> lock(FBufferLock);
        // Between two ticks no more lines wait than the log keeps; the rest are counted.
        if (FStringBuffer.size() >= kMaxLines) {
            ++FBufferDropped;
            return;
        }
        // Cut before queueing, so that waiting lines are bounded in size as well as in number.
        // AddLine leaves a cut line as it is.
        FStringBuffer.push_back(Msg.size() > kMaxLineBytes ? Bounded(Msg) : Msg);
    } catch (...) {
    }
}

void TConsole::DrainBuffer() {
    if (NowQuitting) return;
    std::vector<std::string> taken;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(FBufferLock);
        // The swap empties the queue in a moment, and the lines are added after the lock is
        // released. A listener that calls DisplayThreadSafe would otherwise block on the mutex its
        // own thread holds.
        taken.swap(FStringBuffer);
        std::swap(dropped, FBufferDropped);
    }
    // Without this return every idle tick would reach EndUpdate and make the views rebuild.
    if (taken.empty() && dropped == 0) return;
    BeginUpdate();
    // Goes to AddLine directly, so queued lines get no time stamp and do not run the display
    // hooks.
    for (auto& s : taken)
        AddLine(s, FInsertColor, false);
    if (dropped > 0)
        AddLine(std::to_string(dropped) +
                    " more lines from other threads were not shown (too many in one second)",
                ConsoleColor(1), false);
    EndUpdate();
}

void TConsole::DisplayNormalForces(const TConsoleSpine& Spine) {
    Display("Node  VForce  NForce TP.spine TP.left");
    // The last two nodes are left out: five nodes give rows 0 to 2. Adding to i instead of
    // subtracting from size() keeps the unsigned arithmetic from wrapping when there are fewer
    // than two.
    for (size_t i = 0; i + 2 < Spine.Nodes.size(); ++i) {
        const auto& n = Spine.Nodes[i];
        Display(Fmt("%6d %8.3f %8.3f %8.3f %8.3f", static_cast<int>(i), static_cast<double>(n.VerticalForce),
                    static_cast<double>(n.NormalForce), static_cast<double>(n.TouchSpine),
                    static_cast<double>(n.TouchLeft)));
    }
    Display(Fmt("TouchSpread = %.3f", static_cast<double>(Spine.TouchSpread)));
}

void TConsole::DisplayOptData(const TConsoleSpine& Spine) {
    FOptData.clear();
    FOptData.push_back("Node  Bnd   Trn   LatA     LtDlt     RtDlt");
    for (size_t i = 0; i + 2 < Spine.Nodes.size(); ++i) {
        const auto& n = Spine.Nodes[i];
        // The three angles are converted from radians to whole degrees, so 1.5708 shows as 90; the
        // deltas keep their unit.
        FOptData.push_back(Fmt("%6d %6.0f %6.0f %6.0f %10.3f %10.3f", static_cast<int>(i),
                               n.BendAngle * kRadToDeg, n.TurnAngle * kRadToDeg, n.LatLineAngle * kRadToDeg,
                               static_cast<double>(n.LtLatDelta), static_cast<double>(n.RtLatDelta)));
    }
    Changed(TConsoleChange::ccOptDataChanged);
}

void TConsole::ClearOptData() {
    FOptData.clear();
    Changed(TConsoleChange::ccOptDataChanged);
}

void TConsole::SlotDisplay(int Slot, const std::string& Msg) {
    if (Slot < 0 || Slot > 63) return;
    // Slots are created on demand. Writing slot 3 when only slot 0 exists makes four, and the
    // empty slots 1 and 2 each add a blank to the status text.
    if (static_cast<size_t>(Slot) >= FSlots.size()) FSlots.resize(static_cast<size_t>(Slot) + 1);
    FSlots[static_cast<size_t>(Slot)] = Msg;
    Changed(TConsoleChange::ccStatusChanged);
}

void TConsole::SlotDisplay(int Slot, const std::string& Name, float V) {
    SlotDisplay(Slot, Name + Fmt(":%.2f", static_cast<double>(V)));
}

std::string TConsole::GetStatusString() {
    try {
        std::string s;
        // Slots "A" and "B" with the caption "C" give "A B C". The result is also kept in
        // StatusString, which receives a fixed error text if building it throws.
        for (auto& slot : FSlots)
            s += slot + " ";
        s += FCaptionText;
        StatusString = s;
    } catch (...) {
        StatusString = "Console.GetStatusString Error";
    }
    return StatusString;
}

void TConsole::Clear() {
    FLines.clear();
    FTextBytes = 0;
    // Has to be cleared with the lines; otherwise the next Trim would write its count over an
    // ordinary line.
    FDropMarker = false;
    Changed(TConsoleChange::ccLinesReset);
}

void TConsole::EndUpdate() {
    // Updates nest, and only the outermost end reports the reset, even if no line was added. A
    // call without a matching begin does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed(TConsoleChange::ccLinesReset);
}

void TConsole::DeleteLastLine() {
    if (FLines.empty()) return;
    PopLastLine();
    Changed(TConsoleChange::ccLinesReset);
}

std::string TConsole::MemoLastLine() const {
    return FLines.empty() ? std::string() : FLines.back().Text;
}

std::vector<std::string> TConsole::LineTexts() const {
    std::vector<std::string> r;
    r.reserve(FLines.size());
    for (auto& l : FLines)
        r.push_back(l.Text);
    return r;
}

void TConsole::SetCaptionText(const std::string& Text) {
    FCaptionText = Text;
    Changed(TConsoleChange::ccCaptionChanged);
}

std::string TConsole::Caption() const {
    // The number counts stored lines, including the line that tells how many were dropped.
    return FCaptionText + " [" + std::to_string(FLines.size()) + "]";
}

void TConsole::WriteStartLine(const std::string& BuildDateText) {
    FProgramVersionString = "Lumiwash x64 (v." + BuildDateText + ")";
    std::time_t t = std::chrono::system_clock::to_time_t(FNow());
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    Display(FProgramVersionString + Fmt(" - %04d.%02d.%02d %02d:%02d started", tm.tm_year + 1900,
                                        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min));
}

} // namespace lw
