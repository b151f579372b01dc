// The whole program, twice and thrice: the system settings dialog's rows are written into their own
// section at the quit and come back at the next start (written again unchanged); values an earlier
// build kept among the settings window's come back once; with the configuration folder gone, as a
// factory reset leaves it, the next start asks for the language again and the rows are at their defaults.
#include <gtest/gtest.h>

#include "AppRunner.h"
#include "TestSupport.h"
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

} // namespace
