/*
 * Counts running network work under one mutex, wakes waiters when the count falls back to zero,
 * and decides whether the machine is online. A connection test tries its sources in a fixed order:
 * the AssumeOnline setting, then an installed probe, then the kernel's IPv4 and IPv6 routing
 * tables. The tables only tell whether a default route is configured; no packet is sent.
 */
#include "uNetActivity.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "uOnlineConfig.h"
#include "uPrompter.h"
#include "uTranslate.h"

namespace lw {

namespace {

struct TActivity {
    std::mutex Lock;
    std::condition_variable AllDone;
    int Count = 0;
};

// Built on first use, so a Begin that runs during static initialisation of another source still
// finds a constructed mutex.
TActivity& Activity() {
    static TActivity a;
    return a;
}

TConnectivityProbe& Probe() {
    static TConnectivityProbe p;
    return p;
}

// Accepts zeros of whatever length, so it serves "00000000" (an IPv4 address or mask) and "00" (an
// IPv6 prefix length). An empty string does not count as zero.
bool IsHexZero(const std::string& s) {
    return !s.empty() && s.find_first_not_of('0') == std::string::npos;
}

// stoul throws on text without digits and on overflow, and stops quietly at trailing junk;
// comparing used with the length rejects the latter, so "0003" gives 3 and "3x" fails.
bool ParseHex(const std::string& s, unsigned long& v) {
    try {
        size_t used = 0;
        v = std::stoul(s, &used, 16);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

// Iface Destination Gateway Flags RefCnt Use Metric Mask ...
bool DefaultRoute4(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line)) return false; // the header
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
        if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        unsigned long fl = 0;
        if (iface == "lo" || !IsHexZero(dest) || !IsHexZero(mask) || !ParseHex(flags, fl)) continue;
        // Flags 0003 have the up bit and not the reject bit, so the route counts; 0201 is up but
        // rejects its traffic, so the search goes on.
        if ((fl & kRouteUp) && !(fl & kRouteReject)) return true;
    }
    return false;
}

// dest prefix-length src src-prefix-length next-hop metric refcnt use flags iface
bool DefaultRoute6(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string dest, plen, src, splen, hop, metric, refcnt, use, flags, iface;
        if (!(f >> dest >> plen >> src >> splen >> hop >> metric >> refcnt >> use >> flags >> iface))
            continue;
        unsigned long fl = 0;
        // Addresses here are 32 hex digits without colons. The prefix length must be zero too: an
        // all-zero destination with length 80 (hex, 128 bits) is one address, not the default
        // route.
        if (iface == "lo" || dest.size() != 32 || !IsHexZero(dest) || !IsHexZero(plen) ||
            !ParseHex(flags, fl))
            continue;
        if ((fl & kRouteUp) && !(fl & kRouteReject)) return true;
    }
    return false;
}

} // namespace

void BeginNetworkActivity() {
    TActivity& a = Activity();
    std::lock_guard g(a.Lock);
    ++a.Count;
}

void EndNetworkActivity() {
    TActivity& a = Activity();
    {
        std::lock_guard g(a.Lock);
        // An End without a Begin leaves the count at zero; a negative count would never satisfy
        // the waiters' test.
        if (a.Count > 0) --a.Count;
        if (a.Count != 0) return;
    }
    a.AllDone.notify_all();
}

int NetworkActivityCount() {
    TActivity& a = Activity();
    std::lock_guard g(a.Lock);
    return a.Count;
}

void LowerThreadPriority() {
    // On Linux a thread id here changes that one thread only, not the whole process. The result is
    // ignored: on failure the thread simply keeps its priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
}

bool WaitForNetworkIdle(double Seconds) {
    TActivity& a = Activity();
    std::unique_lock g(a.Lock);
    const auto span = std::chrono::duration<double>(Seconds > 0 ? Seconds : 0);
    // The predicate is tested before sleeping, so an idle program returns true at once even with
    // zero or negative Seconds, and spurious wake-ups do not end the wait.
    return a.AllDone.wait_for(g, std::chrono::duration_cast<std::chrono::steady_clock::duration>(span),
                              [&a] { return a.Count == 0; });
}

bool HasDefaultRoute(const std::filesystem::path& Route4, const std::filesystem::path& Route6) {
    try {
        return DefaultRoute4(Route4) || DefaultRoute6(Route6);
    } catch (...) {
        return false;
    }
}

TConnectivityProbe SetConnectivityProbe(TConnectivityProbe P) {
    TConnectivityProbe old = std::move(Probe());
    Probe() = std::move(P);
    return old;
}

bool CheckInternetConnection() {
    try {
        if (OnlineConfig().AssumeOnline) return true;
        // An empty function tests false and falls through to the routing tables.
        if (Probe()) return Probe()();
        return HasDefaultRoute("/proc/net/route", "/proc/net/ipv6_route");
    } catch (...) {
        return false;
    }
}

void ShowNoInternetMessage(bool Retry, const std::string& Reason) {
    std::string text = std::string(_("No internet connection detected.")) + "\n" + Reason;
    if (Retry) text += std::string("\n\n") + _("Please connect to the internet and try again.");
    ShowMessageBox(Retry ? TMsgKind::mkError : TMsgKind::mkWarning, "Lumiwash", text, {mrOk});
}

} // namespace lw
