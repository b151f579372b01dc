// The application page with the real main window: F2 shows it; black and white turns the canvas
// grey; brush details "High" shows the handle; the undo depth follows its combo ("0" keeps no step,
// "Auto" hands back to the rule); "No Texture" switches granulation off; the action buttons run the
// main window's actions. Screenshots: build/artifacts/appmenu.png and appmenu-bw.png.
#include "PanelFit.h"
#include "SettingsWindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <cstdio>
#include <QComboBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include "uBrushUILevel.h"
#include "uBrushVisuals.h"
#include "uCacheManager.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uChromeTabs.h"
#include "uCommon.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormSettingsBinding.h"
#include "uPaper.h"
#include "uPaperDimensionOps.h"
#include "uQtTranslate.h"
#include "uTranslate.h"

namespace lw {
namespace {

using S = TSettingsCtl;

class AppMenuApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Page = Panel->AppMenu;
        ASSERT_NE(Page, nullptr);
        Pump();
    }
    void TearDown() override {
        Panel.reset();
        TSettingsWindowFixture::TearDown();
    }
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Pixels of the canvas picture whose channels differ by more than 3.
    int ColouredPixels() {
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        const QImage img = Form->ViewerImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                const QRgb c = img.pixel(x, y);
                if (std::abs(qRed(c) - qGreen(c)) > 3 || std::abs(qGreen(c) - qBlue(c)) > 3) ++n;
            }
        return n;
    }
    // The canvas and the panel side by side.
    void Shot(const char* name) {
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        const QImage canvas = Form->ViewerImage();
        const QImage panel = Panel->grab().toImage();
        QImage out(canvas.width() + panel.width(), std::max(canvas.height(), panel.height()), QImage::Format_RGB32);
        out.fill(Qt::darkGray);
        QPainter p(&out);
        p.drawImage(0, 0, canvas);
        p.drawImage(canvas.width(), 0, panel);
        p.end();
        out.save(QString::fromStdString((Artifacts() / name).string()));
    }
    // A choice as the user makes it.
    static void Choose(QComboBox* c, int index) {
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    TAppMenuPage* Page = nullptr;
};

TEST_F(AppMenuApp, F2BlackAndWhiteBrushDetailsAndUndoLevels) {
    QTest::keyClick(Form.get(), Qt::Key_F2);
    Pump();
    EXPECT_EQ(Panel->PageControlMain()->currentWidget()->objectName(), "TabSheet_App");

    // A stroke on a tinted paper: colour to turn grey.
    Paper->ArtworkInfo.SetPaperTint(0x0040A0F0);
    if (CacheManager) CacheManager->UpdateAllCache();
    Drag(QPoint(250, 300), QPoint(600, 340), 20);
    const int coloured = ColouredPixels();
    ASSERT_GT(coloured, 200);

    TExPanel* rendering = Page->Group("scExPanel_Rendering_Adv");
    ASSERT_NE(rendering, nullptr);
    rendering->CaptionButton()->click();
    EXPECT_FALSE(rendering->RolledUp());
    Page->Group("scExPanel_System")->SetRolledUp(false);
    Pump();
    Shot("appmenu.png");

    auto* bw = qobject_cast<QCheckBox*>(Page->Control(S::scGPSwitch_BlackAndWhite));
    ASSERT_NE(bw, nullptr);
    EXPECT_EQ(bw->text(), "Black && White"); // shown as "Black & White"
    bw->click();
    Pump();
    Frame();
    EXPECT_TRUE(Panel->BWMode());
    const int grey = ColouredPixels();
    std::printf("coloured pixels: %d in colour, %d in black and white\n", coloured, grey);
    EXPECT_LT(grey, coloured / 50); // what is left is the brush's cursor ring
    EXPECT_FALSE(Page->Control(S::ComboBox_GrayScaleMode)->isHidden());
    Shot("appmenu-bw.png");
    bw->click();
    Frame();
    EXPECT_GT(ColouredPixels(), coloured / 2);

    // Brush details: "High" shows the handle; the level is the brush visuals' and the pointer's.
    auto* details = qobject_cast<QComboBox*>(Page->Control(S::ComboBox_BrushDetails));
    ASSERT_NE(details, nullptr);
    Choose(details, 1);
    EXPECT_FALSE(Form->Logic().BrushVisuals->DGLBrushHandle->Visible);
    Choose(details, 4);
    EXPECT_EQ(Panel->BrushUILevel(), 4);
    EXPECT_TRUE(Form->Logic().BrushVisuals->DGLBrushHandle->Visible);
    EXPECT_EQ(Form->Logic().BrushVisuals->Host.BrushUILevel(), 4);
    EXPECT_EQ(details->toolTip(), "Brush display: High");

    // Undo levels: "5", then "0" keeps no step, then "Auto" hands the depth back to the rule.
    auto* undo = qobject_cast<QComboBox*>(Page->Control(S::ComboBox_UndoLevel));
    ASSERT_NE(undo, nullptr);
    Choose(undo, undo->findText("5"));
    EXPECT_FALSE(UndoManager->AutoUndoLevel());
    EXPECT_EQ(UndoManager->LevelOfUndo(), 5);
    Choose(undo, undo->findText("0"));
    EXPECT_EQ(UndoManager->LevelOfUndo(), 0);
    Drag(QPoint(250, 400), QPoint(500, 420), 10);
    EXPECT_FALSE(UndoManager->CanUndo());
    Choose(undo, 0);
    EXPECT_TRUE(UndoManager->AutoUndoLevel());
}

