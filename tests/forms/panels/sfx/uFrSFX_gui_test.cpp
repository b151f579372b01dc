// The special-effects page on a real GL context with images of its own and a frame counter of its
// own: the count hints with and without modulation, "GO" with and without a map, a preset applied
// during a run, the visualisation plane's rule, the "Output..." button, the sequence interface (the
// frame loaders and PerformSim with its clear, wet, abort and quit paths) and the marbling switch.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>

#include "GLTestContext.h"
#include "TestSupport.h"
#include "WidgetInput.h"
#include "uExPanel.h"
#include "uExtraImage.h"
#include "uFormDockable.h"
#include "uFrBarSpinEdit.h"
#include "uFrFrameNavigator.h"
#include "uFrSFX.h"
#include "uIniFile.h"
#include "uProfileManager.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uUIRefImage.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;
using X = TSFXCtl;

namespace {

// Fixture for the page tests. It builds a page on a settings model, an effect manager and two
// images of its own, and replaces the host's callbacks with ones that append a word to Log or set
// a flag. A test can therefore compare the whole Log to check which calls came, how often and in
// what order.
class SFXPage : public GLTest, public TAppFirst {
protected:
    void SetUp() override {
        GLTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test has a directory named after itself, emptied first, so that pictures left by an
        // earlier run can't turn up in a folder listing.
        Dir = TempHome() / "sfx" / info->name();
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        // This state lives outside the page. It is reset here and again in TearDown, so that
        // nothing set in one test reaches the next.
        UIRefImageHost = {};
        // The first element spells out std::tuple because the list takes its element type from it;
        // the bare braces of the second then convert to that type.
        for (auto [img, tex, name] :
             {std::tuple{&MapImage, &MapTex, "SFXMap"}, {&ColImage, &ColTex, "SFXSrcColMap"}}) {
            img->Name = name;
            img->Init(tex, nullptr);
        }
        Page = std::make_unique<TFrSFX>(&Model, Man);
        TFrSFX::THost& h = Page->Host;
        h.ResetIdle = [this] { Log.push_back("wake"); };
        h.SaveGOUndo = [this] { Log.push_back("undo"); };
        h.ClearAllPaint = [this] { Log.push_back("clear"); };
        h.WetWholePaper = [this] { Log.push_back("wet"); };
        // Stands in for one pass of the main loop: one log entry and one tick. The tick is what
        // moves the frame count on, so PerformSim can reach its maximum.
        h.AdvanceSimAndVisual = [this] {
            Log.push_back("frame");
            Man.Tick();
        };
        // Reads the flag at the time of the call, so a test can set Quit after the page is built.
        h.Quitting = [this] { return Quit; };
        h.SetVisPlaneVisible = [this](bool v) { Plane = v; };
        h.SplashStatus = [this](const std::string& t) { Log.push_back(t); };
        h.SetSuminagashiMode = [this](bool on) { Log.push_back(on ? "marbling on" : "marbling off"); };
        // The drying notice comes from the manager, not from the page's host, but it goes into the
        // same Log so that its place among the frames can be checked.
        Man.SetOnDryPaper([this] { Log.push_back("dry"); });
        Page->Bind(&Presets, nullptr, &Ini, &MapImage, &ColImage);
        Page->Init(0, 1.0f);
        // Drops whatever binding and initialising logged, so tests can compare Log with an exact
        // list.
        Log.clear();
    }
    void TearDown() override {
        // The page goes first, while the GL context is still there. Log, Plane and Quit are
        // declared after Page and so would be destroyed before it; resetting it here keeps the
        // callbacks' targets alive until the page is gone.
        Page.reset();
        UIRefImageHost = {};
        GLTest::TearDown();
    }
    // A map filled with one colour.
    fs::path Map(const std::string& name, QRgb colour) {
        // With a single colour the control value equals that colour wherever the picture is
        // sampled, and PNG keeps it exactly.
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(colour);
        const fs::path p = Dir / name;
        EXPECT_TRUE(img.save(QString::fromStdString(p.string()), "PNG"));
        return p;
    }
    // The default colour gives two distinct control values: red 51/255 = 0.2 and green 200/255 =
    // 0.784. The function has to return void because ASSERT_TRUE leaves it with a plain return.
    void LoadMap(QRgb colour = qRgba(51, 200, 0, 255)) {
        ASSERT_TRUE(Page->UIRefImageSFXSrcCtrlMap->LoadImageFile(Map("map.png", colour), -1, false));
    }
    // Bar spin edits keep a hint of their own; for other controls the tooltip is the hint.
    QString Hint(TSettingId id) const {
        if (auto* e = qobject_cast<TFrBarSpinEdit*>(Page->Control(id))) return e->Hint();
        return Page->Control(id)->toolTip();
    }
    // Counts entries equal to the whole string, not ones that contain it.
    int Count(const std::string& s) const { return static_cast<int>(std::count(Log.begin(), Log.end(), s)); }

