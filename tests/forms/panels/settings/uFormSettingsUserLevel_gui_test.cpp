// The user levels of the control panel: the user-mode combo applies a level once, refills the beta
// combo and lowers the beta level with it; the developer mode opens only with the code typed into the
// brush-tilt combo; the stylus tab's tilt source and response reach the stylus handler; the user
// mode, the beta level and the stylus tab's values come back at the next start, the developer mode
// does not.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "QtTestApp.h"
#include "uChromeTabs.h"
#include "uClock.h"
#include "uConsole.h"
#include "uFormSettings.h"
#include "uFormSettingsStorages.h"
#include "uInput.h"
#include "uPrompter.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using S = TSettingsCtl;

void Spin(int Ms) {
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < Ms);
}

class UserLevel_ : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        SavedConsole = Console;
        Console = &Log;
        Form = std::make_unique<TFormSettings>(&Model);
        ASSERT_TRUE(Form->Init());
        Form->resize(300, 800);
        Form->show();
        Spin(30);
    }
    void TearDown() override {
        Form.reset();
        Console = SavedConsole;
    }
    int LevelLines() const {
        const auto lines = Log.LineTexts();
        return int(std::count_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("UserLevel = ") != std::string::npos; }));
    }
    std::string LastLevelLine() const {
        const auto lines = Log.LineTexts();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (const size_t at = it->find("UserLevel = "); at != std::string::npos) return it->substr(at);
        return {};
    }
    void Pick(QComboBox* Combo, int Index) { // as the user's pick
        Combo->setCurrentIndex(Index);
        emit Combo->activated(Index);
        Spin(10);
    }
    void OpenDeveloperMode() {
        Prompter_.PushText("qzv");
        Form->FormKeyPress(Form->ComboBoxEx_BrushTiltControl(), "~");
    }
    TManualClock Clock_;
    TScopedClock ClockScope{Clock_};
    TScriptedPrompter Prompter_;
    TScopedPrompter PrompterScope{Prompter_};
    TConsole Log;
    TConsole* SavedConsole = nullptr;
    TSettingsModel Model;
    std::unique_ptr<TFormSettings> Form;
};

TEST_F(UserLevel_, TheComboAppliesALevelOnceAndOffersBetaLevelsByIt) {
    QComboBox* mode = Form->ComboBox_User_Mode();
    QComboBox* beta = Form->ComboBox_Beta_Level();
    ASSERT_EQ(mode->count(), 3);
    EXPECT_EQ(mode->itemText(2), "Precise");
    EXPECT_EQ(Form->UserLevel(), 0);
    EXPECT_EQ(beta->count(), 2); // "No Beta" and one level at the normal level
    QWidget* stylusMode = Form->InputControl("Panel_Adv_Stylus_Mode");
    ASSERT_NE(stylusMode, nullptr);
    EXPECT_FALSE(stylusMode->isVisibleTo(stylusMode->parentWidget()));
    const int lines = LevelLines();

    Pick(mode, 1);
    EXPECT_EQ(Form->UserLevel(), 1);
    EXPECT_EQ(LevelLines(), lines + 1);
    EXPECT_EQ(LastLevelLine(), "UserLevel = Adv");
    EXPECT_EQ(beta->count(), 3);
    EXPECT_EQ(beta->itemText(2), "Beta level 2");
    EXPECT_TRUE(stylusMode->isVisibleTo(stylusMode->parentWidget()));
    // The same level again: nothing is applied or logged.
    Pick(mode, 1);
    Form->SetUserLevel(1);
    EXPECT_EQ(LevelLines(), lines + 1);
    // The beta level follows its combo.
    Pick(beta, 2);
    EXPECT_EQ(Form->BetaFeatures(), 2);
    EXPECT_EQ(Model.Index(S::ComboBox_Beta_Level), 2);
    // A reference image asks for at least the advanced level: already there, nothing happens.
    Form->SetUserLevelAtLeastAdvanced();
    EXPECT_EQ(LevelLines(), lines + 1);
    Pick(mode, 0);
    Form->SetUserLevelAtLeastAdvanced();
    EXPECT_EQ(mode->currentIndex(), 1);
    EXPECT_EQ(Form->UserLevel(), 1);
}

