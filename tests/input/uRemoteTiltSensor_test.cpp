// The phone tilt sensor: parsing, smoothing, the zero, pause and resume, the bounded queue, bad
// datagrams, and real datagrams over UDP on 127.0.0.1 (a free port of its own; a taken one fails).
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UdpTestPort.h"
#include "uConsole.h"
#include "uRemoteTiltSensor.h"

using namespace lw;

namespace {

// One call of OnReadData: the three values as the sensor hands them on, X already reversed.
struct TReading {
    float X, Y, Z;
};

// Each test gets a sensor of its own and a console of its own. The global Console points at
// FConsole for the length of the test, so whatever the sensor prints can be searched with
// ConsoleHas, and Read collects the readings the sensor hands out.
class Sensor : public ::testing::Test {
protected:
    void SetUp() override {
        FPrevConsole = Console;
        Console = &FConsole;
        S.OnReadData = [this](float x, float y, float z) { Read.push_back({x, y, z}); };
    }
    void TearDown() override {
        // The server stops while Console still points at FConsole, because stopping prints a line.
        // Only then is the buffer drained and the earlier console put back; the other way round
        // the line would land in the wrong console.
        S.StopServer();
        FConsole.DrainBuffer();
        Console = FPrevConsole;
    }
    // Hands the text straight to the parser without a socket. No sender is given, and the reports
    // then name 127.0.0.1.
    bool Receive(const std::string& Text) { return S.ReceiveDatagram(Text.data(), Text.size()); }
    bool ConsoleHas(const std::string& Text) {
        // Printed text waits in a buffer until it is drained, so Lines is up to date only after
        // this call.
        FConsole.DrainBuffer();
        for (const auto& l : FConsole.Lines())
            if (l.Text.find(Text) != std::string::npos) return true;
        return false;
    }

