// The system settings dialog in the running window: the App Menu's "More options" shows it, its Saving
// page's interval reaches the auto-saver, "Export..." writes the archive into Documents, the HUD
// Console button shows the quick-mode overlay whose switch turns quick-stroke mode on (and the brush
// display leaves its detailed levels), the restored
// frame-rate limit reaches the frame clock, the brand logo follows its box and the icons' side, and
// the floating windows follow the main window when asked to.
#include "ModalHelpers.h"
#include "SettingsWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>

#include <fstream>

#include "uAutoSaver.h"
#include "uBrushPen.h"
#include "uBrushPenBinding.h"
#include "uConsole.h"
#include "uDialogAppSettingsExportReady.h"
#include "uDialogSystemSettings.h"
#include "uDialogSystemSettingsBinding.h"
#include "uFormDockable.h"
#include "uFormHUDConsole.h"
#include "uFormSettingsAppMenu.h"
#include "uInput.h"
#include "uMainWindowHUD.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uUserConsole.h"
#include "uUtilsFiles.h"

namespace lw {
namespace {

using C = TSystemSettingsCtl;

class SystemSettingsApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        InputManager = Input.get(); // as start-up sets it
        Dialog = std::make_unique<TDialogSystemSettings>(Settings);
        Binding = BindSystemSettings(*Form, *Panel, *Sim, *Dialog);
        // What a restore ends with: every row's handlers in the dialog's order.
        Settings.Restore(TSettingOwner::soSystemSettings, TSettingStore::stMain, {});
        Pump();
    }
    void TearDown() override {
        Binding.reset();
        Dialog.reset();
        InputManager = nullptr;
        TSettingsWindowFixture::TearDown();
    }
    void Pump() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    std::unique_ptr<TDialogSystemSettings> Dialog;
    std::shared_ptr<void> Binding;
};

TEST_F(SystemSettingsApp, MoreOptionsSavingIntervalReachesTheAutoSaver) {
    TMainWindow& w = Form->Logic();
    ASSERT_TRUE(w.AutoSaver);
    QToolButton* more = Panel->AppMenu->Button("Button_More_Options");
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(more->isEnabled());
    bool seen = false;
    test::WhenModal([&](QWidget* modal) {
        auto* d = qobject_cast<TDialogSystemSettings*>(modal);
        ASSERT_NE(d, nullptr);
        seen = true;
        d->Pages()->setCurrentWidget(d->Page("TabSheet_Saving"));
        auto* interval = d->findChild<QComboBox*>("ComboBox_AutoSave_Interval");
        ASSERT_NE(interval, nullptr);
        interval->setCurrentIndex(2); // "5"
        emit interval->activated(2);
        d->accept();
    });
    more->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.AutoSaver->IntervalinMin(), 5);
}

TEST_F(SystemSettingsApp, ExportProposesDocumentsAndWritesThere) {
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    const fs::path docs = GetMyDocumentsFolder();
    fs::create_directories(docs);
    const fs::path config = test::TempHome() / "system-settings-app" / "Config";
    fs::create_directories(config);
    std::ofstream(config / "L.cfg") << "[FormSettings]\n";
    Dialog->Host.ConfigFolder = [config] { return config; };
    TDialogAppSettingsExportReady::RunModal = [](TDialogAppSettingsExportReady&) { return 0; };
    const fs::path target = docs / "LumiwashSettings_test.zip";
    fs::remove(target);
    prompter.PushFiles({target});
    Dialog->findChild<QToolButton*>("ButtonSettingsExport")->click();
    TDialogAppSettingsExportReady::RunModal = nullptr;
    ASSERT_FALSE(prompter.Records().empty());
    EXPECT_EQ(prompter.Records()[0].InitialDir, docs);
    EXPECT_TRUE(fs::exists(target));
    fs::remove(target);
}

