/*
 * Tests a network manager that sends mail, looks up the external address and reads a mailbox,
 * using servers on the loopback address. The fixtures write the server's port or pages into a
 * config and give the manager a pointer to it, so a change to the config reaches the next call.
 * Sent mails arrive as .eml files in a folder, where the tests count them and parse them back. The
 * certificate setting, console pointer, connectivity probe and activity counter are shared by the
 * process, so tests put them back, and background work is awaited through that counter before its
 * results are read.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "NetTestServers.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "uConsole.h"
#include "uNetActivity.h"
#include "uNetSettings.h"
#include "uNetworkManager.h"

using namespace lw;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string ReadAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Text and color must match on the same line. The tests use this to find error lines, which are
// written in ConsoleColor(1).
bool HasLine(const TConsole& c, const std::string& part, uint32_t color) {
    for (const TConsoleLine& l : c.Lines())
        if (l.Text.find(part) != std::string::npos && l.Color == color) return true;
    return false;
}

bool HasText(const TConsole& c, const std::string& part) {
    for (const TConsoleLine& l : c.Lines())
        if (l.Text.find(part) != std::string::npos) return true;
    return false;
}

// An SMTP server with STARTTLS required and login, its certificate from the test authority; the
// manager trusts that authority and sends as "reports@test" to "inapp@test".
class MailTest : public ::testing::Test {
protected:
    // The order matters: the server needs the certificate files when it starts, and its port is
    // known only once it runs.
    void SetUp() override {
        Console = &FConsole;
        ASSERT_TRUE(test::MakeTestCertificates(FCerts));
        NetExtraCAFile() = (FCerts / "ca.pem").string();
        // Each test has a folder named after itself and emptied first, so Received() counts the
        // mails of that test alone.
        FMails = test::TempHome() /
                 ("mails-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FMails);
        FSmtp = std::make_unique<test::TNetTestServer>("smtp", FMails, "reports@test", "s3cret",
                                                       FCerts / "srv.pem", FCerts / "srv.key");
        ASSERT_TRUE(FSmtp->Running());
        FConfig.MailHost = "127.0.0.1";
        FConfig.MailPort = FSmtp->Port;
        FConfig.General = {"reports@test", "s3cret"};
        FConfig.Install = {"reports@test", "s3cret"};
        FConfig.SystemCheck = FConfig.General;
        FConfig.InAppReceiver = "inapp@test";
        FConfig.UsageReceiver = "usage@test";
        // The manager reads the config through this pointer, which is why a test can change the
        // password or port in FConfig without handing it over again.
        FManager.Config = &FConfig;
        FManager.TempStoragePath = test::TempHome();
        // In milliseconds, so a stalled server costs a test 5 seconds.
        FManager.SetMailTimeout(5000);
    }
    // The manager is destroyed only after this function, so its destructor runs with Console
    // already null.
    void TearDown() override {
        NetExtraCAFile() = "";
        FConsole.DrainBuffer();
        Console = nullptr;
    }
    // Gives a failed check the console content to print, since the background report has no other
    // way to say what went wrong.
    std::string ConsoleText() const {
        std::string t;
        for (const TConsoleLine& l : FConsole.Lines())
            t += l.Text + "\n";
        return t;
    }
    // A directory is listed in no fixed order, so the paths are sorted. SendCases takes the last
    // one as the newest mail, which relies on the server's file names sorting by arrival.
    std::vector<fs::path> Received() const {
        std::vector<fs::path> r;
        for (const auto& e : fs::directory_iterator(FMails))
            if (e.path().extension() == ".eml") r.push_back(e.path());
        std::sort(r.begin(), r.end());
        return r;
    }

    TConsole FConsole;
    fs::path FCerts = test::TempHome() / "tls";
    fs::path FMails;
    std::unique_ptr<test::TNetTestServer> FSmtp;
    // Declared before FManager and so destroyed after it, which keeps the manager's pointer valid
    // to the end.
    TNetServiceConfig FConfig;
    TNetworkManager FManager;
};

TEST_F(MailTest, AReportArrivesWithItsSubjectBodyAddressAndAttachment) {
    const fs::path attachment = test::TempHome() / "report data.txt";
    // The stream closes at once, so the bytes are on disk before the send reads them. The two-byte
    // character shows that the content survives the mail encoding.
    std::ofstream(attachment) << "attached \xC3\xA4 text";
    std::vector<std::string> statuses;
    FManager.SetOnStatus([&statuses](const std::string& s) { statuses.push_back(s); });
    // The look-up pages are not configured: the machine's identification stands in for the address.
    ASSERT_TRUE(FManager.SendEMail("Fehlerbericht \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC",
                                   {"first line", "zweite Zeile \xC3\xBC"}, true, TEmailAccount::eaGeneral,
                                   attachment));
    ASSERT_EQ(Received().size(), 1u);
    const std::string raw = ReadAll(Received()[0]);
    EXPECT_NE(raw.find("From: InApp <reports@test>"), std::string::npos);
    EXPECT_NE(raw.find("multipart/mixed"), std::string::npos);
    // Sender and structure are checked in the raw text above, while subject and parts are compared
    // after decoding, so the test does not depend on how they were encoded.
    const TMailMessage m = ParseMailText(raw);
    EXPECT_EQ(m.Subject, "Fehlerbericht \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC");
    ASSERT_EQ(m.Parts.size(), 2u);
    // The message text is the first part and the attachment the second. Each line of the text ends
    // in CR LF, and the third argument of SendEMail, true here, adds the address line at its end.
    EXPECT_EQ(m.Parts[0].ContentType, "text/plain; charset=UTF-8");
    EXPECT_EQ(m.Parts[0].Text,
              "first line\r\nzweite Zeile \xC3\xBC\r\nIP = " + MachineIdentificationText() + "\r\n");
    EXPECT_EQ(m.Parts[1].Text, "attached \xC3\xA4 text");
    EXPECT_EQ(statuses, std::vector<std::string>{"Information sent."});
    EXPECT_TRUE(HasText(FConsole, "Email sending took"));
}

// The cases around one send: what goes out (or not), what the console and the status say.
TEST_F(MailTest, SendCases) {
    // Keep goes to SetKeepConnection and Sent is the expected return value; Subject is compared
    // only when a mail went out.
    struct TCase {
        const char* Name;
        std::string Title;
        fs::path Attachment;
        std::string Password;
        bool Keep;
        bool Sent;
        std::string Subject;
    };
    // A title that is not valid UTF-8 is replaced by a fixed subject and a missing attachment is
    // left out; both mails still go out. Only the refused login stops a send.
    const TCase cases[] = {
        {"bad title", "Bericht \xC3(", {}, "s3cret", true, true, "Error converting title string"},
        {"missing attachment", "SysInfo", test::TempHome() / "no-such-file.txt", "s3cret", true, true,
         "SysInfo"},
        {"no kept connection", "Update 2.1 <- 2.0", {}, "s3cret", false, true, "Update 2.1 <- 2.0"},
        {"wrong password, kept", "SysInfo", {}, "wrong", true, false, ""},
    };
    // The folder is not emptied between the cases, so the count runs on and ends at 3 for the
    // three mails sent.
    size_t mails = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FConsole.Clear();
        FConfig.General.Password = c.Password;
        FManager.SetKeepConnection(c.Keep);
        int statuses = 0;
        // Set anew in each turn, because the callback of the turn before refers to a counter that
        // no longer exists.
        FManager.SetOnStatus([&statuses](const std::string&) { ++statuses; });
        EXPECT_EQ(FManager.SendEMail(c.Title, {"body"}, false, TEmailAccount::eaGeneral, c.Attachment),
                  c.Sent);
        // A kept connection reports each successful send; a failed one never does.
        EXPECT_EQ(statuses, c.Sent && c.Keep ? 1 : 0);
        if (!c.Sent) {
            EXPECT_TRUE(HasLine(FConsole, "(Username: reports@test) ", ConsoleColor(1)));
            // A refused login must leave no file, so the count stays where the last successful
            // case put it.
            EXPECT_EQ(Received().size(), mails);
            continue;
        }
        ASSERT_EQ(Received().size(), ++mails);
        const std::string raw = ReadAll(Received().back());
        const TMailMessage m = ParseMailText(raw);
        EXPECT_EQ(m.Subject, c.Subject);
        // Without an attachment the mail is not multipart. This holds for the missing file too,
        // where a path was given but nothing could be attached.
        EXPECT_EQ(raw.find("multipart"), std::string::npos);
        EXPECT_EQ(m.Body, "body\r\n");
    }
}

TEST_F(MailTest, AServerCertificateFromAnotherAuthorityFails) {
    // The running server's certificate does not come from this authority, so the send has to fail
    // before a mail is handed over.
    NetExtraCAFile() = (FCerts / "other.pem").string();
    EXPECT_FALSE(FManager.SendEMail("SysInfo", {"body"}, false));
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(HasLine(FConsole, "(Username: reports@test) ", ConsoleColor(1)));
}

// A mail server that does not offer STARTTLS (one SMTP conversation on loopback, in plain text):
// nothing is sent in the clear, and the user is told that the server refused a secure connection.
TEST_F(MailTest, AServerWithoutStartTlsIsRefusedAndToldInWords) {
    // A hand-written listener replaces the fixture's server here. It is bound and listening before
    // its thread starts, so the client can connect at once.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    // Set as soon as AUTH or MAIL arrives, that is, when the client starts to log in or to send
    // without encryption. It is atomic because the server thread writes it.
    std::atomic<bool> gotMail{false};
    std::thread server([listener, &gotMail] {
        const int c = ::accept(listener, nullptr, nullptr);
        if (c < 0) return;
        // MSG_NOSIGNAL keeps a client that has already hung up from ending the test process with
        // SIGPIPE.
        auto say = [c](const std::string& s) { return ::send(c, s.data(), s.size(), MSG_NOSIGNAL); };
        say("220 plain.test ESMTP\r\n");
        std::string in;
        char buf[512];
        // TCP may deliver part of a line or several at once, so the bytes are collected and cut at
        // CR LF. A return of 0 or less, when the client closes or the read fails, ends the loop.
        for (ssize_t n; (n = ::recv(c, buf, sizeof buf, 0)) > 0;) {
            in.append(buf, size_t(n));
            for (size_t eol; (eol = in.find("\r\n")) != std::string::npos; in.erase(0, eol + 2)) {
                const std::string line = in.substr(0, eol);
                // The answer offers AUTH PLAIN but not STARTTLS, so a client that did not insist
                // on encryption would go on and log in.
                if (line.rfind("EHLO", 0) == 0)
                    say("250-plain.test\r\n250 AUTH PLAIN\r\n");
                else if (line.rfind("QUIT", 0) == 0)
                    say("221 bye\r\n");
                else if (line.rfind("MAIL", 0) == 0 || line.rfind("AUTH", 0) == 0)
                    gotMail = true, say("250 ok\r\n");
                else
                    say("500 no\r\n");
            }
        }
        ::close(c);
    });
    FConfig.MailPort = ntohs(a.sin_port);
    FManager.SetKeepConnection(false);
    EXPECT_FALSE(FManager.SendEMail("SysInfo", {"body"}, false));
    ::shutdown(listener, SHUT_RDWR);
    // The shutdown above wakes an accept that no client ever reached; without it this join could
    // wait forever.
    server.join();
    ::close(listener);
    EXPECT_FALSE(gotMail);
    EXPECT_EQ(
        FManager.LastSendFailureText().rfind("The mail server refused a secure connection (STARTTLS)", 0), 0u)
        << FManager.LastSendFailureText();
    // A send that goes out leaves nothing to tell.
    FConfig.MailPort = FSmtp->Port;
    // The same manager now talks to the fixture's server, and the success has to clear the text of
    // the failure before.
    EXPECT_TRUE(FManager.SendEMail("SysInfo", {"body"}, false));
    EXPECT_EQ(FManager.LastSendFailureText(), "");
}

TEST_F(MailTest, WithoutAMailSetUpNothingIsSent) {
    // An empty host means that no mail is set up. The send stops early, so the line with the time
    // taken must not appear.
    FConfig.MailHost.clear();
    EXPECT_FALSE(FManager.SendEMail("SysInfo", {"body"}, false));
    EXPECT_TRUE(HasText(FConsole, "Mail not configured"));
    EXPECT_FALSE(HasText(FConsole, "Email sending took"));
}

TEST_F(MailTest, TheUsageReportRunsInTheBackgroundAsANetworkActivity) {
    // The report's thread runs at the lowest priority: with every processor busy (a loaded test
    // machine) its TLS handshake can outlast the fixture's 5 s without a byte. Here the send has the
    // time it needs; the time-out is checked by the cases on the caller's thread.
    FManager.SetMailTimeout(60000);
    SetConnectivityProbe([] { return true; });
    // Written by the report's thread and read here, hence atomic. Neither start value is the
    // expected one, so the checks below also fail if the callback never ran.
    std::atomic<int> policy{-1}, nice{0};
    // Adds to the title and lines of the report. The true given to PreConnect below arrives as fps
    // and leads to "[Curr Session]" in the body.
    FManager.OnFillAppStartMail = [&](std::string& title, std::vector<std::string>& lines, bool fps) {
        policy = sched_getscheduler(0);
        // Linux keeps the nice value for each thread, so the thread's own id is passed to read the
        // value of the report's thread.
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        title = "1.2.3.*";
        lines.push_back(fps ? "[Curr Session]" : "[Last Session]");
    };
    FManager.PreConnect({"console line 1", "console line 2"}, true);
    // True as soon as the call returns, even though the report itself may still be running.
    EXPECT_TRUE(FManager.PreConnected());
    // The mail and the two values may be read only after the report has ended. The limit of 120 s
    // is twice the mail time-out set above.
    ASSERT_TRUE(WaitForNetworkIdle(120));
    SetConnectivityProbe({});
    // Not the idle class, which held the report back for minutes while anything else ran.
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(nice, 19);
    FConsole.DrainBuffer();
    EXPECT_TRUE(HasText(FConsole, "PreConnect"));
    ASSERT_EQ(Received().size(), 1u) << ConsoleText();
    const std::string raw = ReadAll(Received()[0]);
    EXPECT_NE(raw.find("To: <usage@test>"), std::string::npos);
    const TMailMessage m = ParseMailText(raw);
    EXPECT_EQ(m.Subject, "1.2.3.*");
    // The order is the callback's line, the two console lines, an empty line and last the address
    // line.
    EXPECT_EQ(m.Body, "[Curr Session]\r\nconsole line 1\r\nconsole line 2\r\n\r\nIP = " +
                          MachineIdentificationText() + "\r\n");
}

TEST_F(MailTest, OfflineTheUsageReportSendsNothing) {
    SetConnectivityProbe([] { return false; });
    FManager.PreConnect({"line"}, false);
    // Even a report that sends nothing has to finish before the probe is reset; otherwise it could
    // still ask the real one and go out.
    ASSERT_TRUE(WaitForNetworkIdle(30));
    SetConnectivityProbe({});
    EXPECT_TRUE(Received().empty());
}

// A report still counted as running holds an error report back for 5 seconds at most.
TEST_F(MailTest, AnErrorReportWaitsAtMostFiveSecondsForARunningReport) {
    BeginNetworkActivity();
    const auto start = Clock::now();
    // The activity begun above is never ended during this call, so the send has to give up waiting
    // by itself.
    EXPECT_TRUE(FManager.SendEMail("Error Report", {"line"}, false));
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    // The activity ends only now: the send went ahead without it, after the 5 s.
    EndNetworkActivity();
    // Slightly under 5 s, so that a timer that fires a little early does not fail the test.
    EXPECT_GE(waited, 4.9);
    EXPECT_EQ(Received().size(), 1u);
}

TEST(NetworkManager, ShutdownWithoutNetworkActivityDoesNotWait) {
    ASSERT_EQ(NetworkActivityCount(), 0);
    // Construction and destruction both happen in the block below, so the time measured includes
    // the manager's shutdown.
    const auto start = Clock::now();
    { TNetworkManager m; }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0);
}

TEST(NetworkManager, SubjectsAreEncodedWordsOfValidUTF8Only) {
    EXPECT_EQ(EncodeMailSubject("SysInfo"), "=?UTF-8?B?U3lzSW5mbw==?=");
    // The two bytes of this character are cut in half. An empty result is the sign for invalid
    // text, and no partly encoded subject comes back.
    EXPECT_EQ(EncodeMailSubject("bad \xC3"), "");
    EXPECT_EQ(EncodeMailSubject("over long \xED\xA0\x80"), ""); // a surrogate half
    EXPECT_EQ(EncodeMailSubject("\xC0\xAF"), "");               // an over-long form
    // A long subject is split into words of whole characters; it decodes back as it was.
    std::string longTitle;
    // Forty characters of two bytes make 80 bytes, or 108 in Base64, which is more than the 75
    // characters that one encoded word may have.
    for (int i = 0; i < 40; ++i)
        longTitle += "\xC3\xA4";
    const std::string enc = EncodeMailSubject(longTitle);
    // A line break followed by a blank continues a mail header, so the words still form one
    // subject.
    EXPECT_NE(enc.find("\r\n "), std::string::npos);
    EXPECT_EQ(ParseMailText("Subject: " + enc + "\r\n\r\nx").Subject, longTitle);
}

// ---- the external address

class LookupTest : public ::testing::Test {
protected:
    // The first three pages put different text in front of the address, one form for each look-up
    // position, and /none has no address at all. A path not registered here, such as /missing,
    // answers 404.
    void SetUp() override {
        FServer.Get("/one", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<html>Your IP Address: 203.0.113.7</html>", "text/html");
        });
        FServer.Get("/two", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<p>\xE6\x82\xA8\xE7\x9A\x84IP\xEF\xBC\x9A"
                          "198.51.100.23</p>",
                          "text/html");
        });
        FServer.Get("/three", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<span class=\"fz24\">192.0.2.99</span>", "text/html");
        });
        FServer.Get("/none", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<html>no address here</html>", "text/html");
        });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        ASSERT_GT(FPort, 0);
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        while (!FServer.is_running())
            std::this_thread::yield();
        FManager.Config = &FConfig;
        FManager.TempStoragePath = test::TempHome();
    }
    void TearDown() override {
        FServer.stop();
        FThread.join();
    }
    std::string At(const char* path) const { return "http://127.0.0.1:" + std::to_string(FPort) + path; }

    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
    TNetServiceConfig FConfig;
    TNetworkManager FManager;
};

TEST_F(LookupTest, EachPageHasItsMarkerAndAFailingPageGivesWayToTheNext) {
    struct TCase {
        const char* Page1;
        const char* Page2;
        const char* Page3;
        std::string Expected;
    };
    // The pages are tried in order and the first match wins: in the second row page 1 answers 404,
    // so the address comes from page 2. When no page matches, the machine identification is
    // returned instead.
    const TCase cases[] = {
        {"/one", "/two", "/three", "203.0.113.7"},
        {"/missing", "/two", "/three", "198.51.100.23"},
        {"/none", "/none", "/three", "192.0.2.99"},
        {"/one", "/one", "/one", "203.0.113.7"},
        {"/none", "/missing", "/one", MachineIdentificationText()}, // page 3's marker is not page 1's
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        // Each case needs a new manager, because one that has found an address keeps it and would
        // not ask the pages again.
        TNetworkManager m;
        m.Config = &FConfig;
        m.TempStoragePath = test::TempHome();
        FConfig.LookupPage[0] = At(c.Page1);
        FConfig.LookupPage[1] = At(c.Page2);
        FConfig.LookupPage[2] = At(c.Page3);
        EXPECT_EQ(m.GetIP(), c.Expected);
    }
    // The look-up leaves no temporary folder behind.
    for (const auto& e : fs::directory_iterator(test::TempHome()))
        EXPECT_EQ(e.path().filename().string().rfind("lwip.", 0), std::string::npos) << e.path();
}

TEST_F(LookupTest, TheAddressIsLookedUpOncePerRun) {
    FConfig.LookupPage[0] = At("/one");
    EXPECT_EQ(FManager.GetIP(), "203.0.113.7");
    // A second look-up would now get no match on page 1 and end with the address from page 3, so
    // the unchanged result shows that the first one was kept.
    FConfig.LookupPage[0] = At("/three");
    FConfig.LookupPage[2] = At("/three");
    EXPECT_EQ(FManager.GetIP(), "203.0.113.7");
    // Naming a page asks it directly and passes over the kept address. Pages count from 1, so 3
    // reads LookupPage[2].
    EXPECT_EQ(FManager.GetIP(3), "192.0.2.99");
}

TEST(NetworkManager, TheMachineIdentificationHashesTheMachineId) {
    const fs::path id = test::TempHome() / "machine-id";
    std::ofstream(id) << "0123456789abcdef0123456789abcdef\n";
    // The first 16 characters checked below are "LW-", twelve hash digits and a bar: 3 + 12 + 1.
    const std::string t = MachineIdentificationText(id);
    // SHA-256 of the id without its line end.
    EXPECT_EQ(t.substr(0, 16), "LW-" + std::string("3eb1bd439947") + "|");
    // Four bars separate five fields, and the two bars at the end mean that the last two fields
    // are empty for this id.
    EXPECT_EQ(std::count(t.begin(), t.end(), '|'), 4);
    EXPECT_EQ(t.substr(t.size() - 2), "||");
}

// ---- the mailbox

class MailboxTest : public ::testing::Test {
protected:
    // The messages are written before the server starts, so the mailbox is complete when the first
    // client connects.
    void SetUp() override {
        Console = &FConsole;
        ASSERT_TRUE(test::MakeTestCertificates(FCerts));
        NetExtraCAFile() = (FCerts / "ca.pem").string();
        fs::create_directories(FBox);
        // The server takes this message as already read, going by its file name, so the box starts
        // with three messages of which two are unread.
        std::ofstream(FBox / "1-seen.eml") << "Subject: Hello\r\n\r\nplain body";
        // Two text parts stand around a binary one, and the first ends in a blank; the reading
        // test shows what becomes of each.
        std::ofstream(FBox / "2.eml")
            << "Subject: =?UTF-8?B?w5xiZXJzaWNodA==?=\r\n"
               "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
               "--b1\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\npart one \r\n"
               "--b1\r\nContent-Type: application/octet-stream\r\n\r\nbinary\r\n"
               "--b1\r\nContent-Type: text/plain\r\n\r\npart two\r\n--b1--\r\n";
        std::ofstream(FBox / "3.eml") << "Subject: Another hello\r\n\r\nthird";
        FImap = std::make_unique<test::TNetTestServer>("imaps", FBox, "reader@test", "r3ad",
                                                       FCerts / "srv.pem", FCerts / "srv.key");
        ASSERT_TRUE(FImap->Running());
        FConfig.ImapHost = "127.0.0.1";
        FConfig.ImapPort = FImap->Port;
        FConfig.ImapPassword = "r3ad";
        FManager.Config = &FConfig;
        FManager.SetMailTimeout(5000);
    }
    void TearDown() override {
        NetExtraCAFile() = "";
        Console = nullptr;
    }
    TConsole FConsole;
    fs::path FCerts = test::TempHome() / "tls";
    fs::path FBox = test::TempHome() / "box";
    std::unique_ptr<test::TNetTestServer> FImap;
    TNetServiceConfig FConfig;
    TNetworkManager FManager;
};

TEST_F(MailboxTest, CountsMarksSearchesAndReads) {
    // Both rounds use the same mailbox, once with a kept connection and once without, so marks set
    // in the first are still there in the second.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        FManager.SetKeepConnection(keep);
        FManager.SetIMAPClient("reader@test", 1);
        // Filled beforehand to show that a successful call clears the text.
        std::string error = "old";
        TMailBoxRecord r = FManager.GetMessageCount(error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(r.TotalCount, 3);
        EXPECT_EQ(r.Unread, keep ? 2 : 1); // the first round marked message 3 read
        // In the second round message 3 is read already; marking it again still succeeds and
        // leaves message 2 as the only unread one.
        EXPECT_TRUE(FManager.MessageMarkAsRead(3));
        EXPECT_EQ(FManager.GetMessageCount(error).Unread, 1);
    }
    // The search ignores case and matches parts of a subject, so "hello" finds messages 1 and 3,
    // returned in mailbox order.
    const auto found = FManager.SearchMailBox("SUBJECT \"hello\"");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].Subject, "Another hello");
    std::vector<std::string> text;
    // Adds to the vector and does not clear it, so the two reads together give the two entries
    // compared at the end.
    TNetworkManager::ReadMessage(found[0], text);
    // The word stands in the message only in encoded form, so a match means that the decoded
    // subject was searched. Leaving out the first letter keeps the search text plain ASCII.
    const auto parted = FManager.SearchMailBox("SUBJECT \"bersicht\"");
    ASSERT_EQ(parted.size(), 1u);
    // The literal is split in two because the "b" would otherwise be read as another digit of the
    // hex escape.
    EXPECT_EQ(parted[0].Subject, "\xC3\x9c"
                                 "bersicht");
    TNetworkManager::ReadMessage(parted[0], text);
    // The text parts of a message become one entry and the binary part is skipped: "part one " and
    // "part two" join at the blank that ends the first.
    EXPECT_EQ(text, (std::vector<std::string>{"plain body", "part one part two"}));
}

TEST_F(MailboxTest, ErrorsComeBackInErrorMsgWithZeroCounts) {
    struct TCase {
        const char* Name;
        std::string Password;
        std::string CA;
    };
    // The first case is refused at the login, the second already at the certificate although its
    // password is right.
    const TCase cases[] = {{"wrong password", "nope", "ca.pem"}, {"untrusted server", "r3ad", "other.pem"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FConsole.Clear();
        FConfig.ImapPassword = c.Password;
        NetExtraCAFile() = (FCerts / c.CA).string();
        FManager.SetIMAPClient("reader@test", 1);
        std::string error;
        // A failure does not throw: it comes back as text in error, with both counts at zero, so a
        // caller must look at error before taking zero for an empty mailbox.
        const TMailBoxRecord r = FManager.GetMessageCount(error);
        EXPECT_NE(error, "");
        EXPECT_EQ(r.TotalCount, 0);
        EXPECT_EQ(r.Unread, 0);
        EXPECT_TRUE(HasLine(FConsole, " error raised, with message : ", ConsoleColor(1)));
    }
}

} // namespace
