#pragma once
// The frame clock of the main scene: raises OnProgress with the time since the previous tick and
// its own running time, never sooner than MinDeltaTime after the previous tick. Time comes from the
// program's clock (Clock(), a TManualClock in tests). Nothing here waits: a driver calls Progress
// whenever it could tick (the Qt canvas from the event loop's idle turns, a test by hand) and learns
// from Ticking whether to keep calling.
//
// Modes: cmManual (parked: Progress never ticks), cmASAP (as fast as the minimum step allows),
// cmApplicationIdle (the same, driven from the message loop's idle turns). Main thread only.
#include <cstdint>
#include <functional>

namespace lw {

enum TGLCadencerMode { cmManual, cmASAP, cmApplicationIdle };

class TGLCadencer {
public:
    using TProgressEvent = std::function<void(double deltaTime, double newTime)>;

    TGLCadencer();

    TProgressEvent OnProgress;
    // The enabled state or the mode changed (the driver starts or stops its calls).
    std::function<void()> OnStateChange;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    TGLCadencerMode Mode() const { return FMode; }
    void SetMode(TGLCadencerMode m);
    double MinDeltaTime() const { return FMinDeltaTime; }
    void SetMinDeltaTime(double seconds) { FMinDeltaTime = seconds < 0 ? 0 : seconds; }

    // Enabled and not parked: the driver should keep calling Progress.
    bool Ticking() const { return FEnabled && FMode != cmManual; }
    // The running time restarts at 0 from now; the next tick's delta counts from now.
    void Reset();
    // Ticks when Ticking and MinDeltaTime has passed since the previous tick; true when it ticked.
    bool Progress();
    // One tick of the given length whatever the mode (a step the program forces).
    void ForceProgress(double deltaTime);
    // Seconds until Progress may tick again (0: now).
    double TimeToNextTick() const { return TimeToNextTick(FMinDeltaTime); }
    // The same for a driver that wants ticks at least minDelta apart (never sooner than MinDeltaTime).
    double TimeToNextTick(double minDelta) const;
    // Seconds since the last Reset (the time of the last tick is newTime of that tick).
    double CurrentTime() const { return FCurrentTime; }

private:
    double Now() const;
    void Tick(double delta, double newTime);

    bool FEnabled = false;
    TGLCadencerMode FMode = cmASAP;
    double FMinDeltaTime = 0.0;
    int64_t FOriginMs = 0;
    double FLastTime = 0.0; // running time of the previous tick
    double FCurrentTime = 0.0;
    bool FInProgress = false;
};

} // namespace lw
