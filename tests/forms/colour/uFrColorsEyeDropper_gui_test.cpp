// The colour panel's eyedropper page without the program around it: a page change turns the
// eyedropper on exactly on this page (not while the quick picker shows) and hides the wetness row;
// the toggle swaps with the page before; the switches and buttons reach the eyedropper; their stored
// values return after a restart, a stored eyedropper page opens as the hexagon page, and values that
// are not booleans keep their defaults with a console line.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabWidget>
#include <QToolButton>

#include "../../engine/brush/BrushTestHead.h"
#include "../QtTestApp.h"
#include "uConsole.h"
#include "uEyeDropper.h"
#include "uFrColors.h"
#include "uIniFile.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

class FrColorsEyeDropperTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        savedHead = BrushHead;
        BrushHead = head.Head.get();
        savedDropper = EyeDropper;
        EyeDropper = &dropper;
        Console = &console;
    }
    void TearDown() override {
        panel.reset();
        BrushHead = savedHead;
        EyeDropper = savedDropper;
        Console = nullptr;
    }
    void Make() {
        panel = std::make_unique<TFrColors>();
        panel->Bind(&model, &mainIni, &casualIni);
        panel->Host.ShowInformation = [](const std::string&, const std::string&) {};
        ASSERT_TRUE(panel->Init(0, 1.0f));
        panel->resize(300, 600);
        panel->show();
        QApplication::processEvents();
    }
    // A fresh panel over a fresh model, as after a restart.
    void Restart() {
        panel->SaveStorages();
        panel.reset();
        model.ResetToDefaults(TSettingOwner::soColors);
        Make();
    }
    template <class T> T* Child(const char* name) { return panel->findChild<T*>(name); }
    bool ConsoleHas(const std::string& s) {
        for (const std::string& l : console.LineTexts())
            if (l.find(s) != std::string::npos) return true;
        return false;
    }

    test::HeadFixture head;
    TBrushHead* savedHead = nullptr;
    TEyeDropper dropper{nullptr, nullptr, nullptr, nullptr, nullptr};
    TEyeDropper* savedDropper = nullptr;
    TConsole console;
    TSettingsModel model;
    TIniFile mainIni, casualIni;
    std::unique_ptr<TFrColors> panel;
};

TEST_F(FrColorsEyeDropperTest, ThePageTurnsTheEyedropperOnAndTheToggleSwapsWithThePageBefore) {
    Make();
    QTabWidget* pages = panel->PageControl();
    ASSERT_TRUE(pages->isTabVisible(csEyeDropper));
    EXPECT_FALSE(dropper.Enabled());
    pages->setCurrentIndex(csEyeDropper);
    EXPECT_TRUE(dropper.Enabled());
    EXPECT_TRUE(panel->WetnessRow()->isHidden());
    pages->setCurrentIndex(csWheel);
    EXPECT_FALSE(dropper.Enabled());
    EXPECT_FALSE(panel->WetnessRow()->isHidden());
    // While the quick picker shows, the page leaves the eyedropper off.
    bool showing = true;
    panel->QuickPickerShowing = [&] { return showing; };
    pages->setCurrentIndex(csEyeDropper);
    EXPECT_FALSE(dropper.Enabled());
    showing = false;

    // The toggle: from the wheel to the eyedropper page and back to the wheel.
    pages->setCurrentIndex(csWheel);
    panel->ToggleEyeDropper();
    EXPECT_EQ(pages->currentIndex(), csEyeDropper);
    EXPECT_TRUE(dropper.Enabled());
    panel->ToggleEyeDropper();
    EXPECT_EQ(pages->currentIndex(), csWheel);
    EXPECT_FALSE(dropper.Enabled());

    // The switch enables the options and the "Include:" group; off, they are greyed.
    QWidget* options = Child<QWidget>("Panel_EyeDropper_Options");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(panel->EyeDropperEnabled() && options->isEnabled());
    panel->EyeDropperToggleSwitch()->click();
    EXPECT_FALSE(panel->EyeDropperEnabled());
    EXPECT_FALSE(model.Bool(TColorsCtl::EyeDropperToggleSwitch));
    EXPECT_FALSE(options->isEnabled());

    // Lite modes show the hexagon page alone: the toggle then does nothing.
    panel->UpdateUIbyMode(smLite, 0);
    panel->ToggleEyeDropper();
    EXPECT_EQ(pages->currentIndex(), csHex);
}

