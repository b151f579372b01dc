// The paper-material page in the control panel beside the main window, in process under Xvfb: a
// preset brings its paper picture (the simulation paused around the restore), a texture dropped on
// "Texture Map" becomes the preset's own, a bad file changes nothing, "Default" goes back to the
// built-in picture and resets its values, the tint palette tints the paper, an artwork whose preset
// is gone selects the first one, and the preset, user texture and easy sliders survive a restart.
// Screenshot: build/artifacts/paper-panel.png (the "Rough" preset with a stroke on it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>
#include <fstream>

#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "uFileIO.h"
#include "uExPanel.h"
#include "uFormDockable.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFormSettingsStorages.h"
#include "uFrPaperMat.h"
#include "uFrameImageLoader.h"
#include "uImageCodecs.h"
#include "uPaperTextures.h"
#include "uPrompter.h"
#include "uProfileSets.h"
#include "uSimComposition.h"
#include "uTranslate.h"

namespace lw {
namespace {

using P = TPaperMatCtl;

// Runs the paper page against the real main window and simulation, over a fresh config folder and
// the factory presets. Selecting a preset writes its values into Settings and has the loader fill
// the simulation's height field, and the tests read the outcome from Settings, the loader and that
// texture. The texture's width shows which picture is loaded: 2048 for the supplied ones, 64 or 48
// for the small JPEGs written here. The restart test takes the fixture's window and presets down
// itself and builds a second set over the same folder; the language tests reuse the fixture to
// measure the layout.
fs::path FactoryFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Default";
}

// Writes a plain opaque grey picture: v goes into all three colour bytes, so 120 (0x78) gives
// 0xFF787878. The temporary stream closes at the end of its statement, so the file is complete
// before anyone loads it.
void WriteJpeg(const fs::path& file, int w, int h, uint8_t v) {
    TPixels32 p;
    p.SetSize(w, h, 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | v);
    std::ofstream(file, std::ios::binary) << EncodeJPEG(p, 95);
}

// Reads in binary, so the bytes compare exactly. A file that can't be opened gives an empty
// string, which differs from any written picture.
std::string Bytes(const fs::path& file) {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Sets, Window and Storages are owned here. Page, Presets and Loader are borrowed from them or
// from the main window, so they are valid only until the matching owner is reset.
class PaperPage : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be checked again here before Form and Sim are used.
        if (IsSkipped() || HasFatalFailure()) return;
        Home = test::TempHome() / "paperpage" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Each test has its own folder, emptied first so that presets from an earlier run can't
        // leak in. A parameterised name contains a slash, so "EveryCategoryFitsTheNarrowPanel/de"
        // becomes a nested folder.
        fs::remove_all(Home);
        Config = Home / "Config";
        fs::create_directories(Config);
        Sets = std::make_unique<TProfileSets>(Settings);
        ProfileSets = Sets.get();
        Sets->Init(Config, FactoryFolder());
        Window = std::make_unique<TFormSettings>(&Settings);
        // Storages, presets and the simulation are all attached before Window->Init(), and the
        // page is fetched only after it succeeds.
        Storages = BindSettingsWindowStorages(*Window, Settings, Config);
        Window->AttachPresetFrames(*Sets);
        BindSettingsWindow(*Form, *Window, *Sim);
        ASSERT_TRUE(Window->Init());
        Page = dynamic_cast<TFrPaperMat*>(Window->Frame(mtPaperMat));
        ASSERT_NE(Page, nullptr);
        Presets = &Sets->Paper();
        Loader = &Form->Logic().Composition()->PaperTextures;
    }
    void TearDown() override {
        // Users go before what they use: the window, then its storages, then the presets, with the
        // plain ProfileSets pointer cleared before its target is freed. Resetting an empty pointer
        // does nothing, so this also works after a skipped SetUp or the restart test.
        Window.reset();
        Storages.reset();
        ProfileSets = nullptr;
        Sets.reset();
        TMainWindowFixture::TearDown();
    }
    // An unknown name stops here before a negative index reaches SetCurrentProfile. The assertion
    // leaves only this helper, so the calling test carries on with the failure recorded.
    void Select(const std::string& name) {
        const int i = Presets->FindProfile(name);
        ASSERT_GE(i, 0) << name;
        Presets->SetCurrentProfile(i, false);
    }
    // Looked up anew on each call, so a check made after a load sees the texture as it is then.
    TGLTexture& Hf() { return Sim->Tex("MLInput", "PaperHeightField"); }
    fs::path PresetFolder() { return Presets->GetProfilePath(); }

