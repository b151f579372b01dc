// The brush-pen group on the control panel as start-up binds it: hidden without the device's library
// (its master switch then turns the device off, puts the link stripe back, the 3-D mesh and the full
// icon bar), shown with the stand-in library, whose sensor values "Read sensor values" lists; the
// height factor's copy rule; the automatic texture scale. Screenshots of the group's four pages and
// the main page with the 2-D ellipse's rows:
// build/artifacts/brushpen[-de][-2x].png (CTest runs it again at QT_SCALE_FACTOR=2).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include <string>
#include <vector>

#include "PanelFit.h"
#include "SettingsWindowFixture.h"
#include "uBrushPen.h"
#include "uBrushPenBinding.h"
#include "uBrushPenGroup.h"
#include "uExPanel.h"
#include "uInputOptionsBinding.h"
#include "uLibLoading.h"
#include "uQtTranslate.h"

namespace lw {
namespace {

using S = TSettingsCtl;

class BrushPenGroup_ : public TSettingsWindowFixture, public ::testing::WithParamInterface<const char*> {
protected:
    BrushPenGroup_() { BindEveryPage = true; }
    void SetUp() override {
        test::UseInterfaceLanguage(GetParam());
        UseQtLanguage(GetParam());
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        BindInputOptions(*Form, *Panel, Settings);
        Group = BrushPenGroupOf(*Panel);
        ASSERT_NE(Group, nullptr);
        // The icon bar's rebuilds, as the group asks for them.
        Group->Host.CreateIcons = [this, was = Group->Host.CreateIcons](bool simple) {
            Icons.push_back(simple ? "simple" : "full");
            if (was) was(simple);
        };
    }
    void TearDown() override {
        TSettingsWindowFixture::TearDown();
        SetProgramFolder(OldFolder);
        test::UseInterfaceLanguage("en_US");
        UseQtLanguage("en_US");
    }
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    TBrushPenManager& Pen() { return *Form->Logic().BrushPen; }
    std::string OldFolder = ProgramFolder();
    TBrushPenGroup* Group = nullptr;
    std::vector<std::string> Icons;
};

TEST_P(BrushPenGroup_, WithoutTheLibraryTheGroupHidesAndTheSwitchLeavesTheDeviceOff) {
    SetProgramFolder((PresetHome / "no-library").string() + "/");
    EXPECT_FALSE(BindBrushPen(*Form, *Panel, *Input));
    TExPanel* g = Group->Group();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(!g->isHidden());
    Settings.SetBool(S::CheckBox_LinkStripe_Enabled, false);
    Settings.SetIndex(S::ComboBox_BrushPenMeshMode, 0);
    Icons.clear();
    Settings.SetBool(S::scGPToggleSwitch_BrushPen_Enabled, true);
    EXPECT_FALSE(Pen().Enabled());
    EXPECT_TRUE(Settings.Bool(S::CheckBox_LinkStripe_Enabled)) << "the link stripe comes back";
    EXPECT_EQ(Settings.Index(S::ComboBox_BrushPenMeshMode), 1) << "3D Mesh";
    EXPECT_EQ(Settings.Index(S::ComboBox_BrushDetails), 2);
    EXPECT_EQ(Icons, std::vector<std::string>{"full"});
    // The finger mode needs the library: the touch tab's choice stays.
    const bool paints = Settings.Bool(S::RadioButton_OneFinger_Paint);
    Settings.SetIndex(S::ComboBox_BrushPen_FingerMode, paints ? 3 : 1);
    EXPECT_EQ(Settings.Bool(S::RadioButton_OneFinger_Paint), paints);
    // The developer page forces it visible, and lets it go again.
    Settings.SetBool(S::CheckBox_BrushPenPanelVisible, true);
    EXPECT_TRUE(!g->isHidden());
    Settings.SetBool(S::CheckBox_BrushPenPanelVisible, false);
    EXPECT_FALSE(!g->isHidden());
}

TEST_P(BrushPenGroup_, TheHeightFactorIsRememberedPerBrushOnlyWithTheSizeSwitch) {
    const struct {
        bool SizeSwitch, Small;
        float Big, SmallFactor;
    } cases[] = {
        {true, false, 6.0f, 11.0f},
        {true, true, 1.0f, 6.0f},
        {false, false, 1.0f, 11.0f},
        {false, true, 1.0f, 11.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.SizeSwitch ? "switch on" : "switch off") + (c.Small ? ", small" : ", big"));
        Settings.SetBool(S::CheckBox_BrushPen_AutoSwitchSmallBrush, false);
        Settings.SetFloat(S::FrBarSpinEdit_BrushPenBrushScaleFactor, 2.0f);
        Settings.SetFloat(S::FrBarSpinEdit_BrushPen_Smoothing_BrushBig, 1.0f);
        Settings.SetFloat(S::FrBarSpinEdit_BrushPen_Smoothing_BrushSmall, 11.0f);
        Settings.SetBool(S::CheckBox_BrushPen_AutoSwitchSmallBrush, c.SizeSwitch);
        Pen().SmallBrushMode = c.Small;
        Settings.SetFloat(S::FrBarSpinEdit_BrushPenBrushScaleFactor, 6.0f);
        EXPECT_FLOAT_EQ(Settings.Float(S::FrBarSpinEdit_BrushPen_Smoothing_BrushBig), c.Big);
        EXPECT_FLOAT_EQ(Settings.Float(S::FrBarSpinEdit_BrushPen_Smoothing_BrushSmall), c.SmallFactor);
    }
}

TEST_P(BrushPenGroup_, TheTextureScaleFallsFromItsMaximumToItsMinimumWithThePixelScaling) {
    const struct {
        float Scaling, TexScale;
    } cases[] = {{0.5f, 20.0f}, {3.5f, 1.0f}, {2.0f, 10.5f}, {0.1f, 20.0f}, {8.0f, 1.0f}};
    for (const auto& c : cases) {
        Group->UpdateBrushPenEllipseTexScale(c.Scaling);
        EXPECT_FLOAT_EQ(Settings.Float(S::FrBarSpinEdit_BrushPen_TexScale), c.TexScale) << c.Scaling;
        EXPECT_FLOAT_EQ(Pen().TexScale, c.TexScale) << "the spin edit's handler passes it on";
    }
    // "Auto" takes the view's pixel scaling; without it the value stays.
    Group->Host.PixelScaling = [] { return 0.5f; };
    Settings.SetBool(S::CheckBox_BrushPen_Auto_TexScale, false);
    Settings.SetBool(S::CheckBox_BrushPen_Auto_Pressure, false);
    Settings.SetBool(S::CheckBox_BrushPen_Auto_Pressure, true);
    EXPECT_FLOAT_EQ(Settings.Float(S::FrBarSpinEdit_BrushPen_TexScale), 1.0f);
    Settings.SetBool(S::CheckBox_BrushPen_Auto_TexScale, true);
    EXPECT_FLOAT_EQ(Settings.Float(S::FrBarSpinEdit_BrushPen_TexScale), 20.0f);
}

TEST_P(BrushPenGroup_, WithTheLibraryTheGroupShowsAndReadsTheSensorBack) {
    SetProgramFolder(LW_FAKE_BRUSHPEN_DIR "whole/");
    ASSERT_TRUE(BindBrushPen(*Form, *Panel, *Input));
    TExPanel* g = Group->Group();
    EXPECT_TRUE(!g->isHidden());
    // The sensor rows reach the library; the button reads them back into the memo.
    Settings.SetInt(S::scGPNumericEdit_BrushPen_Thres, 150);
    Settings.SetInt(S::scGPNumericEdit_BrushPenObjRecogMin, 10);
    Settings.SetInt(S::scGPNumericEdit_BrushPenObjRecogMax, 900);
    Settings.SetInt(S::scGPNumericEdit_MinAgeToSend, 3);
    auto* read = g->findChild<QPushButton*>("Button_BrushPen_GetThreshold");
    ASSERT_NE(read, nullptr);
    read->click();
    const std::vector<std::string> lines = Group->ConsoleLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Threshold 150");
    EXPECT_EQ(lines[1].rfind("Mapping ", 0), 0u);
    EXPECT_GT(lines[1].size(), std::string("Mapping ").size());
    EXPECT_EQ(lines[2].rfind("Recog Range ", 0), 0u);
    EXPECT_NE(lines[2].find("10"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("900"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "Min Age To Send 3");
    auto* memo = g->findChild<QPlainTextEdit*>("Memo_BrushPenConsole");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText().split('\n').size(), 4);

    // The master switch with the library: the device runs, the 2-D ellipse and the simple icon bar.
    Icons.clear();
    Settings.SetBool(S::scGPToggleSwitch_BrushPen_Enabled, true);
    EXPECT_TRUE(Pen().Enabled());
    EXPECT_TRUE(Pen().DLLStarted());
    EXPECT_FALSE(Settings.Bool(S::CheckBox_LinkStripe_Enabled));
    EXPECT_EQ(Settings.Index(S::ComboBox_BrushPenMeshMode), 0);
    EXPECT_TRUE(Pen().DirectEllipseMode);
    EXPECT_EQ(Icons, std::vector<std::string>{"simple"});
    // The finger mode sets the touch tab's one-finger choice.
    Settings.SetIndex(S::ComboBox_BrushPen_FingerMode, 1);
    EXPECT_EQ(Pen().FingerMode, fmPaint);
    EXPECT_TRUE(Settings.Bool(S::RadioButton_OneFinger_Paint));
    Settings.SetIndex(S::ComboBox_BrushPen_FingerMode, 3);
    EXPECT_FALSE(Settings.Bool(S::RadioButton_OneFinger_Paint));
    Settings.SetBool(S::scGPToggleSwitch_BrushPen_Enabled, false);
    EXPECT_FALSE(Pen().Enabled());

    // The four pages side by side.
    Panel->HotkeyToggleForm(mtAppMenu);
    Panel->resize(265, 900);
    g->SetRolledUp(false);
    Pump();
    auto* tabs = g->findChild<QTabWidget*>("PageControl_BrushPen");
    ASSERT_NE(tabs, nullptr);
    std::vector<QPixmap> shots;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        Pump();
        // The four captions side by side at the panel's width, whole (German's are long).
        EXPECT_EQ(test::TightTabs(g), "") << "page " << i;
        shots.push_back(g->grab());
    }
    // The main page again with the 2-D ellipse's rows.
    Settings.SetIndex(S::ComboBox_BrushPenMeshMode, 0);
    tabs->setCurrentIndex(0);
    Pump();
    EXPECT_TRUE(g->findChild<QWidget*>("TabSheet_BrushPen_2DEllipse")->isVisibleTo(g));
    EXPECT_FALSE(g->findChild<QWidget*>("PageControl_BrushPen_3DMesh")->isVisibleTo(g));
    shots.push_back(g->grab());
    const QImage all = test::SideBySide(shots);
    const std::string language = GetParam();
    std::string name = "brushpen";
    if (language != "en_US") name += "-" + language;
    if (qgetenv("QT_SCALE_FACTOR") == "2") name += "-2x";
    EXPECT_TRUE(all.save(QString::fromStdString((test::Artifacts() / (name + ".png")).string())));
}

INSTANTIATE_TEST_SUITE_P(Languages, BrushPenGroup_, ::testing::Values("en_US", "de"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

} // namespace
} // namespace lw
