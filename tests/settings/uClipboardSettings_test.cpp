// The clipboard's options, the paste destination and the auto-saver's options are kept in the main
// configuration file and come back after a restart.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSettingsPersistence.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using S = TSettingsCtl;

// A model in an inner scope is changed and saved; a second model, restored from the same folder,
// must then show the changed values.
TEST(ClipboardSettings, CopyQuestionImportDialogAndDestinationSurviveARestart) {
    const fs::path dir = test::TempHome() / "clipboard_settings";
    // Files left by an earlier run could be restored in place of this run's and hide a failed
    // save.
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        TSettingsModel m;
        // The starting values are checked first: the writes below must differ from them, or a
        // restore that did nothing would pass too.
        EXPECT_TRUE(m.Bool(S::CheckBox_Show_Copy_Dialog));
        EXPECT_TRUE(m.Bool(S::CheckBox_Show_Image_Import_Dialog));
        EXPECT_EQ(m.Int(S::DefaultDestination), 0); // the overlay
        m.SetBool(S::CheckBox_Show_Copy_Dialog, false);
        m.SetBool(S::CheckBox_Show_Image_Import_Dialog, false);
        m.SetInt(S::DefaultDestination, 2);
        m.SetBool(S::CheckBox_ExpandForSettledPaintImport, true);
        m.SetIndex(S::ComboBox_Import_DimLimit, 4);
        TSettingsPersistence p(m, dir);
        ASSERT_TRUE(p.SaveAll());
    }
    // This model has never seen the changes, so they can only reach it through the files.
    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    p.RestoreAll(true);
    EXPECT_FALSE(m.Bool(S::CheckBox_Show_Copy_Dialog));
    EXPECT_FALSE(m.Bool(S::CheckBox_Show_Image_Import_Dialog));
    EXPECT_EQ(m.Int(S::DefaultDestination), 2);
    EXPECT_TRUE(m.Bool(S::CheckBox_ExpandForSettledPaintImport));
    EXPECT_EQ(m.Index(S::ComboBox_Import_DimLimit), 4);
    // A destination out of range in the file is clamped to the rows' range.
    m.SetInt(S::DefaultDestination, 7);
    // The limit already holds for a plain SetInt, with no file involved: 7 goes in and 2 is read
    // back.
    EXPECT_EQ(m.Int(S::DefaultDestination), 2);
}

TEST(ClipboardSettings, AutoSaveIsOnEvery15MinutesByDefaultAndItsOptionsSurviveARestart) {
    const fs::path dir = test::TempHome() / "autosave_settings";
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        TSettingsModel m;
        EXPECT_TRUE(m.Bool(S::CheckBox_AutoSave));
        // The index counts from 0, so 4 is the fifth entry of the list, 15 minutes.
        EXPECT_EQ(m.Index(S::ComboBox_AutoSave_Interval), 4); // 1, 3, 5, 10, 15 ... minutes
        m.SetBool(S::CheckBox_AutoSave, false);
        m.SetIndex(S::ComboBox_AutoSave_Interval, 0);
        // Only the text is stored and compared; the test does not create this folder.
        m.SetText(S::JvDirectoryEdit_AutoSaveFolder, "/tmp/elsewhere");
        m.SetIndex(S::ComboBox_AutoSave_KeepPeriod, 4);
        m.SetBool(S::CheckBox_AutoSaveLowKey, true);
        m.SetIndex(S::ComboBox_Preview_AlphaMode, 2);
        TSettingsPersistence p(m, dir);
        ASSERT_TRUE(p.SaveAll());
    }
    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    p.RestoreAll(true);
    EXPECT_FALSE(m.Bool(S::CheckBox_AutoSave));
    // Index 0 is a real choice, the 1 minute entry, and must not be taken for a missing value and
    // replaced by the default 4.
    EXPECT_EQ(m.Index(S::ComboBox_AutoSave_Interval), 0);
    EXPECT_EQ(m.Text(S::JvDirectoryEdit_AutoSaveFolder), "/tmp/elsewhere");
    EXPECT_EQ(m.Index(S::ComboBox_AutoSave_KeepPeriod), 4);
    EXPECT_TRUE(m.Bool(S::CheckBox_AutoSaveLowKey));
    EXPECT_EQ(m.Index(S::ComboBox_Preview_AlphaMode), 2);
}

} // namespace
} // namespace lw
