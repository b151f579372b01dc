// The frame clock.
#include "uGLCadencer.h"

#include "uClock.h"

namespace lw {

TGLCadencer::TGLCadencer() {
    FOriginMs = Clock().MonotonicMs();
}

double TGLCadencer::Now() const {
    return static_cast<double>(Clock().MonotonicMs() - FOriginMs) / 1000.0;
}

void TGLCadencer::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    // Time spent disabled is not a frame's time.
    if (v) FLastTime = Now();
    if (OnStateChange) OnStateChange();
}

void TGLCadencer::SetMode(TGLCadencerMode m) {
    if (m == FMode) return;
    FMode = m;
    if (m != cmManual) FLastTime = Now();
    if (OnStateChange) OnStateChange();
}

void TGLCadencer::Reset() {
    FOriginMs = Clock().MonotonicMs();
    FLastTime = 0.0;
    FCurrentTime = 0.0;
}

double TGLCadencer::TimeToNextTick(double minDelta) const {
    const double wait = FLastTime + (minDelta > FMinDeltaTime ? minDelta : FMinDeltaTime) - Now();
    return wait > 0 ? wait : 0.0;
}

void TGLCadencer::Tick(double delta, double newTime) {
    // A handler that pumps messages must not start a tick inside a tick.
    if (FInProgress) return;
    FInProgress = true;
    FCurrentTime = newTime;
    try {
        if (OnProgress) OnProgress(delta, newTime);
    } catch (...) {
        FInProgress = false;
        throw;
    }
    FInProgress = false;
}

bool TGLCadencer::Progress() {
    if (!Ticking() || FInProgress) return false;
    const double now = Now();
    const double delta = now - FLastTime;
    // The clock counts whole milliseconds: a step is due once it is within half a millisecond.
    if (delta + 0.0005 < FMinDeltaTime) return false;
    FLastTime = now;
    Tick(delta, now);
    return true;
}

void TGLCadencer::ForceProgress(double deltaTime) {
    Tick(deltaTime, FCurrentTime + deltaTime);
}

} // namespace lw