TEST_F(UserLevel_, AnIndexTheComboDoesNotOfferChangesNothing) {
    QComboBox* mode = Form->ComboBox_User_Mode();
    Pick(mode, 2);
    const int lines = LevelLines();
    // A stored "Developer" index without the developer mode.
    Form->SelectUserModeIndex(3);
    EXPECT_EQ(mode->currentIndex(), 2);
    EXPECT_EQ(Form->UserLevel(), 2);
    EXPECT_EQ(LevelLines(), lines);
    // The beta row takes only what its combo offers (two levels below the developer level).
    EXPECT_THROW(Model.SetIndex(S::ComboBox_Beta_Level, 3), ESettingValue);
    Form->SetBetaFeatures(3);
    EXPECT_EQ(Form->ComboBox_Beta_Level()->currentIndex(), 0);
}

TEST_F(UserLevel_, LoweringFromTheDeveloperLevel) {
    Pick(Form->ComboBox_User_Mode(), 1);
    OpenDeveloperMode();
    ASSERT_EQ(Form->UserLevel(), 3);
    EXPECT_TRUE(Form->DebugTabVisible());
    const int debugTab = Form->ChromeTabs()->TabOfImageIndex(6);
    EXPECT_TRUE(Form->ChromeTabs()->isTabVisible(debugTab));
    EXPECT_GT(Form->ChromeTabs()->tabRect(debugTab).width(), 0) << "the strip makes room for it";
    EXPECT_TRUE(Log.InDebugMode);
    Pick(Form->ComboBox_Beta_Level(), 3);
    EXPECT_EQ(Form->BetaFeatures(), 3);
    Model.SetBool(S::CheckBox_Debug_Skeleton, true);
    Model.SetBool(S::CheckBox_Debug_Link, true);
    int skeletonRuns = 0;
    Model.OnChange(S::CheckBox_Debug_Skeleton, [&](TSettingId) { ++skeletonRuns; });

    Pick(Form->ComboBox_User_Mode(), 1); // the combo still showed "Normal": the user picks "Advanced"
    EXPECT_EQ(Form->UserLevel(), 1);
    EXPECT_FALSE(Form->DebugTabVisible());
    EXPECT_FALSE(Log.InDebugMode);
    EXPECT_FALSE(Model.Bool(S::CheckBox_Debug_Skeleton));
    EXPECT_FALSE(Model.Bool(S::CheckBox_Debug_Link));
    EXPECT_EQ(skeletonRuns, 1);
    // The beta level falls to the highest the new level offers.
    EXPECT_EQ(Form->BetaFeatures(), 2);
    EXPECT_EQ(Form->ComboBox_Beta_Level()->count(), 3);
    EXPECT_EQ(Form->ComboBox_Beta_Level()->currentIndex(), 2);
    Pick(Form->ComboBox_User_Mode(), 0);
    EXPECT_EQ(Form->BetaFeatures(), 1);
}

