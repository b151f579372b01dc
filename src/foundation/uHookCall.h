#pragma once
// Calling hooks that may be empty: a hook's owner may not be made yet (or not at all, in the
// headless tools), and the caller goes on without it.
#include <functional>
#include <utility>

namespace lw {

template <class F, class... A> void CallHook(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

// A wait-cursor hook switched on for a scope and off again on every way out of it.
class TWaitCursorHook {
public:
    explicit TWaitCursorHook(const std::function<void(bool)>& hook) : FHook(hook) { CallHook(FHook, true); }
    ~TWaitCursorHook() { CallHook(FHook, false); }
    TWaitCursorHook(const TWaitCursorHook&) = delete;
    TWaitCursorHook& operator=(const TWaitCursorHook&) = delete;

private:
    const std::function<void(bool)>& FHook;
};

} // namespace lw
