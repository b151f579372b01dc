// The system settings dialog in the running window: the App Menu's "More options" shows it, its Saving
// page's interval reaches the auto-saver, "Export..." writes the archive into Documents, the HUD
// Console button shows the quick-mode overlay whose switch turns quick-stroke mode on (and the brush
// display leaves its detailed levels), the restored
// frame-rate limit reaches the frame clock, the brand logo follows its box and the icons' side, and
// the floating windows follow the main window when asked to; the preview size, "Include PNG",
// "Auto hide", "Residue when erasing" and "Debug Touch" reach what they name; the facilities this
// system lacks show unavailable with their reason; and the restored values reach their targets after
// a restart (the settings file written, the dialog and its binding made anew and restored from it).
#include "ModalHelpers.h"
#include "SettingsWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <fstream>

#include "uArtworkFiles.h"
#include "uAutoSaver.h"
#include "uBrushPen.h"
#include "uBrushPenBinding.h"
#include "uCacheCompositing.h"
#include "uClipboardOps.h"
#include "uConsole.h"
#include "uDebugPage.h"
#include "uDialogAppSettingsExportReady.h"
#include "uDialogSystemSettings.h"
#include "uDialogSystemSettingsBinding.h"
#include "uFormDockable.h"
#include "uFormHUDConsole.h"
#include "uFormSettingsAppMenu.h"
#include "uInput.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPaperDimensions.h"
#include "uPointerToStroke.h"
#include "uPrompter.h"
#include "uSettingsPersistence.h"
#include "uSnapshotter.h"
#include "uTouchInput.h"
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

