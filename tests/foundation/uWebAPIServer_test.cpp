// The stroke-command web service over real loopback connections: the page, the post's echo and
// command list, the bodies and requests it refuses, concurrent posts and the listening address.
#include <gtest/gtest.h>

#include <optional>

#include <arpa/inet.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "uResources.h"
#include "uWebAPIServer.h"

using namespace lw;

namespace {

// In a body each delimiter line is "--" followed by this text, and the last one has "--" after it
// as well. No content used here may contain it.
const std::string kBoundary = "----LumiwashTestBoundary";

// A multipart body as a browser's form data sends it: one part per (name, content).
std::string Multipart(const std::vector<std::pair<std::string, std::string>>& Parts) {
    // Names and contents go in unescaped, byte for byte, so zero bytes and invalid UTF-8 reach the
    // service unchanged. With no parts the result is just the closing delimiter.
    std::string b;
    for (const auto& [name, content] : Parts)
        b += "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
             content + "\r\n";
    return b + "--" + kBoundary + "--\r\n";
}

// Each test gets its own running service and a client connected to it, so nothing handed over in
// one test is seen by another.
class WebService : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the service starts, so no post can arrive without it. It runs while the
        // test's own thread may be reading the lists, hence the lock.
        Server.OnReceiveCommand = [this](const std::vector<std::string>& lines) {
            std::lock_guard<std::mutex> lock(FLock);
            Received.push_back(lines);
        };
        // Port 0 lets the system choose a free port, so tests can run side by side; Port() tells
        // which one it was. When the start fails, ASSERT in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(Server.StartAPIServer(0));
        Client = std::make_unique<httplib::Client>("127.0.0.1", Server.Port());
        Client->set_read_timeout(10, 0);
    }
    httplib::Result Post(const std::string& Body,
                         const std::string& ContentType = "multipart/form-data; boundary=" + kBoundary,
                         const httplib::Headers& Headers = {}) {
        return Client->Post("/confirm-ajax", Headers, Body, ContentType);
    }
    // Hands out a copy made under the lock, so a test can compare it at leisure while the service
    // goes on adding.
    std::vector<std::vector<std::string>> Lists() {
        std::lock_guard<std::mutex> lock(FLock);
        return Received;
    }

    TWebAPIServer Server;
    std::unique_ptr<httplib::Client> Client;
    std::mutex FLock;
    // One entry for each post handed over, in order. An entry may be an empty list, which is not
    // the same as no entry.
    std::vector<std::vector<std::string>> Received;
};

