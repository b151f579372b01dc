#pragma once
// The pacing of a view cache's renders: renders per second that never take more than one frame in
// CacheRatio of the main window's frame rate. A slow frame lowers the caching rate at once; the
// target comes back after three good frames in a row. Renders are triggered from the frame tick
// (Progress) or, for a self-timed cache, from the regulator's own timer. Main thread only.
#include <functional>
#include <memory>

#include "uClock.h"

namespace lw {

class TViewCache;

// The main window's measured non-idle frame rate (0 while there is no main window).
extern std::function<double()> OnGetNonIdleFPS;
double NonIdleFPS();

class TViewCacheRegulator {
public:
    using TNotifyEvent = std::function<void(TViewCacheRegulator& Sender)>;

    explicit TViewCacheRegulator(TViewCache* aOwner);
    ~TViewCacheRegulator();
    TViewCacheRegulator(const TViewCacheRegulator&) = delete;
    TViewCacheRegulator& operator=(const TViewCacheRegulator&) = delete;

    int TargetCachingFPS() const { return FTargetCachingFPS; }
    // Takes effect at the next regulation.
    void SetTargetCachingFPS(int v) { FTargetCachingFPS = v; }
    int CurrentCachingFPS() const { return FCurrentCachingFPS; }
    // The rate in force; a rate below 1 is taken as 1 render per second (no division by 0).
    void SetCurrentCachingFPS(int v);
    float RenderInterval() const { return FRenderInterval; }
    double TimeSinceLastRender() const { return FTimeSinceLastRender; }
    int OKFrameCount() const { return FOKFrameCount; }

    void RegulateCachingFPS(double CurrentFPS);
    // The per-frame tick.
    void Progress(double deltaTime, double newTime);

    TNotifyEvent OnBeforeTriggerRender;
    TTimer& TimerScreenCache() { return *FTimer; }

    // The frame rate must be at least this many times the caching rate.
    int CacheRatio = 3;

private:
    void OnTimer();

    TViewCache* FOwner;
    std::unique_ptr<TTimer> FTimer;
    int FTargetCachingFPS = 30;
    int FOKFrameCount = 0;
    int FCurrentCachingFPS = 0;
    float FRenderInterval = 0.033f;
    double FTimeSinceLastRender = 0.0;
};

} // namespace lw
