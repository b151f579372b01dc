// Update downloads through the program's HTTP download method from a server on 127.0.0.1 (plain
// http, which the method accepts only on loopback), with the program's progress dialog (offscreen).
//
// BM_Download200MB: a 200 MB package streams to disk; counter rss_growth_MB is the growth of the
// resident set from before the transfer to its highest point during it. Target: under 20 MB.
// BM_AbortLatency: a never-ending package; Abort is clicked (through the event loop) 300 ms in; the
// counters are abort_ms (click to GetFile's return; target under 200 ms) and repaints (the dialog's
// paint events during the transfer: the bar must be repainting, above 0).
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "uDialogProgress.h"
#include "uDialogTransferWindow.h"
#include "uUpdateMethods.h"

namespace {

namespace fs = std::filesystem;

long RssKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

struct TServer {
    httplib::Server S;
    std::thread T;
    int Port = 0;
    TServer() {
        const std::string block(1 << 16, 'u');
        S.Get("/dodo/pkg.bin", [block](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider(size_t(200) << 20, "application/octet-stream",
                                   [block](size_t, size_t length, httplib::DataSink& sink) {
                                       return sink.write(block.data(), std::min(length, block.size()));
                                   });
        });
        S.Get("/dodo/endless.bin", [block](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider(size_t(1) << 40, "application/octet-stream",
                                   [block](size_t, size_t, httplib::DataSink& sink) {
                                       std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                       return sink.write(block.data(), 4096);
                                   });
        });
        Port = S.bind_to_any_port("127.0.0.1");
        T = std::thread([this] { S.listen_after_bind(); });
        while (!S.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TServer() {
        S.stop();
        T.join();
    }
    lw::THostServer Source() const {
        return lw::THostServer::ParseFromURL("http://127.0.0.1:" + std::to_string(Port) + "/dodo/");
    }
};

fs::path Folder() {
    const fs::path d = fs::temp_directory_path() / ("lw-update-bench-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
}

void BM_Download200MB(benchmark::State& st) {
    TServer server;
    const fs::path out = Folder() / "pkg.bin";
    long growth = 0;
    for (auto _ : st) {
        lw::THttpUpdateMethod m(server.Source());
        const long before = RssKiB();
        long peak = before;
        const lw::TTransferProgressEvent track = [&peak](lw::TUpdateMethod&, const lw::TTransferState&) {
            peak = std::max(peak, RssKiB());
        };
        if (!m.GetFile("pkg.bin", "/dodo/", out, track, true, nullptr, 0))
            st.SkipWithError("download failed");
        growth = std::max(growth, peak - before);
        fs::remove(out);
    }
    st.counters["rss_growth_MB"] = double(growth) / 1024.0;
    st.SetBytesProcessed(int64_t(st.iterations()) * (int64_t(200) << 20));
}
BENCHMARK(BM_Download200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Counts the dialog's paint events.
struct TPaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

void BM_AbortLatency(benchmark::State& st) {
    TServer server;
    lw::TDialogTransferWindow window(nullptr, "App Update");
    TPaintCounter counter;
    window.Dialog()->installEventFilter(&counter);
    for (QWidget* w : window.Dialog()->findChildren<QWidget*>())
        w->installEventFilter(&counter);
    double worst = 0;
    for (auto _ : st) {
        lw::THttpUpdateMethod m(server.Source());
        QElapsedTimer clicked;
        const lw::TTransferProgressEvent progress = [&](lw::TUpdateMethod& sender,
                                                        const lw::TTransferState& s) {
            window.ShowMessage(std::to_string(s.Received >> 10) + " KiB");
            window.ShowProgress(float(s.Received % (1 << 20)) / float(1 << 20));
            if (window.AbortPressed()) {
                sender.UserAborted = true;
                sender.CancelTransfer();
                window.Close();
            }
        };
        counter.Paints = 0;
        // The user's click arrives through the event loop while the transfer runs.
        QTimer::singleShot(300, window.Dialog(), [&] {
            clicked.start();
            window.Dialog()->ButtonAbort()->click();
        });
        m.GetFile("endless.bin", "/dodo/", Folder() / "endless.bin", progress, true, &window, 0);
        worst = std::max(worst, clicked.isValid() ? double(clicked.nsecsElapsed()) / 1e6 : 1e9);
    }
    st.counters["abort_ms"] = worst;
    st.counters["repaints"] = counter.Paints;
}
BENCHMARK(BM_AbortLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(Folder());
    return 0;
}
