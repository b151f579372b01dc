// The report mails as the program binds them, against the SMTP test server on loopback: an error,
// "Send error report?" answered Yes, and the quit sends "Error Report" with the console's lines under
// its progress window (whose Abort ends a send that hangs); with "Send usage data" allowed, the usage
// report leaves 30 s after the start (on a manual clock); the install notice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>

#include "NetTestServers.h"
#include "QtTestApp.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "uClock.h"
#include "uConsole.h"
#include "uDialogProgress.h"
#include "uNetActivity.h"
#include "uNetSettings.h"
#include "uNetworkBinding.h"
#include "uNetworkManager.h"
#include "uPrompter.h"
#include "uUsageLog.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ReportMail : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        Console = &FConsole;
        ASSERT_TRUE(test::MakeTestCertificates(FCerts));
        NetExtraCAFile() = (FCerts / "ca.pem").string();
        FMails = test::TempHome() /
                 ("mails-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FMails);
        FSmtp = std::make_unique<test::TNetTestServer>("smtp", FMails, "reports@test", "s3cret", FCerts / "srv.pem",
                                                       FCerts / "srv.key");
        ASSERT_TRUE(FSmtp->Running());
        FConfig.MailHost = "127.0.0.1";
        FConfig.MailPort = FSmtp->Port;
        FConfig.General = FConfig.Install = FConfig.SystemCheck = {"reports@test", "s3cret"};
        FConfig.InAppReceiver = "inapp@test";
        FConfig.UsageReceiver = "usage@test";
        FManager.Config = &FConfig;
        FManager.TempStoragePath = test::TempHome();
        ModUserData = &FUserData;
        NetworkManager = &FManager;
    }
    void TearDown() override {
        ModUserData = nullptr;
        NetworkManager = nullptr;
        NetExtraCAFile() = "";
        Console = nullptr;
    }
    std::vector<fs::path> Received() const {
        std::vector<fs::path> r;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(FMails, ec))
            if (e.path().extension() == ".eml") r.push_back(e.path());
        std::sort(r.begin(), r.end());
        return r;
    }

    TConsole FConsole;
    fs::path FCerts = test::TempHome() / "tls";
    fs::path FMails;
    std::unique_ptr<test::TNetTestServer> FSmtp;
    TNetServiceConfig FConfig;
    TNetworkManager FManager;
    TModUserData FUserData{test::TempHome() / "Usage.log"};
};

TEST_F(ReportMail, AnAgreedErrorReportLeavesAtQuit) {
    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    BindReportMail(FUserData, FManager, [] { return nullptr; });
    FConsole.Display("painting went on");
    // An error: the box, then "Send error report?" answered Yes.
    prompter.PushResult(mrOk);
    prompter.PushResult(mrYes);
    TUsageLog::ErrorMessage("Something went wrong");
    ASSERT_TRUE(FUserData.UsageLog.FSendErrorReport);
    // The quit: the report as it was when quitting began, then the send.
    FUserData.CaptureQuitReport();
    EXPECT_TRUE(FUserData.DoOnQuit());
    EXPECT_EQ(FManager.MailTimeout(), 3000);
    ASSERT_EQ(Received().size(), 1u);
    const std::string raw = ReadAll(Received()[0]);
    EXPECT_NE(raw.find("To: <inapp@test>"), std::string::npos);
    const TMailMessage m = ParseMailText(raw);
    EXPECT_EQ(m.Subject, "Error Report");
    EXPECT_NE(m.Body.find("painting went on\r\n"), std::string::npos);
    EXPECT_NE(m.Body.find("@@Something went wrong\r\n"), std::string::npos);
    EXPECT_NE(m.Body.find("\r\nIP = "), std::string::npos);
}

// A server that takes the connection and never answers: Abort of the progress window ends the send
// (not the mail time-out).
TEST_F(ReportMail, AbortOfTheProgressWindowEndsAHangingSend) {
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t len = sizeof a;
    getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    FConfig.MailPort = ntohs(a.sin_port);
    // Abort as soon as the progress window shows.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TDialogProgress*>(w); d && d->isVisible()) {
                EXPECT_EQ(d->CustomCaption(), "Sending Error Report");
                d->ButtonAbort()->click();
                poll.stop();
            }
    });
    poll.start(20);
    EXPECT_FALSE(SendErrorReport(FManager, nullptr, {"line"}));
    EXPECT_FALSE(poll.isActive());
    // The send ended on the Abort, not on the mail time-out.
    FConsole.DrainBuffer();
    std::string failure, all;
    for (const std::string& l : FConsole.LineTexts()) {
        if (l.find("(Username: reports@test)") != std::string::npos) failure = l;
        all += l + "\n";
    }
    EXPECT_NE(failure.find("aborted"), std::string::npos) << all;
    close(silent);
}

