// Under Xvfb with a window manager, as a user meets an update: the update server and the feeds run
// over HTTPS on 127.0.0.1 with a test authority named in the user's Online.ini. The start page's
// quiet check shows "v.2026.12.20 available"; Help > Update offers the release, downloads it with
// progress and tells where the verified package lies; the App Menu's update button offers it again;
// F1 opens the help window. At the next start the weekly check does not run again, and the help
// window's placement is back. Pictures: build/artifacts/start-page-update-app.png, update-dialog-app.png,
// help-app.png. Without the start page, the start-up check never holds the start up: its
// descriptor comes off the main thread however slowly the source sends it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "TestHttpsServer.h"
#include "TestFeeds.h"
#include "TestSupport.h"
#include "WidgetMap.h"
#include "uAutoUpdater.h"

using namespace lw::test;
namespace fs = std::filesystem;
using lw::test::Artifacts;

namespace {

// The text of every file under the folder that holds the needle; empty when none does.
std::string FileHolding(const fs::path& folder, const std::string& needle) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && ReadFile(e.path()).find(needle) != std::string::npos)
            return e.path().string();
    return {};
}

} // namespace

TEST(UpdatesGui, CheckOfferDownloadAndHelpFromTheMenusAndTheStartPage) {
    TDesktop desktop(TempHome() / "updates-screen", true, "1600x1000x24");
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed (tools/apt-packages.txt)";

    // The package: 3 MB, announced with its length, sent in slices so the progress shows.
    const std::string package(3 << 20, 'L');
    const fs::path pkgFile = TempHome() / "pkg.bin";
    std::ofstream(pkgFile, std::ios::binary) << package;
    const std::string hash = lw::FileSha256(pkgFile);
    TTestHttpsServer https;
    std::atomic<int> descriptorRequests{0};
    https.Server.Get("/blog.xml", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(Rss(6, "Blog entry"), "application/rss+xml");
    });
    https.Server.Get("/forum.xml", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(Rss(4, "Forum topic"), "application/rss+xml");
    });
    https.Server.Get("/dodo/updateinfo64.ini", [&](const httplib::Request&, httplib::Response& r) {
        ++descriptorRequests;
        r.set_content("[default]\ndate=20-12-2026 10:00\nupdater=Lumiwash-setup.exe.zip\nsha256=" + hash +
                          "\n",
                      "text/plain");
    });
    https.Server.Get("/dodo/Lumiwash-setup.exe.zip",
                     [&package](const httplib::Request&, httplib::Response& r) {
                         r.set_content_provider(
                             package.size(), "application/octet-stream",
                             [&package](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                 return sink.write(package.data() + offset, std::min<size_t>(length, 32768));
                             });
                     });
    ASSERT_TRUE(https.Start()) << "the openssl tool is needed";

    TAppRun run(TempHome() / "updates");
    run.Env.erase("LW_TEST_NO_START_PAGE");
    run.Env["LW_TEST_FEEDS_NORMAL_PRIORITY"] = "1";
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    const fs::path mapFile = run.Home / "widgets";
    run.Env["LW_TEST_WIDGET_MAP"] = mapFile.string();
    const fs::path config = run.UserData() / "Config";
    fs::create_directories(config);
    std::ofstream(config / "Online.ini")
        << "[Feeds]\nBlog=" << https.Base() << "/blog.xml\nForum=" << https.Base()
        << "/forum.xml\n[Update]\nServer1=" << https.Base()
        << "/dodo/\n[Web]\nUpdateLog=https://example.org/updates\n"
        << "[TLS]\nCAFile=" << (https.Dir / "ca.pem").string() << "\n[Network]\nAssumeOnline=TRUE\n";

    auto xdo = [&desktop](const std::string& args) {
        return std::system(desktop.On("xdotool " + args).c_str()) == 0;
    };
    auto click = [&xdo](const TScreenRect& r) { return xdo(PointerOn(r) + " sleep 0.3 click 1"); };
    // The screen where the window is, as the user sees it (windows in front of it included).
    auto shotOf = [&desktop](const TScreenRect& r, const std::string& name) {
        const std::string crop = std::to_string(r.W) + "x" + std::to_string(r.H) + "+" + std::to_string(r.X) +
                                 "+" + std::to_string(r.Y);
        return std::system(desktop
                               .On("import -window root -crop " + crop + " +repage '" +
                                   (Artifacts() / name).string() + "' >/dev/null 2>&1")
                               .c_str()) == 0;
    };
    auto hasWindow = [](const char* name) {
        return [name](const TWidgetMap& m) { return m.Windows.count(name) > 0; };
    };
    auto lacksWindow = [](const char* name) {
        return [name](const TWidgetMap& m) { return m.Windows.count(name) == 0; };
    };
    // Keys to the main window.
    auto keysToMain = [&xdo, &mapFile](const std::string& keys) {
        TWidgetMap w = AskWidgetMap(mapFile);
        return w.Windows.count("TFormMain") &&
               xdo("windowactivate --sync " + std::to_string(w.Windows["TFormMain"].Id) + " " + keys);
    };
    const fs::path updateFolder = run.UserData() / "update";

    // First start: the page's quiet check finds the release and shows the notice.
    run.Answers("100\n"); // the language chooser: English
    run.QuitOnRequest();
    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    TWidgetMap m = WaitForWidgetMap(
        mapFile, [](const TWidgetMap& w) { return Control(w, "Label_Update_Avail") != nullptr; }, 120);
    ASSERT_TRUE(Control(m, "Label_Update_Avail")) << run.ConsoleText();
    EXPECT_TRUE(Control(m, "Button_Update_Now"));
    EXPECT_EQ(descriptorRequests, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(shotOf(m.Windows["FormWelcome"], "start-page-update-app.png"));
    ASSERT_TRUE(xdo("windowactivate --sync " + std::to_string(m.Windows["FormWelcome"].Id) + " key Escape"));
    m = WaitForWidgetMap(mapFile, lacksWindow("FormWelcome"));

    // Help > Update: the offer; "Update" downloads, verifies and tells where the package is.
    // Update is the Help menu's item above "System Information...", its last.
    // The keys go once the menu shows (on a busy machine it opens seconds after Alt+H).
    ASSERT_TRUE(keysToMain("key alt+h"));
    m = WaitForWidgetMap(mapFile, hasWindow("MenuHelp"), 60);
    ASSERT_TRUE(m.Windows.count("MenuHelp")) << DescribeWindows(m);
    ASSERT_TRUE(xdo("key --delay 300 Up Up Return"));
    m = WaitForWidgetMap(mapFile, hasWindow("DialogNewUpdate"), 60);
    ASSERT_TRUE(m.Windows.count("DialogNewUpdate")) << run.ConsoleText();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(shotOf(m.Windows["DialogNewUpdate"], "update-dialog-app.png"));
    const std::optional<TScreenRect> ok = WaitForSteadyControl(mapFile, "OKBtn");
    ASSERT_TRUE(ok);
    ASSERT_TRUE(click(*ok));
    ASSERT_TRUE(WaitUntilSeconds([&] { return run.Asked().find("was downloaded to") != std::string::npos; }, 120))
        << "no answer after " << PointerOn(*ok) << " and a click; " << DescribeWindows(AskWidgetMap(mapFile)) << "\n"
        << run.Asked() << run.ConsoleText();
    EXPECT_NE(run.Asked().find("The update Lumiwash-setup.exe was downloaded to " + updateFolder.string()),
              std::string::npos)
        << run.Asked();
    EXPECT_EQ(ReadFile(updateFolder / "Lumiwash-setup.exe"), package);
    EXPECT_FALSE(fs::exists(updateFolder / "Lumiwash-setup.exe.zip"));

    // The App Menu's update button offers it again; "Later" leaves everything as it was.
    ASSERT_TRUE(keysToMain("key F2"));
    m = WaitForWidgetMap(mapFile,
                         [](const TWidgetMap& w) { return Control(w, "Button_Update_Now") != nullptr; });
    const TScreenRect* update = Control(m, "Button_Update_Now");
    ASSERT_TRUE(update);
    // The button's left part (the right one opens the server menu).
    ASSERT_TRUE(xdo(PointerAt(*update, update->W / 4, update->H / 2) + " sleep 0.3 click 1"));
    m = WaitForWidgetMap(mapFile, hasWindow("DialogNewUpdate"), 60);
    ASSERT_TRUE(m.Windows.count("DialogNewUpdate")) << run.ConsoleText();
    const std::optional<TScreenRect> later = WaitForSteadyControl(mapFile, "ButtonNoThanks");
    ASSERT_TRUE(later);
    ASSERT_TRUE(click(*later));
    m = WaitForWidgetMap(mapFile, lacksWindow("DialogNewUpdate"));
    EXPECT_EQ(descriptorRequests, 3);

    // F1: the help window with the keyboard shortcuts.
    ASSERT_TRUE(keysToMain("key F1"));
    m = WaitForWidgetMap(mapFile, hasWindow("FormHelp"), 60);
    ASSERT_TRUE(m.Windows.count("FormHelp")) << run.ConsoleText();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(shotOf(m.Windows["FormHelp"], "help-app.png"));
    ASSERT_TRUE(xdo("windowmove " + std::to_string(m.Windows["FormHelp"].Id) + " 200 150"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run.Quit();
    ASSERT_EQ(run.Wait(), 0) << run.Asked();
    EXPECT_FALSE(FileHolding(config, "[FormHelp]").empty());

    // Second start: the weekly check ran minutes ago, so the page does not ask again; F1 brings the
    // help window back where it was left.
    run.Answers("OK\n");
    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    m = WaitForWidgetMap(
        mapFile, [](const TWidgetMap& w) { return Control(w, "lvForumFeed") != nullptr; }, 120);
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the page's relay would have checked by now
    m = AskWidgetMap(mapFile);
    EXPECT_FALSE(Control(m, "Label_Update_Avail"));
    EXPECT_EQ(descriptorRequests, 3);
    if (m.Windows.count("FormWelcome")) {
        ASSERT_TRUE(
            xdo("windowactivate --sync " + std::to_string(m.Windows["FormWelcome"].Id) + " key Escape"));
    }
    ASSERT_TRUE(keysToMain("key F1"));
    m = WaitForWidgetMap(mapFile, hasWindow("FormHelp"), 60);
    ASSERT_TRUE(m.Windows.count("FormHelp"));
    EXPECT_NEAR(m.Windows["FormHelp"].X, 200, 40);
    EXPECT_NEAR(m.Windows["FormHelp"].Y, 150, 60);
    run.Quit();
    ASSERT_EQ(run.Wait(), 0) << run.Asked();
}

// A source that sends the descriptor a byte every 2 s: the start ends (and the window answers)
// while the transfer is still trickling, and the check is given up by its low-speed limit without a
// word to the user.
TEST(UpdatesGui, TheStartUpCheckNeverHoldsTheStart) {
    TTestHttpsServer https;
    std::atomic<bool> trickling{false}, stop{false};
    std::atomic<int> requests{0};
    std::mutex stopLock;
    std::condition_variable stopped;
    https.Server.Get("/slow/updateinfo64.ini", [&](const httplib::Request&, httplib::Response& r) {
        trickling = true;
        ++requests;
        r.set_chunked_content_provider(
            "text/plain",
            [&](size_t, httplib::DataSink& sink) {
                trickling = true;
                std::unique_lock g(stopLock);
                if (stopped.wait_for(g, std::chrono::seconds(2), [&stop] { return stop.load(); })) return false;
                const bool more = sink.write(";", 1);
                if (!more) trickling = false;
                return more;
            },
            [&trickling](bool) { trickling = false; });
    });
    ASSERT_TRUE(https.Start()) << "the openssl tool is needed";

    TAppRun run(TempHome() / "updates-trickle");
    const fs::path mapFile = run.Home / "widgets";
    run.Env["LW_TEST_WIDGET_MAP"] = mapFile.string();
    const fs::path config = run.UserData() / "Config";
    fs::create_directories(config);
    std::ofstream(config / "Online.ini") << "[Update]\nServer1=" << https.Base() << "/slow/\n[TLS]\nCAFile="
                                         << (https.Dir / "ca.pem").string()
                                         << "\n[Network]\nAssumeOnline=TRUE\n";
    run.Answers("100\n");
    run.QuitOnRequest();
    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    // The check asks once the start has ended, and its source is still sending then.
    ASSERT_TRUE(WaitUntilSeconds([&] { return requests == 1; }, 30)) << run.ConsoleText();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(trickling) << "the start waited for the descriptor";
    TWidgetMap m = AskWidgetMap(mapFile);
    EXPECT_TRUE(m.Windows.count("TFormMain"));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
    // The low-speed limit (10 s) ends the transfer; nothing is said.
    EXPECT_TRUE(WaitUntilSeconds([&] { return !trickling; }, 60));
    std::printf("the trickled descriptor was given up %.1f s after it was asked for\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    {
        std::lock_guard g(stopLock);
        stop = true;
    }
    stopped.notify_all();
    run.Quit();
    ASSERT_EQ(run.Wait(), 0) << run.Asked();
    EXPECT_EQ(run.Asked().find("network error"), std::string::npos) << run.Asked();
    EXPECT_EQ(run.Asked().find("update information"), std::string::npos) << run.Asked();
}