TEST_F(FrColorsEyeDropperTest, TheSwitchesReachTheEyedropperAndReturnAfterARestart) {
    Make();
    // Defaults: paint layers and background in, the reference out, half-way up, auto-save down.
    EXPECT_EQ(dropper.EyeDropperInclude().Reference, false);
    EXPECT_EQ(dropper.EyeDropperInclude().PaintLayers, true);
    EXPECT_EQ(dropper.EyeDropperInclude().Background, true);
    EXPECT_FALSE(dropper.SampleHalfWay());
    EXPECT_TRUE(Child<QToolButton>("SpdBtn_EyeDropper_To_PanSet")->isChecked());

    // Every control flipped by the user.
    for (const char* name : {"Switch_EyeDropper_Include_Ref", "Switch_EyeDropper_Include_Layers",
                             "Switch_EyeDropper_Include_Background"})
        Child<QCheckBox>(name)->click();
    Child<QToolButton>("SpeedButton_EyeDropper_Sample_Halfway")->click();
    Child<QToolButton>("SpdBtn_EyeDropper_To_PanSet")->click();
    panel->EyeDropperToggleSwitch()->click();
    EXPECT_TRUE(dropper.EyeDropperInclude().Reference);
    EXPECT_FALSE(dropper.EyeDropperInclude().PaintLayers || dropper.EyeDropperInclude().Background);
    EXPECT_TRUE(dropper.SampleHalfWay());
    EXPECT_FALSE(model.Bool(TColorsCtl::SpdBtn_EyeDropper_To_PanSet));
    panel->PageControl()->setCurrentIndex(csEyeDropper);

    // In the "_extra" file under their control names; after a restart they return and reach the
    // eyedropper again, and the eyedropper page opens as the hexagon page.
    panel->SaveStorages();
    EXPECT_EQ(casualIni.ReadString("FrColors", "EyeDropperToggleSwitch.State", ""), "FALSE");
    EXPECT_EQ(casualIni.ReadString("FrColors", "SpeedButton_EyeDropper_Sample_Halfway.Down", ""), "TRUE");
    dropper.SetEyeDropperInclude({});
    dropper.SetSampleHalfWay(false);
    dropper.SetEnabled(false);
    Restart();
    EXPECT_FALSE(panel->EyeDropperEnabled());
    EXPECT_TRUE(Child<QCheckBox>("Switch_EyeDropper_Include_Ref")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("Switch_EyeDropper_Include_Layers")->isChecked());
    EXPECT_TRUE(Child<QToolButton>("SpeedButton_EyeDropper_Sample_Halfway")->isChecked());
    EXPECT_FALSE(Child<QToolButton>("SpdBtn_EyeDropper_To_PanSet")->isChecked());
    EXPECT_TRUE(dropper.EyeDropperInclude().Reference);
    EXPECT_FALSE(dropper.EyeDropperInclude().Background);
    EXPECT_TRUE(dropper.SampleHalfWay());
    panel->MyOnAfterShow();
    EXPECT_EQ(panel->PageControl()->currentIndex(), csHex);
    EXPECT_FALSE(dropper.Enabled());
}

TEST_F(FrColorsEyeDropperTest, StoredValuesThatAreNotBooleansKeepTheirDefaults) {
    casualIni.WriteString("FrColors", "EyeDropperToggleSwitch.State", "maybe");
    casualIni.WriteString("FrColors", "Switch_EyeDropper_Include_Layers.State", "2");
    casualIni.WriteString("FrColors", "SpdBtn_EyeDropper_To_PanSet.Down", "");
    Make();
    EXPECT_TRUE(panel->EyeDropperEnabled());
    EXPECT_TRUE(model.Bool(TColorsCtl::Switch_EyeDropper_Include_Layers));
    EXPECT_TRUE(model.Bool(TColorsCtl::SpdBtn_EyeDropper_To_PanSet));
    EXPECT_TRUE(ConsoleHas("EyeDropperToggleSwitch.State"));
    EXPECT_TRUE(ConsoleHas("Switch_EyeDropper_Include_Layers.State"));
}

} // namespace
} // namespace lw