    TScriptedPrompter Prompter;
    TScopedPrompter PrompterScope{Prompter};
    fs::path Home, Config;
    std::unique_ptr<TProfileSets> Sets;
    std::unique_ptr<TFormSettings> Window;
    std::shared_ptr<void> Storages;
    TFrPaperMat* Page = nullptr;
    TProfileManager* Presets = nullptr;
    TPaperTextureLoader* Loader = nullptr;
};

TEST_F(PaperPage, APresetBringsItsPaperWithTheSimulationPausedAroundTheRestore) {
    // Start: the selected factory preset's own picture, at the first level.
    EXPECT_FALSE(Loader->DefaultPaperTexture());
    EXPECT_EQ(Hf().Width(), 2048);
    for (bool userPaused : {false, true}) {
        SCOPED_TRACE(userPaused);
        Form->Logic().SetSimulationPausedByUser(userPaused);
        std::vector<bool> pausedDuringRestore;
        // The listener samples the pause flag at the moment the value arrives. Once Select
        // returns, the flag is back at the user's setting and the pause could no longer be seen.
        const int token = Settings.OnChange(P::FrameImageSlider_Granulation, [&](TSettingId) {
            pausedDuringRestore.push_back(Form->Logic().SimulationPausedByUser());
        });
        Settings.SetFloat(P::FrameImageSlider_Granulation, 0.9f); // saved into the current preset
        // The edit above has fired the listener too; clearing leaves only the calls caused by the
        // preset switch.
        pausedDuringRestore.clear();
        Select(userPaused ? "ColdPress" : "Rough");
        Settings.Unsubscribe(token);
        EXPECT_EQ(Loader->PaperTextureFile(), PresetFolder() / "PaperData1.qim");
        EXPECT_EQ(Paper->ArtworkInfo.PaperProfileName, userPaused ? "ColdPress" : "Rough");
        EXPECT_EQ(Form->Logic().SimulationPausedByUser(), userPaused) << "the user's pause is kept";
        // Must be fatal, since front() on an empty vector is undefined.
        ASSERT_FALSE(pausedDuringRestore.empty());
        EXPECT_TRUE(pausedDuringRestore.front()) << "paused while the preset's values arrive";
        EXPECT_GE(Settings.Index(P::mbColorPalette_Paper_Tint), 0) << "a tint cell is always selected";
    }
}

TEST_F(PaperPage, DroppedTextureBecomesThePresetsOwnAndDefaultGoesBack) {
    Select("Rough");
    const fs::path folder = PresetFolder();
    const fs::path pic = Home / "mine.jpg";
    // The size does two jobs: a width of 64 can't be mistaken for 2048, and 64 / 32 gives the
    // aspect ratio of 2.0 checked below.
    WriteJpeg(pic, 64, 32, 120);
    // Dropped on the "Texture Map" tab, which hands the files to the paper texture's loader (Qt
    // delivers drops only from a real drag, so the loader's drop is called here).
    EXPECT_TRUE(Page->TextureTabs()->widget(0)->acceptDrops());
    Page->PaperTextureLoader()->DropFiles({pic});
    // Equal bytes show that the JPEG is copied as it is, not encoded again, although the name ends
    // in qim. Comparing inside EXPECT_TRUE keeps the binary data out of a failure message.
    EXPECT_TRUE(Bytes(folder / "PaperData1.qim") == Bytes(pic)) << "copied under the current texture name";
    EXPECT_EQ(Hf().Width(), 64);
    EXPECT_FALSE(Page->DefaultPaperTexture());
    EXPECT_FLOAT_EQ(Page->PaperTextureAspectRatio(), 2.0f);
    EXPECT_FALSE(Page->PaperTextureDefaultButton()->isHidden());

    // A file that is no picture: the loader's box, the texture and the preset's copy as they were.
    const fs::path bad = Home / "bad.jpg";
    std::ofstream(bad, std::ios::binary) << "not a picture at all";
    // Emptied first, so that any record found afterwards comes from the bad file.
    Prompter.Clear();
    Page->PaperTextureLoader()->DropFiles({bad});
    EXPECT_EQ(Hf().Width(), 64);
    EXPECT_TRUE(Bytes(folder / "PaperData1.qim") == Bytes(pic));
    EXPECT_FALSE(Prompter.Records().empty()) << "the loader reports the file";

    // "Default": the preset's folder goes, the built-in picture and the eight values come back.
    Settings.SetFloat(P::FrameSlider_Paper_Texture_Scale, 12.0f);
    Settings.SetFloat(P::FrameSlider_DisorderMap_Scale, 3.0f);
    Settings.SetFloat(P::FrameSlider_PinningTextureScale, 3.0f);
    Settings.SetFloat(P::FrameImageSlider_GranulationBias, 0.1f);
    Settings.SetFloat(P::FrameSlider_Hightlight_Threshold, 0.2f);
    Settings.SetFloat(P::FrameSlider_HighLight_Alpha, 0.2f);
    Page->SetPaperTextureShift(0.3f, 0.4f);
    Page->PaperTextureDefaultButton()->click();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::is_directory(Presets->ProfileRootPath())) << "only the preset's own folder";
    EXPECT_TRUE(Page->DefaultPaperTexture());
    EXPECT_EQ(Hf().Width(), 2048);
    EXPECT_TRUE(Page->PaperTextureDefaultButton()->isHidden());
    // All eight were moved off these values above, for example 12 against 8 and 3 against 2, with
    // the shift set to (0.3, 0.4), so a value that is not reset shows up.
    const std::pair<TSettingId, float> reset[] = {
        {P::FrameSlider_Paper_Texture_Scale, 8.0f}, {P::FrameSlider_DisorderMap_Scale, 2.0f},
        {P::FrameSlider_PinningTextureScale, 2.0f}, {P::FrameImageSlider_GranulationBias, 0.5f},
        {P::FrameSlider_Hightlight_Threshold, 0.7f}, {P::FrameSlider_HighLight_Alpha, 0.7f},
        {P::FrameSlider_PaperTexShiftX, 0.0f},      {P::FrameSlider_PaperTexShiftY, 0.0f}};
    for (const auto& [id, v] : reset)
        EXPECT_FLOAT_EQ(Settings.Float(id), v) << TSettingsModel::Def(id).Name;
}