TEST_F(SystemSettingsApp, HUDConsoleSwitchTurnsQuickStrokeModeOn) {
    TMainWindow& w = Form->Logic();
    QToolButton* b = Panel->AppMenu->Button("Button_Toggle_HUDConsole");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled());
    b->click();
    Pump();
    TFormHUDConsole* hud = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<TFormHUDConsole*>(top)) hud = h;
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_FALSE(w.Modes.QuickStroke.Enabled);
    Settings.SetIndex(TSettingsCtl::ComboBox_BrushDetails, 4);
    hud->Switch_QSM->click();
    EXPECT_TRUE(Settings.Bool(C::CheckBox_QuickStrokeMode));
    EXPECT_TRUE(w.Modes.QuickStroke.Enabled);
    EXPECT_EQ(Settings.Index(TSettingsCtl::ComboBox_BrushDetails), 2) << "no detailed brush display";
    // The dialog's box turns it off again, and the switch follows.
    Settings.SetBool(C::CheckBox_QuickStrokeMode, false);
    EXPECT_FALSE(hud->Switch_QSM->isChecked());
    EXPECT_FALSE(w.Modes.QuickStroke.Enabled);
    hud->close();
    Pump();
    EXPECT_FALSE(b->isChecked());
}

TEST_F(SystemSettingsApp, ColorKingWatchesItsExchangeFolder) {
    ASSERT_NE(InputManager, nullptr);
    TColorCapturer& cap = *InputManager->ColorCapturer;
    Settings.SetBool(C::CheckBox_ColorKingSupport, true);
    EXPECT_TRUE(cap.ViaFileEnabled);
    const fs::path file = fs::path(GetMyDocumentsFolder()) / "Instapick" / "Lumiwash" / "ColorCapture.txt";
    EXPECT_EQ(cap.ExchangeFile, file.string());
    EXPECT_TRUE(fs::is_directory(file.parent_path()));
    cap.FileReadPending = false;
    std::ofstream(file) << "FF8800\n";
    QElapsedTimer t;
    t.start();
    while (!cap.FileReadPending && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(cap.FileReadPending);
    // Off: no longer watched.
    Settings.SetBool(C::CheckBox_ColorKingSupport, false);
    EXPECT_FALSE(cap.ViaFileEnabled);
    // Without the capture library its switch cannot turn the library source on.
    Settings.SetBool(C::CheckBox_ColorCapture_Via_API, true);
    EXPECT_FALSE(cap.ViaAPIEnabled());
    Settings.SetIndex(C::ComboBox_ColorCaptureMode, 3);
    EXPECT_EQ(cap.CaptureMode, cmThreeColor);
}

TEST_F(SystemSettingsApp, WhileShownTheStylusDrivesThePressureDisplay) {
    ASSERT_NE(InputManager, nullptr);
    TStylusHandler& stylus = *InputManager->Stylus;
    bool canvasGot = false;
    stylus.FOnProcessPacket = [&](const TTablet6DOF&, int, bool, bool, bool, uint64_t) { canvasGot = true; };
    Dialog->show();
    Pump();
    TTablet6DOF t;
    t.FPressure = 0.5f;
    stylus.FOnProcessPacket(t, 0, false, false, false, 0);
    EXPECT_FALSE(canvasGot);
    EXPECT_EQ(Dialog->PressureLabel()->text().toStdString(), "Normalized pressure 0.50");
    EXPECT_EQ(Dialog->PressureBar()->value(), 500);
    Dialog->hide();
    stylus.FOnProcessPacket(t, 0, false, false, false, 0);
    EXPECT_TRUE(canvasGot);
    // The pen-ID limits and the stylus fixes reach their objects.
    Settings.SetBool(C::CheckBox_PenID_Profiles_Enabled, true);
    Settings.SetInt(C::Edit_VendorIDRangeHi, 77);
    EXPECT_TRUE(PenIDSwitcher.Enabled);
    EXPECT_TRUE(stylus.WacomPenID.FWACOMPenIDEnabled);
    EXPECT_EQ(PenIDSwitcher.VendorRangeHi, 77);
    Settings.SetBool(C::CheckBox_DirectTilt_SwapXY, true);
    EXPECT_TRUE(stylus.SwapXY);
    Settings.SetIndex(C::ComboBox_MultiTouch, 2);
    EXPECT_EQ(InputManager->Touch->TouchInputMode, tiDisabled);
}

TEST_F(SystemSettingsApp, RestoredValuesReachTheirTargets) {
    TMainWindow& w = Form->Logic();
    // A first start: no frame-rate index stored, the handler selects "300".
    EXPECT_EQ(Settings.Index(C::ComboBox_FPS_Limit), 2);
    EXPECT_EQ(Settings.Int(C::FPSLimitIndex), 2);
    EXPECT_EQ(w.GLSceneFPSLimit(), 300);
    Settings.SetIndex(C::ComboBox_FPS_Limit, 0);
    EXPECT_EQ(w.GLSceneFPSLimit(), 100);
    Settings.SetIndex(C::ComboBox_Auto_Check_Update, 1);
    EXPECT_EQ(w.CheckUpdateOnStart, cuDaily);
    Settings.SetFloat(C::FrameSlider_RotateAngleStep, 6);
    EXPECT_FLOAT_EQ(w.FRotateAngleStep, 15.0f);
    // The brand sprite: shown with its box, in the corner away from the icons.
    ASSERT_TRUE(w.HUD);
    ASSERT_NE(w.HUD->HUDBrandname, nullptr);
    EXPECT_TRUE(w.HUD->HUDBrandname->Visible);
    const float leftIcons = w.HUD->HUDBrandname->Position.x;
    Settings.SetIndex(C::ComboBox_ScreenIconDisplay, 1); // icons on the right
    EXPECT_LT(w.HUD->HUDBrandname->Position.x, leftIcons);
    Settings.SetBool(C::CheckBox_Show_Brand, false);
    EXPECT_FALSE(w.HUD->HUDBrandname->Visible);
    Settings.SetIndex(C::ComboBox_ScreenIconDisplay, 2); // no icons
    EXPECT_FALSE(w.HUD->Icons.Enabled());
    // The zoomed-out quality reaches the paper's dry-mask mipmaps.
    ASSERT_TRUE(Paper);
    for (const auto& [index, mode] : {std::pair{2, mmDynamic}, std::pair{1, mmHigh}, std::pair{0, mmLow}}) {
        Settings.SetIndex(C::ComboBox_Rendering_MipMap, index);
        EXPECT_EQ(Paper->DryMaskMipmapMode(), mode) << index;
    }
}

// The brush-pen device's log: without its library (as on every machine without the device) the
// lines stay in the debug console and no log window pops up at start; with the library they have a
// window of their own.
TEST_F(SystemSettingsApp, TheBrushPenLogOpensItsWindowOnlyWithTheDevicesLibrary) {
    TMainWindow& w = Form->Logic();
    ASSERT_TRUE(w.BrushPen);
    TFormSettings* savedPanel = FormSettings;
    FormSettings = Panel.get();
    const bool savedDebug = Console ? Console->InDebugMode : false;
    if (Console) Console->InDebugMode = false;
    w.BrushPen->BrushPenDLLPresent = false;
    LogBrushPen(*Form, "DLL not found: the device library", true, 0);
    EXPECT_EQ(Form->findChild<TUserConsole*>("BrushPenLog"), nullptr);
    w.BrushPen->BrushPenDLLPresent = true;
    LogBrushPen(*Form, "BrushPenManager init'ed", true, 0);
    auto* log = Form->findChild<TUserConsole*>("BrushPenLog");
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    delete log;
    w.BrushPen->BrushPenDLLPresent = false;
    if (Console) Console->InDebugMode = savedDebug;
    FormSettings = savedPanel;
}

TEST_F(SystemSettingsApp, DragSubWindowsAlongMovesTheFloatingWindowsWithTheMainWindow) {
    // A floating panel and a plain tool window; the main window moves by (40, 30).
    TFormDockable panel;
    panel.setGeometry(700, 300, 200, 150);
    panel.show();
    QWidget tool(nullptr, Qt::Tool);
    tool.setGeometry(300, 600, 120, 80);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 20000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool, 20000));
    const QPoint panelAt = panel.pos(), toolAt = tool.pos();
    auto moveMainBy = [this](QPoint by) {
        const QPoint to = Form->pos() + by;
        Form->move(to);
        QTRY_COMPARE_WITH_TIMEOUT(Form->pos(), to, 10000);
        Pump();
    };
    moveMainBy({40, 30}); // the box is off: nothing follows
    EXPECT_EQ(panel.pos(), panelAt);
    EXPECT_EQ(tool.pos(), toolAt);
    Settings.SetBool(C::CheckBox_DragSubWindowsAlong, true);
    moveMainBy({40, 30});
    QTRY_COMPARE_WITH_TIMEOUT(panel.pos(), panelAt + QPoint(40, 30), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(tool.pos(), toolAt + QPoint(40, 30), 10000);
}

} // namespace
} // namespace lw
