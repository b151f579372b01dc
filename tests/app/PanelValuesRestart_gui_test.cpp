// Under Xvfb with openbox, a fresh home: sections of the brush, colour, layers, paper and App Menu
// pages rolled up or down with the pointer (the user's own clicks, through the X server) come back
// so after a restart of the program, and are written again at its next quit.
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include <cstdlib>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "WidgetMap.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

struct TSectionCase {
    const char* Key;     // the page's key
    const char* Sheet;   // the page, shown when its key was pressed
    const char* Section; // the roll-up section clicked
    bool ShownAtStart;   // its content shows on a first start
};

// One section a page: the click turns each to the other state.
const TSectionCase Cases[] = {
    {"F2", "TabSheet_App", "scExPanel_View", true},
    {"F4", "TabSheet_PaperOp", "scExPanel_Format", true},
    {"F5", "TabSheet_Layers", "scExPanel_Layers", true},
    {"F6", "TabSheet_Brushes", "scExPanel_Controls", false},
    {"F7", "TabSheet_Colors", "scExPanel_Loading", true},
};

std::string Client(const TSectionCase& c) {
    return std::string(c.Section) + "/Client";
}

// Shows the page (its key toggles the panel when the page shows already) and returns the map once
// the page shows; a loaded machine may take longer than a moment to switch pages.
TWidgetMap ShowPage(const TDesktop& d, const fs::path& map, const TSectionCase& c) {
    const std::string sheet = std::string("PageControlMain/") + c.Sheet;
    TWidgetMap m = AskWidgetMap(map);
    if (m.Has(sheet)) return m;
    const std::string main = std::to_string(m.Windows["TFormMain"].Id);
    std::system(d.On("xdotool windowactivate --sync " + main + " key " + c.Key).c_str());
    m = WaitForWidgetMap(map, [&sheet](const TWidgetMap& w) { return w.Has(sheet); });
    EXPECT_TRUE(m.Has(sheet)) << "the page did not show after its key";
    return m;
}

} // namespace

TEST(PanelValuesRestartGui, SectionsRolledWithThePointerComeBackAfterARestart) {
    TDesktop desktop(TempHome() / "panelvalues-screen", true, "1600x1000x24");
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed";
    TAppRun run(TempHome() / "panelvalues");
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    const fs::path map = run.Home / "widgets";
    run.Env["LW_TEST_WIDGET_MAP"] = map.string();
    run.Answers("100\n");
    run.QuitOnRequest();

    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    for (const TSectionCase& c : Cases) {
        SCOPED_TRACE(c.Section);
        TWidgetMap m = ShowPage(desktop, map, c);
        const std::string caption = std::string(c.Section) + "/Caption";
        ASSERT_TRUE(m.Has(caption)) << "the section's caption is not shown";
        ASSERT_LT(m.Widgets.at(caption).Bottom(), 1000) << "the section's caption lies below the screen";
        EXPECT_EQ(m.Has(Client(c)), c.ShownAtStart);
        // Clicked once the page's layout holds the caption still.
        TScreenRect r = m.Widgets.at(caption);
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const TWidgetMap again = AskWidgetMap(map);
            if (!again.Has(caption)) continue;
            const TScreenRect now = again.Widgets.at(caption);
            const bool still = now.X == r.X && now.Y == r.Y && now.W == r.W && now.H == r.H;
            r = now;
            if (still) break;
        }
        std::system(desktop
                        .On("xdotool " + PointerAt(r, 12, r.H / 2) + " click 1 sleep 0.3")
                        .c_str());
        EXPECT_EQ(AskWidgetMap(map).Has(Client(c)), !c.ShownAtStart) << "the click did not roll the section";
    }
    run.Quit();
    ASSERT_EQ(run.Wait(), 0);

    // Two more starts: each shows the sections as they were left.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        run.Start();
        ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
        for (const TSectionCase& c : Cases) {
            SCOPED_TRACE(c.Section);
            EXPECT_EQ(ShowPage(desktop, map, c).Has(Client(c)), !c.ShownAtStart);
        }
        run.Quit();
        ASSERT_EQ(run.Wait(), 0);
    }
}
