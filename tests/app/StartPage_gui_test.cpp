// Under Xvfb with a window manager, as a user meets the start page: three artworks in
// "RecentFiles.txt", the blog feed over HTTPS from a test authority named in the user's Online.ini
// and the forum feed over HTTP, both on 127.0.0.1. The page greets the start (pictures at both
// scales); a click on a recent artwork opens it and closes the page; the App Menu's "Welcome Screen"
// shows it again, Esc closes it; "Don't show again" holds at the next start.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "AppRunner.h"
#include "TestCertificates.h"
#include "TestDesktop.h"
#include "TestFeeds.h"
#include "TestSupport.h"
#include "WidgetMap.h"
#include "uIniFile.h"
#include "uIniFileIO.h"

using namespace lw::test;
namespace fs = std::filesystem;
using lw::test::Artifacts;

namespace {

} // namespace

TEST(StartPageGui, ARecentArtworkOpensTheWelcomeButtonShowsThePageAgainAndDontShowAgainHolds) {
    TDesktop desktop(TempHome() / "start-screen", true, "1600x1000x24");
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed (tools/apt-packages.txt)";
    const fs::path certs = TempHome() / "certs";
    ASSERT_TRUE(MakeTestCertificates(certs)) << "the openssl tool is needed";

    // The feeds, on this machine only.
    httplib::Server forum;
    forum.Get("/forum.xml", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(Rss(4, "Forum topic"), "application/rss+xml");
    });
    const int forumPort = forum.bind_to_any_port("127.0.0.1");
    std::thread forumThread([&forum] { forum.listen_after_bind(); });
    httplib::SSLServer blog((certs / "srv.pem").c_str(), (certs / "srv.key").c_str());
    blog.Get("/blog.xml", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(Rss(12, "Blog entry"), "application/rss+xml");
    });
    const int blogPort = blog.bind_to_any_port("127.0.0.1");
    std::thread blogThread([&blog] { blog.listen_after_bind(); });
    struct TStop {
        httplib::Server& A;
        httplib::SSLServer& B;
        std::thread &TA, &TB;
        ~TStop() {
            A.stop();
            B.stop();
            TA.join();
            TB.join();
        }
    } stop{forum, blog, forumThread, blogThread};

    TAppRun run(TempHome() / "start");
    run.Env.erase("LW_TEST_NO_START_PAGE");
    run.Env["LW_TEST_FEEDS_NORMAL_PRIORITY"] = "1"; // the machine may be busy: the feeds must not wait for it
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    const fs::path mapFile = run.Home / "widgets";
    run.Env["LW_TEST_WIDGET_MAP"] = mapFile.string();

    // Three artworks (a JPEG preview, a PNG preview, none), newest first in the user's list.
    const fs::path art = run.Home / "art";
    fs::create_directories(art);
    const fs::path artwork = fs::path(LW_SOURCE_DIR) / "tests/data/fuzz/artwork_open/two-layers.qaw";
    for (const char* n : {"Alpha", "Beta", "Gamma"})
        fs::copy_file(artwork, art / (std::string(n) + ".qaw"));
    ASSERT_EQ(
        std::system(
            ("convert -size 300x200 xc:'#3060c0' '" + (art / "Alpha_preview.jpg").string() + "'").c_str()),
        0);
    ASSERT_EQ(
        std::system(
            ("convert -size 200x200 xc:'#c06030' '" + (art / "Beta_preview.png").string() + "'").c_str()),
        0);
    const fs::path config = run.UserData() / "Config";
    fs::create_directories(config);
    std::ofstream(config / "RecentFiles.txt", std::ios::binary)
        << "\xEF\xBB\xBF" << (art / "Alpha").string() << "\r\n"
        << (art / "Beta").string() << "\r\n"
        << (art / "Gamma").string() << "\r\n";
    std::ofstream(config / "Online.ini")
        << "[Feeds]\nBlog=https://127.0.0.1:" << blogPort << "/blog.xml\nForum=http://127.0.0.1:" << forumPort
        << "/forum.xml\n[Web]\nSamples=https://example.org/samples\nVideos=https://example.org/videos\n"
        << "FanPage=https://example.org/fans\nFeedback=https://example.org/feedback\n"
        << "[TLS]\nCAFile=" << (certs / "ca.pem").string() << "\n[Network]\nAssumeOnline=TRUE\n";

    auto feedsShown = [](const TWidgetMap& m) {
        return m.Windows.count("FormWelcome") && Control(m, "lvBlogFeed") && Control(m, "lvForumFeed");
    };
    auto shot = [&desktop](const std::string& name) {
        const std::string cmd =
            desktop.On("import -window root '" + (Artifacts() / name).string() + "' >/dev/null 2>&1");
        return std::system(cmd.c_str()) == 0;
    };
    auto xdo = [&desktop](const std::string& args) {
        return std::system(desktop.On("xdotool " + args).c_str()) == 0;
    };
    // The map gives Qt's logical pixels; the X server counts device pixels.
    int scale = 1;
    auto click = [&xdo, &scale](const TScreenRect& r, int dx, int dy) {
        return xdo(PointerAt(r, dx, dy, scale) + " sleep 0.3 click 1");
    };
    auto titled = [&desktop](const std::string& name) {
        return std::system(
                   desktop.On("xdotool search --onlyvisible --name '^" + name + " \\(' >/dev/null 2>&1")
                       .c_str()) == 0;
    };

    // First start: the page greets the user with the three artworks and both feeds.
    run.Answers("100\n"); // the language chooser: English
    run.QuitOnRequest();
    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    TWidgetMap m = WaitForWidgetMap(mapFile, feedsShown, 90);
    ASSERT_TRUE(feedsShown(m)) << run.ConsoleText();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(shot("start-page-app.png"));

    // A click on the newest artwork opens it and closes the page.
    const TScreenRect* list = Control(m, "VST");
    ASSERT_TRUE(list);
    ASSERT_TRUE(click(*list, 120, 30));
    ASSERT_TRUE(WaitUntilSeconds([&] { return titled("Alpha"); }, 120)) << run.ConsoleText();
    m = WaitForWidgetMap(mapFile, [](const TWidgetMap& w) { return !w.Windows.count("FormWelcome"); });
    EXPECT_FALSE(m.Windows.count("FormWelcome"));

    // F2: the App Menu; its "Welcome Screen" shows the page again; Esc closes it.
    ASSERT_TRUE(xdo("search --onlyvisible --name 'Alpha \\(' windowactivate --sync key F2"));
    m = WaitForWidgetMap(
        mapFile, [](const TWidgetMap& w) { return Control(w, "SpeedButton_Show_Welcome") != nullptr; });
    const TScreenRect* welcome = Control(m, "SpeedButton_Show_Welcome");
    ASSERT_TRUE(welcome);
    ASSERT_TRUE(click(*welcome, welcome->W / 2, welcome->H / 2));
    m = WaitForWidgetMap(mapFile, [](const TWidgetMap& w) { return w.Windows.count("FormWelcome") > 0; });
    ASSERT_TRUE(m.Windows.count("FormWelcome"));
    ASSERT_TRUE(xdo("windowactivate --sync " + std::to_string(m.Windows["FormWelcome"].Id) + " key Escape"));
    m = WaitForWidgetMap(mapFile, [](const TWidgetMap& w) { return !w.Windows.count("FormWelcome"); });
    EXPECT_FALSE(m.Windows.count("FormWelcome"));
    run.Quit();
    ASSERT_EQ(run.Wait(), 0) << run.Asked();
    // The newest opened again stays on top; the list was written.
    EXPECT_EQ(lw::DecodeTextBytes(ReadFile(config / "RecentFiles.txt")), (art / "Alpha").string() + "\n" +
                                                                             (art / "Beta").string() + "\n" +
                                                                             (art / "Gamma").string() + "\n");

    // Second start at twice the size: the page again; "Don't show again", Esc.
    run.Env["QT_SCALE_FACTOR"] = "2";
    scale = 2;
    run.Answers("OK\n");
    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    m = WaitForWidgetMap(mapFile, feedsShown, 90);
    ASSERT_TRUE(feedsShown(m)) << run.ConsoleText();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(shot("start-page-app@2x.png"));
    const TScreenRect* dontShow = Control(m, "CheckBox_DontShowAgain");
    ASSERT_TRUE(dontShow);
    ASSERT_TRUE(click(*dontShow, 12, dontShow->H / 2));
    ASSERT_TRUE(xdo("windowactivate --sync " + std::to_string(m.Windows["FormWelcome"].Id) + " key Escape"));
    m = WaitForWidgetMap(mapFile, [](const TWidgetMap& w) { return !w.Windows.count("FormWelcome"); });
    EXPECT_FALSE(m.Windows.count("FormWelcome"));
    run.Quit();
    ASSERT_EQ(run.Wait(), 0) << run.Asked();

    // Third start: no page.
    run.Env.erase("QT_SCALE_FACTOR");
    scale = 1;
    run.Answers("OK\n");
    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    m = AskWidgetMap(mapFile);
    EXPECT_FALSE(m.Windows.empty());
    EXPECT_FALSE(m.Windows.count("FormWelcome"));
    run.Quit();
    ASSERT_EQ(run.Wait(), 0) << run.Asked();
}
