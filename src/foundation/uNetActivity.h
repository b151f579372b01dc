#pragma once
// The program's view of the network: a counter of running network activities with an all-done
// signal (set whenever no activity runs), the connectivity test and its message to the user.
//
// The counter and the signal may be used from any thread; ShowNoInternetMessage on the main thread.
#include <filesystem>
#include <functional>
#include <string>

namespace lw {

// One network activity begins (the all-done signal is reset) / ends (set again at zero). Every
// Begin is paired with an End.
void BeginNetworkActivity();
void EndNetworkActivity();
int NetworkActivityCount();
// Waits up to Seconds for the all-done signal; true when it was set in time.
bool WaitForNetworkIdle(double Seconds);

// The calling thread drops to the lowest priority of the normal scheduling class (nice 19): the
// background network work (the usage report, the start page's feeds) leaves the processor to
// painting, yet still moves on a machine whose every processor is busy, so its time-outs hold and a
// wait for its end stays short. The idle class would hold it back for as long as anything else runs.
void LowerThreadPriority();

// Begin on construction, End on destruction.
class TNetworkActivity {
public:
    TNetworkActivity() { BeginNetworkActivity(); }
    ~TNetworkActivity() { EndNetworkActivity(); }
    TNetworkActivity(const TNetworkActivity&) = delete;
    TNetworkActivity& operator=(const TNetworkActivity&) = delete;
};

// True when the routing tables hold a default route that is up, through an interface other than
// loopback ("/proc/net/route" and "/proc/net/ipv6_route" as the kernel writes them). A missing or
// unreadable table counts as none.
bool HasDefaultRoute(const std::filesystem::path& Route4, const std::filesystem::path& Route6);

// Online: the probe says so, or the online settings' AssumeOnline is set. Any failure of the probe
// (an exception) counts as offline.
bool CheckInternetConnection();
// The probe CheckInternetConnection asks; empty restores the default (HasDefaultRoute on the
// system's tables). Returns the one it replaced.
using TConnectivityProbe = std::function<bool()>;
TConnectivityProbe SetConnectivityProbe(TConnectivityProbe Probe);

// "No internet connection detected." with the reason on the next line; with Retry an error box that
// also asks to connect and try again, otherwise a warning box. One OK button, through the prompter.
void ShowNoInternetMessage(bool Retry, const std::string& Reason);

} // namespace lw
