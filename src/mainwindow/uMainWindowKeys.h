#pragma once
// What the main window does with a key, a typed character, a wheel notch and a dial step: the
// key-down table, the character table with the Esc cascade, the wheel with the middle-button HUD
// menu, the dial's HUD menu. The Qt shell turns its key and wheel events into FormKeyDown,
// FormKeyPress and FormMouseWheel (the window's action shortcuts take a key before these). The
// panels' operations are reached through the window's TPanelCommands. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uInputRecords.h"

namespace lw {

class TMainWindow;

// The keys of the key-down table (the shell maps its own key codes to these).
enum TVirtualKey : int {
    vkOther = 0,
    vkTab,
    vkPageUp,
    vkPageDown,
    vkHome,
    vkDelete,
    vkF2,
    vkF3,
    vkF4,
    vkF5,
    vkF6,
    vkF7,
    vkF8,
    vkF13,
    vkF14,
    vkAdd,      // the numeric pad's plus
    vkSubtract, // the numeric pad's minus
    vkOemPlus,  // the main keyboard's plus key
    vkOemMinus, // the main keyboard's minus key
    vkOemComma,
    vkOemPeriod,
    vkMenu, // Alt
    vkVolumeMute,
    vkVolumeDown,
    vkVolumeUp,
};

// The settings window's tool tabs the F keys toggle (TMainTabs values).
enum : int { kTabAppMenu = 0, kTabPaperMat = 1, kTabPaperOp = 2, kTabLayers = 3, kTabBrush = 4, kTabColors = 5 };

struct TMainKeysHost {
    // Neighbours reached by the keys (an empty entry: nothing, or the default noted).
    std::function<void()> ClearActiveLayer; // Delete: the Paint menu's Clear Active Layer
    std::function<bool()> FullScreen;       // false
    std::function<void()> LeaveFullScreen;
    std::function<bool()> ToolWindowsHidden; // the tool-window toggler hid them: false
    std::function<void()> RestoreToolWindows;
    std::function<void()> FocusMainWindow;
    std::function<void()> ToggleFileVersionToWrite; // F3 in debug mode: 13 <-> 14, caption refreshed
    std::function<uint32_t()> DepositColor;         // the brush loading's deposit colour ($BBGGRR): 0
    std::function<bool()> MiddleOrRightButtonHeld;  // false
    std::function<void()> RenderNow;                // renders the screen view cache now
    std::function<void()> AutoSaveIfDue;            // "\"
    std::function<void()> PigmentBlenderPickup;     // I (debug)
    std::function<void()> RecorderHotKey;           // R (debug): the recorder window's record key
    // Where the debug lines go (the console's debug output when empty).
    std::function<void(const std::string& text)> ConsoleDebug;
};

class TMainWindowKeys {
public:
    explicit TMainWindowKeys(TMainWindow& window);

    TMainKeysHost Host;
    // The start-up self-check: the empty entries ("TMainKeysHost.<name>") and what fills each.
    std::vector<std::string> EmptyHostEntries() const;

    // ---- keys
    // Key-down with the modifiers held (ssShift, ssCtrl, ssAlt); true when the table used the key.
    // Every key-down wakes the window.
    bool FormKeyDown(TVirtualKey Key, TShiftState Shift);
    // A typed character (the typed case kept) with the modifiers held at the time; true when used.
    bool FormKeyPress(char Key, TShiftState Held);
    // The Esc cascade: the first matching step runs; true when one did.
    bool EscCascade();

    // ---- wheel and dial
    // Returns Handled. MousePos: client (canvas) pixels.
    bool FormMouseWheel(TShiftState Shift, int WheelDelta, TPoint2i MousePos);
    void OnMMBMenuRotate(int WheelDelta, TPoint2i MousePos, int MenuItem, bool AlternateMode);
    // The dial's own selection (0 the HUD menu, 1 rotate, 2 zoom) decides what a step does.
    void OnDialMenuRotate(int WheelDelta, TPoint2i MousePos, int MenuItem, bool AlternateMode);
    int DialSelectedItem = 0;
    // The dial device's events (the device is absent here; a fake or the driver raises them).
    void OnSurfDialClick(bool dialHasSelectedItem);
    void OnSurfDialRotate(double Delta, TPoint2i MousePos, bool tiltControlActive, bool dialHasSelectedItem);
    std::function<void(bool menuVisible, int menuSelected)> DialOnMenuVisibleToggle;
    std::function<void()> HideDialPanel; // the settings window's dial panel
    void OnSurfDialInitFail();
    // The wheel's re-entry guard (one event at a time).
    bool WheelBusy() const { return FInWheel; }
    // Touchpads send deltas below a notch: the stepping items add them up to whole notches.
    int TakeNotches(int& accumulator, int WheelDelta);

    // ---- steps shared by keys, wheel and dial
    void StepBrushSize(int Delta);
    void StepScratchiness(bool Increase);
    void StepHue(bool Increase);

private:
    void DebugLine(const std::string& s) const;
    bool DebugMode() const;
    void StopLoneAlt();
    TMainWindow& W;
    bool FInWheel = false;
    int FStepAccumulator = 0;
    int FMenuAccumulator = 0;
};

} // namespace lw