TEST(WebServiceLines, SplitLikeAStringList) {
    // CR LF, a lone CR and a lone LF each end a line. A line end at the very end starts no further
    // line, so "a\r\nb\r\n" has two lines, while "\r\n" alone is one empty line. In "a\n\r" the LF
    // ends "a" and the CR ends an empty second line.
    const struct {
        const char* Text;
        std::vector<std::string> Lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\n\r", {"a", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTextLines(c.Text), c.Lines) << '"' << c.Text << '"';
}

// The form's "message" field as browsers and other clients send it, and forms that do not hold.
TEST(WebServiceForm, TheMessageFieldOfAWholeBody) {
    const std::string b = "--xyz";
    // Two outcomes have to be kept apart: nullopt means that the body is not a whole form, and an
    // empty string means that the form is whole but has no such field. The second case also shows
    // that header names ignore case, that a filename of "message" is not the field's name, that
    // the name may stand without quotes, and that the first matching field wins.
    const struct {
        const char* Why;
        std::string Body;
        std::optional<std::string> Message;
    } cases[] = {
        {"one field", b + "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nB 4\r\nu\r\n" + b + "--\r\n",
         "B 4\r\nu"},
        {"the first of two, after a preamble and another field",
         "preamble\r\n" + b + "\r\ncontent-disposition: form-data; filename=\"message\"; name=other\r\n\r\nx\r\n" + b +
             "\r\nContent-Type: text/plain\r\nContent-Disposition: form-data; name=message\r\n\r\nfirst\r\n" + b +
             "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nsecond\r\n" + b + "--",
         "first"},
        {"a part without a head", b + "\r\n\r\nx\r\n" + b + "--\r\n", ""},
        {"no such field", b + "\r\nContent-Disposition: form-data; name=\"messages\"\r\n\r\nx\r\n" + b + "--", ""},
        {"an empty form", b + "--\r\n", ""},
        {"no closing delimiter", b + "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nx", std::nullopt},
        {"a head that never ends", b + "\r\nContent-Disposition: form-data; name=\"message\"\r\n", std::nullopt},
        {"no delimiter at all", "message=x", std::nullopt},
        {"a delimiter not on its own line", b + "junk\r\n\r\nx\r\n" + b + "--", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormFieldOf(c.Body, "xyz", "message"), c.Message) << c.Why;
    EXPECT_EQ(FormBoundaryOf("multipart/form-data; boundary=xyz"), "xyz");
    // The media type is matched whatever its case, and a ";" inside the quotes belongs to the
    // boundary instead of ending it.
    EXPECT_EQ(FormBoundaryOf("Multipart/Form-Data;charset=utf-8; boundary=\"a b;c\""), "a b;c");
    EXPECT_EQ(FormBoundaryOf("text/plain; boundary=xyz"), "");
    EXPECT_EQ(FormBoundaryOf("multipart/form-data"), "");
}

TEST_F(WebService, ServesThePageWithCrLfLinesAndOneTrailingCrLf) {
    auto r = Client->Get("/");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html");
    const std::string& page = r->body;
    EXPECT_EQ(page, Server.Html());
    // "</html>" and CR LF are 9 characters. A shorter page would make size() - 9 wrap around and
    // substr throw.
    ASSERT_GE(page.size(), 9u);
    EXPECT_EQ(page.substr(page.size() - 9), "</html>\r\n");
    // Together with the check above, this means exactly one line end after the closing tag.
    EXPECT_NE(page.substr(page.size() - 4), "\r\n\r\n");
    // Checked from both sides: each LF needs a CR before it and each CR an LF after it. ASSERT
    // stops at the first stray one, so a page with wrong line ends does not report every line.
    for (size_t i = 0; i < page.size(); ++i) {
        if (page[i] == '\n') {
            ASSERT_TRUE(i > 0 && page[i - 1] == '\r') << "bare LF at " << i;
        }
        if (page[i] == '\r') {
            ASSERT_TRUE(i + 1 < page.size() && page[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    // Same lines as the resource, which is UTF-8 without a byte-order mark; nothing is fetched
    // from elsewhere.
    const std::string_view resource = GetResource(TWebAPIServer::kPageResource);
    // 0xEF is the first byte of the UTF-8 byte-order mark. The cast is needed because char may be
    // signed, and the byte would then compare as a negative number.
    EXPECT_NE(static_cast<unsigned char>(resource[0]), 0xEF);
    // Splitting both sides leaves the kind of line end out of the comparison.
    EXPECT_EQ(SplitTextLines(resource), SplitTextLines(page));
    // These are matched literally, so a change of wording or style in the page has to be made here
    // too.
    for (const char* text : {"<title>Lumiwash Stroking Service</title>",
                             "Enter Lumiwash stroke commands",
                             "Type or paste your commands here...",
                             ">Send<",
                             "Received commands:",
                             "Received at: ",
                             "Please enter some commands first.",
                             "Sending...",
                             "\"Error: \"",
                             "\"HTTP \"",
                             "Received successfully",
                             "4000",
                             "Dark Mode",
                             "Light Mode",
                             "\"theme\"",
                             "prefers-color-scheme: dark",
                             "/confirm-ajax",
                             "\"message\"",
                             "min-height: 180px",
                             "monospace"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
    // The page checks the service's limits before it sends, and shows the service's reason when a
    // post is refused.
    EXPECT_NE(page.find(std::to_string(TWebAPIServer::kMaxBodyBytes)), std::string::npos);
    // The number comes from the service's constant, so changing the limit without the page's
    // script fails here.
    EXPECT_NE(page.find("lines > " + std::to_string(TWebAPIServer::kMaxCommandLines)), std::string::npos);
    EXPECT_NE(page.find("response.text().then(function (why)"), std::string::npos);
    for (const char* external : {"src=\"http", "href=\"http", "@import", "url(http"})
        EXPECT_EQ(page.find(external), std::string::npos) << external;
}

TEST_F(WebService, PostsAreEchoedAndHandedOverAsLines) {
    // An empty ContentType stands for the usual form type with the test boundary, and an empty
    // Reply means that the answer's body is not checked. Valid JSON is accepted but holds no form
    // field, so like a form without "message" it is answered "(no text received)" and still hands
    // over an empty list. The binary case gives its length, 8, because its zero byte would
    // otherwise end the string early.
    const struct {
        const char* Name;
        std::string Body;
        std::string ContentType;
        int Status;
        std::string Reply;
        bool HandedOver;
        std::vector<std::string> Lines;
    } cases[] = {
        {"two lines from the page",
         Multipart({{"message", "B   4.00000 \r\nw   0.65000 "}}),
         "",
         200,
         "B   4.00000 \r\nw   0.65000 ",
         true,
         {"B   4.00000 ", "w   0.65000 "}},
        {"the field among others",
         Multipart({{"other", "x"}, {"message", "u\nr"}, {"more", "y"}}),
         "",
         200,
         "u\nr",
         true,
         {"u", "r"}},
        {"no message field", Multipart({{"other", "u"}}), "", 200, "(no text received)", true, {}},
        {"an empty message", Multipart({{"message", ""}}), "", 200, "(no text received)", true, {}},
        {"binary and invalid UTF-8",
         Multipart({{"message", std::string("s \xff\xfe\x00\x01 z", 8)}}),
         "",
         200,
         std::string("s \xff\xfe\x00\x01 z", 8),
         true,
         {std::string("s \xff\xfe\x00\x01 z", 8)}},
        {"a first line of three characters",
         "ab\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nu\r\n",
         "",
         400,
         "",
         false,
         {}},
        {"the last part without a closing boundary",
         "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nu\r\nr",
         "",
         400,
         "",
         false,
         {}},
        {"multipart without a boundary",
         Multipart({{"message", "u"}}),
         "multipart/form-data",
         400,
         "",
         false,
         {}},
        {"invalid JSON", "{\"message\": ", "application/json; charset=UTF-8", 400, "Invalid JSON", false, {}},
        {"valid JSON", "{\"message\": \"u\"}", "application/json", 200, "(no text received)", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Counted afresh for each case, since the lists keep growing through the loop.
        const size_t before = Lists().size();
        auto r = c.ContentType.empty() ? Post(c.Body) : Post(c.Body, c.ContentType);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.Status);
        if (c.Status == 200) {
            EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; charset=utf-8");
        }
        if (!c.Reply.empty()) {
            EXPECT_EQ(r->body, c.Reply);
        }
        const auto lists = Lists();
        // Exactly one more list, or none for a refused post. ASSERT, because back() below needs a
        // list to be there.
        ASSERT_EQ(lists.size(), before + (c.HandedOver ? 1 : 0));
        if (c.HandedOver) {
            EXPECT_EQ(lists.back(), c.Lines);
            // The service itself also keeps the lines of the latest post that it handed over.
            EXPECT_EQ(Server.CommandList(), c.Lines);
        }
    }
}

TEST_F(WebService, RefusesOversizedBodiesForeignPagesAndOtherRoutes) {
    const std::string port = std::to_string(Server.Port());
    const std::string body = Multipart({{"message", "u"}});
    // An Origin must match the service in scheme, host and port, so https or another port is
    // refused, as is the "null" that a sandboxed page sends. A request without an Origin is taken.
    // The Host header is judged as well: the last case has no Origin and is refused for its Host
    // alone.
    const struct {
        const char* Name;
        httplib::Headers Headers;
        int Status;
    } cases[] = {
        {"own page by address", {{"Origin", "http://127.0.0.1:" + port}}, 200},
        {"own page by name", {{"Origin", "http://localhost:" + port}, {"Host", "localhost:" + port}}, 200},
        {"no origin (a command-line client)", {}, 200},
        {"another site", {{"Origin", "http://example.com"}}, 403},
        {"another port", {{"Origin", "http://127.0.0.1:1"}}, 403},
        {"https origin", {{"Origin", "https://127.0.0.1:" + port}}, 403},
        {"sandboxed page", {{"Origin", "null"}}, 403},
        {"a name resolving here", {{"Host", "attacker.example:" + port}}, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const size_t before = Lists().size();
        auto r = Post(body, "multipart/form-data; boundary=" + kBoundary, c.Headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.Status);
        EXPECT_EQ(Lists().size(), before + (c.Status == 200 ? 1 : 0));
    }

    // 2 MiB of commands: refused whole, nothing handed over.
    const size_t before = Lists().size();
    // 2u << 20 is 2097152 bytes, twice the limit of 1048576.
    auto big = Post(Multipart({{"message", std::string(2u << 20, 'u')}}));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_EQ(Lists().size(), before);
    // Just under the limit is taken.
    auto fits = Post(Multipart({{"message", std::string(TWebAPIServer::kMaxBodyBytes - 200, 'u')}}));
    // The 200 bytes kept free cover the multipart wrapping, which takes 110 bytes with this
    // boundary and field name.
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->status, 200);

    auto missing = Client->Get("/nothing-here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    auto getPost = Client->Get("/confirm-ajax");
    ASSERT_TRUE(getPost);
    // The path exists only for posts. Which status a GET receives is left open, as long as it is
    // not a success.
    EXPECT_NE(getPost->status, 200);
}

TEST_F(WebService, ConcurrentPostsGetTheirOwnTextAndNeverOverlap) {
    std::atomic<int> inside{0}, overlaps{0};
    // Replaces the fixture's callback before any post is sent, so Received stays empty in this
    // test.
    Server.OnReceiveCommand = [&](const std::vector<std::string>&) {
        // fetch_add returns the count from before the call; anything but 0 means that another
        // callback had not finished yet.
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        // Long enough for the other posts to arrive while this one holds the section.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        inside.fetch_sub(1);
    };
    constexpr int kPosts = 50;
    // Sized before the threads start, so each thread writes only its own element and no lock is
    // needed. The index i is captured by value for the same reason.
    std::vector<std::string> replies(kPosts);
    std::vector<int> statuses(kPosts, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPosts; ++i)
        threads.emplace_back([&, i] {
            // A client per thread gives each post its own connection; a shared one could line them
            // up before they reach the service.
            httplib::Client c("127.0.0.1", Server.Port());
            // Callbacks run one after another, so the last post waits for all the others: about 50
            // times 2 ms, far below this bound.
            c.set_read_timeout(30, 0);
            auto r = c.Post("/confirm-ajax", Multipart({{"message", "T " + std::to_string(i) + "\r\nu"}}),
                            "multipart/form-data; boundary=" + kBoundary);
            if (r) {
                statuses[static_cast<size_t>(i)] = r->status;
                replies[static_cast<size_t>(i)] = r->body;
            } else {
                // The error text lands in the reply, where the comparison after the join prints
                // it.
                replies[static_cast<size_t>(i)] = "client error " + httplib::to_string(r.error());
            }
        });
    // All threads must have ended before their results are read and before the counters they use
    // go out of scope.
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kPosts; ++i) {
        EXPECT_EQ(statuses[static_cast<size_t>(i)], 200) << i;
        // Each post carries its own number, so an answer that was given to the wrong client would
        // show.
        EXPECT_EQ(replies[static_cast<size_t>(i)], "T " + std::to_string(i) + "\r\nu") << i;
    }
    EXPECT_EQ(overlaps.load(), 0);
}

TEST_F(WebService, ATakenPortFailsAndStopFreesIt) {
    TWebAPIServer second;
    EXPECT_FALSE(second.StartAPIServer(Server.Port()));
    EXPECT_FALSE(second.Listening());
    // Remembered before the stop, since the second service is to take over this very port.
    const int port = Server.Port();
    Server.StopAPIServer();
    EXPECT_FALSE(Server.Listening());
    Server.StopAPIServer(); // stopping again does nothing
    // The start that failed above now succeeds on the same object, so a failed start does not
    // spoil a later one, and the stop has really given up the port.
    EXPECT_TRUE(second.StartAPIServer(port));
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get("/");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

// The machine's first non-loopback IPv4 address, or empty.
std::string LanAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, and IPv6 or link-level entries have
        // another structure behind it.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        // The copy outlives the list freed below. It also ends the loop, whose condition asks for
        // an empty string.
        found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST_F(WebService, ByDefaultTheLanAddressIsRefused) {
    const std::string lan = LanAddress();
    if (lan.empty()) GTEST_SKIP() << "no network address besides loopback";
    EXPECT_EQ(Server.BindAddress(), "127.0.0.1");
    // A plain socket, because the test needs the exact errno of the failed connection.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(Server.Port()));
    inet_pton(AF_INET, lan.c_str(), &to.sin_addr);
    const int rc = connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // Saved at once, since close may set errno itself.
    const int err = errno;
    close(s);
    EXPECT_NE(rc, 0);
    // Refused means that the machine answered and nothing listens on that address. A timeout would
    // not prove this.
    EXPECT_EQ(err, ECONNREFUSED);

    // Allowed on every interface, the same address answers.
    TWebAPIServer open;
    open.SetShownAddress(lan);
    ASSERT_TRUE(open.StartAPIServer(0, "0.0.0.0"));
    httplib::Client c(lan, open.Port());
    auto r =
        c.Post("/confirm-ajax", Multipart({{"message", "u"}}), "multipart/form-data; boundary=" + kBoundary);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(WebService, ASlowClientIsCut) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    // After 30 s without data recv returns -1, so a service that never closes the connection fails
    // the test and does not hang it.
    timeval guard{30, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(Server.Port()));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    // The head promises 1000 bytes, but only the 26 of the first delimiter are sent, so the
    // service is left waiting for the other 974.
    const std::string head =
        "POST /confirm-ajax HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
        "boundary=" +
        kBoundary + "\r\nContent-Length: 1000\r\n\r\n--" + kBoundary;
    ASSERT_EQ(send(s, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    // The rest never comes: the server gives up and closes (an error reply may come first).
    char buffer[4096];
    // Ends with 0 when the service closes the connection in an orderly way and with -1 on an error
    // or when the guard runs out. Only 0 passes below.
    ssize_t n = 0;
    do
        n = recv(s, buffer, sizeof buffer, 0);
    while (n > 0);
    const int err = errno;
    close(s);
    EXPECT_EQ(n, 0) << "recv failed (errno " << err << "): the connection was not closed within the guard";
    EXPECT_TRUE(Lists().empty());
}

// A TCP connection to the service on loopback from the given source address (127.0.0.2 is another
// client on the same machine); -1 when it fails.
int Connect(int Port, const char* From = "127.0.0.1") {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    // The port stays 0, so the system picks one; only the source address is fixed by the bind.
    from.sin_family = AF_INET;
    inet_pton(AF_INET, From, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(Port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // Bounds both directions, so neither a service that stops reading nor one that never answers
    // can block a test for good.
    timeval guard{20, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
    if (bind(s, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
        connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// One send may take only part of a large body, so the loop goes on from where it stopped. An early
// end is not reported here; the caller learns from the answer what happened.
void SendAll(int s, const std::string& Bytes) {
    size_t at = 0;
    while (at < Bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a connection that the service has already closed would
        // raise SIGPIPE and end the whole test program.
        const ssize_t n = send(s, Bytes.data() + at, Bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return; // the service closed: its answer is read next
        at += size_t(n);
    }
}

struct TAnswer {
    // Remains 0 when nothing that looks like an HTTP answer came back, so it cannot equal any
    // expected status.
    int Status = 0;
    std::string Body;
};

// Reads the answer until the service closes the connection (bounded by the socket's guard).
TAnswer ReadAnswer(int s) {
    std::string all;
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        all.append(buffer, size_t(n));
    }
    // The socket is used up here: callers must not close it or send on it afterwards.
    close(s);
    TAnswer a;
    // In "HTTP/1.1 413" the status starts at offset 9 and ends at 12, so a longer text is sure to
    // hold all three digits.
    if (all.size() > 12 && all.compare(0, 5, "HTTP/") == 0) a.Status = std::atoi(all.c_str() + 9);
    const size_t body = all.find("\r\n\r\n");
    if (body != std::string::npos) a.Body = all.substr(body + 4);
    return a;
}

std::string Chunked(const std::string& Body, size_t ChunkBytes) {
    // Each chunk is its size in hex, CR LF, the bytes and CR LF again; a chunk of size 0 ends the
    // body. 100 bytes are announced as "64". ChunkBytes must not be 0, or the loop would never
    // advance.
    std::string out;
    char size[32];
    for (size_t at = 0; at < Body.size(); at += ChunkBytes) {
        // substr stops at the end of the body, so the last piece may be shorter. The size sent is
        // therefore the piece's own, not ChunkBytes.
        const std::string piece = Body.substr(at, ChunkBytes);
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Built from kBoundary at start-up. Such constants are initialised in the order they stand in the
// file, so this one has to stay below it.
const std::string kChunkedHead =
    "POST /confirm-ajax HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
    "boundary=" +
    kBoundary + "\r\nTransfer-Encoding: chunked\r\n\r\n";

TEST_F(WebService, BodiesOverTheLimitAreRefusedHoweverFramedAndTheAnswerSaysSo) {
    // Chunked: under the limit taken, over it refused while it arrives (before, 100 MiB went whole).
    const struct {
        const char* Name;
        // The length of the message alone. The wrapping adds 110 bytes, which is why the case just
        // under the limit leaves 300 free.
        size_t Bytes;
        size_t Chunk;
        int Status;
    } cases[] = {
        {"small chunks", 3000, 100, 200},
        // The form is read whole: a chunk of a few bytes splits its delimiters anywhere.
        {"7-byte chunks", 3000, 7, 200},
        {"1-byte chunks", 300, 1, 200},
        {"just under the limit", TWebAPIServer::kMaxBodyBytes - 300, 65536, 200},
        {"2 MiB in 64 KiB chunks", 2u << 20, 65536, 413},
        {"2 MiB in 1 KiB chunks", 2u << 20, 1024, 413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const size_t before = Lists().size();
        const int s = Connect(Server.Port());
        ASSERT_GE(s, 0);
        // For the large cases the service may answer and close while the body is still being sent;
        // SendAll then returns early and the answer is read all the same.
        SendAll(s, kChunkedHead + Chunked(Multipart({{"message", std::string(c.Bytes, 'u')}}), c.Chunk));
        const TAnswer a = ReadAnswer(s);
        EXPECT_EQ(a.Status, c.Status);
        if (c.Status == 413) {
            EXPECT_NE(a.Body.find("Refused: the request is larger than 1048576 bytes"), std::string::npos)
                << a.Body;
            EXPECT_EQ(Lists().size(), before);
        } else {
            // The answer echoes the message, so the equal length shows that no byte was lost or
            // added where chunks were joined.
            EXPECT_EQ(a.Body.size(), c.Bytes);
            EXPECT_EQ(Lists().size(), before + 1);
        }
    }
    // A declared length over the limit is answered before the body comes.
    const int s = Connect(Server.Port());
    // 104857600 bytes are announced and none is sent, so the refusal can only come from the
    // header.
    SendAll(s, "POST /confirm-ajax HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 104857600\r\n\r\n");
    const TAnswer a = ReadAnswer(s);
    EXPECT_EQ(a.Status, 413);
    EXPECT_NE(a.Body.find("larger than"), std::string::npos);
    // Elsewhere too: the library would read a chunked body to another path whole.
    const int o = Connect(Server.Port());
    SendAll(o, "POST /other HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
                   Chunked(std::string(3u << 20, 'x'), 65536));
    // The size is judged before the path: the answer is 413, not the 404 of an unknown route.
    EXPECT_EQ(ReadAnswer(o).Status, 413);
}

TEST_F(WebService, APostOfTooManyCommandLinesIsRefusedWhole) {
    std::string many;
    // "<=" makes one line more than is allowed, 50001. At two bytes each that is about 100 KB, far
    // below the body limit, so only the line limit can refuse it.
    for (size_t i = 0; i <= TWebAPIServer::kMaxCommandLines; ++i)
        many += "u\n";
    auto r = Post(Multipart({{"message", many}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    EXPECT_NE(r->body.find("50001 command lines; one post may hand on at most 50000"), std::string::npos)
        << r->body;
    EXPECT_TRUE(Lists().empty());
    // Takes away the last "u" and its line end, which leaves exactly 50000 lines, the largest
    // number accepted.
    many.resize(many.size() - 2);
    auto fits = Post(Multipart({{"message", many}}));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->status, 200);
    ASSERT_EQ(Lists().size(), 1u);
    EXPECT_EQ(Lists()[0].size(), TWebAPIServer::kMaxCommandLines);
}

TEST(WebServiceDeadline, ARequestTricklingInIsCutAtItsDeadline) {
    TWebAPIServer server;
    // Both times are set before the start. The idle time is ten times the pause between two bytes,
    // so it cannot be what ends this request.
    server.RequestMs = 1500;
    server.IdleMs = 1000;
    ASSERT_TRUE(server.StartAPIServer(0));
    // A byte every 100 ms never waits a whole idle time: only the request's deadline cuts it (the
    // head would take 6 s).
    const int s = Connect(server.Port());
    ASSERT_GE(s, 0);
    const std::string head =
        "POST /confirm-ajax HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(20, 'x') + "\r\n\r\n";
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> stop{false};
    // Sent from a second thread so that the answer can be read, and timed, while the bytes are
    // still trickling in.
    std::thread trickle([&] {
        for (size_t i = 0; i < head.size() && !stop; ++i) {
            if (send(s, &head[i], 1, MSG_NOSIGNAL) != 1) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const TAnswer a = ReadAnswer(s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Tells the sender to finish at its next step; otherwise the join could last until the whole
    // head had been sent.
    stop = true;
    trickle.join();
    EXPECT_EQ(a.Status, 408);
    // The message gives whole seconds, so the 1500 ms appear as 2 s.
    EXPECT_NE(a.Body.find("did not arrive whole within 2 s"), std::string::npos) << a.Body;
    // Well above the deadline of 1.5 s, to allow for a busy machine, but below the 6 s that the
    // whole head would need.
    EXPECT_LT(seconds, 4.0);
}

TEST_F(WebService, SlowAndIdleConnectionsNeitherHoldThePostsOfOthersNorOfTheSameClient) {
    // Eight connections that send part of a head and then nothing (the library's workers were all
    // held by them): a proper post from the same address and from another is served at once.
    std::vector<int> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(Connect(Server.Port()));
        ASSERT_GE(slow.back(), 0);
        // Stops in the middle of a header name, so the service cannot yet know what is being asked
        // or refuse it.
        SendAll(slow.back(), "POST /confirm-ajax HTTP/1.1\r\nHo");
    }
    for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
        SCOPED_TRACE(from);
        const auto start = std::chrono::steady_clock::now();
        const int s = Connect(Server.Port(), from);
        ASSERT_GE(s, 0);
        const std::string body = Multipart({{"message", "u"}});
        SendAll(
            s,
            "POST /confirm-ajax HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" +
                kBoundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        const TAnswer a = ReadAnswer(s);
        EXPECT_EQ(a.Status, 200);
        // The time includes waiting for the service to close the connection, since ReadAnswer
        // reads until then.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.5);
    }
    // One client may keep a bounded number open; more are answered at once, others still served.
    std::vector<int> idle;
    // The eight slow connections count too, so only the rest up to the limit is opened. These send
    // nothing at all.
    while (idle.size() + slow.size() < size_t(TWebAPIServer::kMaxConnectionsPerClient)) {
        idle.push_back(Connect(Server.Port()));
        ASSERT_GE(idle.back(), 0);
    }
    const int over = Connect(Server.Port());
    ASSERT_GE(over, 0);
    // No request is sent on this connection: the refusal comes on connecting, before there is
    // anything to read.
    const TAnswer refused = ReadAnswer(over);
    EXPECT_EQ(refused.Status, 503);
    EXPECT_NE(refused.Body.find("too many connections from 127.0.0.1"), std::string::npos) << refused.Body;
    EXPECT_GE(Server.RefusedConnections(), 1);
    const int other = Connect(Server.Port(), "127.0.0.2");
    ASSERT_GE(other, 0);
    SendAll(other, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(ReadAnswer(other).Status, 200);
    // Closed only now, because giving one up earlier would have freed a place and the extra
    // connection above would have been let in.
    for (int s : idle)
        close(s);
    for (int s : slow)
        close(s);
}

} // namespace