TEST_F(PaperPage, TintCellTintsThePaperAndArtworkPresetFallsBackToTheFirst) {
    // The click has to travel from the cell to the setting's index and on to the paper's artwork
    // info; the checks follow it along that way.
    Page->TintPalette()->Cell(3)->click();
    EXPECT_EQ(Settings.Index(P::mbColorPalette_Paper_Tint), 3);
    EXPECT_EQ(Paper->ArtworkInfo.PaperTint(), Page->TintPalette()->CellColor(3));
    EXPECT_TRUE(Page->TintPalette()->Cell(3)->isChecked());
    EXPECT_EQ(Page->TintPalette()->Cell(3)->toolTip(), "RGB(255, 247, 238)");

    Select("Rough");
    TArtworkInfo info;
    info.ArtworkFileVersion = 20;
    info.PaperProfileName = "A paper that was deleted";
    info.EdgeRoughness = 1.0f;
    // The artwork's own values must win over those of the fallback preset: with preset 0 selected,
    // the settings still have to show 1.0 and 0.25.
    info.EdgeDarkening = 0.25f;
    // The artwork stores a colour, not a cell number, so the page has to find the matching cell
    // again: the colour of cell 7 must give index 7.
    info.SetPaperTint(Page->TintPalette()->CellColor(7));
    info.SetPaperDryTouchRemap(0.0f);
    Page->ApplyArtworkInfo(info);
    EXPECT_EQ(Presets->SelectedProfileIndex(), 0);
    EXPECT_FLOAT_EQ(Settings.Float(P::FrameImageSlider_Boundary_Roughness), 1.0f);
    EXPECT_FLOAT_EQ(Settings.Float(P::FrameSlider_Pinning_Disorder), 0.03f);
    EXPECT_FLOAT_EQ(Settings.Float(P::FrameImageSlider_Boundary_Darkening), 0.25f);
    EXPECT_EQ(Settings.Index(P::mbColorPalette_Paper_Tint), 7);
    EXPECT_FALSE(Settings.Bool(P::CheckBox_DrySampleRemap));
    // An artwork naming an existing preset selects it.
    info.PaperProfileName = "ColdPress";
    Page->ApplyArtworkInfo(info);
    EXPECT_EQ(Presets->GetProfileName(Presets->SelectedProfileIndex()), "ColdPress");
}