    TConsole FConsole;
    TConsole* FPrevConsole = nullptr;
    TRemoteTiltSensor S;
    std::vector<TReading> Read;
};

using test::SendUdp;
using TFreePort = test::TUdpPort;

void Send(uint16_t Port, const std::string& Text) {
    SendUdp("127.0.0.1", Port, Text);
}

TEST_F(Sensor, ReadingsSmoothedAndReportedWithTheFirstAxisReversed) {
    S.SetFiltering(0);
    ASSERT_TRUE(Receive("1234.5, 3, 1.0, 2.0, 10.0"));
    EXPECT_EQ(S.DeliverPending(), 1);
    // The first two fields are skipped and the next three are multiplied by 9: 1, 2, 10 become 9,
    // 18, 90. With filtering 0 the new values replace the old ones at once.
    EXPECT_EQ(S.TiltData(), TVector3f(9, 18, 90));
    ASSERT_EQ(Read.size(), 1u);
    // Only the callback sees X negated; TiltData above keeps it at +9.
    EXPECT_FLOAT_EQ(Read[0].X, -9);
    EXPECT_FLOAT_EQ(Read[0].Y, 18);
    EXPECT_FLOAT_EQ(Read[0].Z, 90);

    TRemoteTiltSensor f; // Filtering 5 from a zero start
    // 25 is the length of the literal, without its closing zero byte.
    ASSERT_TRUE(f.ReceiveDatagram("1234.5, 3, 1.0, 2.0, 10.0", 25));
    f.DeliverPending();
    // Filtering 5 takes half the old value and half the new: (0 + 9) / 2 = 4.5 and (0 + 90) / 2 =
    // 45.
    EXPECT_EQ(f.TiltData(), TVector3f(4.5f, 9, 45));
    ASSERT_TRUE(f.ReceiveDatagram("1234.5, 3, 1.0, 2.0, 10.0", 25));
    f.DeliverPending();
    // The second equal reading halves the distance again: (4.5 + 9) / 2 = 6.75.
    EXPECT_EQ(f.TiltData(), TVector3f(6.75f, 13.5f, 67.5f));
}

TEST_F(Sensor, CalibratedZeroAndCompensationWithoutMovement) {
    S.SetFiltering(0);
    // ProcessReading skips the parser and the queue and takes values already scaled, so 1, 2, 3
    // arrive without the factor 9.
    S.ProcessReading({1, 2, 3});
    S.CalibrateVertical();
    // The first reading has already called OnReadData; clearing leaves just the second one to
    // count.
    Read.clear();
    S.SetFiltering(5);
    S.ProcessReading({1, 2, 3});
    // The zero is subtracted only from what the callback gets (1 - 1 = 0); TiltData stays
    // uncalibrated. Smoothing does not show here, as old and new values are equal.
    EXPECT_EQ(S.TiltData(), TVector3f(1, 2, 3));
    ASSERT_EQ(Read.size(), 1u);
    EXPECT_FLOAT_EQ(Read[0].X, 0);
    EXPECT_FLOAT_EQ(Read[0].Y, 0);
    EXPECT_FLOAT_EQ(Read[0].Z, 0);

    // Compensation acts only with movement, and nothing moves the speed from 0.
    TRemoteTiltSensor a, b;
    a.SetCompensate(5);
    b.SetCompensate(0);
    for (TRemoteTiltSensor* s : {&a, &b})
        s->ProcessReading({10, 20, 30});
    EXPECT_EQ(a.TiltData(), b.TiltData());
}

TEST_F(Sensor, BadDatagramsChangeNothing) {
    S.SetFiltering(0);
    // One kind of fault a row: a word, nan, infinity, a blank field, a field too few, bytes
    // outside ASCII, a control character, a number beyond the float range, a second decimal point,
    // and nothing at all.
    const std::string bad[] = {
        "1, 2, x, 4, 5",    "1, 2, nan, 4, 5", "1, 2, 3, inf, 5",   "1, 2, , 4, 5",      "1, 2, 3, 4",
        "1,2,3,4,\xC3\xA9", "1,2,3\x01,4,5",   "1, 2, 3e400, 4, 5", "1, 2, 1.0.0, 4, 5", "",
    };
    for (const std::string& d : bad)
        EXPECT_FALSE(Receive(d)) << d;
    // Made of digits only, yet refused for its length before it counts as "not a reading", hence
    // the separate reason in the report below.
    EXPECT_FALSE(S.ReceiveDatagram(std::string(3000, '1').data(), 3000));
    EXPECT_EQ(S.DeliverPending(), 0);
    EXPECT_EQ(S.TiltData(), TVector3f(0, 0, 0));
    EXPECT_TRUE(Read.empty());
    EXPECT_EQ(S.RejectedCount(), int(std::size(bad)) + 1);
    // One line for them all, counted by reason, and none of their text.
    S.ReportRefused(true);
    EXPECT_TRUE(
        ConsoleHas("Phone tilt: 11 datagrams refused in the last second from 127.0.0.1 (not a reading: 10, "
                   "too long: 1)"));
    EXPECT_EQ(FConsole.Lines().size(), 1u);
    // Blanks and a trailing line end around a number are fine; later fields are not read.
    EXPECT_TRUE(Receive("a,b,\t1 , 2,3\r\n"));
    EXPECT_TRUE(Receive("a,b,1,2,3,whatever,x"));
    EXPECT_EQ(S.DeliverPending(), 2);
}

TEST_F(Sensor, QueueHoldsAtMost256AndReportsDrops) {
    for (int i = 0; i < 300; ++i)
        Receive("0,0,1,1,1");
    EXPECT_EQ(S.QueuedCount(), TRemoteTiltSensor::kMaxQueued);
    // 300 sent less the 256 the queue holds leaves 44.
    EXPECT_EQ(S.DroppedCount(), 44);
    FConsole.DrainBuffer();
    int lines = 0;
    for (const auto& l : FConsole.Lines())
        lines += l.Text.find("readings dropped") != std::string::npos;
    EXPECT_EQ(lines, 1); // one line a second, not one a reading
    EXPECT_EQ(S.DeliverPending(), 256);
    EXPECT_EQ(S.QueuedCount(), 0u);
}

TEST_F(Sensor, PauseWhileNotListeningResumesInactive) {
    // Resume starts the server again only if Pause was what stopped it; here nothing was listening
    // before.
    S.Pause();
    S.Resume();
    EXPECT_FALSE(S.Active());
}

TEST_F(Sensor, RealDatagramsOverUdpInArrivalOrder) {
    TFreePort free;
    // The helper holds the port until it is released, and the sensor could not bind it before
    // that. The number stays readable in Port.
    free.Release();
    S.Port = free.Port;
    S.IPString = "127.0.0.1";
    S.SetFiltering(0);
    std::mutex m;
    std::condition_variable cv;
    int wakes = 0;
    // Called from the listener's side while the test waits, so the counter is changed under the
    // mutex.
    S.OnWakeMainThread = [&] {
        std::lock_guard lock(m);
        ++wakes;
        cv.notify_all();
    };
    S.StartServer();
    ASSERT_TRUE(S.Active());
    EXPECT_EQ(S.BoundAddress(), "127.0.0.1:" + std::to_string(free.Port));
    EXPECT_TRUE(ConsoleHas("UDP Server started 127.0.0.1 : " + std::to_string(free.Port)));

    for (int i = 1; i <= 3; ++i)
        Send(free.Port, "0,0," + std::to_string(i) + ",0,0");
    // Sent last, and it must add no fourth entry to Read.
    Send(free.Port, "0,0,junk,0,0");
    std::vector<float> xs;
    {
        std::unique_lock lock(m);
        // One wake may stand for one reading or several, so the loop goes by the readings
        // delivered, not by the wakes.
        while (xs.size() < 3) {
            ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return wakes > 0; }));
            // Reset under the lock and before delivering: a datagram that arrives during
            // DeliverPending sets it again, and its wake is not lost.
            wakes = 0;
            // The wake callback takes the same mutex, so holding it while delivering would block
            // the listener.
            lock.unlock();
            S.DeliverPending();
            lock.lock();
            // Read keeps growing, so the list is rebuilt from the start each round instead of
            // being added to.
            xs.clear();
            for (const TReading& r : Read)
                xs.push_back(r.X);
        }
    }
    EXPECT_EQ(xs, (std::vector<float>{-9, -18, -27}));

    // Pause stops listening, Resume listens again on the same address.
    S.Pause();
    EXPECT_FALSE(S.Active());
    S.Resume();
    EXPECT_TRUE(S.Active());
    S.StopServer();
    EXPECT_FALSE(S.Active());
    EXPECT_TRUE(ConsoleHas("UDP Server stopped"));
}

