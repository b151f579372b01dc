// The program's clock under Qt.
#include "uQtClock.h"

#include <QTimer>

namespace lw {

namespace {

class TQtTimer : public TTimer {
public:
    TQtTimer() {
        FTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Fire(); });
        Restart();
    }

protected:
    void Restart() override {
        FTimer.stop();
        // The timer stays stopped at an interval of zero, where a QTimer would fire on every pass
        // of the event loop.
        if (Enabled() && Interval() > 0) FTimer.start(static_cast<int>(Interval()));
    }

private:
    QTimer FTimer;
};

} // namespace

TQtClock::TQtClock() : FStart(std::chrono::steady_clock::now()) {}

std::chrono::system_clock::time_point TQtClock::WallNow() const {
    return std::chrono::system_clock::now();
}

int64_t TQtClock::MonotonicMs() const {
    // Counted from the clock's construction on the steady clock, so setting the system time does
    // not move it; a part of a millisecond is cut off.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FStart)
        .count();
}

std::unique_ptr<TTimer> TQtClock::CreateTimer() {
    return std::make_unique<TQtTimer>();
}

} // namespace lw
