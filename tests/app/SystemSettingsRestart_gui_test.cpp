// The whole program, twice and thrice: the system settings dialog's rows are written into their own
// section at the quit and come back at the next start (written again unchanged); values an earlier
// build kept among the settings window's come back once; with the configuration folder gone, as a
// factory reset leaves it, the next start asks for the language again and the rows are at their defaults.
// The reset itself, as a user does it under Xvfb: App Menu, "More options", "Factory Reset", quit; the
// quit writes nothing back and the next start is a first one.
#include <gtest/gtest.h>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "WidgetMap.h"
#include "uIniFile.h"
#include "uSettingDefs.h"
#include "uSettingsPersistence.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

using C = lw::TSystemSettingsCtl;

std::string Key(C c) {
    return lw::ScramblePropertyName(lw::SettingStoredKey(lw::SettingDef(lw::TSettingId(c))));
}

std::string Stored(const fs::path& cfg, C c) {
    return lw::TIniFile(cfg).ReadString("DialogSystemSettings", Key(c), "<none>");
}

TEST(SystemSettingsRestart, TheDialogsRowsSurviveRestartsAndAResetGivesTheDefaults) {
    const fs::path home = TempHome() / "system-settings-restart";
    fs::remove_all(home);
    TAppRun run(home);
    run.Answers("");
    ASSERT_EQ(run.Run(), 0) << run.ConsoleText();
    const fs::path cfg = run.UserData() / "Config" / "L.cfg";
    // A first start: the frame-rate combo had nothing stored and selects "300" (index 2).
    EXPECT_EQ(Stored(cfg, C::ComboBox_FPS_Limit), "2");
    EXPECT_EQ(Stored(cfg, C::FPSLimitIndex), "2");
    EXPECT_EQ(Stored(cfg, C::CheckBox_Show_Brand), "TRUE");

    {
        // The user's choices, as the dialog would have written them.
        lw::TIniFile ini(cfg);
        ini.WriteString("DialogSystemSettings", Key(C::ComboBox_AutoSave_Interval), "2");
        ini.WriteString("DialogSystemSettings", Key(C::CheckBox_Show_Brand), "FALSE");
        ini.WriteString("DialogSystemSettings", Key(C::ComboBox_FPS_Limit), "5");
        ini.WriteString("DialogSystemSettings", Key(C::JvDirectoryEdit_Temp_Folder), (home / "tmp").string());
        ASSERT_TRUE(ini.UpdateFile());
    }
    fs::remove(home / "asked");
    ASSERT_EQ(run.Run(), 0) << run.ConsoleText();
    EXPECT_EQ(run.Asked().find("Choose the language of the user interface"), std::string::npos);
    EXPECT_EQ(Stored(cfg, C::ComboBox_AutoSave_Interval), "2");
    EXPECT_EQ(Stored(cfg, C::CheckBox_Show_Brand), "FALSE");
    EXPECT_EQ(Stored(cfg, C::ComboBox_FPS_Limit), "5");
    EXPECT_EQ(Stored(cfg, C::FPSLimitIndex), "5");
    EXPECT_EQ(Stored(cfg, C::JvDirectoryEdit_Temp_Folder), (home / "tmp").string());
    EXPECT_EQ(run.ConsoleText().find("DialogSystemSettings."), std::string::npos) << "nothing skipped";

    // The configuration folder gone: the language is asked again, the rows are at their defaults.
    fs::remove(home / "asked");
    fs::remove_all(run.UserData() / "Config");
    ASSERT_EQ(run.Run(), 0) << run.ConsoleText();
    EXPECT_NE(run.Asked().find("Choose the language of the user interface"), std::string::npos)
        << run.Asked();
    EXPECT_EQ(Stored(cfg, C::ComboBox_AutoSave_Interval), "4");
    EXPECT_EQ(Stored(cfg, C::CheckBox_Show_Brand), "TRUE");
}

