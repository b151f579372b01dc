// Under Xvfb with openbox, the user's own path through the X server: F2, the Input group's Controller
// tab, "Shortcuts"; the Mouse page's "Back" set to "Brush Size +"; Esc; a back-button click on the
// canvas grows the brush by one (the brush page's slider tells). After a restart the same click grows
// it again: the row came back from "Shortcuts.cfg".
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "WidgetMap.h"
#include "uIniFile.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

void Sh(const TDesktop& d, const std::string& command) {
    std::system(d.On("xdotool " + command).c_str());
}

// Shows the settings window's page of that key (the key toggles the window when the page shows).
TWidgetMap ShowPage(const TDesktop& d, const fs::path& map, const char* key, const std::string& sheet) {
    TWidgetMap m = AskWidgetMap(map);
    if (m.Has("PageControlMain/" + sheet)) return m;
    Sh(d,
       "windowactivate --sync " + std::to_string(m.Windows["TFormMain"].Id) + " key " + key + " sleep 0.5");
    return WaitForWidgetMap(map, [&](const TWidgetMap& w) { return w.Has("PageControlMain/" + sheet); });
}

// The brush size as the brush page's slider tells a screen reader (-1 when it is not shown).
int ShownBrushSize(const TDesktop& d, const fs::path& map) {
    ShowPage(d, map, "F6", "TabSheet_Brushes");
    std::istringstream in(ReadFile(map));
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("/FrameSlider_Brush_Size ");
        const size_t value = line.find(" value=");
        if (at != std::string::npos && value != std::string::npos) return std::atoi(line.c_str() + value + 7);
    }
    return -1;
}

// The brush size once the brush page's slider tells the expected one, or the last size it told
// after a bound. The program answers the map's request from a timer, which a busy program can run
// before it turns to the click waiting in its window system's queue: one map read at once after the
// click can still show the size before it.
int WaitForShownBrushSize(const TDesktop& d, const fs::path& map, int expected) {
    int shown = -1;
    WaitUntilSeconds([&] { return (shown = ShownBrushSize(d, map)) == expected; }, 20);
    return shown;
}

// The windows of the program the map names (what the click may have landed on instead).
std::string WindowsOf(const fs::path& map) {
    std::string names;
    for (const auto& window : AskWidgetMap(map).Windows) names += window.first + " ";
    return names;
}

// The back button (X button 8) clicked on the middle of the canvas.
void BackClick(const TDesktop& d, const fs::path& map) {
    const TWidgetMap m =
        WaitForWidgetMap(map, [](const TWidgetMap& w) { return w.Has("TFormMain/GLSceneViewer"); });
    ASSERT_TRUE(m.Has("TFormMain/GLSceneViewer"));
    const TScreenRect c = m.Widgets.at("TFormMain/GLSceneViewer");
    Sh(d, PointerAt(c, c.W / 2, c.H / 2) + " sleep 0.3 click 8 sleep 0.5");
}