TEST_F(AppMenuApp, RenderModeRowsReachTheArtwork) {
    Settings.SetIndex(S::ComboBox_PaperTexMode, 2); // "No Texture"
    EXPECT_EQ(Paper->ArtworkInfo.RenderMode().PaperTexMode, ptNoPaperTex);
    EXPECT_TRUE(Paper->ArtworkInfo.GranulationParam().FDisabled);
    Settings.SetIndex(S::ComboBox_PaperTexMode, 0);
    EXPECT_FALSE(Paper->ArtworkInfo.GranulationParam().FDisabled);
    Settings.SetBool(S::scGPSwitch_DisplayChecker, true);
    EXPECT_EQ(Paper->ArtworkInfo.RenderMode().AlphaMode, amTranslucent);
    Settings.SetBool(S::scGPSwitch_DisplayChecker, false);
    EXPECT_EQ(Paper->ArtworkInfo.RenderMode().AlphaMode, amNoAlpha);
}

TEST_F(AppMenuApp, ActionButtonsRunTheMainWindowsActions) {
    QToolButton* undo = Page->Button("scButton_Undo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(undo->defaultAction(), nullptr);
    EXPECT_EQ(undo->defaultAction()->objectName(), "Action_Undo");
    EXPECT_EQ(Page->Button("scButton_Save")->defaultAction()->objectName(), "Action_Save_Artwork");
    QMenu* clear = Page->Menu("PM_Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->findChild<QAction*>("Clear1")->isEnabled());
    // The right press with mouse-only tilt forces the detailed level until release.
    Settings.SetIndex(S::ComboBox_BrushDetails, 1);
    Form->Logic().Stroke->Host.ForceDisplayBrushUILevel();
    EXPECT_EQ(Panel->BrushUILevel(), 4);
    Form->Logic().Stroke->Host.ReleaseBrushUILevel();
    EXPECT_EQ(Panel->BrushUILevel(), 1);
}

// The developer's system mode: the combo shows only at the developer level (the mode applies all the
// same), each mode reaches the simulation, the colours page and the brush's loading; the debug
// page's "Just active" follows the mode and the paper's texture.
TEST_F(AppMenuApp, TheSystemModeRunsThroughThePanelsAndTheBrush) {
    auto* combo = Panel->findChild<QComboBox*>("ComboBoxEx_System_Mode");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->accessibleName(), "System Mode");
    auto* language = Panel->findChild<QComboBox*>("ComboBoxEx_UI_Language");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->accessibleName(), "UI Language");
    QWidget* row = combo->parentWidget();
    EXPECT_TRUE(row->isHidden());
    Panel->ComboBoxEx_System_ModeChange(1);
    EXPECT_EQ(Sim->SystemMode(), smLitePlus) << "the mode applies below the developer level too";
    Panel->SetDevModeEnabled(true);
    Panel->SetUserLevel(3);
    Pump();
    EXPECT_FALSE(row->isHidden());
    EXPECT_EQ(combo->currentIndex(), 1);

    struct TCase {
        int Index;
        TSystemMode Mode;
        bool ColoursTab;
        TLoadingColorMode Loading;
        bool Merge, SnapDown, FullOnly; // FullOnly: picture import, the pigment adjuster, water flow
    };
    const TCase cases[] = {{2, smFull, true, mcGradient, true, true, true},
                           {1, smLitePlus, false, mcMonoSeparate, true, true, false},
                           {0, smLite, true, cmMonoFromGradient, false, false, false},
                           {2, smFull, true, mcGradient, true, true, true}};
    auto* adjuster = Panel->findChild<QWidget*>("Button_Pigment_Amount_Adjuster");
    ASSERT_NE(adjuster, nullptr);
    for (const TCase& c : cases) {
        combo->setCurrentIndex(c.Index);
        emit combo->activated(c.Index);
        EXPECT_EQ(Sim->SystemMode(), c.Mode) << c.Index;
        EXPECT_EQ(Panel->SystemMode(), c.Mode) << c.Index;
        EXPECT_EQ(Paper->ArtworkInfo.SystemMode, int(c.Mode)) << "saved with the mode it is painted in";
        EXPECT_EQ(Panel->ChromeTabs()->isTabVisible(mtColors), c.ColoursTab) << c.Index;
        ASSERT_TRUE(BrushHead && BrushHead->BrushLoading);
        EXPECT_EQ(BrushHead->BrushLoading->ColorMode(), c.Loading) << c.Index;
        EXPECT_EQ(Form->Action_Layer_Merge->isEnabled(), c.Merge) << c.Index;
        EXPECT_EQ(Form->Action_SnapDown->isEnabled(), c.SnapDown) << c.Index;
        EXPECT_EQ(Panel->ImportUIEnabled(), c.FullOnly) << c.Index;
        EXPECT_EQ(adjuster->isHidden(), !c.FullOnly) << c.Index;
        EXPECT_EQ(Settings.Bool(S::CheckBox_WaterFlow_LBM_Enabled), c.FullOnly) << c.Index;
        EXPECT_EQ(Settings.Bool(S::CheckBox_Color_Advection_Enabled), c.FullOnly) << c.Index;
    }

    const TSettingId direct = S::CheckBox_Cache_Direct_Render;
    for (const TSystemMode mode : {smLite, smLitePlus, smFull}) {
        Sim->SetSystemMode(mode);
        Panel->UpdateCacheDirect(0.3f);
        EXPECT_FALSE(Settings.Bool(direct)) << int(mode);
        Panel->UpdateCacheDirect(0.0f);
        EXPECT_EQ(Settings.Bool(direct), mode == smLite) << int(mode);
    }
    // The paper material's texture slider drives it.
    Sim->SetSystemMode(smLite);
    Settings.SetFloat(TPaperMatCtl::FrameImageSlider_Paper_Texture, 0.0f);
    EXPECT_TRUE(Settings.Bool(direct));
    Settings.SetFloat(TPaperMatCtl::FrameImageSlider_Paper_Texture, 0.5f);
    EXPECT_FALSE(Settings.Bool(direct));
    Sim->SetSystemMode(smFull);
}

