/*
 * Carries messages posted from any thread to handlers that run on the main thread. A post goes
 * into a fixed ring under a lock and, unless a wake-up is already pending, asks the Qt event loop
 * to run the drain. The drain takes one message at a time, looks up its handler by token and calls
 * it with the lock released. The handler table and the token counter have no lock, so registering,
 * unregistering and delivering belong to the main thread.
 */
#include "uAppMessages.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace lw {

namespace {

struct TQueued {
    uint32_t Token, Msg;
    uintptr_t WParam;
    intptr_t LParam;
};

struct TQueue {
    std::mutex Lock;
    std::array<TQueued, TAppMessages::kQueueSize> Items{};
    size_t Head = 0, Count = 0;
    std::atomic<bool> WakePending{false};
    std::atomic<uint64_t> Dropped{0};
};

TQueue& Queue() {
    static TQueue q;
    return q;
}

// Main thread only.
std::vector<std::pair<uint32_t, TAppMessageHandler>>& Targets() {
    static std::vector<std::pair<uint32_t, TAppMessageHandler>> t;
    return t;
}
uint32_t NextToken = 0x4C570001;

} // namespace

uint32_t TAppMessages::Register(TAppMessageHandler Handler) {
    const uint32_t token = NextToken++;
    Targets().emplace_back(token, std::move(Handler));
    return token;
}

void TAppMessages::Unregister(uint32_t Token) {
    auto& t = Targets();
    std::erase_if(t, [Token](const auto& p) { return p.first == Token; });
}

void TAppMessages::DeliverPending() {
    TQueue& q = Queue();
    // Cleared before the drain, so a post that comes after the last look at the queue schedules a
    // new delivery.
    q.WakePending = false;
    for (;;) {
        TQueued m;
        {
            std::lock_guard g(q.Lock);
            if (q.Count == 0) return;
            m = q.Items[q.Head];
            q.Head = (q.Head + 1) % kQueueSize;
            --q.Count;
        }
        const TAppMessageHandler* handler = nullptr;
        for (const auto& [token, h] : Targets())
            if (token == m.Token) handler = &h;
        if (handler && *handler)
            (*handler)(m.Msg, m.WParam, m.LParam);
        else
            ++q.Dropped;
    }
}

uint64_t TAppMessages::DroppedCount() {
    return Queue().Dropped;
}

} // namespace lw

extern "C" void lw_post_app_message(uint32_t token, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    using namespace lw;
    TQueue& q = Queue();
    {
        std::lock_guard g(q.Lock);
        if (q.Count == TAppMessages::kQueueSize) {
            ++q.Dropped;
            return;
        }
        // The slot after the newest message, wrapping round: with Head 250 and Count 10 it is 260
        // % 256 = 4.
        q.Items[(q.Head + q.Count) % TAppMessages::kQueueSize] = {token, msg, wparam, lparam};
        ++q.Count;
    }
    if (!q.WakePending.exchange(true))
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { TAppMessages::DeliverPending(); }, Qt::QueuedConnection);
}