    fs::path Dir;
    TScriptedPrompter Prompts;
    // Declared after Prompts, so it is destroyed before the prompter it refers to.
    TScopedPrompter Scope{Prompts};
    TGLTexture MapTex, ColTex;
    TExtraImage MapImage{itOthers}, ColImage{itOthers};
    TIniFile Ini;
    TSettingsModel Model;
    TSFXMan Man;
    TProfileManager Presets{"FrSFX.ProfileManager"};
    std::unique_ptr<TFrSFX> Page;
    std::vector<std::string> Log;
    bool Plane = false, Quit = false;
};

TEST_F(SFXPage, CountHintsFollowTheModulationAndTheMapsControlValue) {
    LoadMap(); // red 51: control value 0.2 in channel R
    // The applied maximum is the maximum plus control value times delta: 5000 + 0.2 * 1000 = 5200,
    // and 4800 with a delta of -1000. A delta of 0 drops the bracket from the hint, while the
    // percentage stays at 20.
    Model.SetFloat(X::BMDSpinEdit_SFX_MaxFrameCount, 5000);
    Model.SetFloat(X::BMDSpinEdit_SFX_MaxFrameCountDelta, 1000);
    // Modulation off: plain hints and an idle indicator whatever the delta.
    EXPECT_EQ(Hint(X::FrLEDButton_MaxFrameCountMod), "Enable Count Modulation");
    EXPECT_EQ(Hint(X::BMDSpinEdit_SFX_MaxFrameCount), "Max Frame Count");
    EXPECT_FALSE(Page->PB_CountMod_Indicator->isEnabled());
    EXPECT_EQ(Page->PB_CountMod_Indicator->value(), 0);

    struct TCase {
        int Delta;
        int Applied;
        const char* MaxHint;
    } cases[] = {{1000, 5200, "Max Frame Count (+200 = 5200)"},
                 {-1000, 4800, "Max Frame Count (-200 = 4800)"},
                 {0, 5000, "Max Frame Count"}};
    Model.SetBool(X::FrLEDButton_MaxFrameCountMod, true);
    for (const TCase& c : cases) {
        Model.SetFloat(X::BMDSpinEdit_SFX_MaxFrameCountDelta, static_cast<float>(c.Delta));
        Model.RunChangeHandlers(X::ComboBox_SFX_Count_Mod_Channel); // recomputes the applied maximum
        EXPECT_EQ(Man.FAppliedMaxCount, c.Applied) << c.Delta;
        EXPECT_EQ(Hint(X::BMDSpinEdit_SFX_MaxFrameCount), c.MaxHint);
        EXPECT_EQ(Hint(X::FrLEDButton_MaxFrameCountMod), "Enable Count Modulation (20%)");
        EXPECT_TRUE(Page->PB_CountMod_Indicator->isEnabled());
        EXPECT_EQ(Page->PB_CountMod_Indicator->value(), 20);
    }
    // Channel G holds 200: 78 %.
    Model.SetFloat(X::BMDSpinEdit_SFX_MaxFrameCountDelta, 1000);
    Model.SetIndex(X::ComboBox_SFX_Count_Mod_Channel, 1);
    // 200/255 * 1000 = 784.3, applied as 784. Selecting the channel is enough to recompute it
    // here.
    EXPECT_EQ(Man.FAppliedMaxCount, 5000 + 784);
    EXPECT_EQ(Hint(X::FrLEDButton_MaxFrameCountMod), "Enable Count Modulation (78%)");
    // A list without a selection takes its first item.
    Model.SetIndex(X::ComboBox_SFX_Count_Mod_Channel, -1);
    EXPECT_EQ(Model.Index(X::ComboBox_SFX_Count_Mod_Channel), 0);
    Model.SetIndex(X::ComboBox_SFX_Input_ColorMap_Mode, -1);
    EXPECT_EQ(Model.Index(X::ComboBox_SFX_Input_ColorMap_Mode), 0);
    EXPECT_EQ(Page->ColorMapMode(), cmLoop);
}

TEST_F(SFXPage, GoSavesAnUndoStepAndWakesTheLoopOnlyWhenTheEffectIsActive) {
    Model.SetBool(X::FrLEDButton_SFX_Src, true);
    // No map: the counter runs, nothing is active, the loop sleeps on.
    Model.SetBool(X::FrLEDButton_SFX_GO1, true);
    EXPECT_TRUE(Man.FFrameCounterEnabled);
    EXPECT_FALSE(Man.IsActive());
    // The undo step is saved although no map is loaded; it is the wake-up that depends on the
    // effect being active.
    EXPECT_EQ(Log, (std::vector<std::string>{"undo"}));
    Model.SetBool(X::FrLEDButton_SFX_GO1, false); // releasing: no undo step, the count stops
    EXPECT_FALSE(Man.FFrameCounterEnabled);
    EXPECT_EQ(Count("undo"), 1);

    Log.clear();
    LoadMap();
    EXPECT_EQ(Log.front(), "Loading SFX Map...");
    Log.clear();
    Model.SetBool(X::FrLEDButton_SFX_GO1, true);
    EXPECT_TRUE(Man.IsActive());
    // The order matters: the undo step is taken before the loop wakes, so it holds the state from
    // before the first frame.
    EXPECT_EQ(Log, (std::vector<std::string>{"undo", "wake"}));
    EXPECT_GT(Man.GetMultiplier(siSource), 0.0f);

    // A preset applied mid-run starts the count again.
    for (int i = 0; i < 7; ++i)
        Man.Tick();
    EXPECT_EQ(Man.FCurrentFrameCount, 7);
    EXPECT_EQ(Page->Label_FrameCounter->text(), "7 /");
    ASSERT_TRUE(Presets.OnAfterProfileChange);
    // Calls the profile manager's hook directly instead of loading a preset. The count falls from
    // 7 to 0 while "GO" stays pressed.
    Presets.OnAfterProfileChange(0);
    EXPECT_EQ(Man.FCurrentFrameCount, 0);
    EXPECT_TRUE(Man.FFrameCounterEnabled);

    // The count passing the maximum pops "GO" up.
    Model.SetFloat(X::BMDSpinEdit_SFX_MaxFrameCount, 2);
    for (int i = 0; i < 3; ++i)
        Man.Tick();
    EXPECT_FALSE(Man.FFrameCounterEnabled);
    EXPECT_FALSE(Model.Bool(X::FrLEDButton_SFX_GO1));
}

// The rule depends on history. With just the control map loaded the plane is hidden at first, yet
// it stays visible in that same state once a colour map has been shown and cleared. Clearing the
// last map hides it.
TEST_F(SFXPage, VisualisationPlaneShowsWithAColourMapAndStaysWhileAMapRemains) {
    LoadMap();
    EXPECT_TRUE(Man.SFXMapTextureLoaded);
    EXPECT_FALSE(Plane);
    ASSERT_TRUE(Page->UIRefImageSFXSrcColMap->LoadImageFile(Map("col.png", qRgb(10, 20, 30)), -1, false));
    EXPECT_TRUE(Man.SrcColMapTextureLoaded);
    EXPECT_TRUE(Plane);
    Page->UIRefImageSFXSrcColMap->Clear();
    EXPECT_FALSE(Man.SrcColMapTextureLoaded);
    EXPECT_TRUE(Plane);
    Page->UIRefImageSFXSrcCtrlMap->Clear();
    EXPECT_FALSE(Man.SFXMapTextureLoaded);
    EXPECT_FALSE(Plane);
    EXPECT_EQ(Man.GetMultiplier(siBlock), 0.0f);
    // No picture: the control value is opaque black.
    const TVector4f v = Page->GetCtrlMapControlValue();
    EXPECT_EQ(v, TVector4f(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(SFXPage, OutputIsEnabledExactlyWhileAPanelHasASequenceFolder) {
    QPushButton* out = Page->Button_OutputSequenceToFiles;
    EXPECT_FALSE(out->isEnabled());
    // The folder is left empty: the button depends on a folder being set, not on frames being
    // found in it.
    fs::create_directories(Dir / "seq");
    Page->UIRefImageSFXSrcColMap->FrFolderEdit_MapSeq->SetFolderName((Dir / "seq").string());
    EXPECT_TRUE(out->isEnabled());
    // The second folder is set before the first is cleared, which takes the button through colour
    // only, both, control only and none.
    Page->UIRefImageSFXSrcCtrlMap->FrFolderEdit_MapSeq->SetFolderName((Dir / "seq").string());
    Page->UIRefImageSFXSrcColMap->FrFolderEdit_MapSeq->SetFolderName("");
    EXPECT_TRUE(out->isEnabled());
    Page->UIRefImageSFXSrcCtrlMap->FrFolderEdit_MapSeq->SetFolderName("");
    EXPECT_FALSE(out->isEnabled());
}

TEST_F(SFXPage, SequenceInterfaceListsLoadsAndRunsFrames) {
    fs::create_directories(Dir / "seq");
    // Writes frame[0000].png to frame[0002].png, each with a slightly different green.
    for (int i = 0; i < 3; ++i)
        Map("seq/frame[000" + std::to_string(i) + "].png", qRgb(0, 100 + i, 0));
    TBatchSequenceSource& src = *Page;
    Page->UIRefImageSFXSrcCtrlMap->FrFolderEdit_MapSeq->SetFolderName((Dir / "seq").string());
    const QStringList files = src.ControlMapFiles();
    ASSERT_EQ(files.size(), 3);
    EXPECT_TRUE(src.ColorMapFiles().isEmpty());

    // A frame already loaded is not loaded again.
    ASSERT_TRUE(src.OnLoadSrcCtrlMapFrame(0, files[0]));
    Log.clear();
    EXPECT_TRUE(src.OnLoadSrcCtrlMapFrame(0, files[0]));
    EXPECT_TRUE(Log.empty());
    EXPECT_TRUE(src.OnLoadSrcCtrlMapFrame(1, files[1]));
    // Log was cleared after frame 0 had loaded, so this single entry belongs to frame 1.
    EXPECT_EQ(Count("Loading SFX Map..."), 1);
    EXPECT_FALSE(src.OnLoadSrcColMapFrame(0, QString::fromStdString((Dir / "missing.png").string())));
    EXPECT_FALSE(Man.SrcColMapTextureLoaded);

    // A full run: cleared and wetted first, then frames until the count passes its maximum.
    Model.SetBool(X::FrLEDButton_SFX_Src, true);
    Model.SetFloat(X::BMDSpinEdit_SFX_MaxFrameCount, 3);
    Log.clear();
    src.PerformSim(true, true, [] { return false; });
    // A maximum of 3 gives four frames, since the run ends when the count exceeds the maximum.
    // "GO" is pressed by the run itself, and unlike a press by hand it saves no undo step.
    EXPECT_EQ(Log,
              (std::vector<std::string>{"clear", "wet", "wake", "frame", "frame", "frame", "frame", "dry"}));
    EXPECT_EQ(Count("undo"), 0);
    EXPECT_FALSE(Model.Bool(X::FrLEDButton_SFX_GO1));

    // An abort releases "GO" and dries the paper ("Dry paper when done").
    Model.SetFloat(X::BMDSpinEdit_SFX_MaxFrameCount, 1000);
    Log.clear();
    int frames = 0;
    // The abort callback is asked before each frame: calls one and two return false and let a
    // frame through, and the third returns true, which leaves two frames.
    src.PerformSim(false, false, [&frames] { return ++frames > 2; });
    EXPECT_EQ(Count("frame"), 2);
    EXPECT_EQ(Count("dry"), 1);
    EXPECT_FALSE(Model.Bool(X::FrLEDButton_SFX_GO1));
    EXPECT_FALSE(Man.FFrameCounterEnabled);

    // Quitting ends the run as an abort does, without "Dry paper when done" no drying.
    Model.SetBool(X::CheckBox_SFX_DryPaperWhenCounterStops, false);
    Log.clear();
    Quit = true;
    // An empty abort callback is accepted. Quit is checked before the first frame, so none runs.
    src.PerformSim(false, false, {});
    EXPECT_EQ(Count("frame"), 0);
    EXPECT_EQ(Count("dry"), 0);
    EXPECT_FALSE(Man.FFrameCounterEnabled);
}

TEST_F(SFXPage, MarblingStartsOffAndItsSwitchEnablesTheBottomPanel) {
    EXPECT_FALSE(Model.Bool(X::scGPSwitch_Suminagashi));
    QWidget* lut = Page->Control(X::CheckBox_LUT);
    EXPECT_FALSE(lut->isEnabled());
    EXPECT_FALSE(Page->Panel_SuminagashiPalette->isEnabled());
    Model.SetBool(X::scGPSwitch_Suminagashi, true);
    // Comparing the whole Log also shows that switching marbling on neither wakes the loop nor
    // saves an undo step.
    EXPECT_EQ(Log, (std::vector<std::string>{"marbling on"}));
    EXPECT_TRUE(lut->isEnabled());
    EXPECT_TRUE(Page->Panel_SuminagashiPalette->isEnabled());
    EXPECT_TRUE(Page->Suminagashi()->LUTEnabled());
    EXPECT_FLOAT_EQ(Page->GetFlowVectorMultipler(), 101.0f);
    Model.SetBool(X::scGPSwitch_Suminagashi, false);
    EXPECT_FALSE(lut->isEnabled());
    EXPECT_FLOAT_EQ(Page->GetFlowVectorMultipler(), 1.0f);
}

TEST_F(SFXPage, EveryControlIsNamedForAScreenReader) {
    int controls = 0;
    // Walks the setting definitions instead of a list of widgets, so a setting added to this owner
    // is checked without a change here.
    for (const TSettingDef& d : SettingDefsOf(TSettingOwner::soSFX)) {
        QWidget* w = Page->Control(*Model.Find(TSettingOwner::soSFX, d.Name));
        if (!w) continue; // the palette scale belongs to the palette editor
        ++controls;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << d.Name;
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << d.Name;
    }
    // Exactly one definition may lack a control. A second one skipped by the loop above makes this
    // fail.
    EXPECT_EQ(controls, static_cast<int>(SettingDefsOf(TSettingOwner::soSFX).size()) - 1);
    // These widgets belong to no setting, so the loop above doesn't reach them. The casts give the
    // list one element type.
    for (QWidget* w : {static_cast<QWidget*>(Page->Button_OutputSequenceToFiles),
                       static_cast<QWidget*>(Page->PB_CountMod_Indicator),
                       static_cast<QWidget*>(Page->Label_FrameCounter)})
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
            << w->objectName().toStdString();
}

TEST_F(SFXPage, RollUpsScrollAndMapFilesComeBackOnTheNextRun) {
    // Stands for the settings file that outlives both runs. The second run gets a new model,
    // manager and page, so the roll-ups and file name it shows have to come from here.
    TIniFile main;
    TPanelStorage storage(main);
    const fs::path map = Map("kept.png", qRgb(0, 255, 0));
    {
        TSettingsModel m;
        TSFXMan man;
        TFrSFX page(&m, man);
        page.Bind(nullptr, &storage, &main, &MapImage, &ColImage);
        page.Init(0, 1.0f);
        ASSERT_TRUE(page.UIRefImageSFXSrcCtrlMap->LoadImageFile(map, -1, false));
        page.scExPanel_Misc->SetRolledUp(true);
        page.scExPanel_SrcColorMap->SetRolledUp(true);
        page.Finalize();
    }
    // The image belongs to the fixture and still holds the first run's picture; clearing it keeps
    // that from passing for a reloaded one.
    MapImage.Clear();
    TSettingsModel m;
    TSFXMan man;
    TFrSFX page(&m, man);
    page.Bind(nullptr, &storage, &main, &MapImage, &ColImage);
    page.Init(0, 1.0f);
    EXPECT_TRUE(page.scExPanel_Misc->RolledUp());
    EXPECT_TRUE(page.scExPanel_SrcColorMap->RolledUp());
    // This panel wasn't rolled up in the first run, which shows that the state is kept for each
    // panel separately.
    EXPECT_FALSE(page.scExPanel_SFX_CtrlMap->RolledUp());
    EXPECT_EQ(page.UIRefImageSFXSrcCtrlMap->ImageFilename(), map.string());
    // The manager is new, so the flag shows that the picture was really loaded again and not just
    // its name restored.
    EXPECT_TRUE(man.SFXMapTextureLoaded);
}

} // namespace
