#pragma once
// The program's clock under Qt: its timers are QTimers on the main thread's event loop.
#include "uClock.h"

namespace lw {

class TQtClock : public TClock {
public:
    TQtClock();
    std::chrono::system_clock::time_point WallNow() const override;
    int64_t MonotonicMs() const override;
    std::unique_ptr<TTimer> CreateTimer() override;

private:
    std::chrono::steady_clock::time_point FStart;
};

} // namespace lw
