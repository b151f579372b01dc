// The input group's surface, touch and controller tabs: the phone drives the brush or the paper and
// the smart-device dialog's target follows; "G-Sensor" without a sensor goes back to "Not Used"
// with the sensor's text; a game controller tilts the paper by the surface mode and the brush in
// the stick mode; the touch tab's controls reach the main window's touch handling; the one
// "Setup" button moves to the tab that shows the phone; screenshots of the four tabs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PanelFit.h"
#include "QtTestApp.h"
#include "TestSupport.h"
#include "uClock.h"
#include "uConsole.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uInput.h"
#include "uSettingDefs.h"
#include "uPenID.h"
#include "uProfileManager.h"
#include "uProfileSets.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uWin8API.h"

namespace lw {
namespace {

using S = TSettingsCtl;

void Spin(int Ms) {
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < Ms);
}

class InputTabs_ : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        SavedConsole = Console;
        Console = &Log;
        Form = std::make_unique<TFormSettings>(&Model);
        // The smart-device dialog, showing, as a target of its own.
        Form->Host.SmartDeviceDialogTarget = [this] { return DialogShowing ? DialogTarget : -1; };
        Form->Host.SetSmartDeviceDialogTarget = [this](int t) { DialogTarget = t; };
        ASSERT_TRUE(Form->Init());
        Form->resize(300, 800);
        Form->show();
        Spin(30);
    }
    void TearDown() override {
        Form.reset();
        Console = SavedConsole;
    }
    QComboBox* Surface() const { return qobject_cast<QComboBox*>(Form->InputControl("ComboBoxEx_SurfaceTiltMode")); }
    // As the user's pick (the bound combos take activations).
    static void Pick(QComboBox* Combo, int Index) {
        Combo->setCurrentIndex(Index);
        emit Combo->activated(Index);
    }
    void ShowTab(const char* Name) {
        QTabWidget* tabs = Form->PageControl_System_Input();
        tabs->setCurrentWidget(Form->InputControl(Name));
        Spin(5);
    }

    TManualClock Clock_;
    TScopedClock ClockScope{Clock_};
    TScriptedPrompter Prompter_;
    TScopedPrompter PrompterScope{Prompter_};
    TConsole Log;
    TConsole* SavedConsole = nullptr;
    TSettingsModel Model;
    std::unique_ptr<TFormSettings> Form;
    bool DialogShowing = true;
    int DialogTarget = 0;
};

// One phone: whichever source takes it releases the other, and the showing dialog's target moves
// with it (1 the paper, 2 the brush, 0 nothing); a dialog that does not show is left alone.
TEST_F(InputTabs_, TheSmartDeviceRuleMovesTheDialogsTarget) {
    QComboBox* brush = Form->ComboBoxEx_BrushTiltControl();
    ASSERT_NE(Surface(), nullptr);
    const struct {
        int Surface, Brush;   // what the user picks: -1 leaves the combo alone
        int WantSurface, WantBrush, WantTarget;
    } steps[] = {
        {3, -1, 3, tcStylus, 1},          // the paper takes the phone
        {-1, tcSmartDevice, 0, tcSmartDevice, 2}, // the brush takes it: paper "Not Used", target the brush
        {3, -1, 3, tcStylus, 1},          // and back
        {1, -1, 1, tcStylus, 0},          // a controller stick: the paper lets go
        {-1, tcSmartDevice, 1, tcSmartDevice, 2},
        {-1, tcMouseOnly, 1, tcMouseOnly, 0},
    };
    for (const auto& c : steps) {
        if (c.Surface >= 0) Pick(Surface(), c.Surface);
        if (c.Brush >= 0) brush->setCurrentIndex(c.Brush);
        EXPECT_EQ(Model.Index(S::ComboBoxEx_SurfaceTiltMode), c.WantSurface) << c.Surface << " " << c.Brush;
        EXPECT_EQ(brush->currentIndex(), c.WantBrush) << c.Surface << " " << c.Brush;
        EXPECT_EQ(Form->BrushTiltControl(), c.WantBrush);
        EXPECT_EQ(DialogTarget, c.WantTarget) << c.Surface << " " << c.Brush;
    }
    DialogShowing = false;
    brush->setCurrentIndex(tcSmartDevice);
    DialogTarget = 7;
    Pick(Surface(), 3);
    EXPECT_EQ(DialogTarget, 7);
    EXPECT_EQ(brush->currentIndex(), tcStylus);
}

