// The colour-loading bar's values across a restart: sensitivity, bar height and "Allow edit" go into
// the casual settings file and come back; a stored sensitivity that is not positive, or a bar height
// outside 10 .. 15, is taken safely.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "../../engine/brush/BrushTestHead.h"
#include "../QtTestApp.h"
#include "uBrushLoading.h"
#include "uConsole.h"
#include "uFrColors.h"
#include "uGradientEditor.h"
#include "uIniFile.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

class LoadingBarStore : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        saved = BrushHead;
        BrushHead = head.Head.get();
        Console = &console;
    }
    void TearDown() override {
        panel.reset();
        BrushHead = saved;
        Console = nullptr;
    }
    void Make() {
        panel.reset();
        model.ResetToDefaults(TSettingOwner::soColors);
        panel = std::make_unique<TFrColors>();
        panel->Bind(&model, &mainIni, &casualIni);
        ASSERT_TRUE(panel->Init(0, 1.0f));
    }
    QAction* Item(const char* name) { return panel->LoadingBarMenu()->findChild<QAction*>(name); }

    test::HeadFixture head;
    TBrushHead* saved = nullptr;
    TConsole console;
    TSettingsModel model;
    TIniFile mainIni, casualIni;
    std::unique_ptr<TFrColors> panel;
};

TEST_F(LoadingBarStore, SensitivityBarHeightAndAllowEditReturn) {
    Make();
    Item("SensitivityLow")->trigger();
    Item("BarHeightLow")->trigger();
    Item("Allownodeedit1")->trigger();
    panel->SaveStorages();
    EXPECT_EQ(casualIni.ReadString("FrColors", "LoadingBarHeight", ""), "10");
    Make();
    EXPECT_TRUE(Item("SensitivityLow")->isChecked());
    EXPECT_FLOAT_EQ(panel->UIDragger.Sensitivity(), 1.5f);
    EXPECT_TRUE(Item("BarHeightLow")->isChecked());
    EXPECT_EQ(panel->LoadingBarHeight(), 10);
    EXPECT_TRUE(Item("Allownodeedit1")->isChecked());
    EXPECT_FALSE(panel->GradientEditorColorBase()->AllowNodeEditColorOnly());
}

TEST_F(LoadingBarStore, BadStoredValuesAreTakenSafely) {
    const struct {
        const char* Sensitivity;
        const char* Height;
        const char* CheckedSensitivity;
        int BarHeight;
    } cases[] = {
        {"0", "9", "SensitivityHigh", 10},      // 0 checks High (the dragger works at 1)
        {"-2", "99", "SensitivityMedium", 15},  // not positive: the default
        {"abc", "12", "SensitivityMedium", 12}, // not a number: the default
    };
    for (const auto& c : cases) {
        casualIni.WriteString("FrColors", "DragSensitivity", c.Sensitivity);
        casualIni.WriteString("FrColors", "LoadingBarHeight", c.Height);
        Make();
        EXPECT_TRUE(Item(c.CheckedSensitivity)->isChecked()) << c.Sensitivity;
        EXPECT_EQ(panel->LoadingBarHeight(), c.BarHeight) << c.Height;
        // Whatever was stored, a drag moves by whole steps of a positive scale.
        panel->UIDragger.UIOnMouseDown(0, 150, dIDLoading);
        panel->UIDragger.UIOnMouseMove(0, 0);
        panel->UIDragger.UIOnMouseUp();
        EXPECT_GT(BrushHead->BrushLoading->AdjustmentLightness.FAdjustmentRounded, 0.0f) << c.Sensitivity;
        panel->UserResetAdjustment();
    }
}

} // namespace
} // namespace lw
