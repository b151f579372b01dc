// The shortcut dialog over the real main window and settings window: the controller tab's
// "Shortcuts" shows it, a row set there runs its command when the mouse's back button is pressed on
// the canvas and is back after a restart (from "Shortcuts.cfg"); the commands reach the brush (eraser
// override, the pen's eraser end); rows follow the setup (lime while held, disabled look); every row
// and box has a name for screen readers; and the pages as a user sees them, in English and German:
// build/artifacts/shortcuts_controller*.png and shortcuts_mouse*.png ("-x2" at twice the scale).
#include "ModalHelpers.h"
#include "PanelFit.h"
#include "SettingsWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <SDL.h>

#include "uBrushHead.h"
#include "uCommon.h"
#include "uDialogShortcut.h"
#include "uDialogShortcutBinding.h"
#include "uExPanel.h"
#include "uIniFile.h"
#include "uInput.h"
#include "uInputRecords.h"
#include "uMainWindowHUD.h"
#include "uPointerToStroke.h"
#include "uSettingDefs.h"
#include "uShortcuts.h"
#include "uTranslate.h"
#include "uWin8API.h"

namespace lw {
namespace {

class ShortcutDialogApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Config = test::TempHome() / "shortcut-dialog" / info->name();
        fs::remove_all(Config);
        fs::create_directories(Config);
        SavedConfigPath = GlobalPaths.INIFileCustomPath;
        GlobalPaths.INIFileCustomPath = Config.string() + "/";
        Make();
    }
    void TearDown() override {
        Binding.reset();
        Dialog.reset();
        GlobalPaths.INIFileCustomPath = SavedConfigPath;
        TSettingsWindowFixture::TearDown();
    }
    // The dialog as start-up makes it: bound, its file read.
    void Make() {
        Binding.reset();
        Dialog.reset();
        Dialog = std::make_unique<TDialogShortcut>(Logic());
        Binding = BindShortcutDialog(*Form, *Panel, Settings, *Dialog);
        Dialog->RestorePlacement();
    }
    TShortcutSetup& Logic() { return *Form->Logic().Shortcuts; }
    int BrushSize() { return Settings.Int(TBrushCtl::FrameSlider_Brush_Size); }
    void Pump() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    void BackButton() {
        Mouse(QEvent::MouseButtonPress, {300, 300}, Qt::BackButton, Qt::BackButton);
        Mouse(QEvent::MouseButtonRelease, {300, 300}, Qt::BackButton, Qt::NoButton);
        Frame();
    }

    fs::path Config;
    std::string SavedConfigPath;
    std::unique_ptr<TDialogShortcut> Dialog;
    std::shared_ptr<void> Binding;
};

TEST_F(ShortcutDialogApp, ShortcutsButtonBindsBackToBrushSizeAndTheBindingSurvivesARestart) {
    auto* button = Panel->findChild<QPushButton*>("Button_ShortcutSetup");
    ASSERT_NE(button, nullptr);
    // The input group shows its tab bar: the controller tab beside the stylus tab.
    QTabWidget* input = Panel->PageControl_System_Input();
    EXPECT_FALSE(input->tabBarAutoHide());
    bool controllerTab = false;
    for (int i = 0; i < input->count(); ++i)
        controllerTab = controllerTab || input->widget(i)->objectName() == "TabSheet_Input_Controller";
    EXPECT_TRUE(controllerTab);
    bool seen = false;
    test::WhenModal([&](QWidget* modal) {
        auto* d = qobject_cast<TDialogShortcut*>(modal);
        ASSERT_EQ(d, Dialog.get());
        seen = true;
        d->Pages()->setCurrentWidget(d->Page("TabSheet_Mouse"));
        QComboBox* back = d->Frame("FrSCBack")->List();
        ASSERT_EQ(back->count(), kShortcutAssigmentCount);
        EXPECT_EQ(back->currentText(), "Undo");
        back->setCurrentIndex(saBrushSizeInc);
        EXPECT_EQ(back->toolTip(), "Brush Size +");
        d->reject(); // Esc: the dialog closes all the same
    });
    button->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(Logic().Row("FrSCBack").AssignmentNew(), saBrushSizeInc);

    const int before = BrushSize();
    BackButton();
    EXPECT_EQ(BrushSize(), before + 1);
    // Closing wrote the file, unscrambled.
    const TIniFile ini(Config / "Shortcuts.cfg");
    EXPECT_EQ(ini.ReadString("DialogShortcut", "FrSCBack_AssignmentText", ""), "BrushSizeInc");

    // A restart: the dialog ends (writing its file), the logic starts at its defaults, then the
    // dialog is made and its file read.
    Dialog->move(123, 77);
    Dialog->resize(Dialog->width(), 700);
    Binding.reset();
    Dialog.reset();
    Logic().Row("FrSCBack").SetAssignmentNew(saUndo);
    Make();
    EXPECT_EQ(Dialog->pos(), QPoint(123, 77));
    EXPECT_EQ(Dialog->height(), 700);
    EXPECT_EQ(Logic().Row("FrSCBack").AssignmentNew(), saBrushSizeInc);
    BackButton();
    EXPECT_EQ(BrushSize(), before + 2);
}

