/*
 * Checks timers against a clock that moves when the test advances it, so due times can be stated
 * to the millisecond without waiting. Advancing runs the handlers that fall due along the way and
 * returns how many ticks fired. A timer belongs to its caller through a unique_ptr, so either side
 * may go first, and a handler may even destroy its own timer. The last test uses the system clock,
 * where the caller must ask for due timers to be processed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "uClock.h"

using namespace lw;

TEST(ManualClock, AdvanceFiresEveryDueTickAtItsTime) {
    TManualClock clock;
    std::vector<std::pair<char, int64_t>> log;
    auto a = clock.CreateTimer();
    a->SetInterval(100);
    a->OnTimer = [&](TTimer&) { log.push_back({'a', clock.MonotonicMs()}); };
    auto b = clock.CreateTimer();
    b->SetInterval(250);
    b->OnTimer = [&](TTimer&) { log.push_back({'b', clock.MonotonicMs()}); };

    EXPECT_EQ(clock.Advance(99), 0);
    // At 500 both are due; b's count began first (at 250, a's at 400).
    EXPECT_EQ(clock.Advance(401), 7);
    // Five ticks of a and two of b make the 7 returned. Each entry holds the time its tick was
    // due, so the clock must step from tick to tick and not jump straight to 500.
    const std::vector<std::pair<char, int64_t>> want = {{'a', 100}, {'a', 200}, {'b', 250}, {'a', 300},
                                                        {'a', 400}, {'b', 500}, {'a', 500}};
    EXPECT_EQ(log, want);
    EXPECT_EQ(clock.MonotonicMs(), 500);
    EXPECT_EQ(clock.WallNow() - TManualClock::DefaultWallStart(), std::chrono::milliseconds(500));
}

TEST(ManualClock, EnableIntervalAndDestructionRules) {
    TManualClock clock;
    int fired = 0;
    auto t = clock.CreateTimer();
    EXPECT_EQ(t->Interval(), 1000u);
    EXPECT_TRUE(t->Enabled());
    t->OnTimer = [&](TTimer&) { ++fired; };

    t->SetEnabled(false);
    clock.Advance(5000);
    EXPECT_EQ(fired, 0);

    t->SetEnabled(true); // counts from now
    clock.Advance(600);
    t->SetEnabled(true); // already enabled: the count goes on
    // Setting the interval it already has keeps the count: 600 + 399 = 999 ms, one short of a
    // tick.
    t->SetInterval(1000);
    clock.Advance(399);
    EXPECT_EQ(fired, 0);
    // The new interval counts from here. Were the 999 ms kept, the timer would already be overdue.
    t->SetInterval(500); // restarts the count
    clock.Advance(499);
    EXPECT_EQ(fired, 0);
    clock.Advance(1);
    EXPECT_EQ(fired, 1);
    clock.Advance(400);
    // At 400 of 500 ms, switching off and on drops the progress, so the tick comes 500 ms from
    // here and not 100.
    t->SetEnabled(false);
    t->SetEnabled(true); // the way to restart
    clock.Advance(499);
    EXPECT_EQ(fired, 1);
    clock.Advance(1);
    EXPECT_EQ(fired, 2);

    t->SetInterval(0); // never fires
    clock.Advance(10000);
    EXPECT_EQ(fired, 2);
}

TEST(ManualClock, HandlersMayStopOrDestroyTimers) {
    TManualClock clock;
    std::unique_ptr<TTimer> once = clock.CreateTimer();
    int onceCount = 0;
    once->SetInterval(10);
    // Stopping inside the handler must take effect at once; otherwise advancing 1000 ms would give
    // 100 ticks.
    once->OnTimer = [&](TTimer& self) {
        ++onceCount;
        self.SetEnabled(false);
    };
    std::unique_ptr<TTimer> selfDestruct = clock.CreateTimer();
    int destructCount = 0;
    selfDestruct->SetInterval(20);
    selfDestruct->OnTimer = [&](TTimer&) {
        // Count before the reset: destroying the timer can destroy this lambda and its captures
        // while it runs.
        ++destructCount;
        selfDestruct.reset();
    };
    clock.Advance(1000);
    EXPECT_EQ(onceCount, 1);
    EXPECT_EQ(destructCount, 1);
    EXPECT_EQ(selfDestruct, nullptr);
}

TEST(ManualClock, TimerOutlivingItsClockIsHarmless) {
    std::unique_ptr<TTimer> t;
    {
        TManualClock clock;
        t = clock.CreateTimer();
    }
    int fired = 0;
    // The orphan still accepts and reports settings, but no clock is left to fire it.
    t->OnTimer = [&](TTimer&) { ++fired; };
    t->SetInterval(5);
    t->SetEnabled(true);
    EXPECT_EQ(t->Interval(), 5u);
    EXPECT_TRUE(t->Enabled());
    // A new clock (maybe at the old one's address) never drives the orphan.
    TManualClock next;
    next.Advance(100);
    EXPECT_EQ(fired, 0);
}

TEST(ManualClock, InstalledAsTheProcessClock) {
    TManualClock manual;
    {
        TScopedClock scope(manual);
        EXPECT_EQ(&Clock(), &manual);
        manual.Advance(42);
        EXPECT_EQ(Clock().MonotonicMs(), 42);
    }
    EXPECT_NE(&Clock(), &manual);
}

TEST(SystemClock, ProcessTimersFiresOnceHoweverLate) {
    TSystemClock clock;
    int fired = 0;
    auto t = clock.CreateTimer();
    t->SetInterval(2);
    t->OnTimer = [&](TTimer&) { ++fired; };
    EXPECT_GE(clock.MsToNextTimer(), 0);
    // About ten intervals pass during the sleep, yet the missed ticks collapse into one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(clock.ProcessTimers(), 1);
    EXPECT_EQ(fired, 1);
    t->SetEnabled(false);
    // With no enabled timer the wait is -1, which keeps it apart from 0, a timer due now.
    EXPECT_EQ(clock.MsToNextTimer(), -1);
}