TEST_F(Sensor, TakenPortRaisesWithAddressPortAndReason) {
    // Not released, so the port stays in use for the whole test.
    TFreePort taken;
    S.Port = taken.Port;
    S.IPString = "127.0.0.1";
    try {
        S.StartServer();
        FAIL() << "started on a taken port";
    } catch (const ERemoteTiltSensorError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("127.0.0.1:" + std::to_string(taken.Port)), std::string::npos) << m;
        EXPECT_NE(m.find("in use"), std::string::npos) << m;
    }
    EXPECT_FALSE(S.Active());
    S.IPString = "not an address";
    // Without this the server would bind loopback whatever IPString says, and the unusable address
    // would never be tried.
    S.AllowNetwork = true;
    EXPECT_THROW(S.StartServer(), ERemoteTiltSensorError);
}

TEST_F(Sensor, JunkIsCountedAndReportedOnceASecondWithoutItsText) {
    // A flood from one sender, as fast as the listener could take it.
    const std::string junk = "0,0," + std::string(2000, 'x') + ",0,0";
    constexpr int kJunk = 20000;
    for (int i = 0; i < kJunk; ++i)
        Receive(junk);
    S.ReportRefused(true);
    FConsole.DrainBuffer();
    int lines = 0, counted = 0;
    for (const auto& l : FConsole.Lines()) {
        EXPECT_EQ(l.Text.find("xxx"), std::string::npos) << "a datagram's text on the console";
        const size_t at = l.Text.find(" datagrams refused in the last second from 127.0.0.1");
        ASSERT_NE(at, std::string::npos) << l.Text;
        // The number follows the fixed prefix and stoi stops at the blank behind it, so "Phone
        // tilt: 11 datagrams" adds 11.
        counted += std::stoi(l.Text.substr(std::string("Phone tilt: ").size()));
        ++lines;
    }
    // The counts of all lines add up to the total, so no refusal falls between two reports.
    EXPECT_EQ(counted, kJunk);
    EXPECT_EQ(S.RejectedCount(), kJunk);
    // One line when the flood took under a second, one more for each further second.
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 10);

    // Over UDP: the listener reports what it refused, at the latest when it stops.
    TFreePort free;
    free.Release();
    S.Port = free.Port;
    S.StartServer();
    for (int i = 0; i < 40; ++i)
        Send(free.Port, junk);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The count grows on the listener's thread. It goes on from the 20000 above, since starting
    // the server does not reset it, and the deadline ends the wait if a datagram is lost.
    while (S.RejectedCount() < kJunk + 40 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_EQ(S.RejectedCount(), kJunk + 40);
    S.StopServer();
    EXPECT_TRUE(ConsoleHas(" refused in the last second from 127.0.0.1 (not a reading: "));
}

