#include "uStartupTimes.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace lw {

namespace {

std::vector<TStartupMark>& Marks() {
    static std::vector<TStartupMark> marks;
    return marks;
}

// The process's start in seconds of the boot-time clock (field 22 of /proc/self/stat, in clock
// ticks); -1 where it cannot be read.
double ProcessStartSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name (field 2) may hold spaces and parentheses: the fields after it follow the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 1));
    std::string field;
    // Fields 3 .. 21, then the start time.
    for (int i = 3; i <= 21; ++i)
        if (!(rest >> field)) return -1;
    unsigned long long ticks = 0;
    if (!(rest >> ticks)) return -1;
    const long hz = sysconf(_SC_CLK_TCK);
    return hz > 0 ? double(ticks) / double(hz) : -1;
}

double ClockSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double BootClockSeconds() { return ClockSeconds(CLOCK_BOOTTIME); }

} // namespace

double MsSinceProcessStart() {
    static const double start = [] {
        const double s = ProcessStartSeconds();
        // Without the kernel's figure the first call stands for the start.
        return s >= 0 ? s : BootClockSeconds();
    }();
    return (BootClockSeconds() - start) * 1000.0;
}

void StartupMark(std::string_view Stage) {
    Marks().push_back({std::string(Stage), MsSinceProcessStart(), ClockSeconds(CLOCK_THREAD_CPUTIME_ID) * 1000.0,
                       ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) * 1000.0});
}

const std::vector<TStartupMark>& StartupMarks() { return Marks(); }

std::string StartupTimesText() {
    std::string text = "Start-up:";
    TStartupMark last;
    char part[200];
    for (size_t i = 0; i < Marks().size(); ++i) {
        const TStartupMark& m = Marks()[i];
        std::snprintf(part, sizeof part, "%s %s %.0f ms (+%.0f; main thread %.0f, all threads %.0f)", i ? "," : "",
                      m.Stage.c_str(), m.Ms, m.Ms - last.Ms, m.ThreadMs - last.ThreadMs, m.ProcessMs - last.ProcessMs);
        text += part;
        last = m;
    }
    return text;
}

} // namespace lw
