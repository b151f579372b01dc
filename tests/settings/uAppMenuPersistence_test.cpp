// The application page's stored values come back after a restart: black and white with its grey
// mode, wet darkening, the paper texture mode, the brush details, the undo depth, the window toggles
// and "Align right".
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "uSettingsModel.h"
#include "uSettingsPersistence.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using S = TSettingsCtl;

TEST(AppMenuPersistence, ThePagesValuesSurviveARestart) {
    const fs::path dir = test::TempHome() / "persistence" / "appmenu";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const struct {
        TSettingId Id;
        double Value; // not the default
    } rows[] = {{S::scGPSwitch_BlackAndWhite, 1},
                {S::ComboBox_GrayScaleMode, 0},
                {S::FrameSlider_wetDarkening, 0.7},
                {S::ComboBox_PaperTexMode, 2},
                {S::ComboBox_BrushDetails, 4},
                {S::FrameSlider_UI_Brush_Details, 4},
                {S::ComboBox_UndoLevel, 5},
                {S::Button_Toggle_WholeView, 1},
                {S::Button_Toggle_HUDSettlePaintTimer, 0},
                {S::Button_Toggle_HUDBrushTilt, 1},
                {S::Button_Toggle_HUDConsole, 1},
                {S::SpdBtn_PopupColorPicker, 1},
                {S::AlignWindowRight1, 0},
                {S::AlignWindowLeft1, 1}};
    {
        TSettingsModel m;
        for (const auto& r : rows) {
            ASSERT_NE(m.Value(r.Id), r.Value) << TSettingsModel::Def(r.Id).Name;
            m.SetValue(r.Id, r.Value);
        }
        TSettingsPersistence p(m, dir);
        ASSERT_TRUE(p.SaveAll());
    }
    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    p.RestoreAll(true);
    for (const auto& r : rows)
        EXPECT_NEAR(m.Value(r.Id), r.Value, 1e-6) << TSettingsModel::Def(r.Id).Name;
}

} // namespace
} // namespace lw