TEST(SystemSettingsRestart, AFactoryResetFromTheDialogLeavesNothingForTheNextStart) {
    TDesktop desktop(TempHome() / "factory-reset-desktop", true, "1600x1000x24");
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed (tools/apt-packages.txt)";
    const fs::path home = TempHome() / "factory-reset";
    fs::remove_all(home);
    TAppRun run(home);
    run.Answers("");
    ASSERT_EQ(run.Run(), 0) << run.ConsoleText();
    const fs::path config = run.UserData() / "Config";
    ASSERT_TRUE(fs::exists(config / "L.cfg"));

    // The second start, on the desktop: the start's stylus notice (Xvfb has no stylus), the reset's
    // confirmation and its notice are answered by the script.
    run.Answers("OK\nYes\nOK\n");
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    const fs::path mapFile = run.Home / "widgets";
    run.Env["LW_TEST_WIDGET_MAP"] = mapFile.string();
    run.QuitOnRequest();
    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    auto xdo = [&desktop](const std::string& args) {
        return std::system(desktop.On("xdotool " + args).c_str()) == 0;
    };
    auto click = [&xdo](const TScreenRect& r) { return xdo(PointerOn(r) + " sleep 0.3 click 1"); };
    TWidgetMap m = WaitForWidgetMap(mapFile, [](const TWidgetMap& w) { return w.Windows.count("TFormMain") > 0; });
    ASSERT_TRUE(m.Windows.count("TFormMain")) << run.ConsoleText();
    ASSERT_TRUE(xdo("windowactivate --sync " + std::to_string(m.Windows["TFormMain"].Id) + " key F2"));
    m = WaitForWidgetMap(mapFile, [](const TWidgetMap& w) { return Control(w, "Button_More_Options") != nullptr; });
    ASSERT_TRUE(Control(m, "Button_More_Options") && m.Windows.count("FormSettings")) << run.ConsoleText();
    // The System group lies below the panel's fold: the wheel brings the button into view. Each
    // place is read once it holds still: the program may write a map before it has handled the
    // wheel's last turns, and a click at such a place lands beside the button.
    const TScreenRect panel = m.Windows["FormSettings"];
    const auto inView = [&panel](const TScreenRect& r) { return r.Y >= panel.Y && r.Bottom() <= panel.Bottom(); };
    std::optional<TScreenRect> more = WaitForSteadyControl(mapFile, "Button_More_Options");
    for (int i = 0; i < 10 && more && !inView(*more); ++i) {
        ASSERT_TRUE(xdo(PointerOn(panel) + " click --repeat 5 5"));
        more = WaitForSteadyControl(mapFile, "Button_More_Options");
    }
    ASSERT_TRUE(more && inView(*more));
    ASSERT_TRUE(click(*more));
    const std::optional<TScreenRect> reset = WaitForSteadyControl(mapFile, "Button_FactoryReset", 60);
    ASSERT_TRUE(reset) << "the system settings did not show after " << PointerOn(*more) << " and a click; "
                       << DescribeWindows(AskWidgetMap(mapFile)) << "\n"
                       << run.ConsoleText();
    ASSERT_TRUE(click(*reset));
    ASSERT_TRUE(WaitUntilSeconds([&] { return run.Asked().find("Please restart app") != std::string::npos; }, 60))
        << "no question after " << PointerOn(*reset) << " and a click; " << DescribeWindows(AskWidgetMap(mapFile))
        << "\n"
        << run.Asked() << run.ConsoleText();
    EXPECT_NE(run.Asked().find("all the current settings would be lost"), std::string::npos) << run.Asked();
    EXPECT_FALSE(fs::exists(config)) << "the reset removed the configuration folder";
    ASSERT_TRUE(xdo("key Escape"));
    run.Quit();
    ASSERT_EQ(run.Wait(), 0) << run.ConsoleText();
    EXPECT_FALSE(fs::exists(config / "L.cfg")) << "the quit wrote the settings back:\n"
                                              << ReadFile(config / "L.cfg").substr(0, 2000);
    EXPECT_FALSE(fs::exists(config / "Files.cfg"));

    // The next start is a first one.
    run.Env.erase("LW_TEST_WIDGET_MAP");
    run.Answers("");
    ASSERT_EQ(run.RunStarted(), 0) << run.ConsoleText();
    EXPECT_NE(run.Asked().find("Choose the language of the user interface"), std::string::npos) << run.Asked();
    EXPECT_TRUE(fs::exists(config / "L.cfg"));
}

} // namespace