TEST_F(ReportMail, TheUsageReportLeavesThirtySecondsAfterTheStartWhenAllowed) {
    TManualClock clock;
    TScopedClock scopedClock(clock);
    SetConnectivityProbe([] { return true; });
    bool allowed = false;
    std::shared_ptr<TTimer> timer = MakeUsageReportTimer(FManager, FUserData, [&allowed] { return allowed; });
    timer->SetEnabled(true); // the after-start step
    FConsole.Display("started");
    // Not allowed: nothing is sent and the timer asks again later.
    clock.Advance(30000);
    EXPECT_FALSE(FManager.PreConnected());
    EXPECT_TRUE(timer->Enabled());
    allowed = true;
    clock.Advance(29999);
    EXPECT_FALSE(FManager.PreConnected());
    clock.Advance(1);
    EXPECT_TRUE(FManager.PreConnected());
    EXPECT_FALSE(timer->Enabled()); // once
    ASSERT_TRUE(WaitForNetworkIdle(30));
    SetConnectivityProbe({});
    ASSERT_EQ(Received().size(), 1u);
    const std::string raw = ReadAll(Received()[0]);
    EXPECT_NE(raw.find("To: <usage@test>"), std::string::npos);
    const TMailMessage m = ParseMailText(raw);
    // No look-up page answers here: the machine's identification, its last dot part starred.
    EXPECT_EQ(m.Subject, UsageReportTitle(MachineIdentificationText(), true));
    EXPECT_EQ(m.Body.rfind("version=", 0), 0u);
    EXPECT_NE(m.Body.find("[Curr Session]"), std::string::npos);
    EXPECT_NE(m.Body.find("started\r\n"), std::string::npos);
    EXPECT_NE(m.Body.find("IP = " + MachineIdentificationText()), std::string::npos);
}

TEST_F(ReportMail, TheInstallNoticeGoesFromTheInstallAccount) {
    FConfig.Install = {"install@test", "s3cret"};
    // The server knows one login: the install account's own fails, so name it there too.
    FSmtp.reset();
    FSmtp = std::make_unique<test::TNetTestServer>("smtp", FMails, "install@test", "s3cret", FCerts / "srv.pem",
                                                   FCerts / "srv.key");
    ASSERT_TRUE(FSmtp->Running());
    FConfig.MailPort = FSmtp->Port;
    ASSERT_TRUE(SendInstallUpdateNotice(FManager, "lumiwash-2026.12.20.deb", "https://updates.example.org/stable",
                                        "2026.12.20", "2026.12.14"));
    ASSERT_EQ(Received().size(), 1u);
    const std::string raw = ReadAll(Received()[0]);
    EXPECT_NE(raw.find("From: InApp <install@test>"), std::string::npos);
    EXPECT_NE(raw.find("To: <usage@test>"), std::string::npos);
    const TMailMessage m = ParseMailText(raw);
    EXPECT_EQ(m.Subject, "Update 2026.12.20 <- 2026.12.14");
    EXPECT_EQ(m.Body.rfind("stable\r\nlumiwash-2026.12.20.deb\r\nIP = ", 0), 0u);
}

// The system information's send: the mail's status reaches the window's label.
TEST_F(ReportMail, TheSystemInformationShowsTheSendStatus) {
    QLabel label;
    BindReportMail(FUserData, FManager, [] { return nullptr; });
    EXPECT_TRUE(SendShowingStatus(&label, [this] { return FUserData.SendUserSystemData("SysInfo", {}); }));
    QApplication::processEvents();
    EXPECT_EQ(label.text(), "Information sent.");
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(ParseMailText(ReadAll(Received()[0])).Subject, "SysInfo");
}

TEST(UsageReportTitle, StarsTheLastPart) {
    EXPECT_EQ(UsageReportTitle("203.0.113.7", false), "203.0.113.*");
    EXPECT_EQ(UsageReportTitle("203.0.113.7", true), "*203.0.113.*");
}

} // namespace
