/*
 * Drives the start page through its public widgets and host callbacks and compares what the user
 * would see with what reaches the recent-files list, the online settings and the console. A
 * fixture rebuilds the shared global state for every test: a directory of sample artworks, a
 * recent list, a switchable connectivity answer and an empty online configuration. Each test then
 * sets addresses and flags, makes a page, shows or initialises it, and waits for the event loop to
 * bring the result. Feeds come from small HTTP servers on loopback that run on their own threads,
 * so the page's real download path is exercised. Configuration has to be in place before the page
 * is shown, because that is when the feeds start.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <atomic>
#include <fstream>
#include <thread>

#include "MRUfiles.h"
#include "PanelFit.h"
#include "QtTestApp.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "uConsole.h"
#include "uFormWelcome.h"
#include "uIniFile.h"
#include "uNetActivity.h"
#include "uNetQueries.h"
#include "uOnlineConfig.h"
#include "uPrompter.h"
#include "uRSSFeedThread.h"
#include "uSettingsPersistence.h"

using namespace lw;
namespace fs = std::filesystem;
using lw::test::Artifacts;
using lw::test::WaitUntil;

namespace {

// The condition is never true, so this always runs the full time and keeps events turning
// meanwhile. It gives unwanted events a chance to happen before a test asserts that they did not.
void Events(int ms = 50) {
    WaitUntil([] { return false; }, ms);
}

// Items count from 1 and spaces in the prefix become dashes in the link: Rss(3, "Forum topic")
// yields the title "Forum topic 1" with a link path ending in "Forum-topic/1". With n = 0 the
// channel is well formed but has no items.
std::string Rss(int n, const std::string& prefix) {
    std::string s = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title>";
    for (int i = 1; i <= n; ++i)
        s += "<item><title>" + prefix + " " + std::to_string(i) + "</title><link>https://example.org/" +
             QString::fromStdString(prefix).replace(' ', '-').toStdString() + "/" + std::to_string(i) +
             "</link></item>";
    return s + "</channel></rss>";
}

// The rows of the recent list, by file name.
std::vector<std::string> RowNames(const TFormWelcome& page) {
    std::vector<std::string> names;
    for (int i = 0; i < page.VST->topLevelItemCount(); ++i)
        names.push_back(page.VST->topLevelItem(i)->text(1).toStdString());
    return names;
}

// The thumbnail is kept as item data in column 0. A row without one gives a null pixmap here,
// which the tests use to tell that no picture was made.
QPixmap RowThumb(const TFormWelcome& page, int row) {
    return page.VST->topLevelItem(row)->data(0, Qt::UserRole + 2).value<QPixmap>();
}

// Fixture that owns everything the globals point at while a test runs: the console, the online
// flag and the lists the host callbacks write to. A page made by a test is a local of the test
// body, so it is gone before TearDown takes the globals away.
class StartPage : public ::testing::Test {
protected:
    // The application object comes first because the pixmaps, images and widgets used later depend
    // on it. The remaining steps bring process-wide state to a known start, since an earlier test
    // in the same process may have changed it.
    void SetUp() override {
        test::QtApp();
        // The feeds must finish on a loaded machine too (their idle class is the feed reader's test).
        TRSSFeedThread::BackgroundPriority = false;
        Console = &FConsole;
        // The probe reads FOnline at each call, so a test switches the connection by setting the
        // flag, without installing a new probe. It captures the fixture, which is why TearDown has
        // to replace it.
        SetConnectivityProbe([this] { return FOnline.load(); });
        OnlineConfig().Clear();
        // Artworks: a JPEG preview, a PNG preview only, none, a corrupt preview; one whose file is gone.
        FDir = test::TempHome() / ("art-" + std::to_string(++FSerial));
        // The serial number is static because gtest builds a new fixture object for each test.
        // Without it, files one test adds, such as Fresh.qaw, would still be there for the next.
        fs::create_directories(FDir);
        for (const char* n : {"Jpeg", "PngOnly", "NoPreview", "Corrupt"})
            std::ofstream(FDir / (std::string(n) + ".qaw")) << "artwork";
        // The 2:1 shape matters: the thumbnail tests expect 64x32 and 160x80, which shows that the
        // aspect ratio is kept.
        QImage img(200, 100, QImage::Format_RGB32);
        img.fill(QColor(40, 90, 200));
        img.save(QString::fromStdString((FDir / "Jpeg_preview.jpg").string()), "JPG");
        img.save(QString::fromStdString((FDir / "PngOnly_preview.png").string()), "PNG");
        std::ofstream(FDir / "Corrupt_preview.jpg") << "not a picture";
        // The file is removed after the old list is freed and before the new one is created, so
        // entries stored by an earlier test are not there to be picked up.
        FreeMRUList();
        std::error_code ec;
        fs::remove(RecentFilesPath().toStdString(), ec);
        CreateMRUList();
        // Added oldest first, as each addition goes to the front: Jpeg, added last, becomes row 0.
        // "Gone" has no .qaw file, so it is the entry the page must prune.
        for (const char* n : {"Corrupt", "Gone", "NoPreview", "PngOnly", "Jpeg"})
            MRUList()->Add(Entry(n));
    }
    // The probe and Console refer to members of this fixture, so they are reset here, before the
    // destructor runs. The configuration and the extra CA file are cleared so that the next test
    // does not inherit them.
    void TearDown() override {
        TRSSFeedThread::BackgroundPriority = true;
        SetConnectivityProbe({});
        OnlineConfig().Clear();
        NetExtraCAFile().clear();
        FreeMRUList();
        Console = nullptr;
    }
    // Entries are full paths without the .qaw extension, the form the recent list stores. The row
    // text is only the last part.
    QString Entry(const char* name) const { return QString::fromStdString((FDir / name).string()); }
    // The host callbacks capture the fixture, so the page must not outlive it. Saying that the
    // settings file existed makes this a later run, which keeps the region choice and its
    // reachability test out of the way; the region test overrides it.
    std::unique_ptr<TFormWelcome> MakePage() {
        auto page = std::make_unique<TFormWelcome>(nullptr);
        page->Host.OpenURL = [this](const std::string& a) { FOpened.push_back(a); };
        page->Host.ReportError = [this](const std::string& m) { FErrors.push_back(m); };
        page->Host.SettingsFileExistedAtStart = [] { return true; };
        return page;
    }
    // The update schedule is due; every quiet update check the page runs is counted.
    std::unique_ptr<TFormWelcome> MakePageCountingUpdateChecks(int& checks) {
        // The counter is held by reference, so the caller declares it before the page and it is
        // destroyed after the page.
        auto page = MakePage();
        page->Host.NeedCheckUpdateOnStart = [] { return true; };
        page->Host.QuietUpdateCheck = [&checks] { ++checks; };
        return page;
    }
    // What the page shows of its feeds, its timer, the errors reported and the console's lines.
    std::string FeedsSeen(TFormWelcome& page) {
        std::string s = "blog state " + std::to_string(page.BlogRSSState()) + ", list " +
                        (page.lvBlogFeed->isVisible() ? "shown" : "hidden") + ", \"" +
                        page.Label_LatestEntries->text().toStdString() + "\"; forum state " +
                        std::to_string(page.ForumRSSState()) + ", list " +
                        (page.lvForumFeed->isVisible() ? "shown" : "hidden") + ", \"" +
                        page.Label_LatestTopics->text().toStdString() + "\"; page " +
                        (page.isVisible() ? "shown" : "hidden") + ", timer " +
                        (page.Timer_UI->isActive() ? "running" : "stopped");
        for (const std::string& e : FErrors)
            s += "\nerror: " + e;
        // The buffer is drained first so that text still waiting in it is among the lines read
        // next.
        FConsole.DrainBuffer();
        for (const std::string& l : FConsole.LineTexts())
            s += "\nconsole: " + l;
        return s;
    }
    bool ConsoleHas(const std::string& text) {
        FConsole.DrainBuffer();
        for (const std::string& l : FConsole.LineTexts())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    TConsole FConsole;
    std::atomic<bool> FOnline{false};
    fs::path FDir;
    std::vector<std::string> FOpened, FErrors;
    static inline int FSerial = 0;
};

// A feed server on 127.0.0.1: "/blog.xml", "/forum.xml", "/broken.xml", and "/slow.xml" which answers
// after five seconds.
struct FeedServer {
    httplib::Server S;
    std::thread T;
    int Port = 0;
    // Counted in handlers on the server's threads and read by the test's thread, hence atomic.
    // Each handler counts before it answers, so a hit means that a request arrived, not that its
    // feed was delivered.
    std::atomic<int> Hits{0};
    std::atomic<bool> Fixed{false}; // "/broken.xml" answers a good feed from now on
    FeedServer() {
        S.Get("/blog.xml", [this](const httplib::Request&, httplib::Response& r) {
            ++Hits;
            r.set_content(Rss(25, "Blog entry"), "application/rss+xml");
        });
        S.Get("/forum.xml", [this](const httplib::Request&, httplib::Response& r) {
            ++Hits;
            r.set_content(Rss(3, "Forum topic"), "application/rss+xml");
        });
        S.Get("/broken.xml", [this](const httplib::Request&, httplib::Response& r) {
            ++Hits;
            // Until Fixed is set the answer is valid XML with an empty channel, so the failure
            // comes from the content and not from the connection or the HTTP status.
            r.set_content(Fixed ? Rss(2, "Fixed") : "<rss><channel></channel></rss>", "text/xml");
        });
        S.Get("/slow.xml", [this](const httplib::Request&, httplib::Response& r) {
            ++Hits;
            // 250 steps of 20 ms make the five seconds. Sleeping in steps and checking the
            // server's state lets a stop end the wait early, so the destructor's join is not held
            // up for the rest of it.
            for (int i = 0; i < 250 && S.is_running(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            r.set_content(Rss(2, "Late"), "text/xml");
        });
        // Binding happens before the thread starts, so the port the system picked is known by the
        // time Url is called. The loop below returns control only when the server is running, so a
        // test can fetch at once.
        Port = S.bind_to_any_port("127.0.0.1");
        T = std::thread([this] { S.listen_after_bind(); });
        while (!S.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FeedServer() {
        // The thread sits in the listen call until stop ends it, so the order cannot be swapped:
        // join first would wait forever. Leaving out the join would end the program, as a joinable
        // std::thread may not be destroyed.
        S.stop();
        T.join();
    }
    std::string Url(const std::string& p) const { return "http://127.0.0.1:" + std::to_string(Port) + p; }
};

// The blog feed over HTTPS, its certificate signed by the test authority in Certs.
struct TlsFeedServer {
    httplib::SSLServer S;
    std::thread T;
    int Port = 0;
    // The certificate and key are read while the member is initialised, so both files must exist
    // before this object is made.
    explicit TlsFeedServer(const fs::path& Certs)
        : S((Certs / "srv.pem").c_str(), (Certs / "srv.key").c_str()) {
        S.Get("/blog.xml", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(Rss(25, "Blog entry"), "application/rss+xml");
        });
        Port = S.bind_to_any_port("127.0.0.1");
        T = std::thread([this] { S.listen_after_bind(); });
        while (!S.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsFeedServer() {
        S.stop();
        T.join();
    }
};

} // namespace

TEST_F(StartPage, TheRecentListPrunesGoneArtworksAndShowsEachKindOfPreview) {
    auto page = MakePage();
    page->Init();
    EXPECT_EQ(RowNames(*page), (std::vector<std::string>{"Jpeg", "PngOnly", "NoPreview", "Corrupt"}));
    EXPECT_TRUE(ConsoleHas("Removing MRU entry: " + Entry("Gone").toStdString()));
    // The pruned list is what the file holds now.
    TMRUFiles reread;
    reread.LoadFromFile(RecentFilesPath());
    EXPECT_FALSE(reread.Files().contains(Entry("Gone")));
    EXPECT_FALSE(page->MRUListIsBlank());

    // Rows 0 and 1 fit the 200x100 preview into a 64 pixel box, giving 64x32. The row without a
    // preview gets a square 64x64 picture, and the corrupt one has no pixmap at all.
    struct Case {
        int Row;
        bool Thumb;
        QSize Size;
    } small[] = {{0, true, {64, 32}}, {1, true, {64, 32}}, {2, true, {64, 64}}, {3, false, {}}};
    for (const Case& c : small) {
        const QPixmap p = RowThumb(*page, c.Row);
        EXPECT_EQ(!p.isNull(), c.Thumb) << c.Row;
        if (c.Thumb) {
            EXPECT_EQ(p.size(), c.Size) << c.Row;
        }
    }
    // The rows' heights: a picture row fits its thumbnail, "No preview" gets 68, a corrupt one keeps 80.
    EXPECT_EQ(page->VST->topLevelItem(2)->sizeHint(0).height(), 68);
    EXPECT_EQ(page->VST->topLevelItem(3)->sizeHint(0).height(), 80);
    // Large thumbnails are made again at their size.
    page->MIThumbLarge->trigger();
    EXPECT_EQ(page->ThumbSizeIndex(), 2);
    EXPECT_EQ(RowThumb(*page, 0).size(), QSize(160, 80));
    EXPECT_EQ(RowThumb(*page, 2).size(), QSize(160, 160));
    // The row is 4 pixels higher than its picture, as at the small size: 160 + 4 = 164 here, 64 +
    // 4 = 68 before.
    EXPECT_EQ(page->VST->topLevelItem(2)->sizeHint(0).height(), 164);

    // "Delete Entry" and "Clear all" change the list and its file.
    page->DeleteEntry(page->VST->topLevelItem(1));
    EXPECT_EQ(RowNames(*page), (std::vector<std::string>{"Jpeg", "NoPreview", "Corrupt"}));
    page->ClearAll();
    EXPECT_TRUE(page->MRUListIsBlank());
    EXPECT_EQ(page->Stack_MRU->currentWidget(), page->Panel_Welcome);
    reread.LoadFromFile(RecentFilesPath());
    EXPECT_TRUE(reread.Files().isEmpty());
}

TEST_F(StartPage, ARowOpensItsArtworkSkippingTheListOnlyForTheNewestAndAFailureIsTold) {
    auto page = MakePage();
    std::vector<std::pair<QString, bool>> opened;
    bool succeed = true;
    // Records each request and returns whatever succeed holds at that moment, so the test can turn
    // later openings into failures without replacing the callback.
    page->Host.LoadArtworkWithChecking = [&](const QString& e, bool skip) {
        opened.emplace_back(e, skip);
        return succeed;
    };
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->isVisible() && page->VST->topLevelItemCount() == 4; }));
    page->OpenRow(page->VST->topLevelItem(0));
    EXPECT_FALSE(page->isVisible()); // the page closes first
    page->show();
    Events();
    // The callback above does not touch the recent list, so row 2 is still NoPreview. Not being
    // the newest entry, it must be handed on with the skip flag false.
    page->OpenRow(page->VST->topLevelItem(2));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::make_pair(Entry("Jpeg"), true));
    EXPECT_EQ(opened[1], std::make_pair(Entry("NoPreview"), false));

    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    succeed = false;
    page->OpenRow(page->VST->topLevelItem(1));
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text, "Error opening artwork.");
    EXPECT_EQ(prompter.Records()[0].MsgKind, TMsgKind::mkError);
}

TEST_F(StartPage, AnArtworkAddedWhileHiddenIsListedAtTheNextShow) {
    auto page = MakePage();
    page->Init();
    ASSERT_EQ(page->VST->topLevelItemCount(), 4);
    // The artwork must exist on disk, otherwise the entry would be pruned like "Gone" when the
    // list is rebuilt.
    std::ofstream(FDir / "Fresh.qaw") << "artwork";
    page->AddMRU(Entry("Fresh"));
    EXPECT_TRUE(page->PendingUpdateMRU());
    EXPECT_EQ(page->VST->topLevelItemCount(), 4); // not yet
    TMRUFiles saved;
    saved.LoadFromFile(RecentFilesPath()); // written at once
    ASSERT_FALSE(saved.Files().isEmpty());
    EXPECT_EQ(saved.Files().front(), Entry("Fresh"));
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return !page->PendingUpdateMRU(); }));
    EXPECT_EQ(RowNames(*page).front(), "Fresh");
    // While shown, an addition is listed at once.
    page->AddMRU(Entry("NoPreview"));
    EXPECT_EQ(RowNames(*page).front(), "NoPreview");
}

TEST_F(StartPage, StoredValuesComeBackAndTheMaximumCountFollowsItsRules) {
    TIniFile ini;
    int forum = 0, left = 0;
    {
        auto page = MakePage();
        page->Init();
        page->resize(900, 600);
        page->SetThumbSizeIndex(1);
        page->SetMaxMRUCount(5);
        page->ComboBox_ChinaMode->setCurrentIndex(1);
        page->show();
        ASSERT_TRUE(WaitUntil([&] { return page->Refreshed(); }));
        Events();
        // The two sizes passed add up to the space the panes have now, so the splitter can take
        // them as given.
        const int feeds = page->scExPanel_Feeds->sizes()[0] + page->scExPanel_Feeds->sizes()[1];
        page->scExPanel_Feeds->setSizes({feeds - 150, 150});
        page->scExPanel_Middle->setSizes({500, 400});
        // The sizes are read back instead of reusing the requested numbers, because QSplitter
        // shares out any difference between the request and the real space. These are the values
        // the restored page is compared with.
        forum = page->scExPanel_Feeds->sizes()[1];
        left = page->scExPanel_Middle->sizes()[0];
        page->SaveToStorage(ini);
    }
    // Every key is scrambled.
    EXPECT_FALSE(ini.ValueExists("FormWelcome", "Thumbsize"));
    EXPECT_TRUE(ini.ValueExists("FormWelcome", ScramblePropertyName("Thumbsize")));
    auto page = MakePage();
    page->RestoreFromStorage(ini);
    EXPECT_EQ(page->ThumbSizeIndex(), 1);
    EXPECT_TRUE(page->MIThumbMedium->isChecked());
    EXPECT_EQ(MRUList()->MaxEntries(), 5);
    EXPECT_TRUE(page->MIMax5->isChecked());
    EXPECT_TRUE(page->ChinaMode());
    EXPECT_EQ(page->size(), QSize(900, 600));
    // The panes as they were left, once the page is laid out.
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->Refreshed(); }));
    Events();
    EXPECT_NEAR(page->scExPanel_Feeds->sizes()[1], forum, 2);
    EXPECT_NEAR(page->scExPanel_Middle->sizes()[0], left, 2);
    page->hide();

    // Zero and negative counts fall back to 9, while 20 is kept although no menu item stands for
    // it: the list holds 20 entries and the item for 9 is ticked. Only a stored 5 ticks the item
    // for 5.
    struct Case {
        int Stored, Entries;
        QAction* TickedOf(TFormWelcome& p) const { return Stored == 5 ? p.MIMax5 : p.MIMax9; }
    } cases[] = {{0, 9}, {-3, 9}, {20, 20}, {5, 5}, {9, 9}};
    for (const Case& c : cases) {
        ini.WriteInteger("FormWelcome", ScramblePropertyName("MaxMRUCount"), c.Stored);
        ini.WriteInteger("FormWelcome", ScramblePropertyName("ClientWidth"), 40); // too small: kept
        page->RestoreFromStorage(ini);
        EXPECT_EQ(MRUList()->MaxEntries(), c.Entries) << c.Stored;
        EXPECT_TRUE(c.TickedOf(*page)->isChecked()) << c.Stored;
        EXPECT_EQ(page->width(), 900);
    }
}

TEST_F(StartPage, OfflineAtCreationShowsTheNoConnectionPictureAndStartsNoFeed) {
    FeedServer server;
    OnlineConfig().BlogFeed = server.Url("/blog.xml");
    OnlineConfig().ForumFeed = server.Url("/forum.xml");
    FOnline = false;
    auto page = MakePage();
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->Refreshed(); }));
    // Waits past the refresh so that a feed started late would still show up in the hit count
    // below.
    Events(600);
    EXPECT_TRUE(page->Image32_NoConnection_Blog->isVisible());
    EXPECT_TRUE(page->Image32_NoConnection_Forum->isVisible());
    EXPECT_FALSE(page->scActivityIndicator_blog->isVisible());
    // The feed states seen in these tests are -1 for not started or failed, 0 while waiting for
    // the answer and 1 once the list is filled.
    EXPECT_EQ(page->BlogRSSState(), -1);
    EXPECT_EQ(page->ForumRSSState(), -1);
    EXPECT_FALSE(page->Timer_UI->isActive());
    EXPECT_EQ(server.Hits, 0);
}

TEST_F(StartPage, BothFeedsFillTheirListsAndThenOneQuietUpdateCheckRuns) {
    // The servers are declared before the page and so destroyed after it; they stay up for as long
    // as the page may be fetching.
    FeedServer server;
    const fs::path certs = test::TempHome() / "certs";
    ASSERT_TRUE(test::MakeTestCertificates(certs)) << "the openssl tool is needed";
    // The blog comes over HTTPS from an authority only the online settings' CA file names.
    TlsFeedServer tls(certs);
    NetExtraCAFile() = (certs / "ca.pem").string();
    OnlineConfig().BlogFeed = "https://127.0.0.1:" + std::to_string(tls.Port) + "/blog.xml";
    OnlineConfig().ForumFeed = server.Url("/forum.xml");
    FOnline = true;
    int checks = 0;
    auto page = MakePageCountingUpdateChecks(checks);
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->lvBlogFeed->isVisible() && page->lvForumFeed->isVisible(); }))
        << FeedsSeen(*page);
    EXPECT_EQ(page->BlogRSSState(), 1);
    EXPECT_EQ(page->ForumRSSState(), 1);
    // The server sends 25 entries and the page lists the first 10. The forum's 3 topics are below
    // that limit and all appear.
    ASSERT_EQ(page->lvBlogFeed->topLevelItemCount(), 10);
    EXPECT_EQ(page->lvBlogFeed->topLevelItem(0)->text(0), "Blog entry 1");
    EXPECT_EQ(page->lvForumFeed->topLevelItemCount(), 3);
    ASSERT_TRUE(WaitUntil([&] { return checks > 0; }));
    // The first check has already run; this leaves time for a second one, which would make the
    // count 2.
    Events(1500);
    EXPECT_EQ(checks, 1);
    // A click on an entry opens its link; a feed's text that is no web address opens nothing.
    page->lvForumFeed->topLevelItem(1)->setText(1, "file:///etc/passwd");
    Q_EMIT page->lvForumFeed->itemClicked(page->lvForumFeed->topLevelItem(0), 0);
    Q_EMIT page->lvForumFeed->itemClicked(page->lvForumFeed->topLevelItem(1), 0);
    EXPECT_EQ(FOpened, (std::vector<std::string>{"https://example.org/Forum-topic/1"}));
}

TEST_F(StartPage, AFeedThatFailsShowsErrorLoadingAndNoUpdateCheckRuns) {
    FeedServer server;
    OnlineConfig().BlogFeed = server.Url("/blog.xml");
    OnlineConfig().ForumFeed = server.Url("/broken.xml");
    FOnline = true;
    int checks = 0;
    auto page = MakePageCountingUpdateChecks(checks);
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->Label_LatestTopics->text() == "Error loading"; }));
    EXPECT_EQ(page->ForumRSSState(), -1);
    EXPECT_FALSE(page->lvForumFeed->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return page->lvBlogFeed->isVisible(); }));
    // The blog has loaded and the forum has failed, so both feeds are settled. The wait shows that
    // one good feed is not enough to start the update check.
    Events(1500);
    EXPECT_EQ(checks, 0);
    ASSERT_EQ(FErrors.size(), 1u);
    EXPECT_EQ(FErrors[0].rfind("Error in GetRSSFeed: ", 0), 0u);
    // "Refresh" of the forum's caption starts it again.
    server.Fixed = true;
    page->PM_ForumCaptionBar->actions().front()->trigger();
    ASSERT_TRUE(WaitUntil([&] { return page->lvForumFeed->isVisible(); }));
    EXPECT_EQ(page->lvForumFeed->topLevelItemCount(), 2);
    EXPECT_EQ(page->Label_LatestTopics->text(), "Latest Topics");
}

TEST_F(StartPage, ASlowFeedServerNeverHoldsUpTheInterface) {
    FeedServer server;
    OnlineConfig().BlogFeed = server.Url("/slow.xml");
    OnlineConfig().ForumFeed = server.Url("/slow.xml");
    FOnline = true;
    auto page = MakePage();
    QElapsedTimer shown;
    shown.start();
    page->show();
    // Both requests have reached the server and neither is answered yet, which is the state the
    // rest of the test needs.
    ASSERT_TRUE(WaitUntil([&] { return server.Hits == 2; }));
    // The event loop keeps turning while both feeds wait for their answer: a 20 ms timer fires on.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);
    Events(1000);
    // About 50 ticks would fit into 1000 ms; asking for 10 leaves room for a loaded machine and
    // still fails if the interface is blocked.
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(page->BlogRSSState(), 0);
    EXPECT_TRUE(page->scActivityIndicator_blog->isVisible());
    // Going away does not wait the server out.
    QElapsedTimer gone;
    gone.start();
    page.reset();
    // One of the server's five seconds has passed, so its answer is still about four seconds off.
    // A page that waited for it on destruction would exceed this limit.
    EXPECT_LT(gone.elapsed(), 3000);
    EXPECT_TRUE(WaitForNetworkIdle(0));
}

TEST_F(StartPage, NoFeedConfiguredStartsNoThreadAndEmptyAddressesHideTheirButtons) {
    OnlineConfig().Samples = "https://example.org/samples";
    OnlineConfig().FanPage = "https://example.org/fans";
    OnlineConfig().FanPageChina = "";
    FOnline = true;
    auto page = MakePage();
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->Refreshed() && page->Label_NoFeed_Blog->isVisible(); }));
    EXPECT_TRUE(page->Label_NoFeed_Forum->isVisible());
    EXPECT_EQ(page->Label_NoFeed_Blog->text(), "No feed configured");
    EXPECT_TRUE(page->Button_Samples->isVisible());
    EXPECT_TRUE(page->Button_FanPage->isVisible());
    EXPECT_FALSE(page->Button_Videos->isVisible());
    EXPECT_FALSE(page->Button_Feedback->isVisible());
    // The welcome text that sends the user to the demo videos "below" goes with their button.
    auto* demos = page->findChild<QLabel*>("Label_WatchDemos");
    ASSERT_NE(demos, nullptr);
    // isHidden asks for the label's own flag. isVisible would also be false for a label that is
    // not hidden but lies on a stack page other than the current one, so it could not tell the two
    // cases apart.
    EXPECT_TRUE(demos->isHidden());
    OnlineConfig().Videos = "https://example.org/videos";
    // Setting the mode makes the page look at the addresses again; the changed configuration shows
    // in the buttons and the label only after this call.
    page->SetChinaMode(false);
    EXPECT_FALSE(demos->isHidden());
    EXPECT_FALSE(page->Button_Videos->isHidden());
    OnlineConfig().Videos = "";
    page->Button_FanPage->click();
    page->SetChinaMode(true);
    EXPECT_FALSE(page->Button_FanPage->isVisible()); // no China address
    EXPECT_EQ(FOpened, (std::vector<std::string>{"https://example.org/fans"}));
    EXPECT_TRUE(WaitForNetworkIdle(0));
}

TEST_F(StartPage, EscClosesDontShowAgainIsHandedOnAndHelpRuns) {
    auto page = MakePage();
    std::vector<bool> dontShow;
    int focus = 0, help = 0;
    std::vector<bool> buttonDown;
    page->Host.SetDontShowAgain = [&](bool v) { dontShow.push_back(v); };
    page->Host.FocusMain = [&] { ++focus; };
    page->Host.ShowHelp = [&] { ++help; };
    page->Host.SetWelcomeButtonDown = [&](bool d) { buttonDown.push_back(d); };
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->isVisible(); }));
    page->CheckBox_DontShowAgain->click();
    // sendEvent delivers the key straight to the page and returns after it is handled, so neither
    // keyboard focus nor a wait is needed before the checks.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &esc);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(focus, 1);
    EXPECT_EQ(dontShow, (std::vector<bool>{true, true})); // the click, then the close
    EXPECT_EQ(buttonDown, (std::vector<bool>{true, false}));
    // Emptying the list brings up the welcome panel in place of the recent rows, as the pruning
    // test shows. The click is then sent directly to its help label.
    page->ClearAll();
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(page->Label_ShowHelp, &click);
    EXPECT_EQ(help, 1);
}

TEST_F(StartPage, EveryControlHasAnAccessibleName) {
    // With all four addresses set and an update announced below, the controls that depend on them
    // are visible and take part in the check.
    OnlineConfig().Samples = OnlineConfig().Videos = OnlineConfig().FanPage = OnlineConfig().Feedback =
        "https://example.org/";
    auto page = MakePage();
    page->Init();
    page->ShowUpdate("2026.12.24");
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->isVisible(); }));
    std::string missing;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Hidden widgets are skipped because a user cannot reach them, and unnamed ones because
        // the failure text identifies a widget by its object name.
        if (!w->isVisible() || w->objectName().isEmpty()) continue;
        // A label counts as a control only if it can take the focus; plain captions need no name
        // of their own. Missing names are collected so that one run reports them all.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QTreeWidget*>(w) || qobject_cast<QProgressBar*>(w) ||
                             (qobject_cast<QLabel*>(w) && w->focusPolicy() != Qt::NoFocus);
        if (!control) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            missing += w->objectName().toStdString() + " ";
    }
    EXPECT_EQ(missing, "");
    // The recent rows name their artwork.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(page->VST);
    ASSERT_TRUE(tree);
    bool named = false;
    for (int i = 0; i < tree->childCount(); ++i)
        if (QAccessibleInterface* c = tree->child(i)) named = named || c->text(QAccessible::Name) == "Jpeg";
    EXPECT_TRUE(named);
}

// The page as a user sees it, with three artworks and both feeds (normal size, or the size
// QT_SCALE_FACTOR asks; German when LW_TEST_LANGUAGE=de): build/artifacts/start-page*.png.
TEST_F(StartPage, Screenshot) {
    const char* lang = std::getenv("LW_TEST_LANGUAGE");
    if (lang) test::UseInterfaceLanguage(lang);
    FeedServer server;
    OnlineConfig().BlogFeed = server.Url("/blog.xml");
    OnlineConfig().ForumFeed = server.Url("/forum.xml");
    OnlineConfig().Samples = OnlineConfig().Videos = OnlineConfig().FanPage = OnlineConfig().Feedback =
        "https://example.org/";
    // With this entry removed and "Gone" pruned by the page, three rows remain: Jpeg, PngOnly and
    // NoPreview.
    MRUList()->Remove(Entry("Corrupt"));
    FOnline = true;
    auto page = MakePage();
    page->Host.InstallUpdate = [] {};
    page->ShowUpdate("2026.12.24");
    page->resize(860, 560);
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->lvBlogFeed->isVisible() && page->lvForumFeed->isVisible(); }));
    Events(300);
    // Read after the page is shown, since the native window may not exist before that. A ratio of
    // 2 with the language "de" gives the name "start-page@2x-de".
    const double scale = page->windowHandle() ? page->windowHandle()->devicePixelRatio() : 1.0;
    std::string name = "start-page";
    if (scale > 1.5) name += "@2x";
    if (lang) name += std::string("-") + lang;
    ASSERT_TRUE(page->grab().save(QString::fromStdString((Artifacts() / (name + ".png")).string())));
    // Nothing the page shows is cut or squeezed.
    const test::TPageFit fit = test::CheckPageFit(page->ClientPanel(), page->ClientPanel()->width());
    // The three texts list what was found of each kind, so joining them gives one check that also
    // prints every finding when it fails.
    EXPECT_EQ(fit.PastTheEdge + fit.Cut + fit.Narrow, "");
    // The interface language is shared by the whole process, so it is put back for the tests that
    // follow.
    if (lang) test::UseInterfaceLanguage("en");
}

TEST_F(StartPage, TheRegionChoiceShowsOnAFirstRunOnlyWhenTheTestSiteCannotBeReached) {
    FeedServer server;
    struct Case {
        const char* Name;
        bool FirstRun;
        std::string Site;
        bool Shown;
    } cases[] = {
        {"first run, site answers", true, server.Url("/forum.xml"), false},
        {"first run, no such page", true, server.Url("/no-such-page"), true},
        {"first run, nobody listens", true, "http://127.0.0.1:1/", true},
        {"later run, nobody listens", false, "http://127.0.0.1:1/", false},
        {"first run, no site configured", true, "", false},
    };
    for (const Case& c : cases) {
        OnlineConfig().ReachabilityTest = c.Site;
        auto page = MakePage();
        std::atomic<int> asked{0};
        page->Host.SettingsFileExistedAtStart = [&c] { return !c.FirstRun; };
        // The real test runs first and is counted after it returns, so asked == 1 means that its
        // result is known, though not yet that the page has handled it. The counter is atomic
        // because the call may come from another thread.
        page->Host.IsSiteReachable = [&asked](const std::string& a) {
            const bool ok = IsSiteReachable(a);
            ++asked;
            return ok;
        };
        page->Init();
        if (c.FirstRun && !c.Site.empty()) {
            // Besides ordering the check, this wait makes sure the callback is done with the
            // counter before the iteration ends and the counter goes out of scope.
            ASSERT_TRUE(WaitUntil([&] { return asked == 1; })) << c.Name;
        }
        Events(); // the answer reaches the page through its event loop
        // The page is only initialised, never shown, so isVisible would be false in every case.
        // isVisibleTo tells whether the box would appear if the page were shown.
        EXPECT_EQ(page->ComboBox_ChinaMode->isVisibleTo(page.get()), c.Shown) << c.Name;
        EXPECT_EQ(asked, c.FirstRun && !c.Site.empty() ? 1 : 0) << c.Name;
    }
}
