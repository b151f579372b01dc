// The system settings dialog's values as the program reads them: the numbers behind its choices
// (a text that is no number falls back), the modes its combos select, the orientation items by their
// captions, the pen-ID limits as typed and the dialog's properties straight from the model.
#include <gtest/gtest.h>

#include "uSettingsModel.h"
#include "uSystemSettingsValues.h"

namespace lw {
namespace {

using C = TSystemSettingsCtl;

TEST(SystemSettingsValues, ItemsGiveTheirNumbersAndFallBackWhenTheTextIsNone) {
    const struct {
        const char* Item;
        int Dim, Rendering, Simulation;
    } cases[] = {
        {"None", -1, 20, 300},  {"1024", 1024, 1024, 1024}, {"12288", 12288, 12288, 12288},
        {"abc", 2048, 20, 300}, {"", 2048, 20, 300},        {"60x", 2048, 20, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        EXPECT_EQ(DimLimitOfItem(c.Item), c.Dim);
        EXPECT_EQ(RenderingFPSLimitOfItem(c.Item), c.Rendering);
        EXPECT_EQ(SimulationFPSLimitOfItem(c.Item), c.Simulation);
    }
}

TEST(SystemSettingsValues, IndexTables) {
    // Keep period: 10, 30, 180, 365, then "∞" and no selection keep for ever.
    const int days[][2] = {{0, 10}, {1, 30}, {2, 180}, {3, 365}, {4, -1}, {-1, -1}};
    for (const auto& d : days)
        EXPECT_EQ(KeepPeriodDaysOfIndex(d[0]), d[1]) << d[0];
    // The update check's items are not in the order of the modes: "Daily" is the second item.
    EXPECT_EQ(CheckUpdateOfIndex(0), cuAlways);
    EXPECT_EQ(CheckUpdateOfIndex(1), cuDaily);
    EXPECT_EQ(CheckUpdateOfIndex(2), cuWeekly);
    EXPECT_EQ(CheckUpdateOfIndex(3), cuNever);
    EXPECT_EQ(PreviewSizeOfIndex(5), 4096);
    EXPECT_EQ(PreviewSizeOfIndex(-1), 1024);
    EXPECT_EQ(AutoSaveMinutesOfIndex(2), 5);
    EXPECT_FLOAT_EQ(RotateStepDegrees(6), 15.0f);
    EXPECT_FLOAT_EQ(RotateStepDegrees(1), 2.5f);
    EXPECT_FLOAT_EQ(RotateStepDegrees(0), 2.5f); // 0 counts as 1
}

TEST(SystemSettingsValues, OrientationItemsMapByTheirCaptions) {
    // "Free ", "Landscape", "Portrait", "Auto".
    EXPECT_EQ(OrientationOfItem(0), soFree);
    EXPECT_EQ(OrientationOfItem(1), soLandscape);
    EXPECT_EQ(OrientationOfItem(2), soPortrait);
    EXPECT_EQ(OrientationOfItem(3), std::nullopt);
}

TEST(SystemSettingsValues, PenIDLimitsAsTyped) {
    EXPECT_EQ(ParsePenIDLimit("30"), 30);
    for (const char* bad : {"", "3a", "a", "-1", "0", " 5", "99999999999"})
        EXPECT_EQ(ParsePenIDLimit(bad), std::nullopt) << bad;
    EXPECT_TRUE(PenIDLimitKeyAllowed(U'7'));
    EXPECT_TRUE(PenIDLimitKeyAllowed(U'\b'));
    EXPECT_FALSE(PenIDLimitKeyAllowed(U'x'));
    EXPECT_FALSE(PenIDLimitKeyAllowed(U'-'));
}

TEST(SystemSettingsValues, AFirstStartsFrameRateIs300) {
    TSettingsModel m;
    EXPECT_EQ(m.Int(C::FPSLimitIndex), -1); // nothing stored yet
    m.SetValueSilently(C::ComboBox_FPS_Limit, -1);
    EXPECT_EQ(ApplySimulationFPSChoice(m), 300);
    EXPECT_EQ(m.Index(C::ComboBox_FPS_Limit), 2);
    EXPECT_EQ(m.Int(C::FPSLimitIndex), 2);
    m.SetIndex(C::ComboBox_FPS_Limit, 5);
    EXPECT_EQ(ApplySimulationFPSChoice(m), 800);
    EXPECT_EQ(m.Int(C::FPSLimitIndex), 5);
}

TEST(SystemSettingsValues, PropertiesReadTheModel) {
    TSettingsModel m;
    const TSystemSettingsValues v{m};
    // Defaults: 300 fps, 2048 pixels, 20 fps rendering, ask for a file name, kept a year.
    EXPECT_EQ(v.FPSLimit(), 300);
    EXPECT_EQ(v.DimLimit(), 2048);
    EXPECT_EQ(v.ScreenCacheRefreshFPSLimit(), 20);
    EXPECT_TRUE(v.UseSaveAs());
    EXPECT_EQ(v.AutoSaveKeepPeriodInDays(), 365);
    EXPECT_TRUE(v.PreviewFileQualityHigh());
    m.SetIndex(C::ComboBox_Import_DimLimit, 0);
    m.SetIndex(C::ComboBox_SaveButton_OptionNew, 1);
    m.SetIndex(C::ComboBox_AutoSave_KeepPeriod, 0);
    m.SetBool(C::CheckBox_AutoSaveLowKey, true);
    m.SetIndex(C::ComboBox_PreviewFileQuality, 1);
    EXPECT_EQ(v.DimLimit(), -1);
    EXPECT_TRUE(v.AutoSaveWithIncrement());
    EXPECT_FALSE(v.UseSaveAs());
    EXPECT_EQ(v.AutoSaveKeepPeriodInDays(), 10);
    EXPECT_EQ(v.AutoSaveProgressFeedbackMode(), pfmHint);
    EXPECT_FALSE(v.PreviewFileQualityHigh());
    // The window's typed id and the dialog's name the same row.
    EXPECT_EQ(TSettingId(TSettingsCtl::ComboBox_Import_DimLimit), TSettingId(C::ComboBox_Import_DimLimit));
    EXPECT_EQ(TSettingsModel::Def(C::ComboBox_Import_DimLimit).Owner, TSettingOwner::soSystemSettings);
}

} // namespace
} // namespace lw
