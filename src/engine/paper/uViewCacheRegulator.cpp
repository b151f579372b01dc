/*
 * Each frame tick adds its time to a running sum, regulates the caching rate from the main
 * window's frame rate and triggers the owner's render once the sum passes the render interval. The
 * timer path neither regulates nor touches that sum. One setter derives both the timer's
 * milliseconds and the tick's seconds, so the two paths keep the same rate.
 */
#include "uViewCacheRegulator.h"

#include <cmath>

#include "uTypes.h"
#include "uViewCache.h"

namespace lw {

std::function<double()> OnGetNonIdleFPS;

double NonIdleFPS() { return OnGetNonIdleFPS ? OnGetNonIdleFPS() : 0.0; }

TViewCacheRegulator::TViewCacheRegulator(TViewCache* aOwner) : FOwner(aOwner), FTimer(Clock().CreateTimer()) {
    FTimer->SetInterval(33);
    FTimer->SetEnabled(FOwner && FOwner->UsingSelfTimer());
    FTimer->OnTimer = [this](TTimer&) { OnTimer(); };
}

TViewCacheRegulator::~TViewCacheRegulator() = default;

void TViewCacheRegulator::SetCurrentCachingFPS(int v) {
    FCurrentCachingFPS = v < 1 ? 1 : v;
    FTimer->SetInterval(static_cast<uint32_t>(RoundHalfEven(1000.0 / FCurrentCachingFPS)));
    FRenderInterval = static_cast<float>(1.0 / FCurrentCachingFPS);
}

void TViewCacheRegulator::RegulateCachingFPS(double CurrentFPS) {
    const double r = CurrentFPS / CacheRatio;
    // At 60 frames per second and a ratio of 3, r is 20, so a target of 30 drops to 20: 50 ms for
    // the timer, 0.05 s for the tick.
    if (FTargetCachingFPS > r) {
        SetCurrentCachingFPS(RoundHalfEven(r));
        FOKFrameCount = 0;
    } else {
        ++FOKFrameCount;
        if (FOKFrameCount > 2) SetCurrentCachingFPS(FTargetCachingFPS);
    }
}

void TViewCacheRegulator::Progress(double deltaTime, double /*newTime*/) {
    FTimeSinceLastRender += deltaTime;
    if (!FOwner || !FOwner->Ready) return;
    RegulateCachingFPS(NonIdleFPS());
    if (FTimeSinceLastRender > FRenderInterval) {
        FOwner->TriggerRender();
        FTimeSinceLastRender = 0.0;
    }
}

void TViewCacheRegulator::OnTimer() {
    if (!FOwner || !FOwner->Ready || !FOwner->Enabled() || !FOwner->UsingSelfTimer()) return;
    if (OnBeforeTriggerRender) OnBeforeTriggerRender(*this);
    FOwner->TriggerRender();
}

} // namespace lw
