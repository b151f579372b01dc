/*
 * Refuses gestures for a hold time after pen input: RefreshLastPenInput sets a flag and starts a
 * timer whose tick clears it, and AllowMutiTouchGesture reads the flag.
 */
#include "uTouchManager.h"

#include "uClock.h"

namespace lw {

TTouchManager::TTouchManager() : FTimer(Clock().CreateTimer()) {
    FTimer->SetEnabled(false);
    FTimer->SetInterval(kPenHoldMs);
    FTimer->OnTimer = [this](TTimer& t) {
        FGettingPenInput = false;
        t.SetEnabled(false);
    };
}

TTouchManager::~TTouchManager() = default;

void TTouchManager::RefreshLastPenInput() {
    if (TouchInputMode != tiDisabledWithPenInput) return;
    FGettingPenInput = true;
    // Switching off and on restarts the hold: pen input at 0 and 400 ms refuses gestures until 900
    // ms.
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(true);
}

bool TTouchManager::AllowMutiTouchGesture() const {
    switch (TouchInputMode) {
    case tiEnabled:
        return true;
    case tiDisabledWithPenInput:
        return !FGettingPenInput;
    case tiDisabled:
        return false;
    }
    return false;
}

} // namespace lw