// "G-Sensor": a sensor that starts keeps the mode; one that does not sets the combo back to
// "Not Used" and tells why. Both surface combos name the mode in their hint.
TEST_F(InputTabs_, AGravitySensorThatDoesNotStartSetsTheModeBack) {
    std::vector<bool> asked;
    bool starts = false;
    Form->Host.SetGSensorEnabled = [&](bool on) {
        asked.push_back(on);
        return on && starts;
    };
    Form->Host.GSensorErrorDetail = [] { return std::string("no accelerometer"); };
    Pick(Surface(), 5);
    EXPECT_EQ(Model.Index(S::ComboBoxEx_SurfaceTiltMode), 0);
    ASSERT_EQ(Prompter_.Records().size(), 1u);
    EXPECT_NE(Prompter_.Records()[0].Text.find("Unable to set G-Sensor active"), std::string::npos);
    EXPECT_NE(Prompter_.Records()[0].Text.find("no accelerometer"), std::string::npos);
    EXPECT_EQ(Surface()->toolTip(), "Disabled");
    EXPECT_EQ(asked, (std::vector<bool>{true}));

    Prompter_.Clear();
    starts = true;
    Pick(Surface(), 5);
    EXPECT_EQ(Model.Index(S::ComboBoxEx_SurfaceTiltMode), 5);
    EXPECT_TRUE(Prompter_.Records().empty());
    EXPECT_EQ(Surface()->toolTip(), "G-Sensor");
    Pick(Surface(), 4);
    EXPECT_FALSE(asked.back());
    EXPECT_EQ(Surface()->toolTip(), "Droidmote (Android App)");
}

