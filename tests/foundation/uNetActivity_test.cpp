/*
 * Checks the counter of running network activities, the decision whether the machine is online,
 * and the message shown when it is not. The counter and its idle signal belong to the whole
 * process, so the test that uses them expects zero at its start and leaves zero behind. Route
 * tables are written as files and passed by path, which keeps those results independent of the
 * test machine's network.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "TestSupport.h"
#include "uNetActivity.h"
#include "uOnlineConfig.h"
#include "uPrompter.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

// Each call replaces an earlier file of the same name, which lets the route cases reuse two names.
// The stream is closed on return, so the reader finds the full text.
fs::path Write(const std::string& name, const std::string& text) {
    const fs::path p = test::TempHome() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

// The IPv4 table starts with this line and separates its fields by tabs; the IPv6 table has no
// header.
const char* const kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// The probe and the online settings back as they were after each case.
struct ProbeGuard {
    // As a destructor this also runs when a test ends early. AssumeOnline left at true would make
    // later checks report online whatever their probe says.
    ~ProbeGuard() {
        SetConnectivityProbe({});
        OnlineConfig().Clear();
    }
};

} // namespace

TEST(NetActivity, TheSignalIsSetOnlyWhileNoActivityRunsAcrossThreads) {
    ASSERT_EQ(NetworkActivityCount(), 0);
    EXPECT_TRUE(WaitForNetworkIdle(0)); // set from the start
    // Two threads count a thousand short activities each; the counter ends at zero.
    auto work = [] {
        for (int i = 0; i < 1000; ++i) {
            // The object counts as one activity for its lifetime, which ends with each turn of the
            // loop.
            TNetworkActivity a;
        }
    };
    std::thread t1(work), t2(work);
    t1.join();
    t2.join();
    EXPECT_EQ(NetworkActivityCount(), 0);
    EXPECT_TRUE(WaitForNetworkIdle(0));

    // One activity held: a wait times out; ended on another thread, a waiter wakes.
    BeginNetworkActivity();
    EXPECT_FALSE(WaitForNetworkIdle(0.05));
    std::atomic<bool> go{false};
    std::thread ender([&go] {
        // Held back until the main thread is about to wait. The End may still come before or
        // during that wait, and both orders must give true.
        while (!go)
            std::this_thread::yield();
        EndNetworkActivity();
    });
    go = true;
    EXPECT_TRUE(WaitForNetworkIdle(30));
    ender.join();
    EXPECT_EQ(NetworkActivityCount(), 0);
    // An End without a Begin never drives the counter below zero.
    EndNetworkActivity();
    EXPECT_EQ(NetworkActivityCount(), 0);
}

TEST(NetActivity, ADefaultRouteCountsOnlyWhenUpAndNotThroughLoopback) {
    const std::string none6 = "";
    // Two rows are online, the eth0 and the wlan0 default. The flags tell a working eth0 route
    // (0003) from one that is down (0002), and the local network has a destination other than
    // zero, so it is no default.
    struct Case {
        const char* Name;
        std::string Route4, Route6;
        bool Online;
    } cases[] = {
        {"ipv4 default via eth0",
         std::string(kRouteHeader) + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", none6,
         true},
        {"only a local network",
         std::string(kRouteHeader) + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", none6,
         false},
        {"default through loopback",
         std::string(kRouteHeader) + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", none6,
         false},
        {"default route down",
         std::string(kRouteHeader) + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", none6,
         false},
        {"ipv6 default via wlan0", kRouteHeader,
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n",
         true},
        {"ipv6 unreachable on lo", kRouteHeader,
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n",
         false},
        {"garbage", "\x01\x02 not a table\n\n", "zz zz\n", false},
    };
    for (const Case& c : cases) {
        const fs::path r4 = Write("route4", c.Route4), r6 = Write("route6", c.Route6);
        EXPECT_EQ(HasDefaultRoute(r4, r6), c.Online) << c.Name;
    }
    // Tables that cannot be opened count as no route and raise no error.
    EXPECT_FALSE(HasDefaultRoute(test::TempHome() / "missing4", test::TempHome() / "missing6"));
}

TEST(NetActivity, TheProbeDecidesUnlessAssumeOnlineAndAFailingProbeMeansOffline) {
    ProbeGuard guard;
    SetConnectivityProbe([] { return true; });
    EXPECT_TRUE(CheckInternetConnection());
    SetConnectivityProbe([] { return false; });
    EXPECT_FALSE(CheckInternetConnection());
    // The exception must not leave CheckInternetConnection.
    SetConnectivityProbe([]() -> bool { throw std::runtime_error("no routing table"); });
    EXPECT_FALSE(CheckInternetConnection());
    // The throwing probe is still installed, so a true result shows that the setting outranks it.
    OnlineConfig().AssumeOnline = true;
    EXPECT_TRUE(CheckInternetConnection());
}

TEST(NetActivity, TheNoInternetMessageIsAnErrorWithRetryAndAWarningWithout) {
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    ShowNoInternetMessage(true, "Checking for updates");
    ShowNoInternetMessage(false, "");
    ASSERT_EQ(prompter.Records().size(), 2u);
    const TPromptRecord& retry = prompter.Records()[0];
    EXPECT_EQ(retry.MsgKind, TMsgKind::mkError);
    EXPECT_EQ(retry.Text, "No internet connection detected.\nChecking for updates\n\n"
                          "Please connect to the internet and try again.");
    // Even the text that asks to try again offers a single OK button; trying again is left to the
    // caller.
    ASSERT_EQ(retry.Buttons.size(), 1u);
    EXPECT_EQ(retry.Buttons[0].Result, mrOk);
    EXPECT_EQ(prompter.Records()[1].MsgKind, TMsgKind::mkWarning);
    EXPECT_EQ(prompter.Records()[1].Text, "No internet connection detected.\n");
}
