// The report mail's cost to painting and to quitting.
//
// BM_PaintFrameWithUsageReport/0 and /1: painting frames as in SimStep (the module's stepper with a
// moving footprint, 1024 x 768, headless GL), without and with the usage report running the whole
// time: the network manager's background thread (idle priority) sending report after report over
// STARTTLS to the SMTP test server on 127.0.0.1 (tests/support/net_test_servers.py, itself lowered
// to the lowest priority as the far end of a real report would not be on this machine). Reports
// ms per frame; the target is /1 within 5 % of /0 (compare the medians of repeated runs:
// --benchmark_repetitions=7).
//
// BM_QuitWithoutNetworkActivity: making and freeing the network manager with no activity counted,
// the shutdown's wait included (target: under 100 ms).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "BenchWorld.h"
#include "NetTestServers.h"
#include "TestCertificates.h"
#include "uBrushHead.h"
#include "uNetActivity.h"
#include "uNetSettings.h"
#include "uNetworkManager.h"
#include "uSimDeposition.h"
#include "uSimStepper.h"
#include "uUtilsFiles.h"

namespace {

namespace fs = std::filesystem;

// The SMTP test server and a manager that keeps sending usage reports while it lives.
class TReportLoad {
public:
    TReportLoad() {
        FDir = fs::path(lw::GetTempFolder()) / "lw-reportmail-bench";
        fs::remove_all(FDir);
        if (!lw::test::MakeTestCertificates(FDir / "tls")) return;
        FServer = std::make_unique<lw::test::TNetTestServer>("smtp", FDir / "mails", "bench@test", "pw",
                                                             FDir / "tls/srv.pem", FDir / "tls/srv.key");
        if (!FServer->Running()) return;
        setpriority(PRIO_PROCESS, FServer->Pid(), 19);
        lw::NetExtraCAFile() = (FDir / "tls/ca.pem").string();
        FConfig.MailHost = "127.0.0.1";
        FConfig.MailPort = FServer->Port;
        FConfig.General = {"bench@test", "pw"};
        FConfig.UsageReceiver = "usage@test";
        FManager.Config = &FConfig;
        FManager.TempStoragePath = FDir;
        lw::SetConnectivityProbe([] { return true; });
        std::vector<std::string> report(400, "a console line of the usage report, as long as most of them are");
        FDriver = std::thread([this, report] {
            while (!FStop) {
                FManager.PreConnect(report, true);
                lw::WaitForNetworkIdle(60);
                ++Sent;
            }
        });
        Ok = true;
    }
    ~TReportLoad() {
        FStop = true;
        if (FDriver.joinable()) FDriver.join();
        lw::SetConnectivityProbe({});
        lw::NetExtraCAFile() = "";
        std::error_code ec;
        fs::remove_all(FDir / "mails", ec);
    }
    bool Ok = false;
    std::atomic<int> Sent{0};
    // The mails the server has received so far.
    int Received() const {
        std::error_code ec;
        int n = 0;
        for (const auto& e : fs::directory_iterator(FDir / "mails", ec))
            n += e.path().extension() == ".eml";
        return n;
    }

private:
    fs::path FDir;
    std::unique_ptr<lw::test::TNetTestServer> FServer;
    lw::TNetServiceConfig FConfig;
    lw::TNetworkManager FManager;
    std::atomic<bool> FStop{false};
    std::thread FDriver;
};

void BM_PaintFrameWithUsageReport(benchmark::State& st) {
    std::unique_ptr<TReportLoad> load;
    if (st.range(0) == 1) {
        load = std::make_unique<TReportLoad>();
        if (!load->Ok) {
            st.SkipWithError("the SMTP test server did not start (python3-aiosmtpd)");
            return;
        }
    }
    lw::bench::TSteppedModule run;
    if (!run.Start(st, 1024, 768)) return;
    auto& sim = run.Sim;
    if (!sim->Deposition()) {
        st.SkipWithError("the module has no deposition passes");
        return;
    }
    lw::TSimStepper& stepper = lw::SimStepper;
    lw::TSimDeposition& dep = *sim->Deposition();
    dep.FootprintMesh().Mesh = nullptr;
    sim->Host.GetBrushDepositRect = [&dep](lw::TDim2D mapDim, int margin) { return dep.DepositRect(mapDim, margin); };
    stepper.Host.BrushStroking = [] { return true; };
    lw::BrushHead->SetPressure(0.6f);
    const lw::TVector2f plane = sim->GLPaperSize();
    int frame = 0;
    auto moveFootprint = [&] {
        const double a = 2.0 * 3.14159265358979 * (frame++ % 240) / 240.0;
        const float r = 0.3f * plane.y;
        dep.FootprintMesh().SetStrip(
            lw::MakeFootprintEllipse(r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a)),
                                     0.04f * plane.y, 0.03f * plane.y, 0.03f, {0.2f, 0.3f, 0.7f, 1.0f}));
    };
    moveFootprint();
    stepper.Step(0.0, true);
    glFinish();
    for (auto _ : st) {
        moveFootprint();
        stepper.Step(0.0, true);
        glFinish();
    }
    if (!run.Error.empty()) st.SkipWithError(run.Error.c_str());
    st.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(st.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                     benchmark::Counter::kIs1000);
    if (load) {
        st.counters["reports_done"] = load->Sent.load();
        st.counters["mails_received"] = load->Received();
    }
    st.SetLabel(st.range(0) ? "usage report running" : "no report");
}
BENCHMARK(BM_PaintFrameWithUsageReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_QuitWithoutNetworkActivity(benchmark::State& st) {
    if (lw::NetworkActivityCount() != 0) {
        st.SkipWithError("network activity is counted");
        return;
    }
    for (auto _ : st) {
        lw::TNetworkManager m;
        benchmark::DoNotOptimize(&m);
    }
}
BENCHMARK(BM_QuitWithoutNetworkActivity)->Unit(benchmark::kMicrosecond);

} // namespace
