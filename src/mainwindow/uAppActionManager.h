#pragma once
// The action mark of long user operations: OnActionStart marks the program as working; OnActionEnd
// keeps the mark for a rest of 750 ms, so that user operations do not start back to back (the ready
// check refuses them meanwhile). Runs on the program's clock; main thread only.
#include <cstdint>
#include <memory>

namespace lw {

class TTimer;

class TAppActionManager {
public:
    static constexpr uint32_t kRestMs = 750;
    TAppActionManager();
    ~TAppActionManager();
    TAppActionManager(const TAppActionManager&) = delete;
    TAppActionManager& operator=(const TAppActionManager&) = delete;

    void OnActionStart();
    void OnActionEnd();
    bool IsWorking() const { return FIsWorking; }

private:
    std::unique_ptr<TTimer> FActionRestTimer; // made on the first end (the clock exists by then)
    bool FIsWorking = false;
};

// OnActionStart now, OnActionEnd when the scope is left (also by an exception).
class TActionBracket {
public:
    explicit TActionBracket(TAppActionManager& m) : FManager(m) { FManager.OnActionStart(); }
    ~TActionBracket() { FManager.OnActionEnd(); }
    TActionBracket(const TActionBracket&) = delete;
    TActionBracket& operator=(const TActionBracket&) = delete;

private:
    TAppActionManager& FManager;
};

} // namespace lw
