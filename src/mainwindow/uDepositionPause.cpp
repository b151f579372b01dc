/*
 * Set writes a flag owned by the caller, and a one-shot timer later clears it and fades the
 * visuals back in.
 */
#include "uDepositionPause.h"

#include "uClock.h"

namespace lw {

TDepositionPause::TDepositionPause(bool& flag, std::function<void(float)> setAlpha)
    : FFlag(flag), FSetAlpha(std::move(setAlpha)), FTimer(Clock().CreateTimer()) {
    FTimer->SetEnabled(false);
    FTimer->SetInterval(kPauseMs);
    FTimer->OnTimer = [this](TTimer& t) {
        t.SetEnabled(false);
        Set(false);
        if (FSetAlpha) FSetAlpha(1.0f);
    };
}

TDepositionPause::~TDepositionPause() = default;

void TDepositionPause::Set(bool paused) {
    if (paused == FFlag) return;
    FFlag = paused;
    if (!paused) return;
    if (FSetAlpha) FSetAlpha(0.0f);
    // An early Set(false) leaves the timer running, so off and on restarts it.
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(true);
}

} // namespace lw