TEST_F(PaperPage, StreakAnimationMovesManualWhileOn) {
    Settings.SetBool(P::scGPSwitch_Streaks_animated, true);
    EXPECT_TRUE(Page->StreakAnimationTimer()->isActive());
    EXPECT_EQ(Page->StreakAnimationTimer()->interval(), 50);
    // The first tick comes after 50 ms, later on a loaded machine: wait for it.
    const float start = Settings.Float(P::FrameSlider_Render_Enhance_Master2);
    // Polls in 20 ms steps and stops as soon as the value leaves its start, giving up after about
    // 5 seconds so that a dead timer can't hang the test.
    for (int waited = 0; waited < 5000 && Settings.Float(P::FrameSlider_Render_Enhance_Master2) == start;
         waited += 20)
        QTest::qWait(20);
    // Some tick n of 2 |sin(n / 2.5)| + 1.
    const float manual = Settings.Float(P::FrameSlider_Render_Enhance_Master2);
    bool onCurve = false;
    // Several ticks may have passed before the value is read, so any n from 1 to 39 is accepted: n
    // = 1 gives 2 * 0.3894 + 1 = 1.7788, n = 2 gives 2.4347. The small tolerance covers float
    // rounding.
    for (int n = 1; n < 40; ++n)
        onCurve = onCurve || std::fabs(manual - float(2.0 * std::fabs(std::sin(n / 2.5)) + 1.0)) < 1e-5f;
    EXPECT_TRUE(onCurve) << manual;
    Settings.SetBool(P::scGPSwitch_Streaks_animated, false);
    EXPECT_FALSE(Page->StreakAnimationTimer()->isActive());
}

TEST_F(PaperPage, PresetUserTextureAndEasySlidersSurviveARestart) {
    Select("ColdPress");
    const fs::path pic = Home / "mine.jpg";
    WriteJpeg(pic, 48, 48, 60);
    // Fatal on failure, because the later width check of 48 means nothing unless this picture was
    // loaded.
    ASSERT_TRUE(Page->PaperTextureLoader()->LoadImageFile(pic, "qim", false));
    Settings.SetFloat(P::FrameImageSlider_Granulation, 0.8f);
    Settings.SetFloat(P::FrameImageSlider_Viscosity, 0.6f);
    Settings.SetFloat(P::FrameSlider_BacktraceDryThres, 0.12f); // the page's own value
    // Both calls are needed before anything is destroyed: the first saves what the window's
    // storages hold, the second writes out pending preset changes.
    Window->Storages.Save();
    Sets->FlushAll();
    Window.reset();
    Storages.reset();
    Sets.reset();

    // The next start: a new model, presets and page over the same folder.
    TSettingsModel model;
    TProfileSets sets(model);
    // Set before Init, in the same order as in SetUp, so that the new run starts with its own
    // presets in place.
    ProfileSets = &sets;
    sets.Init(Config, FactoryFolder());
    TPaperMaterialValues values(model);
    // A second loader on the same simulation, so Hf() still reads the texture it works on.
    TPaperTextureLoader loader(*Sim);
    TFormSettings window(&model);
    auto storages = BindSettingsWindowStorages(window, model, Config);
    // Declared last, so it is destroyed first, before the model, values, loader and presets it was
    // bound to.
    TFrPaperMat page;
    page.Bind(model, values, loader, sets.Paper(), window.Storages.Placement);
    page.Init(0, 1.0f);
    EXPECT_EQ(sets.Paper().GetProfileName(sets.Paper().SelectedProfileIndex()), "ColdPress");
    EXPECT_FLOAT_EQ(model.Float(P::FrameImageSlider_Granulation), 0.8f);
    EXPECT_FLOAT_EQ(model.Float(P::FrameImageSlider_Viscosity), 0.6f);
    EXPECT_FLOAT_EQ(model.Float(P::FrameSlider_BacktraceDryThres), 0.12f);
    EXPECT_FALSE(loader.DefaultPaperTexture());
    EXPECT_EQ(Hf().Width(), 48);
    // The presets are a local object that dies at the closing brace, so the pointer must not
    // outlast this test.
    ProfileSets = nullptr;
}