// A stroke shows on the canvas in every system mode the user picks in the combo. The screen cache
// holds the layers in three stacks here, so the lite composites must take the active layer's own
// buffer. Screenshots: build/artifacts/appmenu-mode-<index>.png.
TEST_F(AppMenuApp, AStrokeShowsOnTheCanvasInEverySystemMode) {
    Panel->SetDevModeEnabled(true);
    Panel->SetUserLevel(3);
    auto* combo = Panel->findChild<QComboBox*>("ComboBoxEx_System_Mode");
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(ScreenCaching && ScreenCaching->ThreeStackMode());
    const auto picture = [this] {
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        return Form->ViewerImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        Choose(combo, index);
        Pump();
        Frame();
        // Each mode paints its own row. The band is left of the stroke's end (away from the cursor)
        // and reaches above the row: the brush lays the paint a little above the pointer.
        const int y = 200 + 100 * index;
        const QImage before = picture();
        Drag(QPoint(250, y), QPoint(600, y), 20);
        const QImage after = picture();
        Shot(("appmenu-mode-" + std::to_string(index) + ".png").c_str());
        const auto distance = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        };
        int changed = 0;
        for (int py = y - 40; py < y + 20; ++py)
            for (int px = 300; px < 500; ++px)
                if (distance(before.pixel(px, py), after.pixel(px, py)) > 24) ++changed;
        std::printf("system mode %d: %d of 12000 pixels along the stroke changed\n", index, changed);
        EXPECT_GT(changed, 1500);
    }
}

// The developer page's quality label follows the view's zoom (bound to the view), and the undo
// level's "0" is chosen for the paper-size code with its handlers run.
TEST_F(AppMenuApp, QualityLabelAndUndoLevelZero) {
    auto* label = new QLabel(Panel.get());
    label->setObjectName("Label_QualityMode");
    ASSERT_TRUE(Form->Logic().View.Host.OnHQChanged);
    Form->Logic().View.Host.OnHQChanged(false);
    EXPECT_EQ(label->text(), "LQ");
    Form->Logic().View.Host.OnHQChanged(true);
    EXPECT_EQ(label->text(), "  ");
    delete label;
    Panel->UpdateQualityModeIndicator(false); // without the label: nothing to do

    int runs = 0;
    const int token = Settings.OnChange(S::ComboBox_UndoLevel, [&](TSettingId) { ++runs; });
    ASSERT_TRUE(PaperDimensionHost.SetUndoLevelZero);
    for (int i = 0; i < 2; ++i)
        PaperDimensionHost.SetUndoLevelZero();
    EXPECT_EQ(Settings.Index(S::ComboBox_UndoLevel), 1);
    EXPECT_EQ(runs, 2) << "the handlers run also when \"0\" was chosen already";
    Settings.Unsubscribe(token);
}

