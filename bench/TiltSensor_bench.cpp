// The phone tilt sensor under a phone's stream: 200 datagrams a second over UDP on 127.0.0.1, each
// taken to OnReadData by the main thread as soon as the listener wakes it. Counters: the median and
// the largest delay from sending to OnReadData (ms; one frame is 16.7 ms), how many took longer
// than a frame, and the most readings that waited at once (the queue must not grow).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchUdp.h"
#include "uRemoteTiltSensor.h"

using namespace lw;
using Clock_ = std::chrono::steady_clock;

namespace {

void BM_TiltSensorStream200PerSecond(benchmark::State& state) {
    constexpr int kCount = 200;
    TRemoteTiltSensor sensor;
    sensor.Port = lw::bench::FreeLoopbackUdpPort();
    sensor.IPString = "127.0.0.1";
    sensor.SetFiltering(0);
    std::mutex m;
    std::condition_variable cv;
    bool woken = false;
    sensor.OnWakeMainThread = [&] {
        std::lock_guard lock(m);
        woken = true;
        cv.notify_one();
    };
    std::vector<Clock_::time_point> sent(kCount), arrived(kCount);
    sensor.OnReadData = [&](float x, float, float) {
        const int seq = int(-x / 9.0f + 0.5f);
        if (seq >= 0 && seq < kCount) arrived[seq] = Clock_::now();
    };
    sensor.StartServer();
    double medianSum = 0, maxMs = 0, over = 0;
    size_t maxQueued = 0;
    for (auto _ : state) {
        std::fill(arrived.begin(), arrived.end(), Clock_::time_point{});
        std::thread sender([&] {
            const int s = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(sensor.Port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const Clock_::time_point start = Clock_::now();
            for (int i = 0; i < kCount; ++i) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(5 * i));
                const std::string text = "0,0," + std::to_string(i) + ",0,0";
                sent[i] = Clock_::now();
                sendto(s, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
            }
            close(s);
        });
        // The main thread's share: wait for a wake, hand the readings over.
        const Clock_::time_point deadline = Clock_::now() + std::chrono::seconds(3);
        while (arrived[kCount - 1] == Clock_::time_point{} && Clock_::now() < deadline) {
            std::unique_lock lock(m);
            cv.wait_until(lock, deadline, [&] { return woken; });
            woken = false;
            lock.unlock();
            maxQueued = std::max(maxQueued, sensor.QueuedCount());
            sensor.DeliverPending();
        }
        sender.join();
        std::vector<double> ms;
        for (int i = 0; i < kCount; ++i)
            ms.push_back(arrived[i] == Clock_::time_point{}
                             ? 1e9
                             : std::chrono::duration<double, std::milli>(arrived[i] - sent[i]).count());
        std::sort(ms.begin(), ms.end());
        medianSum += ms[kCount / 2];
        maxMs = std::max(maxMs, ms.back());
        over += double(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 1000.0 / 60.0; }));
    }
    sensor.StopServer();
    state.counters["median_ms"] = medianSum / double(state.iterations());
    state.counters["max_ms"] = maxMs;
    state.counters["over_a_frame"] = over;
    state.counters["max_queued"] = double(maxQueued);
    state.counters["dropped"] = sensor.DroppedCount();
}
BENCHMARK(BM_TiltSensorStream200PerSecond)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
