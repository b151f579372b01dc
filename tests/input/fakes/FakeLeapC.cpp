// A scripted hand-tracking runtime: the tests queue messages (their event records stay theirs) and
// each poll hands out the next one, or waits its time-out like the runtime does.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "uLeapC.h"

namespace {
std::mutex Lock;
std::condition_variable Queued;
std::deque<std::pair<eLeapEventType, const void*>> Queue;
int Connection = 0; // the handle's target
eLeapRS CreateResult = 0, OpenResult = 0;
int Creates = 0, Opens = 0, Closes = 0, Destroys = 0, Polls = 0;
uint64_t PolicySet = 0;
} // namespace

#define LW_EXPORT extern "C" __attribute__((visibility("default")))

LW_EXPORT eLeapRS LeapCreateConnection(const LEAP_CONNECTION_CONFIG*, LEAP_CONNECTION* h) {
    std::lock_guard lk(Lock);
    ++Creates;
    if (CreateResult != 0) return CreateResult;
    *h = reinterpret_cast<LEAP_CONNECTION>(&Connection);
    return 0;
}
LW_EXPORT eLeapRS LeapOpenConnection(LEAP_CONNECTION) {
    std::lock_guard lk(Lock);
    ++Opens;
    return OpenResult;
}
LW_EXPORT eLeapRS LeapPollConnection(LEAP_CONNECTION, uint32_t timeout, LEAP_CONNECTION_MESSAGE* m) {
    std::unique_lock lk(Lock);
    ++Polls;
    if (!Queued.wait_for(lk, std::chrono::milliseconds(timeout), [] { return !Queue.empty(); }))
        return static_cast<eLeapRS>(0xE2010004u); // time-out
    m->size = sizeof *m;
    m->type = Queue.front().first;
    m->pointer = Queue.front().second;
    Queue.pop_front();
    return 0;
}
LW_EXPORT eLeapRS LeapSetPolicyFlags(LEAP_CONNECTION, uint64_t set, uint64_t) {
    std::lock_guard lk(Lock);
    PolicySet |= set;
    return 0;
}
LW_EXPORT eLeapRS LeapSetPause(LEAP_CONNECTION, bool) { return 0; }
LW_EXPORT void LeapCloseConnection(LEAP_CONNECTION) {
    std::lock_guard lk(Lock);
    ++Closes;
}
LW_EXPORT void LeapDestroyConnection(LEAP_CONNECTION) {
    std::lock_guard lk(Lock);
    ++Destroys;
}

// ---- the script
LW_EXPORT void Fake_Push(eLeapEventType type, const void* event) {
    std::lock_guard lk(Lock);
    Queue.emplace_back(type, event);
    Queued.notify_all();
}
LW_EXPORT void Fake_SetResults(eLeapRS create, eLeapRS open) {
    std::lock_guard lk(Lock);
    CreateResult = create;
    OpenResult = open;
}
// Creates, opens, closes, destroys and polls so far, and the policy flags set.
LW_EXPORT void Fake_Counts(int* c, int* o, int* cl, int* d, int* p, uint64_t* policy) {
    std::lock_guard lk(Lock);
    *c = Creates;
    *o = Opens;
    *cl = Closes;
    *d = Destroys;
    *p = Polls;
    *policy = PolicySet;
}
LW_EXPORT int Fake_Pending() {
    std::lock_guard lk(Lock);
    return static_cast<int>(Queue.size());
}
