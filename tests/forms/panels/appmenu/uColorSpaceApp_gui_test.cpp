// The colour-space page with the real settings window and main window: F2, the rendering group's
// "Color Space" tab at the developer level, the preset switch turns the colour panel's pickers to
// RYB, a corner button moves what they draw. Screenshot: build/artifacts/colour-space.png.
#include "SettingsWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "TestSupport.h"
#include "uColorSpaceBinding.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormSettingsBinding.h"
#include "uFrColors.h"
#include "uFrameColorButton.h"
#include "uFrameProfileManager.h"
#include "uHexaColorPicker.h"
#include "uHSLRingPicker.h"
#include "uIniFile.h"
#include "uProfileManager.h"
#include "uRGBRYBUtils.h"

namespace lw {
namespace {

using S = TSettingsCtl;

class ColorSpaceApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Page = Panel->AppMenu;
        ASSERT_NE(Page, nullptr);
        Colors = static_cast<TFrColors*>(Panel->Frame(mtColors));
        ASSERT_NE(Colors, nullptr);
        // The "ColorSpace" presets as start-up makes them (a frame per kind, moved into the page).
        const std::filesystem::path dir = test::TempHome() / "colorspace-app";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Storage = std::make_unique<TColorSpaceStorage>(Settings);
        Presets = std::make_unique<TProfileManager>("ColorSpaceProfileManager");
        Presets->AskForDefaultOnLoadingEmptySet = false;
        Presets->Init("ColorSpace", dir, "", "", false);
        Presets->InitialRestoreProfiles(Storage.get(), nullptr, false, true);
        ASSERT_TRUE(Presets->AddDefaultProfile("Default"));
        auto* frame = new TFrameProfileManager(*Presets);
        frame->setObjectName("FrameProfileManager_ColorSpace");
        Page->AdoptColorSpaceFrame(frame);
        Pump();
    }
    void TearDown() override {
        Panel.reset();
        Presets.reset();
        ResetRYBCorners();
        TSettingsWindowFixture::TearDown();
    }
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    QImage Pickers() {
        Colors->HexaColorPicker()->repaint();
        return Colors->HexaColorPicker()->grab().toImage();
    }
    std::unique_ptr<TColorSpaceStorage> Storage;
    std::unique_ptr<TProfileManager> Presets;
    TAppMenuPage* Page = nullptr;
    TFrColors* Colors = nullptr;
};

TEST_F(ColorSpaceApp, F2ColourSpaceSwitchAndACornerMoveThePickers) {
    QTest::keyClick(Form.get(), Qt::Key_F2);
    Pump();
    EXPECT_EQ(Panel->PageControlMain()->currentWidget()->objectName(), "TabSheet_App");
    QTabWidget* tabs = Page->RenderingTabs();
    ASSERT_NE(tabs, nullptr);
    const int tab = tabs->indexOf(Page->ColorSpacePage());
    EXPECT_FALSE(tabs->isTabVisible(tab)); // a normal user does not see it
    Panel->SetUserLevel(3);
    Pump();
    EXPECT_TRUE(tabs->isTabVisible(tab));
    Page->Group("scExPanel_Rendering_Adv")->SetRolledUp(false);
    tabs->setCurrentIndex(tab);
    Pump();

    TFrameProfileManager* frame = Page->ColorSpaceFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisibleTo(Panel.get()));
    EXPECT_FALSE(frame->SwitchIsOn());
    EXPECT_FALSE(frame->CBProfile->isEnabled()) << frame->scGPSwitch->isChecked(); // the switch is off
    const QImage rgb = Pickers();
    frame->scGPSwitch->click();
    Pump();
    EXPECT_TRUE(Settings.Bool(S::ColorSpaceProfileManager));
    EXPECT_TRUE(Colors->RYBMode());
    EXPECT_TRUE(Colors->HexaColorPicker()->RYBMode());
    EXPECT_TRUE(Colors->HSLRingPicker()->RYBMode());
    EXPECT_TRUE(frame->CBProfile->isEnabled());
    const QImage ryb = Pickers();
    EXPECT_NE(ryb, rgb);

    // A corner: the red corner made blue; the hexagon picker draws it at once.
    auto* red = Page->ColorSpacePage()->findChild<TFrameColorButton*>("FrameColorButton2");
    ASSERT_NE(red, nullptr);
    red->OnColorPicking(0xFF0000, red->SenderID());
    Pump();
    EXPECT_EQ(Settings.Color(S::FrameColorButton2), 0xFF0000u);
    const QImage moved = Pickers();
    EXPECT_NE(moved, ryb);
    Panel->grab().save(QString::fromStdString((Artifacts() / "colour-space.png").string()));

    // The preset keeps the corner.
    Presets->Flush();
    const TIniFile ini(Presets->INIFilenameWithFullPath());
    EXPECT_EQ(ini.ReadInteger("Profile 0", "FrameColorButton2.Color", -1), 0xFF0000);
}

} // namespace
} // namespace lw