TEST_F(ShortcutDialogApp, CommandsReachTheBrushAndThePenEraserEndKeepsErasing) {
    ASSERT_NE(BrushHead, nullptr);
    TShortcutSetup& s = Logic();
    // "Eraser (State)": the override while held, off at the release.
    s.SetChecked(scBarrlButtons, true);
    s.Row("FrSCPen_Button1").SetAssignmentNew(saEraseState);
    TTablet6DOF t{};
    t.FPressure = 0;
    Form->Logic().Stroke->OnStylusPacket(t, 2, false, false, false, 0);
    EXPECT_TRUE(BrushHead->Eraser.FEraserOverride);
    Form->Logic().Stroke->OnStylusPacket(t, 0, false, false, false, 0);
    EXPECT_FALSE(BrushHead->Eraser.FEraserOverride);
    // Side buttons on, the eraser row unassigned: the eraser end still sets the tip mode.
    Form->Logic().Stroke->OnStylusPacket(t, 0, false, true, false, 0);
    EXPECT_TRUE(BrushHead->Eraser.FStylusTipMode);
    Form->Logic().Stroke->OnStylusPacket(t, 0, false, false, false, 0);
    // Assigned, the eraser end runs its row instead.
    s.Row("FrSCPen_Eraser").SetAssignmentNew(saBrushSizeDec);
    const int before = BrushSize();
    Form->Logic().Stroke->OnStylusPacket(t, 0, false, true, false, 0);
    EXPECT_FALSE(BrushHead->Eraser.FStylusTipMode);
    EXPECT_EQ(BrushSize(), before - 1);
    // An action: "Flip Horizontally" runs the window's action.
    auto* flip = Form->findChild<QAction*>("ActionFlipH");
    ASSERT_NE(flip, nullptr);
    int flips = 0;
    QObject::connect(flip, &QAction::triggered, [&] { ++flips; });
    s.OnJoyPressDownEvent(saFlipH, true);
    EXPECT_EQ(flips, 1);
    // A held zoom button is the cursor manager's zoom state.
    s.OnJoyPressDownEvent(saZoom, true);
    EXPECT_TRUE(Form->Logic().CursorManager->ZoomState());
    s.ClearKeyPressed();
    EXPECT_FALSE(Form->Logic().CursorManager->ZoomState());
}

TEST_F(ShortcutDialogApp, RowsShowTheSetupAndEveryControlHasAName) {
    Dialog->show();
    Pump();
    TShortcutSetup& s = Logic();
    TFrShortcut* b1 = Dialog->Frame("FrSCJoyButton1");
    ASSERT_NE(b1, nullptr);
    EXPECT_FALSE(b1->isEnabled()); // no controller on
    s.SetJoystickEnabled(true);
    s.SetChecked(scButtons, true);
    EXPECT_TRUE(b1->isEnabled());
    EXPECT_TRUE(Dialog->findChild<QCheckBox*>("CheckBox_buttons")->isChecked());
    s.OnJoystickButtonEvent(JoyButtonSet({0}));
    EXPECT_EQ(b1->CaptionBox()->palette().color(QPalette::Window), QColor(0, 255, 0));
    s.OnJoystickButtonEvent(0);
    EXPECT_NE(b1->CaptionBox()->palette().color(QPalette::Window), QColor(0, 255, 0));
    s.OnJoystickPOV(90);
    EXPECT_EQ(Dialog->findChild<QLabel*>("Label_POV")->text(), "(POV: 90)");
    // "Clear" as the user clicks it.
    s.Row("FrSCJoyButton5").SetAssignmentNew(saDry);
    Dialog->findChild<QPushButton*>("Button_Clear")->click();
    EXPECT_EQ(Dialog->Frame("FrSCJoyButton5")->List()->currentIndex(), saNone);
    // A box clicked reaches the setup; the MMB menu follows it.
    Dialog->findChild<QCheckBox*>("CheckBox_MMB_Menu")->click();
    EXPECT_FALSE(s.Checked(scMMBMenu));
    EXPECT_FALSE(Form->Logic().HUD->MMBMenu.Enabled());
    Dialog->findChild<QCheckBox*>("CheckBox_MMB_Menu")->click();
    EXPECT_TRUE(Form->Logic().HUD->MMBMenu.Enabled());

    for (const auto& r : s.Rows()) {
        TFrShortcut* f = Dialog->Frame(r->Name);
        ASSERT_NE(f, nullptr) << r->Name;
        EXPECT_FALSE(f->List()->accessibleName().isEmpty()) << r->Name;
    }
    for (QCheckBox* c : Dialog->findChildren<QCheckBox*>())
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
    // The volume pop-up's box: offered only where the program can hide the pop-up, else it says why.
    auto* osd = Dialog->findChild<QCheckBox*>("CheckBox_HideVolumeOSD");
    ASSERT_NE(osd, nullptr);
    const std::string why = PlatformFacilityUnavailable(TPlatformFacility::pfVolumePopup);
    EXPECT_EQ(osd->isEnabled(), why.empty());
    if (!why.empty()) {
        EXPECT_EQ(osd->toolTip().toStdString(), why);
        EXPECT_EQ(osd->accessibleDescription().toStdString(), why);
    }
    for (QComboBox* c : Dialog->findChildren<QComboBox*>())
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
}

