// The network listeners under what a stranger can send, on 127.0.0.1 only:
//  - the phone tilt sensor flooded with junk datagrams from one sender for LW_FLOOD_SECONDS (24 by
//    default) while the debug console window shows what it writes: the resident memory before and
//    after, the console's lines and text;
//  - the stroke-command web service: the answer to a 100 MiB chunked post (status, reply, time, how
//    much was sent before the service closed), and the time of a proper post while eight slow
//    connections (one header byte every 4 s) are open.
// Run by hand (QT_QPA_PLATFORM=offscreen); the counters are the figures.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "uConsole.h"
#include "uFormConsole.h"
#include "BenchUdp.h"
#include "uRemoteTiltSensor.h"
#include "uWebAPIServer.h"

using namespace lw;
using Clock_ = std::chrono::steady_clock;

namespace {

// Scans the status file word by word until the VmRSS: label, whose figure is in kB: 204800 there
// gives 200 MiB. Returns 0 when the file can't be opened or has no such entry.
double ResidentMiB() {
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            f >> kb;
            return kb / 1024.0;
        }
        // Drops the rest of a line whose first word is not the label, so that only line starts are
        // compared.
        f.ignore(1 << 16, '\n');
    }
    return 0;
}

// Waits with the Qt event loop running, where a plain sleep would stop timers and the console
// window's painting on this thread for the whole wait.
void ProcessEventsFor(std::chrono::milliseconds Ms) {
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Measures resident memory on both sides of one flood. The sender has its own thread because this
// one must keep serving Qt events meanwhile. The counters are read after StopServer, and before
// the global Console gets its saved pointer back.
void BM_TiltSensorJunkFlood(benchmark::State& state) {
    const char* env = std::getenv("LW_FLOOD_SECONDS");
    const int seconds = env ? std::atoi(env) : 24;
    TConsole model;
    TConsole* saved = Console;
    // The global console points at the local model during the run. It has to be restored before
    // returning, since the model dies with this function.
    Console = &model;
    TFormConsole window(model);
    window.show();
    TRemoteTiltSensor sensor;
    sensor.Port = lw::bench::FreeLoopbackUdpPort();
    sensor.IPString = "127.0.0.1";
    sensor.StartServer();
    double before = 0, after = 0;
    // A plain long is enough: only the sender thread writes it, and it is read after the join.
    long sent = 0;
    for (auto _ : state) {
        ProcessEventsFor(std::chrono::milliseconds(1200));
        before = ResidentMiB();
        std::atomic<bool> stop{false};
        std::thread sender([&] {
            const int s = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(sensor.Port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // Junk of nearly the largest size the sensor takes: its third field is not a number.
            const std::string junk = "0,0," + std::string(2000, 'x') + ",0,0";
            while (!stop) {
                if (sendto(s, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) > 0)
                    ++sent;
            }
            close(s);
        });
        ProcessEventsFor(std::chrono::seconds(seconds));
        stop = true;
        // The join must come before the iteration ends, because the thread holds references to
        // stop, sensor and sent.
        sender.join();
        ProcessEventsFor(std::chrono::milliseconds(1200));
        after = ResidentMiB();
    }
    sensor.StopServer();
    size_t bytes = 0;
    for (const TConsoleLine& l : model.Lines())
        bytes += l.Text.size();
    state.counters["seconds"] = seconds;
    state.counters["datagrams_sent"] = double(sent);
    state.counters["refused"] = sensor.RejectedCount();
    state.counters["console_lines"] = double(model.Lines().size());
    state.counters["console_MiB"] = double(bytes) / 1048576.0;
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = after;
    Console = saved;
}
BENCHMARK(BM_TiltSensorJunkFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Returns a blocking loopback socket that the caller must close, or -1 when the connection is
// refused.
int Connect(int Port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Each delimiter in a body is this text with two more dashes in front, and the closing one has two
// behind it as well.
const std::string kBoundary = "----LumiwashBenchBoundary";

std::string Multipart(const std::string& Message) {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\n" + Message +
           "\r\n--" + kBoundary + "--\r\n";
}

// Writes the chunked request by hand on a raw socket, so that it can count how much was sent when
// the service stops reading and still collect the reply.
void BM_WebServiceChunked100MiB(benchmark::State& state) {
    TWebAPIServer server;
    server.StartAPIServer(0);
    int status = 0;
    double sentMiB = 0, ms = 0;
    std::string reply;
    for (auto _ : state) {
        const int s = Connect(server.Port());
        const std::string head =
            "POST /confirm-ajax HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
            "boundary=" +
            kBoundary + "\r\nTransfer-Encoding: chunked\r\n\r\n";
        const Clock_::time_point start = Clock_::now();
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the whole bench.
        send(s, head.data(), head.size(), MSG_NOSIGNAL);
        const std::string first =
            "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\n";
        char size[32];
        // A chunk starts with its payload length in hex, which leaves out the line break that
        // follows the payload.
        std::snprintf(size, sizeof size, "%zx\r\n", first.size());
        std::string chunk = std::string(size) + first + "\r\n";
        send(s, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        // 100 MiB of "s 0 0 0 0 0 0 1\r\n" lines in 64 KiB chunks, as long as the service reads.
        std::string line = "s 0 0 0 0 0 0 1\r\n", block;
        // The line is 17 bytes, so the block stops at 3855 lines, 65535 bytes (ffff in hex), and
        // never exceeds 64 KiB.
        while (block.size() < 65536 - line.size())
            block += line;
        std::snprintf(size, sizeof size, "%zx\r\n", block.size());
        chunk = std::string(size) + block + "\r\n";
        size_t total = 0;
        // Ten seconds without progress ends a send, and later a recv, so a service that neither
        // reads nor closes can't hang the bench.
        timeval tv{10, 0};
        setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        // Counts payload only, without the chunk framing. A full run takes 1601 blocks, as 1600 of
        // them fall 1600 bytes short of 100 MiB.
        while (total < (100u << 20)) {
            const ssize_t n = send(s, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            total += block.size();
        }
        // The closing delimiter and the zero-length chunk that ends the body make sense only if
        // everything before them was sent.
        if (total >= (100u << 20)) {
            const std::string last = "\r\n--" + kBoundary + "--\r\n";
            std::snprintf(size, sizeof size, "%zx\r\n", last.size());
            chunk = std::string(size) + last + "\r\n0\r\n\r\n";
            send(s, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        }
        sentMiB = double(total) / 1048576.0;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string answer;
        char buffer[4096];
        // Reads until the service closes or stays silent for ten seconds; that wait is part of ms.
        for (;;) {
            const ssize_t n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, size_t(n));
        }
        ms = std::chrono::duration<double, std::milli>(Clock_::now() - start).count();
        close(s);
        // The code starts at offset 9, after "HTTP/1.1 ", and atoi stops at the space behind it:
        // "HTTP/1.1 400 Bad Request" gives 400. With no usable answer the status stays 0.
        if (answer.size() > 12) status = std::atoi(answer.c_str() + 9);
        const size_t bodyAt = answer.find("\r\n\r\n");
        reply = bodyAt == std::string::npos ? answer : answer.substr(bodyAt + 4);
    }
    state.counters["status"] = status;
    state.counters["sent_MiB"] = sentMiB;
    state.counters["ms"] = ms;
    state.SetLabel(reply.substr(0, 200));
}
BENCHMARK(BM_WebServiceChunked100MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times one complete post while eight threads hold unfinished requests open.
void BM_WebServicePostWithEightSlowConnections(benchmark::State& state) {
    TWebAPIServer server;
    server.StartAPIServer(0);
    double ms = 0;
    int status = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::vector<std::thread> slow;
        for (int i = 0; i < 8; ++i)
            slow.emplace_back([&] {
                const int s = Connect(server.Port());
                const std::string head = "POST /confirm-ajax HTTP/1.1\r\nHost: 127.0.0.1\r\n";
                // The header has 46 bytes, so at 4 s each it lasts about 184 s, longer than the
                // client's read timeout below. It also lacks the closing blank line, so these
                // requests never become complete.
                for (size_t k = 0; k < head.size() && !stop; ++k) {
                    if (send(s, &head[k], 1, MSG_NOSIGNAL) != 1) break;
                    // The 4 s pause is cut into 100 ms steps so that the threads notice stop
                    // quickly and the joins don't wait long.
                    for (int t = 0; t < 40 && !stop; ++t)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                close(s);
            });
        // The slow ones have their connections.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        httplib::Client c("127.0.0.1", server.Port());
        c.set_read_timeout(120, 0);
        const Clock_::time_point start = Clock_::now();
        auto r =
            c.Post("/confirm-ajax", Multipart("w   0.65000 "), "multipart/form-data; boundary=" + kBoundary);
        ms = std::chrono::duration<double, std::milli>(Clock_::now() - start).count();
        // -1 means that no response came at all, for instance after the 120 s read timeout.
        status = r ? r->status : -1;
        stop = true;
        for (auto& t : slow)
            t.join();
    }
    state.counters["status"] = status;
    state.counters["post_ms"] = ms;
}
BENCHMARK(BM_WebServicePostWithEightSlowConnections)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// The application object must exist before the benchmarks run, since the console window is a
// widget and the waits use Qt's event loop.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