// The page fits the docked panel at its own width in English and in German (long captions): every
// group rolled out, no horizontal scrolling and no control wider than the panel shows it.
class AppMenuFits : public AppMenuApp, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        test::UseInterfaceLanguage(GetParam());
        UseQtLanguage(GetParam());
        AppMenuApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // As the user chooses it (the panel's start applies the language state's own).
        Panel->SetUILanguage(std::string(GetParam()) == "de" ? uiGerman : uiEnglish);
        Pump();
        ASSERT_EQ(Panel->findChild<QLabel*>("Label_UI_Language")->text() == "Language",
                  std::string(GetParam()) == "en_US");
    }
    void TearDown() override {
        if (Panel) Panel->SetUILanguage(uiEnglish);
        AppMenuApp::TearDown();
        test::UseInterfaceLanguage("en_US");
        UseQtLanguage("en_US");
    }
};

TEST_P(AppMenuFits, EveryGroupFitsThePanelWithoutHorizontalScrolling) {
    Panel->HotkeyToggleForm(mtAppMenu);
    // At the normal level, then with every group a developer sees (the colour-space page, the
    // hidden features and the global presets of beta level 3).
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer, beta level 3" : "normal");
        if (developer) {
            Panel->SetDevModeEnabled(true);
            Panel->SetUserLevel(3);
            Panel->SetBetaFeatures(3);
        }
        for (TExPanel* g : Panel->ScrollBox_AppMenu()->widget()->findChildren<TExPanel*>())
            g->SetRolledUp(false);
        Panel->resize(265, Panel->height()); // the docked panel's own width
        Pump();
        QScrollArea* box = Panel->ScrollBox_AppMenu();
        const int room = box->viewport()->width();
        const test::TPageFit fit = test::CheckPageFit(box->widget(), room);
        Shot((std::string("appmenu-fit-") + GetParam() + (developer ? "-dev" : "") + ".png").c_str());
        EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << "room " << room;
        EXPECT_EQ(fit.PastTheEdge, "") << "room " << room;
        EXPECT_EQ(fit.Cut, "") << "cut by the control that holds them";
    }
}

// The panel as a user sees it in the test's language (the System group open), and at the developer
// level with the Debug tab and the system-mode combo: build/artifacts/settings-<language>.png and
// settings-dev-<language>.png, "-x2" at twice the scale.
TEST_P(AppMenuFits, SettingsScreenshots) {
    const std::string scale = qEnvironmentVariable("QT_SCALE_FACTOR") == "2" ? "-x2" : "";
    Panel->HotkeyToggleForm(mtAppMenu);
    QScrollArea* box = Panel->ScrollBox_AppMenu();
    TExPanel* system = Panel->AppMenu->Group("scExPanel_System");
    ASSERT_NE(system, nullptr);
    system->SetRolledUp(false);
    auto* language = Panel->findChild<QComboBox*>("ComboBoxEx_UI_Language");
    auto* mode = Panel->findChild<QComboBox*>("ComboBoxEx_System_Mode");
    ASSERT_NE(language, nullptr);
    ASSERT_NE(mode, nullptr);
    const auto shot = [&](const std::string& name) {
        Pump();
        box->ensureWidgetVisible(mode->isVisible() ? static_cast<QWidget*>(mode) : language, 10, 40);
        Pump();
        Panel->grab().save(QString::fromStdString((Artifacts() / (name + scale + ".png")).string()));
    };
    EXPECT_FALSE(mode->isVisible());
    shot(std::string("settings-") + GetParam());
    Panel->SetDevModeEnabled(true);
    Panel->SelectUserModeIndex(3); // "Developer", as the user picks it
    Pump();
    EXPECT_EQ(Panel->UserLevel(), 3);
    EXPECT_TRUE(mode->isVisible());
    EXPECT_TRUE(Panel->DebugTabVisible());
    shot(std::string("settings-dev-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, AppMenuFits, ::testing::Values("en_US", "de"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

} // namespace
} // namespace lw
