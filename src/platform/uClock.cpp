/*
 * Runs repeating timers for a real clock and for one moved by hand. Both work the same way: a
 * clock owns a queue, its timers register themselves there, and NextDue picks the one to fire. A
 * firing loop reschedules that timer, fires it and then searches the queue afresh, so a handler
 * may add, change or remove timers in between. Each start of a count takes a new sequence number,
 * which settles ties and tells timers started during a round from older ones. Timers hold the
 * queue weakly and a clock empties it when destroyed, so either may go first.
 */
#include "uClock.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace lw {

namespace detail {

class TQueuedTimer;

// The timers of one clock. Timers hold it weakly, so either side may go first.
struct TTimerQueue {
    std::function<int64_t()> Now;
    std::vector<TQueuedTimer*> Timers;
    uint64_t NextSeq = 0;
    int64_t ManualNow = 0; // the time of a manual clock

    // The scheduled timer due first (ties: started first) among those with Due <= limitDue and
    // Seq <= limitSeq; nullptr when none.
    TQueuedTimer* NextDue(int64_t limitDue, uint64_t limitSeq) const;
};

class TQueuedTimer : public TTimer {
public:
    explicit TQueuedTimer(const std::shared_ptr<TTimerQueue>& queue) : FQueue(queue) {
        // The base class starts enabled at 1000 ms, so the count begins here: a timer made at time
        // 0 is due at 1000.
        queue->Timers.push_back(this);
        Restart();
    }
    ~TQueuedTimer() override {
        // The raw pointer must leave the queue with the timer, or NextDue would read a destroyed
        // object.
        if (auto q = FQueue.lock()) std::erase(q->Timers, this);
    }

    void Restart() override {
        auto q = FQueue.lock();
        // An idle timer (disabled, or interval 0) stays in the queue unscheduled, so a later
        // change can start it again.
        Scheduled = q && Enabled() && Interval() > 0;
        if (!Scheduled) return;
        Due = q->Now() + Interval();
        Seq = ++q->NextSeq;
    }

    // Due again one interval after `from`, queued behind everything started so far.
    void Reschedule(int64_t from) {
        auto q = FQueue.lock();
        if (!q) return;
        Due = from + Interval();
        Seq = ++q->NextSeq;
    }

    bool Scheduled = false;
    int64_t Due = 0;
    uint64_t Seq = 0;

private:
    std::weak_ptr<TTimerQueue> FQueue;
};

TQueuedTimer* TTimerQueue::NextDue(int64_t limitDue, uint64_t limitSeq) const {
    TQueuedTimer* best = nullptr;
    for (TQueuedTimer* t : Timers) {
        if (!t->Scheduled || t->Due > limitDue || t->Seq > limitSeq) continue;
        if (!best || t->Due < best->Due || (t->Due == best->Due && t->Seq < best->Seq)) best = t;
    }
    return best;
}

} // namespace detail

// --- TTimer ---------------------------------------------------------------------------------------

void TTimer::SetInterval(uint32_t ms) {
    if (ms == FInterval) return;
    FInterval = ms;
    Restart();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    Restart();
}

void TTimer::Fire() {
    // A copy: the handler may destroy this timer (and with it OnTimer).
    TOnTimerEvent handler = OnTimer;
    if (handler) handler(*this);
}

// --- process-wide clock ---------------------------------------------------------------------------

namespace {
TClock* gClock = nullptr;

TSystemClock& DefaultClock() {
    static TSystemClock clock;
    return clock;
}
} // namespace

TClock& Clock() {
    return gClock ? *gClock : DefaultClock();
}

TClock* SetClock(TClock* clock) {
    TClock* previous = gClock;
    gClock = clock;
    return previous;
}

// --- TSystemClock ---------------------------------------------------------------------------------

TSystemClock::TSystemClock() : FQueue(std::make_shared<detail::TTimerQueue>()) {
    FQueue->Now = [this] { return MonotonicMs(); };
}

TSystemClock::~TSystemClock() {
    // Timers that outlive the clock must not call back into it.
    for (detail::TQueuedTimer* t : FQueue->Timers)
        t->Scheduled = false;
    FQueue->Timers.clear();
}

std::chrono::system_clock::time_point TSystemClock::WallNow() const {
    return std::chrono::system_clock::now();
}

int64_t TSystemClock::MonotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<TTimer> TSystemClock::CreateTimer() {
    return std::make_unique<detail::TQueuedTimer>(FQueue);
}

int TSystemClock::ProcessTimers() {
    const int64_t now = MonotonicMs();
    const uint64_t limitSeq = FQueue->NextSeq; // timers restarted during this round wait for the next
    int fired = 0;
    // With a 100 ms timer due at 100 and now at 350, it fires once and is next due at 450. Its new
    // sequence number is above limitSeq, so even a handler that restarts timers cannot keep this
    // loop going.
    while (detail::TQueuedTimer* t = FQueue->NextDue(now, limitSeq)) {
        // Must come before Fire: the handler may destroy the timer, and a restart it makes has to
        // override this due time.
        t->Reschedule(now);
        t->Fire();
        ++fired;
    }
    return fired;
}

int64_t TSystemClock::MsToNextTimer() const {
    detail::TQueuedTimer* t =
        FQueue->NextDue(std::numeric_limits<int64_t>::max(), std::numeric_limits<uint64_t>::max());
    if (!t) return -1;
    // An overdue timer gives 0, which keeps -1 free to mean that none is running.
    return std::max<int64_t>(0, t->Due - MonotonicMs());
}

// --- TManualClock ---------------------------------------------------------------------------------

TManualClock::TManualClock(std::chrono::system_clock::time_point wallStart)
    : FQueue(std::make_shared<detail::TTimerQueue>()), FWallStart(wallStart) {
    // A plain pointer, because a shared one held by the queue's own function would keep the queue
    // alive forever.
    detail::TTimerQueue* q = FQueue.get();
    FQueue->Now = [q] { return q->ManualNow; };
}

TManualClock::~TManualClock() {
    for (detail::TQueuedTimer* t : FQueue->Timers)
        t->Scheduled = false;
    FQueue->Timers.clear();
}

std::chrono::system_clock::time_point TManualClock::DefaultWallStart() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(946684800)); // 2000-01-01 UTC
}

std::chrono::system_clock::time_point TManualClock::WallNow() const {
    return FWallStart + std::chrono::milliseconds(MonotonicMs() + FWallOffsetMs);
}

int64_t TManualClock::MonotonicMs() const {
    return FQueue->ManualNow;
}

std::unique_ptr<TTimer> TManualClock::CreateTimer() {
    return std::make_unique<detail::TQueuedTimer>(FQueue);
}

void TManualClock::SetWallTime(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // At monotonic 500, setting the wall to start + 2000 ms stores 1500; WallNow then adds 500 +
    // 1500 and gives that time back.
    FWallOffsetMs = duration_cast<milliseconds>(t - FWallStart).count() - MonotonicMs();
}

int TManualClock::Advance(int64_t ms) {
    const int64_t target = FQueue->ManualNow + std::max<int64_t>(0, ms);
    int fired = 0;
    // No sequence limit here: a 200 ms timer created by a handler at 300 still fires at 500 within
    // an Advance to 1000.
    while (detail::TQueuedTimer* t = FQueue->NextDue(target, std::numeric_limits<uint64_t>::max())) {
        FQueue->ManualNow = t->Due;
        // Counts from the due time, not from target, so no tick in between is lost.
        t->Reschedule(t->Due);
        t->Fire();
        ++fired;
    }
    FQueue->ManualNow = target;
    return fired;
}

} // namespace lw