// A restart as start-up runs it for the dialog's section: the quit writes the user's choices into the
// settings file; the next start makes the dialog and its binding anew over rows at their defaults and
// restores the section from that file, and every value reaches its target. The main window and the
// simulation are the expensive part and serve both runs, so each target is first put back where a
// fresh start has it: only the restore can bring the choices there.
TEST_F(SystemSettingsApp, RestoredValuesReachTheirTargets) {
    TMainWindow& w = Form->Logic();
    ASSERT_TRUE(w.HUD && w.HUD->HUDBrandname && Paper);
    // A first start: no frame-rate index stored, the handler selects "300".
    EXPECT_EQ(Settings.Index(C::ComboBox_FPS_Limit), 2);
    EXPECT_EQ(Settings.Int(C::FPSLimitIndex), 2);
    EXPECT_EQ(w.GLSceneFPSLimit(), 300);
    const float brandBesideLeftIcons = w.HUD->HUDBrandname->Position.x;

    // The first run: the user's choices, then the quit writes them.
    Settings.SetIndex(C::ComboBox_FPS_Limit, 0);
    Settings.SetIndex(C::ComboBox_Auto_Check_Update, 1);
    Settings.SetFloat(C::FrameSlider_RotateAngleStep, 6);
    Settings.SetIndex(C::ComboBox_ScreenIconDisplay, 1); // icons on the right
    Settings.SetBool(C::CheckBox_Show_Brand, false);
    Settings.SetIndex(C::ComboBox_Rendering_MipMap, 2);
    Settings.SetIndex(C::ComboBox_Prefiew_File_Size, 0); // "XS (512)"
    Settings.SetBool(C::CheckBox_IncludePNGForCopyToClipboard, false);
    Settings.SetBool(C::CheckBox_AvoidStickyBrush, false);
    Settings.SetBool(C::CheckBox_ScreenIcon_AutoHide, false);
    Settings.SetBool(C::CheckBox_Show_Hint_Eraser_Residue, true);
    const fs::path config = test::TempHome() / "system-settings-app-restart";
    fs::remove_all(config);
    fs::create_directories(config);
    ASSERT_TRUE(TSettingsPersistence(Settings, config).SaveAll());

    // The next start: no dialog, no binding, the rows and their targets as a fresh program has them.
    Binding.reset();
    Dialog.reset();
    Settings.ResetToDefaults(TSettingOwner::soSystemSettings);
    w.SetGLSceneFPSLimit(200);
    w.CheckUpdateOnStart = cuWeekly;
    w.FRotateAngleStep = 2.5f;
    w.HUD->Icons.SetIconsOnLeft(true);
    w.HUD->UpdateBrandnamePosition();
    w.HUD->SetBrandVisible(true);
    Paper->SetMipMapping(0);
    Snapshotter.IncludePNGOnCopy = true;
    w.FlagMakeSureBrushIsUp = true;
    Dialog = std::make_unique<TDialogSystemSettings>(Settings);
    Binding = BindSystemSettings(*Form, *Panel, *Sim, *Dialog);
    TSettingsPersistence start(Settings, config);
    start.RestoreMain(true);
    Pump();
    EXPECT_EQ(start.LastRestore(TSettingsStorage::ssMain).Skipped, std::vector<std::string>{});

    EXPECT_EQ(w.GLSceneFPSLimit(), 100);
    EXPECT_EQ(Settings.Int(C::FPSLimitIndex), 0);
    EXPECT_EQ(w.CheckUpdateOnStart, cuDaily);
    EXPECT_FLOAT_EQ(w.FRotateAngleStep, 15.0f);
    // The brand sprite: hidden with its box, in the corner away from the icons.
    EXPECT_FALSE(w.HUD->HUDBrandname->Visible);
    EXPECT_FALSE(w.HUD->Icons.IconsOnLeft());
    EXPECT_LT(w.HUD->HUDBrandname->Position.x, brandBesideLeftIcons);
    EXPECT_EQ(Paper->DryMaskMipmapMode(), mmDynamic);
    const TDim2D preview = Paper->PaintSimDimensons.GetPreviewDim();
    EXPECT_EQ(std::max(preview.Width, preview.Height), 512);
    EXPECT_FALSE(Snapshotter.IncludePNGOnCopy);
    EXPECT_FALSE(w.FlagMakeSureBrushIsUp);
    w.FWithinMomentSinceStroking = false;
    w.OnStrokeStart();
    EXPECT_FALSE(w.FWithinMomentSinceStroking) << "the icons stay while a stroke lasts";
    ASSERT_TRUE(CacheDisplayHost.EraserResidueView);
    EXPECT_TRUE(CacheDisplayHost.EraserResidueView());
    EXPECT_TRUE(Settings.Bool(C::Hint_Erase_Residue));
    // Back to what the other tests expect of the shared objects.
    Settings.ResetToDefaults(TSettingOwner::soSystemSettings);
    fs::remove_all(config);
}

