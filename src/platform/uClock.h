#pragma once
// Time as the program sees it: the wall clock, a monotonic millisecond count and timers. The GUI
// installs a clock whose timers are Qt timers; without one the system clock serves (its timers fire
// from ProcessTimers, for headless loops); tests and replays install a TManualClock, whose time moves
// only when Advance is called and which fires the timers that fall due on the way.
//
// Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace lw {

class TTimer;
using TOnTimerEvent = std::function<void(TTimer& sender)>;

// A repeating timer: every Interval milliseconds while Enabled, OnTimer is raised. Changing the
// interval or enabling a disabled timer starts the count again (setting the value it already has
// changes nothing: disable and enable to restart); an interval of 0 never fires. A new timer has
// the interval 1000 and is enabled, as timers have always been.
class TTimer {
public:
    virtual ~TTimer() = default;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t ms);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);

    TOnTimerEvent OnTimer;

    // Raises OnTimer (safe when the handler destroys the timer).
    void Fire();

protected:
    TTimer() = default;
    // The interval or the enabled state changed: start counting again.
    virtual void Restart() = 0;

private:
    uint32_t FInterval = 1000;
    bool FEnabled = true;
};

class TClock {
public:
    virtual ~TClock() = default;
    virtual std::chrono::system_clock::time_point WallNow() const = 0;
    // Milliseconds on a clock that never goes back; only differences mean anything.
    virtual int64_t MonotonicMs() const = 0;
    // A timer of this clock; it may outlive the clock (it then never fires).
    virtual std::unique_ptr<TTimer> CreateTimer() = 0;
};

// The process-wide clock. SetClock installs one (not owned; nullptr returns to the system clock)
// and returns the one it replaced.
TClock& Clock();
TClock* SetClock(TClock* clock);

class TScopedClock {
public:
    explicit TScopedClock(TClock& clock) : FPrevious(SetClock(&clock)) {}
    ~TScopedClock() { SetClock(FPrevious); }
    TScopedClock(const TScopedClock&) = delete;
    TScopedClock& operator=(const TScopedClock&) = delete;

private:
    TClock* FPrevious;
};

namespace detail {
struct TTimerQueue;
}

// The real clocks. Its timers fire only inside ProcessTimers, once per call however late they are
// (missed ticks are not made up), and then count again from that moment.
class TSystemClock : public TClock {
public:
    TSystemClock();
    ~TSystemClock() override;
    std::chrono::system_clock::time_point WallNow() const override;
    int64_t MonotonicMs() const override;
    std::unique_ptr<TTimer> CreateTimer() override;
    // Fires the timers that are due now; returns how many fired.
    int ProcessTimers();
    // Milliseconds until the next timer is due (0 when one is due, -1 when none is running).
    int64_t MsToNextTimer() const;

private:
    std::shared_ptr<detail::TTimerQueue> FQueue;
};

// Time that moves only by hand. Advance walks forward to each due time in turn, sets the clock to
// it and fires that timer, so a timer of 100 ms advanced by 1000 ms fires ten times, at 100, 200,
// ..., 1000; of timers due at the same moment, the one whose count began first fires first. Handlers may
// create, change or destroy timers while they run.
class TManualClock : public TClock {
public:
    // Starts at monotonic 0 and at the given wall time (2000-01-01 00:00:00 UTC by default).
    explicit TManualClock(std::chrono::system_clock::time_point wallStart = DefaultWallStart());
    ~TManualClock() override;
    std::chrono::system_clock::time_point WallNow() const override;
    int64_t MonotonicMs() const override;
    std::unique_ptr<TTimer> CreateTimer() override;

    // Moves both clocks forward by ms (ms >= 0), firing due timers; returns how many fired.
    int Advance(int64_t ms);
    // Sets the wall clock without moving the monotonic one or firing anything.
    void SetWallTime(std::chrono::system_clock::time_point t);

    static std::chrono::system_clock::time_point DefaultWallStart();

private:
    std::shared_ptr<detail::TTimerQueue> FQueue;
    std::chrono::system_clock::time_point FWallStart;
    int64_t FWallOffsetMs = 0; // wall time = FWallStart + monotonic + offset
};

} // namespace lw
