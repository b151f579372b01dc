/*
 * Checks RSS feeds at three levels: ParseRSSFeed on strings in memory, whole TRSSFeedThread runs
 * against an HTTP server on the loopback address, and the scheduling of the thread itself. The
 * FeedServer fixture owns the server and the thread it listens on, and Run takes one feed thread
 * from Init to OnFinish and gathers what its callbacks deliver. The cases then compare that record
 * with the page they asked for. The temporary folder, Console and BackgroundPriority belong to the
 * whole process, so SetUp sets them for a case and TearDown resets them.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "QtTestApp.h"
#include "TestSupport.h"
#include "uConsole.h"
#include "uNetActivity.h"
#include "uRSSFeedThread.h"
#include "uUtilsFiles.h"

using namespace lw;
namespace fs = std::filesystem;
using lw::test::WaitUntil;

namespace {

std::string Items(int n) {
    std::string s;
    // Numbering starts at 1, so Rows[3] of a feed is "Entry 4"; n = 0 gives an empty string, a
    // channel without items.
    for (int i = 1; i <= n; ++i)
        s += "<item><title>Entry " + std::to_string(i) + "</title><link>https://example.org/" +
             std::to_string(i) + "</link></item>";
    return s;
}

std::string Rss(const std::string& items) {
    // The XML declaration is exactly 38 characters long. The unknown-encoding case cuts it off
    // with substr(38) to put its own in front, so a change here must change that number too.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Feed</title>" +
           items + "</channel></rss>";
}

size_t XmlFilesIn(const fs::path& dir) {
    size_t n = 0;
    // With the error code, a folder that cannot be opened counts as 0 files instead of throwing.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        n += e.path().extension() == ".xml";
    return n;
}

class FeedServer : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        // The feeds must finish on a loaded machine too (the idle class is checked on its own).
        TRSSFeedThread::BackgroundPriority = false;
        // A temporary folder of this process: the start page's tests download feeds beside it.
        fs::create_directories(test::TempHome() / "feed-temp");
        SetCustomTempFolder((test::TempHome() / "feed-temp").string() + "/");
        FServer.Get(R"(/items/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(Rss(Items(std::stoi(q.matches[1]))), "application/rss+xml");
        });
        FServer.Get("/broken", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<rss><channel><item><title>First</title></item><item><title>Sec", "text/xml");
        });
        FServer.Get("/huge", [](const httplib::Request&, httplib::Response& r) {
            // 3 MiB of blanks in front of two good items: only the size can make this feed fail.
            r.set_content(Rss(std::string(3 * 1024 * 1024, ' ') + Items(2)), "text/xml");
        });
        // Binding comes before the thread starts, so FPort is known to Url() and a failed bind is
        // noticed here.
        FPort = FServer.bind_to_any_port("127.0.0.1");
        ASSERT_GT(FPort, 0);
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        // A case must not ask for a page, nor TearDown call stop(), before the server's loop runs.
        while (!FServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Console = &FConsole;
    }
    void TearDown() override {
        TRSSFeedThread::BackgroundPriority = true;
        SetCustomTempFolder("");
        Console = nullptr;
        // listen_after_bind returns only once the server is stopped, so the join has to come
        // second.
        FServer.stop();
        FThread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(FPort) + path;
    }

    // Runs one feed thread to its end: its result, the rows that reached this thread, the error.
    struct TRun {
        int Finished = 0; // 1 success, -1 failure
        std::vector<TFeedEntry> Rows;
        bool Cleared = false;
        std::string Error;
        bool RowsOnMainThread = true;
    };
    TRun Run(const std::string& url, int max = 10) {
        TRun r;
        QObject receiver;
        // The callbacks below write to r and finished by reference. Both are declared before t and
        // so outlive it, and the atomic lets OnFinish be called from any thread.
        std::atomic<int> finished{0};
        TRSSFeedThread t;
        t.Init(url, &receiver, max);
        t.OnFinish = [&finished](bool ok) { finished = ok ? 1 : -1; };
        t.OnClear = [&r] { r.Cleared = true; };
        t.OnRow = [&r](const TFeedEntry& e) {
            // One row delivered on another thread turns the flag false for good; with no rows it
            // stays true.
            r.RowsOnMainThread = r.RowsOnMainThread && QThread::currentThread() == qApp->thread();
            r.Rows.push_back(e);
        };
        t.OnError = [&r](const std::string& m) { r.Error = m; };
        t.Start();
        // Run returns a value, so a fatal ASSERT cannot be used here. After a timeout Finished
        // stays 0, which matches neither the 1 nor the -1 the cases expect.
        EXPECT_TRUE(WaitUntil([&] { return finished != 0; }));
        // What the thread handed over arrives through the event loop.
        WaitUntil([] { return false; }, 100);
        r.Finished = finished;
        return r;
    }

    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
    TConsole FConsole;
};

} // namespace

// Each case gives the result and the number of rows left behind. A cap of 0 still lets one item
// through, and a fault in the second item keeps the first, so failure does not mean an empty list.
TEST(RSSFeedParse, TheLayoutIsReadInOrderUpToTheCapAndEverythingElseFails) {
    struct Case {
        const char* Name;
        std::string Data;
        int Max;
        bool Ok;
        size_t Rows;
    } cases[] = {
        {"25 items capped at 10", Rss(Items(25)), 10, true, 10},
        {"one item with a cap of 0", Rss(Items(1)), 0, true, 1},
        {"channel without items", Rss(""), 10, false, 0},
        {"not XML", "this is no feed at all", 10, false, 0},
        {"XML but not RSS", "<html><body><item><title>x</title></item></body></html>", 10, false, 0},
        {"an atom feed", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry/></feed>", 10, false, 0},
        {"broken after the first item", "<rss><channel><item><title>A</title></item><item><title>B", 10,
         false, 1},
        {"an encoding nobody knows",
         "<?xml version=\"1.0\" encoding=\"x-no-such\"?>" + Rss(Items(2)).substr(38), 10, false, 0},
        {"bytes that are not UTF-8", Rss("<item><title>\xff\xfe\xfd</title></item>"), 10, false, 0},
        {"empty", "", 10, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<TFeedEntry> rows;
        QString error;
        const bool ok = ParseRSSFeed(QByteArray::fromStdString(c.Data), c.Max, rows, error);
        EXPECT_EQ(ok, c.Ok) << c.Name;
        EXPECT_EQ(rows.size(), c.Rows) << c.Name;
        // The error text must be empty exactly when the parse succeeds.
        EXPECT_EQ(error.isEmpty(), c.Ok) << c.Name << ": " << error.toStdString();
    }
    std::vector<TFeedEntry> rows;
    QString error;
    // Fatal on failure, because front() and back() need at least one row.
    ASSERT_TRUE(ParseRSSFeed(QByteArray::fromStdString(Rss(Items(25))), 10, rows, error));
    EXPECT_EQ(rows.front().Title, "Entry 1");
    EXPECT_EQ(rows.back().Title, "Entry 10");
    EXPECT_EQ(rows.back().Link, "https://example.org/10");
}

// Line breaks, tabs and runs of blanks become one space and the ends are trimmed. "&amp;" is
// decoded, while tags inside CDATA stay as literal text. The link loses its outer blanks too.
TEST(RSSFeedParse, TitlesComeOnOneLineWhateverMarkupTheyHold) {
    const std::string feed = Rss("<item><title>\n  First line\n\tsecond &amp; "
                                 "<![CDATA[<b>third</b>]]>\n</title><link> https://a.example/x "
                                 "</link></item>");
    std::vector<TFeedEntry> rows;
    QString error;
    ASSERT_TRUE(ParseRSSFeed(QByteArray::fromStdString(feed), 10, rows, error));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Title, "First line second & <b>third</b>");
    EXPECT_EQ(rows[0].Link, "https://a.example/x");
}

TEST_F(FeedServer, AFeedReachesTheMainThreadAndItsTemporaryFileIsGone) {
    const fs::path temp = GetTempFolder();
    // Files are compared with the count before the run, not with zero, so whatever lay in the
    // folder already does not matter.
    const size_t before = XmlFilesIn(temp);
    TRun r = Run(Url("/items/25"));
    EXPECT_EQ(r.Finished, 1);
    EXPECT_TRUE(r.Cleared);
    // Run's default cap of 10 applies to the 25 items served.
    ASSERT_EQ(r.Rows.size(), 10u);
    EXPECT_EQ(r.Rows[3].Title, "Entry 4");
    EXPECT_TRUE(r.RowsOnMainThread);
    EXPECT_TRUE(r.Error.empty());
    EXPECT_EQ(XmlFilesIn(temp), before);
    EXPECT_EQ(NetworkActivityCount(), 0);
}

TEST_F(FeedServer, NoAnswerIsSuccessWithNoRowsAndBadFeedsFailThroughTheErrorPath) {
    const fs::path temp = GetTempFolder();
    const size_t before = XmlFilesIn(temp);
    // Nobody listens there (and a 404 is a failed download too): the list keeps what it had.
    for (const std::string& url : {std::string("http://127.0.0.1:1/feed.xml"), Url("/nothing-here")}) {
        TRun r = Run(url);
        // A download that brings nothing ends as success: OnClear is not called, so the rows of an
        // earlier download would survive.
        EXPECT_EQ(r.Finished, 1) << url;
        EXPECT_FALSE(r.Cleared) << url;
        EXPECT_TRUE(r.Error.empty()) << url;
    }
    TRun broken = Run(Url("/broken"));
    EXPECT_EQ(broken.Finished, -1);
    ASSERT_EQ(broken.Rows.size(), 1u); // the rows read before the fault stay
    EXPECT_EQ(broken.Rows[0].Title, "First");
    // rfind with position 0 looks only at the start, so this tests the prefix and leaves the
    // parser's own wording free.
    EXPECT_EQ(broken.Error.rfind("Error in GetRSSFeed: ", 0), 0u) << broken.Error;
    TRun huge = Run(Url("/huge"));
    EXPECT_EQ(huge.Finished, -1);
    EXPECT_TRUE(huge.Rows.empty());
    EXPECT_NE(huge.Error.find("larger than 2 MiB"), std::string::npos) << huge.Error;
    EXPECT_EQ(XmlFilesIn(temp), before);
    EXPECT_EQ(NetworkActivityCount(), 0);
}

TEST_F(FeedServer, AThreadStillWaitingForItsServerStopsWhenItsOwnerGoes) {
    // Shared with the server's handler, which may still be waiting when this case returns (the
    // server stops in TearDown).
    auto release = std::make_shared<std::atomic<bool>>(false);
    FServer.Get("/late", [release](const httplib::Request&, httplib::Response& r) {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        r.set_content(Rss(Items(1)), "text/xml");
    });
    std::atomic<bool> started{false};
    {
        // The receiver is declared first and so destroyed last: the thread is gone before the
        // object it reports to.
        QObject receiver;
        TRSSFeedThread t;
        t.Init(Url("/late"), &receiver, 10);
        t.OnStart = [&started](bool) { started = true; };
        t.Start();
        // Without this wait the destructor could run before the thread had begun, and the case
        // would prove nothing about stopping a running one.
        ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    } // joins: the download is cancelled, not waited out
    // The release flag is still false here, so the handler has not answered: the activity can only
    // have ended by the cancel.
    EXPECT_TRUE(WaitForNetworkIdle(0));
    *release = true;
}

// The lowest priority of the normal class, not the idle class (which would hold a feed back for as
// long as anything else runs).
TEST(RSSFeedThreadScheduling, TheThreadRunsAtTheLowestNormalPriority) {
    test::QtApp();
    // The fixture above switches this off for its own cases and on again in TearDown; this case
    // needs it on.
    ASSERT_TRUE(TRSSFeedThread::BackgroundPriority);
    // Neither start value can pass the checks below, so the case fails if OnStart never runs.
    std::atomic<int> policy{-1}, nice{0};
    QObject receiver;
    {
        TRSSFeedThread t;
        t.Init("http://127.0.0.1:1/feed.xml", &receiver, 10); // nobody listens: it ends at once
        t.OnStart = [&](bool) {
            // Both calls ask about the calling thread, and Linux keeps a nice value per thread, so
            // the numbers belong to whichever thread runs OnStart.
            policy = sched_getscheduler(0);
            nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        };
        t.Start();
    }
    // The values are read after the block has destroyed the thread object, when OnStart can no
    // longer change them.
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(nice, 19);
}