TEST_F(PaperPage, RoughPaperWithAStrokeBesideTheDockedPage) {
    // The two windows sit side by side for the screen grab: the main one spans x 0 to 900, the
    // panel 910 to 1240, and the grab of 1250 by 900 takes in both.
    Form->move(0, 0);
    Form->resize(900, 700);
    Window->move(910, 0);
    Window->resize(330, 900);
    Window->show();
    Window->RestoreMainTabIndex(mtPaperMat);
    Select("Rough");
    for (int i = 0; i < 5; ++i)
        Frame();
    const int w = Canvas->width(), h = Canvas->height();
    // The stroke is placed in tenths of the canvas, so it stays inside at any size: on a canvas
    // 1000 wide it runs from 300 to 700, dropping 40 pixels.
    Drag(QPoint(w * 3 / 10, h / 2), QPoint(w * 7 / 10, h / 2 + 40), 40);
    for (int i = 0; i < 30; ++i)
        Frame();
    // Rendering directly needs the GL context made current first. The event rounds after it let
    // both windows repaint before the screen is read.
    GL->MakeCurrent();
    Form->Logic().RenderViewer();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1250, 900).toImage();
    const fs::path file = Artifacts() / "paper-panel.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string())));
    // The whole page, every category open (build/artifacts/paper-panel-page.png).
    Window->SetUserLevel(3);
    for (TExPanel* c : Page->Categories())
        c->SetRolledUp(false);
    QApplication::processEvents();
    // Grabs the content widget itself, not the screen, so the picture also holds what is scrolled
    // out of view.
    Page->ScrollContent()->grab().save(QString::fromStdString((Artifacts() / "paper-panel-page.png").string()));
    EXPECT_EQ(Presets->GetProfileName(Presets->SelectedProfileIndex()), "Rough");
    EXPECT_TRUE(Page->isVisible()) << "the page is the one shown";
    EXPECT_LE(Page->ScrollContent()->width(), Page->ScrollBox()->viewport()->width()) << "nothing cut off at the side";
}

// The page in the panel's narrowest width, in a language with long words: nothing reaches past the
// scroll box's right edge (a picture at the end of an easy slider was cut off in German).
class PaperPageInLanguage : public PaperPage, public ::testing::WithParamInterface<const char*> {
protected:
    // The language is chosen first, so that the window is built with its texts and the layout is
    // measured with them.
    void SetUp() override {
        ASSERT_TRUE(UseLanguage(GetParam()));
        PaperPage::SetUp();
    }
    void TearDown() override {
        PaperPage::TearDown();
        // Put back after the windows are gone, so that later tests in this process start in
        // English again.
        UseLanguage("en_US");
    }
};

TEST_P(PaperPageInLanguage, EveryCategoryFitsTheNarrowPanel) {
    Window->resize(265, 900);
    Window->show();
    Window->RestoreMainTabIndex(mtPaperMat);
    Window->SetUserLevel(3);
    for (TExPanel* c : Page->Categories())
        c->SetRolledUp(false);
    // Resizing and unrolling post layout events; several rounds let the nested layouts settle
    // before anything is measured.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QWidget* viewport = Page->ScrollBox()->viewport();
    std::string wide;
    for (QWidget* w : Page->ScrollContent()->findChildren<QWidget*>()) {
        // Asks whether the widget would show inside the content, which leaves out controls hidden
        // by the page itself.
        if (!w->isVisibleTo(Page->ScrollContent())) continue;
        const QPoint left = w->mapTo(viewport, QPoint(0, 0));
        // The least width the widget can be squeezed to: its set minimum or its size hint,
        // whichever is larger. With an Ignored policy the layout may go below the hint, so the
        // hint counts as 0. A label at x 100 with a hint of 180 needs 280 and is listed if the
        // viewport is 250 wide.
        const int need = std::max(w->minimumWidth(), w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored
                                                         ? 0
                                                         : w->minimumSizeHint().width());
        if (left.x() + need > viewport->width())
            wide += w->metaObject()->className() + std::string(" ") + w->objectName().toStdString() + " \"" +
                    w->accessibleName().toStdString() + "\" needs " + std::to_string(left.x() + need) + "\n";
    }
    // Only the content's width decides the result; the collected list is the failure message and
    // names the widgets that reach too far.
    EXPECT_LE(Page->ScrollContent()->width(), viewport->width()) << wide;
    Page->ScrollContent()->grab().save(
        QString::fromStdString((Artifacts() / ("paper-panel-" + std::string(GetParam()) + ".png")).string()));
}

// The language becomes part of the test's name, where gtest accepts only letters, digits and
// underscores, so a new entry such as "pt-BR" would need its dash replaced.
INSTANTIATE_TEST_SUITE_P(Languages, PaperPageInLanguage, ::testing::Values("en_US", "de"),
                         [](const auto& Info) { return std::string(Info.param); });

} // namespace
} // namespace lw
