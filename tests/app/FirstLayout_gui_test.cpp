// Under Xvfb with a window manager (openbox), a fresh home: the main window and the control panel
// fill the work area side by side without overlap (the panel on the right), also after F11 and Esc
// and after a restart; in full screen the panel stays above the main window. Screenshots:
// build/artifacts/first-layout.png and first-layout-fullscreen.png.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "WidgetMap.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

constexpr int ScreenW = 1600, ScreenH = 1000;

bool SideBySide(const TWidgetMap& m) {
    if (!m.Windows.count("TFormMain") || !m.Windows.count("FormSettings")) return false;
    const TScreenRect main = m.Windows.at("TFormMain"), panel = m.Windows.at("FormSettings");
    return main.X == 0 && main.Y == 0 && main.Right() == panel.X && panel.Right() == ScreenW && panel.Y == 0 &&
           main.H == ScreenH && panel.H == ScreenH;
}

// The two frames share the screen's width and height, the main window on the left, once the window
// manager has placed them.
void ExpectSideBySide(const fs::path& file, const std::string& when) {
    SCOPED_TRACE(when);
    const TWidgetMap m = WaitForWidgetMap(file, SideBySide);
    ASSERT_TRUE(m.Windows.count("TFormMain") && m.Windows.count("FormSettings"));
    const TScreenRect main = m.Windows.at("TFormMain"), panel = m.Windows.at("FormSettings");
    EXPECT_EQ(main.X, 0);
    EXPECT_EQ(main.Y, 0);
    EXPECT_EQ(main.Right(), panel.X) << "a gap or an overlap between the windows";
    EXPECT_EQ(panel.Right(), ScreenW);
    EXPECT_EQ(panel.Y, 0);
    EXPECT_EQ(main.H, ScreenH);
    EXPECT_EQ(panel.H, ScreenH);
}

// The X windows from bottom to top, as the window manager stacks them.
std::string Stacking(const TDesktop& d, const fs::path& out) {
    std::system(d.On("xprop -root _NET_CLIENT_LIST_STACKING > " + out.string()).c_str());
    return ReadFile(out);
}

std::string Hex(unsigned long id) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", id);
    return buf;
}

// A fresh home on a 1600 x 1000 screen of its own with openbox: the program answers English to the
// language chooser, writes its widget map on request and runs until asked to quit.
struct TFirstStart {
    explicit TFirstStart(const std::string& name)
        : Desktop(TempHome() / (name + "-screen"), true, "1600x1000x24"), Run(TempHome() / name),
          Map(Run.Home / "widgets") {
        Run.Env["DISPLAY"] = Desktop.Display;
        Run.Env["QT_QPA_PLATFORM"] = "xcb";
        Run.Env["LW_TEST_WIDGET_MAP"] = Map.string();
        Run.Answers("100\n"); // the language chooser: English
        Run.QuitOnRequest();
    }
    TDesktop Desktop;
    TAppRun Run;
    fs::path Map;
};

} // namespace

TEST(FirstLayoutGui, MainWindowAndPanelFillTheWorkAreaSideBySide) {
    TFirstStart f("firstlayout");
    ASSERT_FALSE(f.Desktop.Display.empty()) << "Xvfb and openbox are needed";
    TDesktop& desktop = f.Desktop;
    TAppRun& run = f.Run;
    const fs::path& map = f.Map;
    const fs::path artifacts = ProgramUnderTest().parent_path().parent_path() / "artifacts";
    fs::create_directories(artifacts);

    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    ExpectSideBySide(map, "first start");
    TWidgetMap m = AskWidgetMap(map);
    std::system(desktop.On("import -window root " + (artifacts / "first-layout.png").string()).c_str());

    // F11: full screen with the panel above it; Esc: back beside the panel.
    const std::string main = std::to_string(m.Windows["TFormMain"].Id);
    ASSERT_EQ(std::system(desktop.On("xdotool windowactivate --sync " + main + " key F11").c_str()), 0);
    m = WaitForWidgetMap(map, [](const TWidgetMap& w) {
        return w.Windows.count("TFormMain") && w.Windows.at("TFormMain").W == ScreenW &&
               w.Windows.at("TFormMain").H == ScreenH;
    });
    EXPECT_EQ(m.Windows["TFormMain"].W, ScreenW);
    EXPECT_EQ(m.Windows["TFormMain"].H, ScreenH);
    ASSERT_TRUE(m.Windows.count("FormSettings")) << "the panel is not shown in full screen";
    const std::string stack = Stacking(desktop, run.Home / "stacking");
    const auto mainAt = stack.find(Hex(m.Windows["TFormMain"].Id));
    const auto panelAt = stack.find(Hex(m.Windows["FormSettings"].Id));
    ASSERT_NE(mainAt, std::string::npos) << stack;
    ASSERT_NE(panelAt, std::string::npos) << stack;
    EXPECT_GT(panelAt, mainAt) << "the panel lies beneath the full-screen window: " << stack;
    std::system(
        desktop.On("import -window root " + (artifacts / "first-layout-fullscreen.png").string()).c_str());
    ASSERT_EQ(
        std::system(desktop.On("xdotool windowactivate --sync " + main + " key Escape").c_str()), 0);
    ExpectSideBySide(map, "after F11 and Esc");
    run.Quit();
    ASSERT_EQ(run.Wait(), 0);

    // The next start comes back as it was left.
    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    ExpectSideBySide(map, "after a restart");
    run.Quit();
    EXPECT_EQ(run.Wait(), 0);
}

// A first session that never quits (killed, or the machine went down) has written only the chosen
// language; the next start lays the windows out as a first one does, not the panel floating over
// the canvas.
TEST(FirstLayoutGui, AStartAfterAKilledFirstSessionGetsTheFirstLayout) {
    TFirstStart f("firstlayout-kill");
    ASSERT_FALSE(f.Desktop.Display.empty()) << "Xvfb and openbox are needed";
    TAppRun& run = f.Run;
    const fs::path& map = f.Map;

    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    ASSERT_EQ(kill(run.Pid, SIGKILL), 0);
    ASSERT_EQ(run.Wait(), 128 + SIGKILL);
    ASSERT_TRUE(fs::exists(run.UserData() / "Config" / "L.cfg")) << "the language choice was not written";

    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    EXPECT_EQ(run.Asked().find("Choose the language"), std::string::npos) << "asked again: " << run.Asked();
    ExpectSideBySide(map, "after a killed first session");
    run.Quit();
    EXPECT_EQ(run.Wait(), 0);
}
