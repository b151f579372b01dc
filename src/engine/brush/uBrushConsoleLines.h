#pragma once
// What the brush head's work after a tuft's solve says on the console. That work may run on a solve
// helper; the console is the calling thread's, so while a thread holds a capture (TBrushConsoleCapture)
// the lines and tables are kept in order and the calling thread shows them later, in tuft order.
// Without a capture they go to the console at once. Keeping nothing allocates nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "uConsole.h"

namespace lw {

class TBrushConsoleLines {
public:
    void Display(const std::string& Msg, uint8_t ColorCode) { FItems.push_back({kLine, Msg, ColorCode, {}}); }
    void DebugMsg(const std::string& Msg, uint8_t ColorCode) { FItems.push_back({kDebug, Msg, ColorCode, {}}); }
    void DisplayOptData(const TConsoleSpine& Spine) { FItems.push_back({kTable, std::string(), 0, Spine}); }
    bool Empty() const { return FItems.empty(); }
    // Shows what was kept on the console (if there is one) and forgets it.
    void Flush() {
        if (Console)
            for (const TItem& i : FItems) {
                if (i.Kind == kTable)
                    Console->DisplayOptData(i.Table);
                else if (i.Kind == kDebug)
                    Console->DebugMsg(i.Msg, i.ColorCode);
                else
                    Console->Display(i.Msg, i.ColorCode);
            }
        FItems.clear();
    }

private:
    enum TKind : uint8_t { kLine, kDebug, kTable };
    struct TItem {
        TKind Kind = kLine;
        std::string Msg;
        uint8_t ColorCode = 0;
        TConsoleSpine Table;
    };
    std::vector<TItem> FItems;
};

namespace brushconsole {
inline thread_local TBrushConsoleLines* Capture = nullptr;
} // namespace brushconsole

// While alive, this thread's brush console output is kept in Lines.
class TBrushConsoleCapture {
public:
    explicit TBrushConsoleCapture(TBrushConsoleLines& Lines) : FSaved(brushconsole::Capture) {
        brushconsole::Capture = &Lines;
    }
    ~TBrushConsoleCapture() { brushconsole::Capture = FSaved; }
    TBrushConsoleCapture(const TBrushConsoleCapture&) = delete;
    TBrushConsoleCapture& operator=(const TBrushConsoleCapture&) = delete;

private:
    TBrushConsoleLines* FSaved;
};

inline void BrushConsoleDisplay(const std::string& Msg, uint8_t ColorCode = 0) {
    if (!Console) return;
    if (brushconsole::Capture)
        brushconsole::Capture->Display(Msg, ColorCode);
    else
        Console->Display(Msg, ColorCode);
}

inline void BrushConsoleDebugMsg(const std::string& Msg, uint8_t ColorCode = 0) {
    if (!Console) return;
    if (brushconsole::Capture)
        brushconsole::Capture->DebugMsg(Msg, ColorCode);
    else
        Console->DebugMsg(Msg, ColorCode);
}

inline void BrushConsoleOptData(const TConsoleSpine& Spine) {
    if (!Console) return;
    if (brushconsole::Capture)
        brushconsole::Capture->DisplayOptData(Spine);
    else
        Console->DisplayOptData(Spine);
}

} // namespace lw
