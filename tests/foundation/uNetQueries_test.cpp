/*
 * Tests the site check and the downloads against servers on the loopback address, each listening
 * on a free port in a thread of its own. A server must be running before a test sends anything,
 * and it is stopped before its thread is joined. Log lines pass through a console buffer that has
 * to be drained before they can be read. The download tests also look into the target folder
 * afterwards, because a failed download may neither change an old file nor leave a partial one.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "TestCertificates.h"
#include "TestSupport.h"
#include "uConsole.h"
#include "uNetQueries.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

// A small HTTP server on 127.0.0.1 at a free port: "/ok" answers 200 with a body, "/status/N"
// answers N, anything else 404.
class LocalServer : public ::testing::Test {
protected:
    void SetUp() override {
        FServer.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("hello from the test server", "text/plain");
        });
        // The digits in the path become the status, so one route serves each code a test asks for.
        // A 301 from here carries no Location header, so there is nothing to follow.
        FServer.Get(R"(/status/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
            r.status = std::stoi(q.matches[1]);
            r.set_content("status page", "text/plain");
        });
        // Leads the client from a web address to a local file, which it must refuse.
        FServer.Get("/redirect-file", [](const httplib::Request&, httplib::Response& r) {
            r.set_redirect("file:///etc/hostname");
        });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        ASSERT_GT(FPort, 0);
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        // A very short test could otherwise reach stop() before the listening loop has begun, and
        // the join might then not return.
        while (!FServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Console = &FConsole;
    }
    // The global pointer is cleared while the fixture's console still exists. stop() makes
    // listen_after_bind return, and without it the join would wait forever.
    void TearDown() override {
        Console = nullptr;
        FServer.stop();
        FThread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(FPort) + path;
    }
    // Messages stay buffered until drained, so reading the lines directly could miss the latest
    // ones.
    std::vector<std::string> Logged() {
        FConsole.DrainBuffer();
        return FConsole.LineTexts();
    }

    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
    TConsole FConsole;
};

// A port on 127.0.0.1 that nobody listens on: bound, noted and closed again.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays 0, so bind picks a free one; getsockname then reports it in network byte
    // order, hence the ntohs at the end.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

TEST_F(LocalServer, ReachableUnlessNotFoundOrNoAnswer) {
    struct Case {
        std::string path;
        bool reachable;
    };
    // Among these answers only 404 means unreachable: 403 and 500 still prove that a server is
    // there.
    const Case cases[] = {{"/ok", true},
                          {"/status/404", false},
                          {"/status/500", true},
                          {"/status/403", true},
                          {"/status/301", true}};
    for (auto& c : cases)
        EXPECT_EQ(IsSiteReachable(Url(c.path)), c.reachable) << c.path;
}

TEST_F(LocalServer, FailuresAreLoggedThroughTheThreadSafeEntry) {
    FConsole.Clear();
    EXPECT_FALSE(IsSiteReachable(Url("/status/404")));
    // A 503 counts as reachable and is logged all the same, so one false and one true result give
    // two lines.
    EXPECT_TRUE(IsSiteReachable(Url("/status/503")));
    auto after = Logged();
    ASSERT_EQ(after.size(), 2u);
    // A failure with an HTTP status has the address in front of the message; the cases of the next
    // test start with the message itself.
    EXPECT_EQ(after[0].rfind(Url("/status/404") + " Site access fail: ", 0), 0u) << after[0];
    EXPECT_NE(after[0].find("404"), std::string::npos);
    EXPECT_NE(after[1].find("503"), std::string::npos);
}

TEST_F(LocalServer, NoAnswerAndRefusedSchemesAreFalse) {
    // A port nobody listens on: bind one, note it, close it.
    int closedPort = ClosedPort();
    const std::string cases[] = {
        "http://127.0.0.1:" + std::to_string(closedPort) + "/", // connection refused
        "file:///etc/hostname",                                 // not a web address
        "ftp://127.0.0.1/",                                     // scheme not accepted
        Url("/redirect-file"),                                  // redirect to a local file
        "not an address",
    };
    FConsole.Clear();
    for (auto& a : cases)
        EXPECT_FALSE(IsSiteReachable(a)) << a;
    auto lines = Logged();
    // One line for each address, so no case fails silently or logs twice.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (auto& l : lines)
        EXPECT_EQ(l.rfind("Site access fail: ", 0), 0u) << l;
}

TEST_F(LocalServer, DownloadWritesTheBodyAndAFailureKeepsTheOldFile) {
    fs::path dir = test::TempHome() / "downloads";
    fs::create_directories(dir);
    fs::path file = dir / "feed.xml";
    ASSERT_TRUE(DownloadFile(Url("/ok"), file));
    EXPECT_EQ(ReadAll(file), "hello from the test server");

    // Known old bytes show whether one of the three failing downloads below touched the file.
    std::ofstream(file, std::ios::trunc) << "old content";
    EXPECT_FALSE(DownloadFile(Url("/status/404"), file));
    // The site check accepts a 500, but here it is a failure, so the error page does not replace
    // the file.
    EXPECT_FALSE(DownloadFile(Url("/status/500"), file));
    EXPECT_FALSE(DownloadFile("file:///etc/hostname", file));
    EXPECT_EQ(ReadAll(file), "old content");
    // The missing folder is not created, and the call returns false without throwing.
    EXPECT_FALSE(DownloadFile(Url("/ok"), dir / "no-such-folder" / "x.txt"));
    // No temporary files are left behind.
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir))
        entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
}

// ---- limits: size, time, cancel ----

TEST_F(LocalServer, ADownloadOverItsSizeCapFailsAsTooLargeAndLeavesNothing) {
    // The server's threads may still be sending when this case returns: they share the body.
    const auto big = std::make_shared<const std::string>(3 * 1024 * 1024, 'x');
    FServer.Get("/big",
                [big](const httplib::Request&, httplib::Response& r) { r.set_content(*big, "text/xml"); });
    // The same body without a length given beforehand: the cap counts what arrives.
    FServer.Get("/big-chunked", [big](const httplib::Request&, httplib::Response& r) {
        // Called repeatedly with the offset reached so far. Pieces hold at most 64 KiB, so the 3
        // MiB body takes 48 calls, and the next one finds the offset at the end and calls done().
        r.set_chunked_content_provider("text/xml", [big](size_t offset, httplib::DataSink& sink) {
            if (offset >= big->size()) {
                sink.done();
                return true;
            }
            sink.write(big->data() + offset, std::min<size_t>(64 * 1024, big->size() - offset));
            return true;
        });
    });
    fs::path dir = test::TempHome() / "capped";
    fs::create_directories(dir);
    TDownloadOptions o;
    // The cap is 2 MiB against a body of 3 MiB. The same options let the short /ok page through,
    // and a 500 stays drFailed, so drTooLarge is kept for the cap.
    o.MaxBytes = 2 * 1024 * 1024;
    EXPECT_EQ(DownloadFileEx(Url("/big"), dir / "a.xml", o), TDownloadResult::drTooLarge);
    EXPECT_EQ(DownloadFileEx(Url("/big-chunked"), dir / "b.xml", o), TDownloadResult::drTooLarge);
    EXPECT_EQ(DownloadFileEx(Url("/ok"), dir / "c.xml", o), TDownloadResult::drOk);
    EXPECT_EQ(DownloadFileEx(Url("/status/500"), dir / "d.xml", o), TDownloadResult::drFailed);
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir))
        entries += e.is_regular_file();
    EXPECT_EQ(entries, 1); // c.xml only
}

TEST_F(LocalServer, ACancelledOrTimedOutDownloadEndsSoonWhileTheServerStaysSilent) {
    // Shared with the handler, which may still be waiting when this case returns.
    auto release = std::make_shared<std::atomic<bool>>(false);
    FServer.Get("/silent", [release](const httplib::Request&, httplib::Response& r) {
        // Keeps the request open without sending a byte, so only the client's own limits can end
        // the download.
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        r.set_content("late", "text/plain");
    });
    fs::path dir = test::TempHome() / "silent";
    fs::create_directories(dir);
    std::atomic<bool> cancel{false};
    TDownloadOptions o;
    o.Cancel = &cancel;
    std::atomic<int> result{-1};
    std::thread t([&] { result = static_cast<int>(DownloadFileEx(Url("/silent"), dir / "x.xml", o)); });
    // The flag may be set before the download has begun or while it waits; both must end in
    // drCancelled.
    cancel = true;
    t.join(); // a hang here is the fault the case looks for (ctest's time-out reports it)
    EXPECT_EQ(result, static_cast<int>(TDownloadResult::drCancelled));
    TDownloadOptions timed;
    // No cancel flag is given here, so the limit of one second has to end the request, and that
    // counts as drFailed.
    timed.TotalSeconds = 1;
    // The handlers stay blocked until release is set after this call. That must happen before
    // TearDown, whose join waits for the server to finish.
    EXPECT_EQ(DownloadFileEx(Url("/silent"), dir / "y.xml", timed), TDownloadResult::drFailed);
    *release = true;
    EXPECT_TRUE(fs::is_empty(dir));
}

// ---- HTTPS with the online settings' extra certificate authority ----

TEST(NetQueriesTls, TheExtraAuthorityIsTrustedBesideTheSystemsAndAnotherOneFails) {
    const fs::path dir = test::TempHome() / "tls";
    ASSERT_TRUE(test::MakeTestCertificates(dir)) << "the openssl tool is needed (package openssl)";
    httplib::SSLServer server((dir / "srv.pem").c_str(), (dir / "srv.key").c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/feed.xml", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<rss><channel><item><title>t</title></item></channel></rss>", "text/xml");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // The ASSERT checks all stand before this line: leaving the test early with a thread not yet
    // joined would terminate the program.
    std::thread t([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/feed.xml";
    TConsole console;
    Console = &console;

    const fs::path out = dir / "feed.xml";
    // The setting is written through the returned reference and applies to the next request, so
    // one running server can be tried with no, a wrong, the right and a missing authority.
    NetExtraCAFile() = "";
    EXPECT_FALSE(DownloadFile(url, out)); // unknown authority: verification holds
    NetExtraCAFile() = (dir / "other.pem").string();
    EXPECT_FALSE(DownloadFile(url, out));
    EXPECT_FALSE(IsSiteReachable(url));
    NetExtraCAFile() = (dir / "ca.pem").string();
    EXPECT_TRUE(DownloadFile(url, out));
    EXPECT_TRUE(IsSiteReachable(url));
    EXPECT_NE(ReadAll(out).find("<rss>"), std::string::npos);
    // The server was accepted a moment ago, but a missing authority file makes the download fail
    // instead of being ignored.
    NetExtraCAFile() = (dir / "missing.pem").string();
    EXPECT_FALSE(DownloadFile(url, out));

    // Both globals are reset here because the console is a local of this test and later tests
    // expect no extra authority.
    NetExtraCAFile() = "";
    Console = nullptr;
    server.stop();
    t.join();
}
