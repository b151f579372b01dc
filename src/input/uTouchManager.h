#pragma once
// Whether two-finger gestures are taken in the user's touch mode: always, never, or not while a pen
// is in use (pen input seen during the last 500 ms, on the program's clock).
//
// Main thread only.
#include <memory>

namespace lw {

class TTimer;

// How touch input is taken: always, not while a pen is in use, or never.
enum TTouchInputMode { tiEnabled, tiDisabledWithPenInput, tiDisabled };

class TTouchManager {
public:
    // How long pen input refuses gestures in tiDisabledWithPenInput.
    static constexpr int kPenHoldMs = 500;

    TTouchManager();
    ~TTouchManager();
    TTouchManager(const TTouchManager&) = delete;
    TTouchManager& operator=(const TTouchManager&) = delete;

    // A touch screen is reported by the window system (the device status row), not by this class.
    bool Present() const { return false; }
    TTouchInputMode TouchInputMode = tiEnabled;

    // Pen input was seen now: in tiDisabledWithPenInput gestures are refused until 500 ms after
    // the last call.
    void RefreshLastPenInput();
    bool AllowMutiTouchGesture() const;
    bool GettingPenInput() const { return FGettingPenInput; }

private:
    std::unique_ptr<TTimer> FTimer; // "TouchTimer"
    bool FGettingPenInput = false;
};

} // namespace lw