TEST(ShortcutsRestartGui, BackButtonBoundInTheDialogGrowsTheBrushAndStaysBoundAfterARestart) {
    TDesktop desktop(TempHome() / "shortcuts-screen", true, "1600x1000x24");
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed";
    const fs::path home = TempHome() / "shortcuts-restart";
    fs::remove_all(home);
    TAppRun run(home);
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    const fs::path map = run.Home / "widgets";
    run.Env["LW_TEST_WIDGET_MAP"] = map.string();
    run.Answers("100\n");
    run.QuitOnRequest();

    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    const int size0 = ShownBrushSize(desktop, map);
    ASSERT_GT(size0, 0) << ReadFile(map);
    ShowPage(desktop, map, "F2", "TabSheet_App");
    // The Input group open, its Controller tab (the right one of two) chosen.
    TWidgetMap m =
        WaitForWidgetMap(map, [](const TWidgetMap& w) { return w.Has("scExPanel_Input/Caption"); });
    ASSERT_TRUE(m.Has("scExPanel_Input/Caption"));
    if (!m.Has("PageControl_System_Input/TabBar_Input")) {
        const TScreenRect cap = m.Widgets.at("scExPanel_Input/Caption");
        Sh(desktop, PointerAt(cap, 12, cap.H / 2) + " click 1 sleep 0.5");
        m = WaitForWidgetMap(
            map, [](const TWidgetMap& w) { return w.Has("PageControl_System_Input/TabBar_Input"); });
    }
    ASSERT_TRUE(m.Has("PageControl_System_Input/TabBar_Input"));
    const TScreenRect tabs = m.Widgets.at("PageControl_System_Input/TabBar_Input");
    ASSERT_LT(tabs.Bottom(), 1000) << "the input group lies below the screen";
    // The tabs keep their own widths at the bar's left: from the right, the first click that lands
    // on a tab lands on "Controller".
    for (int eighth = 7; eighth >= 1 && !m.Has("TabSheet_Input_Controller/Button_ShortcutSetup"); --eighth) {
        Sh(desktop, PointerAt(tabs, tabs.W * eighth / 8, tabs.H / 2) + " click 1 sleep 0.3");
        m = AskWidgetMap(map);
    }
    ASSERT_TRUE(m.Has("TabSheet_Input_Controller/Button_ShortcutSetup"));
    const TScreenRect setup = m.Widgets.at("TabSheet_Input_Controller/Button_ShortcutSetup");
    Sh(desktop, PointerAt(setup, setup.W / 2, setup.H / 2) + " click 1");

    // The dialog: its Mouse page (two tabs on), "Back" opened and moved down from "Undo" to
    // "Brush Size +", Esc.
    m = WaitForWidgetMap(map, [](const TWidgetMap& w) { return w.Windows.count("DialogShortcut") > 0; });
    ASSERT_EQ(m.Windows.count("DialogShortcut"), 1u) << "the dialog did not show";
    const std::string dialogId = std::to_string(m.Windows["DialogShortcut"].Id);
    Sh(desktop, "windowactivate --sync " + dialogId + " sleep 0.3 key ctrl+Tab ctrl+Tab sleep 0.5");
    m = WaitForWidgetMap(map, [](const TWidgetMap& w) { return w.Has("FrSCBack/CB_Assign"); });
    ASSERT_TRUE(m.Has("FrSCBack/CB_Assign"));
    const TScreenRect back = m.Widgets.at("FrSCBack/CB_Assign");
    Sh(desktop, PointerAt(back, back.W / 2, back.H / 2) +
                    " click 1 sleep 0.5 key Down Down Down Down sleep 0.2 key Return sleep 0.3");
    Sh(desktop, "key Escape sleep 0.5");
    m = WaitForWidgetMap(map, [](const TWidgetMap& w) { return w.Windows.count("DialogShortcut") == 0; });
    ASSERT_EQ(m.Windows.count("DialogShortcut"), 0u) << "Esc did not close the dialog";
    EXPECT_EQ(lw::TIniFile(run.UserData() / "Config" / "Shortcuts.cfg")
                  .ReadString("DialogShortcut", "FrSCBack_AssignmentText", ""),
              "BrushSizeInc");
    BackClick(desktop, map);
    EXPECT_EQ(WaitForShownBrushSize(desktop, map, size0 + 1), size0 + 1) << WindowsOf(map);
    run.Quit();
    ASSERT_EQ(run.Wait(), 0);

    // The restart: the same click grows the brush again.
    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    const int size1 = ShownBrushSize(desktop, map);
    ASSERT_GT(size1, 0);
    BackClick(desktop, map);
    EXPECT_EQ(WaitForShownBrushSize(desktop, map, size1 + 1), size1 + 1) << WindowsOf(map);
    run.Quit();
    ASSERT_EQ(run.Wait(), 0);
}

} // namespace