// A controller's reading: the paper tilts by the surface mode, (X, -Y), (U, -R) or (V, -U), never
// while the thumbnail is dragged; the brush takes Y and X at 0.75 only in the stick mode and not
// while the main window waits for a dialog; readings that are not finite change nothing.
TEST_F(InputTabs_, AGameControllerTiltsThePaperAndTheBrushByTheirModes) {
    std::vector<std::pair<float, float>> paper;
    std::vector<std::vector<float>> brush;
    bool dragging = false, paused = false;
    Form->Host.SetSurfaceGravity = [&](float x, float y) { paper.push_back({x, y}); };
    Form->Host.TiltThumbnailDragging = [&] { return dragging; };
    Form->Host.PausedForDialog = [&] { return paused; };
    Form->Host.FeedTiltDataToBrush = [&](float x, float y, float z, float scale) { brush.push_back({x, y, z, scale}); };
    // X, Y, Z, R, U, V
    const float in[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    const auto feed = [&] { Form->OnJoystickInput(in[0], in[1], in[2], in[3], in[4], in[5], 0); };
    const struct {
        int Mode;
        std::optional<std::pair<float, float>> Paper;
    } modes[] = {{0, std::nullopt}, {1, {{0.1f, -0.2f}}}, {2, {{0.5f, -0.4f}}}, {3, std::nullopt},
                 {4, {{0.6f, -0.5f}}}};
    for (const auto& c : modes) {
        Model.SetIndex(S::ComboBoxEx_SurfaceTiltMode, c.Mode);
        paper.clear();
        feed();
        if (c.Paper) {
            ASSERT_EQ(paper.size(), 1u) << c.Mode;
            EXPECT_FLOAT_EQ(paper[0].first, c.Paper->first);
            EXPECT_FLOAT_EQ(paper[0].second, c.Paper->second);
        } else {
            EXPECT_TRUE(paper.empty()) << c.Mode;
        }
        dragging = true;
        paper.clear();
        feed();
        EXPECT_TRUE(paper.empty()) << c.Mode;
        dragging = false;
    }
    EXPECT_TRUE(brush.empty()); // the brush's tilt comes from the pen

    for (int source : {tcStylus, tcSmartDevice, tcMouseOnly, tcJoystick}) {
        Form->SetBrushTiltControl(static_cast<TBrushTiltControl>(source));
        brush.clear();
        feed();
        if (source != tcJoystick) {
            EXPECT_TRUE(brush.empty()) << source;
            continue;
        }
        ASSERT_EQ(brush.size(), 1u);
        EXPECT_EQ(brush[0], (std::vector<float>{0.2f * 0.75f, 0.1f * 0.75f, 0.0f, 90.0f}));
    }
    paused = true;
    brush.clear();
    feed();
    EXPECT_TRUE(brush.empty());
    paused = false;

    Model.SetIndex(S::ComboBoxEx_SurfaceTiltMode, 1);
    paper.clear();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Form->OnJoystickInput(nan, 0, 0, 0, 0, 0, 0);
    Form->OnJoystickInput(0, inf, 0, 0, 0, 0, 0);
    Form->OnJoystickInput(0, 0, 0, 0, -inf, 0, 0);
    EXPECT_TRUE(paper.empty());
    EXPECT_TRUE(brush.empty());
}

// The touch tab: one finger paints or pans, two fingers rotate, the modifier button; each reaches
// the main window when changed and the rows keep it. The tab shows with multi-touch hardware or at
// the developer level, the modifier's panel only at the developer level.
TEST_F(InputTabs_, TheTouchTabReachesTheTouchHandlingAndShowsWithTouchHardware) {
    std::vector<bool> oneFinger, rotate, modifier;
    Form->Host.SetOneFingerTouchMode = [&](bool v) { oneFinger.push_back(v); };
    Form->Host.SetMTRotationEnabled = [&](bool v) { rotate.push_back(v); };
    Form->Host.SetTouchModifierEnabled = [&](bool v) { modifier.push_back(v); };
    auto* paints = qobject_cast<QRadioButton*>(Form->InputControl("RadioButton_OneFinger_Paint"));
    auto* pans = qobject_cast<QRadioButton*>(Form->InputControl("RadioButton_OneFinger_Pan"));
    auto* rot = qobject_cast<QCheckBox*>(Form->InputControl("CheckBox_Multitouch_Rotate"));
    auto* mod = qobject_cast<QCheckBox*>(Form->InputControl("scGPSwitch_TouchModifier"));
    ASSERT_TRUE(paints && pans && rot && mod);
    EXPECT_TRUE(pans->isChecked());
    paints->click();
    pans->click();
    EXPECT_EQ(oneFinger, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Model.Bool(S::RadioButton_OneFinger_Paint));
    EXPECT_TRUE(Model.Bool(S::RadioButton_OneFinger_Pan));
    Model.SetBool(S::RadioButton_OneFinger_Paint, true); // a restore
    EXPECT_TRUE(paints->isChecked());
    EXPECT_EQ(oneFinger.back(), true);
    rot->click();
    mod->click();
    EXPECT_EQ(rotate, (std::vector<bool>{false}));
    EXPECT_EQ(modifier, (std::vector<bool>{true}));
    EXPECT_FALSE(Model.Bool(S::CheckBox_Multitouch_Rotate));
    EXPECT_TRUE(Model.Bool(S::scGPSwitch_TouchModifier));

    QTabWidget* tabs = Form->PageControl_System_Input();
    const int touch = tabs->indexOf(Form->InputControl("TabSheet_Input_Touch"));
    ASSERT_GE(touch, 0);
    EXPECT_FALSE(tabs->isTabVisible(touch)); // no touch screen here
    bool touchScreen = true;
    Form->Host.MultiTouchSupported = [&] { return touchScreen; };
    Form->UpdateTouchTabVisibility();
    EXPECT_TRUE(tabs->isTabVisible(touch));
    touchScreen = false;
    Form->SetUserLevel(3);
    EXPECT_TRUE(tabs->isTabVisible(touch));
    QWidget* panel = Form->InputControl("Panel_TouchModifier");
    EXPECT_TRUE(panel->isVisibleTo(panel->parentWidget()));
    Form->SetUserLevel(1);
    EXPECT_FALSE(tabs->isTabVisible(touch));
    EXPECT_FALSE(panel->isVisibleTo(panel->parentWidget()));
}

// The one "Setup" button sits where the phone is the tilt source of the tab shown; the dial's
// button toggles its box, and a dial that failed takes its panel away.
TEST_F(InputTabs_, TheSetupButtonFollowsTheTabAndTheDialPanelGoes) {
    auto* setup = qobject_cast<QAbstractButton*>(Form->InputControl("Button_SmartDevice"));
    ASSERT_NE(setup, nullptr);
    Pick(Surface(), 3);
    ShowTab("TabSheet_Surface_Tilt");
    EXPECT_EQ(setup->parentWidget()->objectName(), "GridPanel_Surface_Tilt");
    EXPECT_TRUE(setup->isVisibleTo(Form->InputControl("TabSheet_Surface_Tilt")));
    Pick(Surface(), 2);
    EXPECT_FALSE(setup->isVisibleTo(Form->InputControl("TabSheet_Surface_Tilt")));
    ShowTab("TabSheet_Input_Stylus");
    Form->ComboBoxEx_BrushTiltControl()->setCurrentIndex(tcSmartDevice);
    EXPECT_EQ(setup->parentWidget()->objectName(), "TabSheet_BrushTilt_SmartDevice");
    EXPECT_TRUE(setup->isVisibleTo(setup->parentWidget()));

    auto* dial = qobject_cast<QCheckBox*>(Form->InputControl("CheckBox_Dial_Enabled"));
    auto* dialButton = qobject_cast<QAbstractButton*>(Form->InputControl("SpdBtn_Dial"));
    ASSERT_TRUE(dial && dialButton);
    EXPECT_TRUE(dial->isChecked());
    dialButton->click();
    EXPECT_FALSE(Model.Bool(S::CheckBox_Dial_Enabled));
    QWidget* panel = Form->InputControl("Panel_Dial");
    EXPECT_TRUE(panel->isVisibleTo(panel->parentWidget()));
    Form->HideDialPanel();
    EXPECT_FALSE(panel->isVisibleTo(panel->parentWidget()));
}

// The stylus interface pair shows the choice in force: a refused switch to the vendor's library
// leaves "Windows Ink"; the label's double click toggles sub-pixel input only while Windows Ink is
// ticked; a failed vendor library forces Windows Ink, locks both controls and says so once.
TEST_F(InputTabs_, TheStylusInterfacePairShowsTheChoiceInForce) {
    TInputManager input;
    InputManager = &input;
    TStylusHandler& pen = *input.Stylus;
    std::vector<std::string> notes;
    Form->Host.ShowNotification = [&](const std::string& title, const std::string&) { notes.push_back(title); };
    auto* api = qobject_cast<QComboBox*>(Form->InputControl("ComboBox_StylusAPI"));
    auto* box = qobject_cast<QCheckBox*>(Form->InputControl("CheckBox_Windows_Ink"));
    auto* label = Form->InputControl("Label_StylusAPI");
    ASSERT_TRUE(api && box && label);
    // The system settings refuse the vendor's library, as they do here, and tick the box again.
    const int refuse = Model.OnChange(S::CheckBox_Windows_Ink, [this](TSettingId) {
        if (!Model.Bool(S::CheckBox_Windows_Ink)) Model.SetBool(S::CheckBox_Windows_Ink, true);
    });
    Pick(api, 1);
    EXPECT_TRUE(box->isChecked());
    Pick(api, 0);
    Spin(10);
    EXPECT_EQ(api->currentIndex(), 1);
    EXPECT_TRUE(box->isChecked());
    // The system's pen input under this system's name for it, and why there is no other choice.
    const std::string why = PlatformFacilityUnavailable(TPlatformFacility::pfVendorPenAPI);
    const std::string systemInput = why.empty() ? "Windows Ink" : SystemPenInputName();
    EXPECT_EQ(api->toolTip().toStdString(), "Currently using: " + systemInput + (why.empty() ? "" : "\n" + why));
    EXPECT_TRUE(notes.empty()); // nothing switched
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_TRUE(pen.IsUsingSubPixelAccuracy());
    EXPECT_TRUE(label->property("SubPixel").toBool());
    Model.Unsubscribe(refuse);

    // Accepted: the vendor's library, sub-pixel input off, and the double click does nothing.
    box->click();
    Spin(10);
    EXPECT_EQ(api->currentIndex(), 0);
    EXPECT_FALSE(pen.IsUsingSubPixelAccuracy());
    EXPECT_EQ(api->toolTip().toStdString(), "Currently using: Wintab" + (why.empty() ? "" : "\n" + why));
    EXPECT_EQ(notes, (std::vector<std::string>{"Lumiwash: Wintab32.dll switching"}));
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_FALSE(pen.IsUsingSubPixelAccuracy());
    EXPECT_FALSE(label->property("SubPixel").toBool());

    notes.clear();
    pen.FailedCallingVendorDLL = true;
    Model.SetBool(TSystemSettingsCtl::CheckBox_UseOSStylusAPI, true);
    const std::function<void()> tries[] = {[&] { Pick(api, 1); },
                                           [&] { Model.SetIndex(S::ComboBox_StylusAPI, 0); },
                                           [&] { Model.SetBool(S::CheckBox_Windows_Ink, false); }};
    for (const auto& attempt : tries) {
        attempt();
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(Model.Enabled(S::CheckBox_Windows_Ink));
        EXPECT_FALSE(Model.Enabled(S::ComboBox_StylusAPI));
        EXPECT_EQ(Model.Index(S::ComboBox_StylusAPI), 1);
    }
    Spin(10);
    EXPECT_EQ(notes, (std::vector<std::string>{"Lumiwash: Stylus Error"}));
    InputManager = nullptr;
}

// A restore sets the rows silently; the window's after-restore steps then bring them to the gravity
// sensor, the mouse, the stylus interface and the tab's setup button.
TEST_F(InputTabs_, TheAfterRestoreStepsApplyTheRestoredInputRows) {
    std::vector<bool> sensor, screenSpace;
    Form->Host.SetGSensorEnabled = [&](bool on) {
        sensor.push_back(on);
        return true;
    };
    Form->Host.SetMouseControlMode = [&](bool on) { screenSpace.push_back(on); };
    ShowTab("TabSheet_Surface_Tilt");
    Model.SetValueSilently(S::ComboBoxEx_SurfaceTiltMode, 3);
    Model.SetValueSilently(S::ComboBoxEx_MouseMode, 1);
    Model.SetValueSilently(S::ComboBox_StylusAPI, 1);
    ASSERT_FALSE(Model.Bool(S::CheckBox_Windows_Ink));
    sensor.clear();
    std::vector<std::string> ran;
    for (auto& [name, run] : Form->WindowHandlers())
        for (const char* step : {"ComboBoxEx_MouseModeChange", "ApplySurfaceTiltMode",
                                 "PageControl_System_InputChange", "ComboBox_StylusAPIChange"})
            if (name == step) {
                run();
                ran.push_back(name);
            }
    EXPECT_EQ(ran.size(), 4u);
    EXPECT_EQ(screenSpace, (std::vector<bool>{false}));
    ASSERT_FALSE(sensor.empty());
    EXPECT_FALSE(sensor.back());
    EXPECT_EQ(DialogTarget, 1);
    EXPECT_EQ(Surface()->toolTip(), "Smart Device");
    EXPECT_FALSE(Form->InputControl("Button_SmartDevice")->isHidden());
    EXPECT_TRUE(Model.Bool(S::CheckBox_Windows_Ink));
}

// Once the input objects exist, a new pen identity is named on the console (green); ids that are
// no identity, or the current one again, say nothing.
TEST_F(InputTabs_, ANewPenIdentityIsNamedOnTheConsole) {
    TInputManager input;
    InputManager = &input;
    Form->DoAfterInputManagerCreated();
    TWacomPenID& pen = input.Stylus->WacomPenID;
    for (uint64_t id : {uint64_t(0x8A1B2C3D4Eull), uint64_t(0x8A1B2C3D4Eull), uint64_t(1),
                        std::numeric_limits<uint64_t>::max(), uint64_t(0x2)})
        pen.SetPenID(id);
    std::vector<std::string> said;
    for (const TConsoleLine& l : Log.Lines())
        if (l.Text.find("PenID") != std::string::npos) {
            said.push_back(l.Text);
            EXPECT_EQ(l.Color, ConsoleColor(2));
        }
    EXPECT_EQ(said, (std::vector<std::string>{"On PenID change $8a1b2c3d4e", "On PenID change $2"}));
    InputManager = nullptr;
}

// Clearing the pen profiles empties the pen list (multi-pen mode ends) and deletes only the colour
// and brush presets named for pens; a box says so and the cursor is back.
TEST_F(InputTabs_, ClearingThePenProfilesLeavesTheOtherPresets) {
    struct TValues : TProfileStorage {
        std::vector<std::pair<std::string, std::string>> SaveValues() const override { return {{"Size", "1"}}; }
        void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>&) override {}
    } values;
    const std::filesystem::path root = test::TempHome() / "clear-pen-profiles";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Config");
    std::filesystem::create_directories(root / "Default");
    TProfileManager pens("FrPenID");
    pens.AskForDefaultOnLoadingEmptySet = false;
    pens.Init("PenID", root / "Config", root / "Default", "", false);
    pens.InitialRestoreProfiles(&values, nullptr, false, false);
    TProfileSets sets(Model);
    sets.Init(root / "Config", root / "Default");
    ProfileSets = &sets;
    PenIDSwitcher.Init(&pens);
    for (const char* pen : {"1A2B", "3C4D"}) pens.AddDefaultProfile(pen);
    PenIDSwitcher.MultiPenMode = true;
    for (TProfileManager* m : {&sets.Colors(), &sets.Brush()})
        for (const char* name : {"[ID] Pen 1", "Warm", "[ID] Pen 2"}) ASSERT_TRUE(m->AddProfile(name, true)) << name;
    Prompter_.Clear();

    Form->ClearPenIDProfiles();
    EXPECT_EQ(pens.ProfileCount(), 0);
    EXPECT_FALSE(PenIDSwitcher.MultiPenMode);
    for (TProfileManager* m : {&sets.Colors(), &sets.Brush()}) {
        EXPECT_EQ(m->FindProfileWithPrefix("[ID]"), -1);
        EXPECT_NE(m->FindProfile("Warm"), -1);
    }
    ASSERT_EQ(Prompter_.Records().size(), 1u);
    EXPECT_EQ(Prompter_.Records()[0].Text, "All Pen ID profiles are cleared.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The list on disk is empty too.
    TProfileManager again("FrPenID");
    again.AskForDefaultOnLoadingEmptySet = false;
    again.Init("PenID", root / "Config", root / "Default", "", false);
    again.InitialRestoreProfiles(&values, nullptr, false, false);
    EXPECT_EQ(again.ProfileCount(), 0);
    PenIDSwitcher = TPenIDSwitcher{};
    ProfileSets = nullptr;
}

// build/artifacts/input-tabs.png: the four tabs side by side (QT_SCALE_FACTOR=2 gives -2x.png,
// LW_TEST_LANGUAGE=de gives -de.png).
TEST_F(InputTabs_, Screenshots) {
    const char* language = std::getenv("LW_TEST_LANGUAGE");
    if (language) {
        test::UseInterfaceLanguage(language);
        Form = std::make_unique<TFormSettings>(&Model);
        ASSERT_TRUE(Form->Init());
        Form->show();
    }
    Form->SetUserLevel(3);
    Form->HotkeyToggleForm(mtAppMenu);
    Form->resize(265, 700);
    TExPanel* group = Form->InputGroup();
    group->SetRolledUp(false);
    Form->ComboBoxEx_BrushTiltControl()->setCurrentIndex(tcMouseOnly);
    Pick(Surface(), 3);
    Spin(50);
    std::vector<QPixmap> shots;
    for (const char* tab : {"TabSheet_Input_Stylus", "TabSheet_Surface_Tilt", "TabSheet_Input_Touch",
                            "TabSheet_Input_Controller"}) {
        ShowTab(tab);
        Spin(30);
        shots.push_back(group->grab());
    }
    const QImage all = test::SideBySide(shots);
    std::string name = "input-tabs";
    if (language) name += std::string("-") + language;
    if (qgetenv("QT_SCALE_FACTOR") == "2") name += "-2x";
    EXPECT_TRUE(all.save(QString::fromStdString((test::Artifacts() / (name + ".png")).string())));
    if (language) test::UseInterfaceLanguage("en_US");
}

} // namespace
} // namespace lw