TEST_F(Sensor, ReadingsComeOnlyFromThePairedSender) {
    S.SetFiltering(0);
    // Junk does not pair; the first valid reading does.
    EXPECT_FALSE(S.ReceiveDatagram("junk", 4, "10.0.0.9"));
    EXPECT_EQ(S.PairedSender(), "");
    const std::string reading = "0,0,1,2,3";
    EXPECT_TRUE(S.ReceiveDatagram(reading.data(), reading.size(), "10.0.0.5"));
    EXPECT_EQ(S.PairedSender(), "10.0.0.5");
    // A valid reading, refused only because its sender is not the paired one.
    EXPECT_FALSE(S.ReceiveDatagram(reading.data(), reading.size(), "10.0.0.6"));
    EXPECT_TRUE(S.ReceiveDatagram(reading.data(), reading.size(), "10.0.0.5"));
    EXPECT_EQ(S.DeliverPending(), 2);
    S.ReportRefused(true);
    EXPECT_TRUE(ConsoleHas("2 datagrams refused in the last second from 10.0.0.9 and 1 other senders (not a "
                           "reading: 1, not the paired device: 1)"));
    // Pairing again: the next sender of a valid reading is taken.
    S.Unpair();
    EXPECT_TRUE(S.ReceiveDatagram(reading.data(), reading.size(), "10.0.0.6"));
    EXPECT_EQ(S.PairedSender(), "10.0.0.6");
    EXPECT_FALSE(S.ReceiveDatagram(reading.data(), reading.size(), "10.0.0.5"));
}

TEST_F(Sensor, ListensOnLoopbackUnlessTheNetworkIsAllowed) {
    std::string lan;
    // rfind with position 0 can match only at the start, so this asks whether the address begins
    // with "127.".
    for (const std::string& a : TRemoteTiltSensor::LocalIPv4Addresses())
        if (a.rfind("127.", 0) != 0) lan = a;
    if (lan.empty()) GTEST_SKIP() << "no network address besides loopback";
    TFreePort free;
    free.Release();
    S.Port = free.Port;
    S.IPString = lan; // as Init and the dialog set it
    S.StartServer();
    // IPString holds the network address, but without AllowNetwork loopback is bound in its place.
    EXPECT_EQ(S.BoundAddress(), "127.0.0.1:" + std::to_string(free.Port));
    S.AllowNetwork = true;
    // Starting a running server binds it afresh, which is how the changed permission takes effect.
    S.StartServer();
    EXPECT_EQ(S.BoundAddress(), lan + ":" + std::to_string(free.Port));
    // Pause and resume keep the binding.
    S.Pause();
    S.Resume();
    EXPECT_EQ(S.BoundAddress(), lan + ":" + std::to_string(free.Port));
}

TEST(SensorAddresses, LoopbackComesLast) {
    const std::vector<std::string> a = TRemoteTiltSensor::LocalIPv4Addresses();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.back().rfind("127.", 0), 0u);
    // Once a loopback address appears, the one after it must be loopback too, so no network
    // address can follow.
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i].rfind("127.", 0) == 0) {
            EXPECT_EQ(a[i + 1].rfind("127.", 0), 0u);
        }
}

} // namespace