// A controller through the program's own path: an SDL virtual pad read by the input manager's
// joystick handler, relayed to the dialog's rows (build/artifacts/shortcuts-controller-pad.png).
TEST_F(ShortcutDialogApp, VirtualPadDrivesTheControllerRows) {
    ASSERT_EQ(StartSDLJoysticks(), "");
    InputManager = Input.get();
    Make(); // bound with the input manager there
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.naxes = 6;
    d.nbuttons = 16;
    d.nhats = 1;
    d.name = "Virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    Dialog->show();
    Pump();
    Dialog->findChild<QCheckBox*>("CheckBox_JoystickEnabled")->click();
    Dialog->findChild<QCheckBox*>("CheckBox_buttons")->click();
    Dialog->findChild<QCheckBox*>("CheckBox_DPad")->click();
    ASSERT_TRUE(Input->Joystick->Enabled());
    TFrShortcut* b2 = Dialog->Frame("FrSCJoyButton2");
    ASSERT_NE(b2, nullptr);
    SDL_JoystickSetVirtualButton(pad, 1, 1);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT);
    Input->Joystick->Poll();
    Pump();
    EXPECT_EQ(b2->CaptionBox()->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_TRUE(Logic().Row("FrSCJoyButtonRight").Pressed());
    EXPECT_EQ(Dialog->findChild<QLabel*>("Label_POV")->text(), "(POV: 90)");
    Dialog->grab().save(QString::fromStdString((Artifacts() / "shortcuts-controller-pad.png").string()));
    SDL_JoystickSetVirtualButton(pad, 1, 0);
    Input->Joystick->Poll();
    EXPECT_FALSE(Logic().Row("FrSCJoyButton2").Pressed());
    Dialog->hide();
    Binding.reset();
    InputManager = nullptr;
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

class ShortcutDialogScreenshots : public ShortcutDialogApp,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(ShortcutDialogScreenshots, PagesFitInEachLanguage) {
    test::UseInterfaceLanguage(GetParam());
    Make(); // made in the language, as start-up makes it after the language is set
    const std::string scale = qEnvironmentVariable("QT_SCALE_FACTOR") == "2" ? "-x2" : "";
    const std::string lang = std::string(GetParam()) == "en_US" ? "" : std::string("-") + GetParam();
    Logic().SetJoystickEnabled(true);
    Logic().SetChecked(scButtons, true);
    Logic().SetChecked(scStickLeft, true);
    Logic().OnJoystickPOV(655.35f);
    Dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get(), 20000));
    for (const char* page : {"TabSheet_Controller", "TabSheet_Mouse", "TabSheet_Keys", "TabSheet_Stylus"}) {
        SCOPED_TRACE(page);
        Dialog->Pages()->setCurrentWidget(Dialog->Page(page));
        Pump();
        QWidget* p = Dialog->Page(page);
        const test::TPageFit fit = test::CheckPageFit(p, p->width());
        EXPECT_EQ(fit.PastTheEdge, "");
        EXPECT_EQ(fit.Cut, "");
        EXPECT_EQ(fit.Narrow, "");
        const std::string name = std::string(page) == "TabSheet_Controller" ? "shortcuts_controller"
                                 : std::string(page) == "TabSheet_Mouse"
                                     ? "shortcuts_mouse"
                                     : "shortcuts_" + std::string(page + 9);
        Dialog->grab().save(QString::fromStdString((Artifacts() / (name + lang + scale + ".png")).string()));
    }
    // The Input group's Controller tab, as the control panel shows it.
    QTabWidget* input = Panel->PageControl_System_Input();
    input->setCurrentIndex(1);
    Pump();
    Panel->InputGroup()->grab().save(
        QString::fromStdString((Artifacts() / ("shortcuts_input_tab" + lang + scale + ".png")).string()));
    QWidget* tab = input->widget(1);
    const test::TPageFit tabFit = test::CheckPageFit(tab, tab->width());
    EXPECT_EQ(tabFit.PastTheEdge + tabFit.Cut + tabFit.Narrow, "");
    test::UseInterfaceLanguage("en_US");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShortcutDialogScreenshots, ::testing::Values("en_US", "de"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// The dialog's first showing fills its 46-item lists (the time it takes is the benchmark's).
TEST_F(ShortcutDialogApp, FirstShowingFillsEveryList) {
    EXPECT_FALSE(Dialog->Translated());
    EXPECT_EQ(Dialog->Frame("FrSCMail")->List()->count(), 0);
    Dialog->show();
    Pump();
    EXPECT_TRUE(Dialog->Translated());
    EXPECT_EQ(Dialog->Frame("FrSCMail")->List()->count(), kShortcutAssigmentCount);
    EXPECT_EQ(Dialog->Frame("FrSCVolMute")->List()->currentText(), "Toggle No-Color");
}

} // namespace
} // namespace lw
