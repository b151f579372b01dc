#pragma once
// App messages from device libraries. Linux has no window messages between a library and a window,
// so a library gets a 32-bit token for its target (through its own "set app window" entry point)
// and posts through lw_post_app_message, which the executable exports: from any thread, the message
// is queued and handed to the target's handler on the main thread, in order. A post with a token
// nobody registered is dropped.
#include <cstdint>
#include <functional>

extern "C" {
// Exported by the program (and by tests that load a device library): queues one message.
void lw_post_app_message(uint32_t token, uint32_t msg, uintptr_t wparam, intptr_t lparam);
}

namespace lw {

using TAppMessageHandler = std::function<void(uint32_t Msg, uintptr_t WParam, intptr_t LParam)>;

class TAppMessages {
public:
    static constexpr size_t kQueueSize = 256; // more unanswered posts are dropped
    // A new token (never 0) for the handler; main thread.
    static uint32_t Register(TAppMessageHandler Handler);
    static void Unregister(uint32_t Token);
    // Hands every queued message to its handler; main thread. The queue asks for this itself
    // through the Qt event loop when a post arrives.
    static void DeliverPending();
    // Messages dropped because the queue was full or the token unknown.
    static uint64_t DroppedCount();
};

} // namespace lw