// The Saving page's preview size is the size of the preview every save writes (the default "S"
// saves 1024 pixels, not the larger box a choice never made); "Include PNG" decides whether a copy
// offers the picture as PNG too; "Auto hide" whether a stroke hides the on-canvas icons; "Residue
// when erasing" whether erasing shows the residue view, Shift held flipping it; and the developer's
// "Debug Touch" writes every contact to the debug console. Each through its control, as clicked.
TEST_F(SystemSettingsApp, TheDialogsControlsReachWhatTheyName) {
    TMainWindow& w = Form->Logic();
    ASSERT_TRUE(Paper);
    Dialog->SetDeveloperMode(true);
    Dialog->show();
    Pump();

    // The preview a save renders.
    std::vector<TDim2D> rendered;
    const auto savedRender = ArtworkFileHost.RenderPreview;
    ArtworkFileHost.RenderPreview = [&rendered](TDim2D size, int32_t, TPixels32&) {
        rendered.push_back(size);
        return false;
    };
    const fs::path base = test::TempHome() / "system-settings-app-preview" / "Artwork";
    fs::create_directories(base.parent_path());
    auto savedSide = [&] {
        std::string previewBase;
        SaveArtworkPreview(previewBase, base.string(), "Artwork", nullptr, false, 0, false, false);
        return rendered.empty() ? 0 : std::max(rendered.back().Width, rendered.back().Height);
    };
    EXPECT_EQ(savedSide(), 1024) << "the list shows \"S (1024)\" at first";
    Dialog->Pages()->setCurrentWidget(Dialog->Page("TabSheet_Saving"));
    QComboBox* size = Dialog->PreviewSizeCombo();
    for (const auto& [index, side] : {std::pair{0, 512}, std::pair{3, 2048}, std::pair{5, 4096}}) {
        size->setCurrentIndex(index);
        emit size->activated(index);
        EXPECT_EQ(savedSide(), side) << size->currentText().toStdString();
    }
    ArtworkFileHost.RenderPreview = savedRender;
    size->setCurrentIndex(1);
    emit size->activated(1);

    // The copy of a texture to the clipboard, with and without the PNG.
    std::vector<bool> withPNG;
    const auto savedClipboard = Snapshotter.OnSetClipboard;
    Snapshotter.OnSetClipboard = [&withPNG](const TPixels32&, bool, bool png) { withPNG.push_back(png); };
    Dialog->Pages()->setCurrentWidget(Dialog->Page("TabSheet_Advanced"));
    auto* png = qobject_cast<QCheckBox*>(Dialog->Control(C::CheckBox_IncludePNGForCopyToClipboard));
    ASSERT_NE(png, nullptr);
    EXPECT_TRUE(png->isChecked());
    TGLTexture& tex = Sim->Tex("MLInput", "PaperHeightField");
    EXPECT_TRUE(CopyTexToClipboard(tex));
    png->click();
    EXPECT_TRUE(CopyTexToClipboard(tex));
    png->click();
    Snapshotter.OnSetClipboard = savedClipboard;
    EXPECT_EQ(withPNG, (std::vector<bool>{true, false}));

    // The icons while a stroke lasts.
    Dialog->Pages()->setCurrentWidget(Dialog->Page("TabSheet_Display"));
    auto* autoHide = qobject_cast<QCheckBox*>(Dialog->Control(C::CheckBox_ScreenIcon_AutoHide));
    ASSERT_NE(autoHide, nullptr);
    for (const bool hides : {false, true}) {
        autoHide->click();
        ASSERT_EQ(autoHide->isChecked(), hides);
        w.FWithinMomentSinceStroking = false;
        w.OnStrokeStart();
        EXPECT_EQ(w.FWithinMomentSinceStroking, hides);
    }

    // The eraser's residue view, and Shift held over the window.
    auto* residue = qobject_cast<QCheckBox*>(Dialog->Control(C::CheckBox_Show_Hint_Eraser_Residue));
    ASSERT_NE(residue, nullptr);
    ASSERT_TRUE(CacheDisplayHost.EraserResidueView);
    EXPECT_FALSE(CacheDisplayHost.EraserResidueView());
    residue->click();
    EXPECT_TRUE(CacheDisplayHost.EraserResidueView());
    EXPECT_TRUE(Settings.Bool(C::Hint_Erase_Residue));
    QWindow* win = Dialog->windowHandle();
    ASSERT_NE(win, nullptr);
    QTest::keyPress(win, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(CacheDisplayHost.EraserResidueView()) << "Shift flips the choice";
    QTest::keyRelease(win, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_TRUE(CacheDisplayHost.EraserResidueView());
    residue->click();

    // Every contact on the debug console.
    Dialog->Pages()->setCurrentWidget(Dialog->Page("TabSheet_Dev"));
    auto* debugTouch = qobject_cast<QCheckBox*>(Dialog->Control(C::CheckBox_Debug_Touch));
    ASSERT_TRUE(debugTouch && Console && w.Touch);
    debugTouch->click();
    EXPECT_TRUE(w.Touch->DebugTouch);
    w.Touch->GLSceneViewerTouchUp(10, 20, 150, 150, 7, 1, false); // a release that never went down
    EXPECT_NE(Console->MemoLastLine().find("Touch up id 7 at (10, 20) size 1.50 x 1.50, 1 contact(s)"),
              std::string::npos)
        << Console->MemoLastLine();
    debugTouch->click();
    const std::string last = Console->MemoLastLine();
    w.Touch->GLSceneViewerTouchUp(10, 20, 150, 150, 7, 1, false);
    EXPECT_EQ(Console->MemoLastLine(), last);
    Dialog->hide();
}

// The facilities this system cannot have show unavailable, each with its reason as the tip: the
// tablet interface (no vendor pen library), the orientation lock; the App Menu's input pair names
// the system's pen input, not "Windows Ink", and says why it offers no choice.
TEST_F(SystemSettingsApp, FacilitiesThisSystemLacksShowUnavailableWithTheirReason) {
    Dialog->Init(true, false, true); // a stored choice of the system's input leaves no choice either
    Dialog->show();
    Pump();
    const QString penWhy =
        QString::fromStdString(PlatformFacilityUnavailable(TPlatformFacility::pfVendorPenAPI));
    ASSERT_FALSE(penWhy.isEmpty());
    Dialog->Pages()->setCurrentWidget(Dialog->Page("TabSheet_Input"));
    Pump();
    auto* ink = qobject_cast<QCheckBox*>(Dialog->Control(C::CheckBox_UseOSStylusAPI));
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(ink->isVisible(), Win8APIActive) << "the row follows the facilities' flag";
    EXPECT_TRUE(ink->isChecked());
    EXPECT_FALSE(ink->isEnabled());
    EXPECT_EQ(ink->toolTip(), penWhy);
    EXPECT_EQ(ink->accessibleDescription(), penWhy);
    EXPECT_FALSE(ink->text().contains("Windows Ink")) << ink->text().toStdString();
    EXPECT_FALSE(Dialog->findChild<QToolButton*>("Button_Info_Ink")->isVisible())
        << "no library failed: there never was one";
    EXPECT_FALSE(Dialog->findChild<QLabel*>("Label_Stylus_Provider")->text().contains("Windows Ink"));

    Dialog->Pages()->setCurrentWidget(Dialog->Page("TabSheet_Display"));
    Pump();
    QWidget* lock = Dialog->Control(C::ComboBox_Screen_Lock);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->isVisible(), Win8APIActive && Sim->SystemMode() == smFull);
    EXPECT_FALSE(lock->isEnabled());
    EXPECT_EQ(lock->toolTip().toStdString(), PlatformFacilityUnavailable(TPlatformFacility::pfOrientationLock));
    Dialog->hide();

    auto* api = qobject_cast<QComboBox*>(Panel->InputControl("ComboBox_StylusAPI"));
    auto* twin = qobject_cast<QCheckBox*>(Panel->InputControl("CheckBox_Windows_Ink"));
    ASSERT_TRUE(api && twin);
    EXPECT_FALSE(api->isEnabled());
    EXPECT_FALSE(twin->isEnabled());
    EXPECT_TRUE(twin->isChecked());
    for (int i = 0; i < api->count(); ++i)
        EXPECT_NE(api->itemText(i), "Windows Ink");
    EXPECT_NE(twin->text(), "Windows Ink");
    EXPECT_TRUE(api->toolTip().contains(penWhy)) << api->toolTip().toStdString();
    EXPECT_TRUE(twin->toolTip().contains(penWhy)) << twin->toolTip().toStdString();
    ASSERT_NE(InputManager, nullptr);
    EXPECT_NE(InputManager->Stylus->DeviceName(), "Windows Ink");

    // The developer page's buttons that would turn the display or set its rotation.
    TDebugPage* page = Panel->DebugGroups();
    ASSERT_NE(page, nullptr);
    page->Build(); // as its first showing does
    for (const auto& [id, facility] :
         {std::pair{TSettingsCtl::Button13, TPlatformFacility::pfDisplayOrientation},
          std::pair{TSettingsCtl::Button15, TPlatformFacility::pfAutoRotation}}) {
        QPushButton* b = page->Button(id);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip().toStdString(), PlatformFacilityUnavailable(facility));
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
