// The local stroke-command web service: what a post costs on loopback and what the hand-off costs
// the main thread.
//
// BM_PostRoundTrip: a three-stroke snippet posted as form data with the library's client on a
// kept-alive connection, reply read. Target: answered within 50 ms.
// BM_HandOff10000Frames: the main thread's share of a posted 10,000-frame text (the recorder loads
// the lines and starts playback). Target: under 50 ms. Counter next_frame_plays is 1 when the
// recorder stands playing at frame 0 after the hand-off, so the next frame of the loop plays it.
//
// Run with --benchmark_repetitions=N and read the medians.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <QCoreApplication>

#include <cstdio>
#include <string>

#include "uStrokeRecorder.h"
#include "uWebAPIServer.h"
#include "uWebServiceControl.h"

namespace {

using namespace lw;

const std::string kBoundary = "----LumiwashBenchBoundary";

std::string Poses(int Count) {
    std::string t;
    char line[160];
    for (int i = 0; i < Count; ++i) {
        const float x = -5.0f + 10.0f * static_cast<float>(i % 100) / 100.0f;
        std::snprintf(line, sizeof line, "s %9.5f %9.5f %9.5f %9.5f %9.5f %9.5f %9.5f \r\n", x,
                      static_cast<float>(i / 100 % 8) - 4.0f, -0.1f, 25.0f, 5.0f, 0.0f, i % 100 ? 0.7f : 0.0f);
        t += line;
    }
    return t;
}

void BM_PostRoundTrip(benchmark::State& state) {
    TWebAPIServer server;
    server.OnReceiveCommand = [](const std::vector<std::string>&) {};
    if (!server.StartAPIServer(0)) {
        state.SkipWithError("no port");
        return;
    }
    httplib::Client client("127.0.0.1", server.Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true); // as browsers do
    const std::string body = "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\n" +
                             Poses(105) + "\r\n--" + kBoundary + "--\r\n";
    for (auto _ : state) {
        auto r = client.Post("/confirm-ajax", body, "multipart/form-data; boundary=" + kBoundary);
        if (!r || r->status != 200) {
            state.SkipWithError("post failed");
            return;
        }
        benchmark::DoNotOptimize(r->body.size());
    }
}
BENCHMARK(BM_PostRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HandOff10000Frames(benchmark::State& state) {
    TStrokeRecorder rec;
    StrokeRecorder = &rec;
    TWebServiceControl control;
    const std::vector<std::string> lines = SplitTextLines(Poses(10000));
    bool playsNext = true;
    for (auto _ : state) {
        control.HandOff(lines);
        state.PauseTiming();
        playsNext = playsNext && rec.IsPlaying() && rec.StrokeFrameIndex == 0 && rec.GetFrameCount() == 10000;
        rec.StopPlaying(true);
        rec.State = srNotLoaded;
        state.ResumeTiming();
    }
    state.counters["next_frame_plays"] = playsNext ? 1 : 0;
    StrokeRecorder = nullptr;
}
BENCHMARK(BM_HandOff10000Frames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