TEST_F(UserLevel_, TheDeveloperModeOpensOnlyWithTheCodeInTheBrushTiltCombo) {
    const struct {
        const char* Answer; // nullptr: cancelled
        bool Opens;
    } cases[] = {{"qzv", true}, {"QZV", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases) {
        Form = std::make_unique<TFormSettings>(&Model);
        ASSERT_TRUE(Form->Init());
        Form->show();
        Pick(Form->ComboBox_User_Mode(), 1);
        Prompter_.Clear();
        if (c.Answer)
            Prompter_.PushText(c.Answer);
        else
            Prompter_.PushCancel();
        QComboBox* tilt = Form->ComboBoxEx_BrushTiltControl();
        QTest::keyClicks(tilt, "~");
        Spin(10);
        ASSERT_EQ(Prompter_.Records().size(), 1u) << (c.Answer ? c.Answer : "cancel");
        EXPECT_EQ(Prompter_.Records()[0].Caption, "?");
        EXPECT_EQ(Prompter_.Records()[0].Text, "?");
        EXPECT_EQ(tilt->currentIndex(), 0) << "the key is not a search in the combo";
        EXPECT_EQ(Form->DevModeEnabled(), c.Opens);
        EXPECT_EQ(Form->UserLevel(), c.Opens ? 3 : 1);
        QComboBox* mode = Form->ComboBox_User_Mode();
        EXPECT_EQ(mode->count(), c.Opens ? 4 : 3);
        if (c.Opens) {
            EXPECT_EQ(mode->itemText(3), "Developer");
        }
        // The combo keeps showing the level before.
        EXPECT_EQ(mode->currentIndex(), 1);
    }
    // "~" anywhere else asks nothing.
    Prompter_.Clear();
    for (QWidget* w : {static_cast<QWidget*>(Form->ComboBox_User_Mode()), Form->InputControl("ComboBox_StylusMode")})
        QTest::keyClicks(w, "~");
    EXPECT_TRUE(Prompter_.Records().empty());
}

TEST_F(UserLevel_, TheBrushTiltSourceAndResponseReachTheStylus) {
    TInputManager input;
    InputManager = &input;
    TStylusHandler& pen = *input.Stylus;
    QComboBox* tilt = Form->ComboBoxEx_BrushTiltControl();
    QWidget* barrel = Form->InputControl("CheckBox_BarrelButton_AdjustBrushTilt");
    ASSERT_NE(barrel, nullptr);
    const struct {
        int Index;
        bool IgnoresPen, Barrel;
    } sources[] = {{tcMouseOnly, true, true}, {tcJoystick, true, false}, {tcStylus, false, false}};
    for (const auto& c : sources) {
        Pick(tilt, c.Index);
        EXPECT_EQ(Form->BrushTiltControl(), c.Index);
        EXPECT_EQ(Form->PCInput_BrushTilt()->currentIndex(), c.Index);
        EXPECT_EQ(pen.ForceIgnoreOrientation(), c.IgnoresPen) << c.Index;
        EXPECT_EQ(barrel->isVisibleTo(barrel->parentWidget()), c.Barrel) << c.Index;
    }
    // One phone: the brush taking it releases the paper, and the other way round.
    Model.SetIndex(S::ComboBoxEx_SurfaceTiltMode, 3);
    Pick(tilt, tcSmartDevice);
    EXPECT_EQ(Model.Index(S::ComboBoxEx_SurfaceTiltMode), 0);
    Model.SetIndex(S::ComboBoxEx_SurfaceTiltMode, 3);
    EXPECT_EQ(tilt->currentIndex(), tcStylus);

    // The phone's dialog sets the target: paper (1) or brush (2) takes the phone and releases the
    // other; 0 changes nothing.
    Form->SetRemoteSensorTiltTarget(2);
    EXPECT_EQ(tilt->currentIndex(), tcSmartDevice);
    EXPECT_EQ(Model.Index(S::ComboBoxEx_SurfaceTiltMode), 0);
    Form->SetRemoteSensorTiltTarget(0);
    EXPECT_EQ(tilt->currentIndex(), tcSmartDevice);
    EXPECT_EQ(Model.Index(S::ComboBoxEx_SurfaceTiltMode), 0);
    Form->SetRemoteSensorTiltTarget(1);
    EXPECT_EQ(tilt->currentIndex(), tcStylus);
    EXPECT_EQ(Model.Index(S::ComboBoxEx_SurfaceTiltMode), 3);
    // "Setup" asks for the dialog with the two sources that are the phone.
    Pick(tilt, tcSmartDevice);
    std::vector<std::pair<bool, bool>> asked;
    Form->Host.ShowSmartDeviceTiltDialog = [&](bool brush, bool surface) { asked.push_back({brush, surface}); };
    auto* setup = qobject_cast<QAbstractButton*>(Form->InputControl("Button_SmartDevice"));
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(setup->isEnabled());
    setup->click();
    EXPECT_EQ(asked, (std::vector<std::pair<bool, bool>>{{true, false}}));
    Form->Host.ShowSmartDeviceTiltDialog = nullptr;
    Pick(tilt, tcStylus);

    // The response curve through the two spin edits: amplify 0/5/10 -> 0/1/10, stabilise -> 1/0.5/0.05.
    const struct {
        int Value;
        float Exaggerate, Lerp;
    } steps[] = {{10, 10.0f, 0.05f}, {0, 0.0f, 1.0f}, {5, 1.0f, 0.5f}, {8, 6.4f, 0.23f}};
    for (const auto& c : steps) {
        Model.SetInt(S::BarSpinEdit_BrushTilt_Amplify, c.Value);
        Model.SetInt(S::BarSpinEdit_BrushTilt_Stablize, c.Value);
        EXPECT_NEAR(pen.FTiltExaggerate, c.Exaggerate, 1e-5f) << c.Value;
        EXPECT_NEAR(pen.FilteredTiltLerp, c.Lerp, 1e-5f) << c.Value;
    }
    EXPECT_FLOAT_EQ(MapThreePoint(0, 1, 10, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(MapThreePoint(0, 1, 10, 0.75f), 5.5f);
    InputManager = nullptr;
}

// The application page at the advanced level with the stylus tab, and at the developer level:
// build/artifacts/user-levels-window.png and user-levels-window-dev.png.
TEST_F(UserLevel_, Screenshots) {
    Form->HotkeyToggleForm(mtAppMenu);
    Form->resize(265, 700); // the panel's width on a first run
    Pick(Form->ComboBox_User_Mode(), 1);
    Spin(50);
    const QString dir = QCoreApplication::applicationDirPath() + "/../artifacts/";
    EXPECT_TRUE(Form->grab().save(dir + "user-levels-window.png"));
    QWidget* amplify = Form->InputControl("BarSpinEdit_BrushTilt_Amplify");
    ASSERT_NE(amplify, nullptr);
    EXPECT_TRUE(amplify->isVisible());
    EXPECT_GE(amplify->height(), 30);
    QScrollArea* box = Form->ScrollBox_AppMenu();
    EXPECT_LE(box->widget()->minimumSizeHint().width(), box->viewport()->width()) << "nothing clipped";
    OpenDeveloperMode();
    Pick(Form->ComboBox_Beta_Level(), 3);
    Spin(50);
    EXPECT_TRUE(Form->grab().save(dir + "user-levels-window-dev.png"));
}

// ---- two runs ------------------------------------------------------------------------------------------

struct TRun {
    TSettingsModel Model;
    std::shared_ptr<void> Storages;
    std::unique_ptr<TFormSettings> Form;
    TRun(const fs::path& Folder, bool FirstRun) {
        Form = std::make_unique<TFormSettings>(&Model);
        Form->SettingsFileExistedAtStart = !FirstRun;
        Storages = BindSettingsWindowStorages(*Form, Model, Folder);
        EXPECT_TRUE(Form->Init());
    }
    ~TRun() {
        Form.reset(); // saves
        Storages.reset();
    }
};

TEST_F(UserLevel_, UserModeBetaLevelAndTheStylusTabComeBackButNotTheDeveloperMode) {
    const fs::path folder = fs::temp_directory_path() / "lw_user_level_runs";
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        TRun first(folder, true);
        first.Form->SelectUserModeIndex(2);
        first.Model.SetIndex(S::ComboBox_Beta_Level, 2);
        first.Form->SetBrushTiltControl(tcMouseOnly);
        first.Model.SetInt(S::BarSpinEdit_BrushTilt_Amplify, 7);
        first.Model.SetInt(S::BarSpinEdit_BrushTilt_Stablize, 3);
        first.Model.SetBool(S::SpdBtnStylusTiltAmplify, true);
        first.Model.SetBool(S::CheckBox_BarrelButton_AdjustBrushTilt, false);
        first.Model.SetIndex(S::ComboBox_StylusMode, 0);
        Prompter_.PushText("qzv");
        first.Form->FormKeyPress(first.Form->ComboBoxEx_BrushTiltControl(), "~");
        EXPECT_EQ(first.Form->UserLevel(), 3);
        EXPECT_EQ(first.Model.Index(S::ComboBox_Beta_Level), 2);
    }
    {
        TRun second(folder, false);
        EXPECT_FALSE(second.Form->DevModeEnabled());
        EXPECT_EQ(second.Form->ComboBox_User_Mode()->count(), 3);
        EXPECT_EQ(second.Form->ComboBox_User_Mode()->currentIndex(), 2);
        EXPECT_EQ(second.Form->UserLevel(), 2);
        EXPECT_EQ(second.Form->BetaFeatures(), 2);
        EXPECT_EQ(second.Form->ComboBox_Beta_Level()->currentIndex(), 2);
        EXPECT_EQ(second.Form->BrushTiltControl(), tcMouseOnly);
        EXPECT_EQ(second.Form->PCInput_BrushTilt()->currentIndex(), tcMouseOnly);
        EXPECT_EQ(second.Model.Int(S::BarSpinEdit_BrushTilt_Amplify), 7);
        EXPECT_EQ(second.Model.Int(S::BarSpinEdit_BrushTilt_Stablize), 3);
        EXPECT_TRUE(second.Model.Bool(S::SpdBtnStylusTiltAmplify));
        EXPECT_FALSE(second.Model.Bool(S::CheckBox_BarrelButton_AdjustBrushTilt));
        EXPECT_EQ(second.Model.Index(S::ComboBox_StylusMode), 0);
        // Beta level 3 is offered at the developer level alone.
        Prompter_.PushText("qzv");
        second.Form->FormKeyPress(second.Form->ComboBoxEx_BrushTiltControl(), "~");
        second.Model.SetIndex(S::ComboBox_Beta_Level, 3);
    }
    TRun third(folder, false);
    EXPECT_EQ(third.Form->UserLevel(), 2);
    EXPECT_EQ(third.Form->BetaFeatures(), 0) << "a stored level the combo does not offer is not restored";
    // The two questions for the code; the level not offered is skipped without a box.
    EXPECT_EQ(Prompter_.Records().size(), 2u);
    fs::remove_all(folder);
}

} // namespace
} // namespace lw
