// The layers page, its per-layer controls and its layer list on a fake painting: the once-only
// Init, the coupling of alpha and visibility, mono colours, the stain and snap-down rules, the base
// colour's Clear and Revert, the track bar's steps, colour swaps, the drop rule, the toolbar states,
// the properties dialog's Cancel, the thumbnail render rule, the merge warning, bad layer indices
// and names, and the page's values across a restart.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "uConsole.h"
#include "uExPanel.h"
#include "uFrameSlider.h"
#include "uFrBarSpinEdit2.h"
#include "uFrLayers.h"
#include "uFrameImageSlider.h"
#include "uPanelValues.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSettingsPersistence.h"
#include "uThumbLayers.h"
#include "uUILayerCtrl.h"

namespace lw {
namespace {

using L = TLayersCtl;

// One layer as the page and the list see it through their host callbacks. Mono starts at -1, a
// value the tests also write back by hand so that a later check can tell "no colour arrived" from
// "a colour arrived".
struct TFakeLayer {
    std::string Name;
    float Alpha = 1;
    bool Visible = true;
    TColor Mono = -1;
};

// A painting of n layers behind the page's and the list's hosts.
struct TFakePainting {
    // The callbacks index this with at(), so a bad index that reaches the fake throws instead of
    // reading past the end.
    std::vector<TFakeLayer> Layers;
    int Active = 0;
    // Counters and the two lists below only record requests. No callback reorders Layers, so row
    // numbers keep their meaning over several moves in one test.
    int Merges = 0, CacheUpdates = 0;
    std::vector<std::pair<int, int>> Moves, Swaps;
    TColor Base = clWhite;

    // Names count from 1 while indices count from 0: layer 0 is "Layer 1", and three layers end
    // with "Layer 3".
    explicit TFakePainting(int n) {
        for (int i = 0; i < n; ++i)
            Layers.push_back({"Layer " + std::to_string(i + 1)});
    }
    // Fills both hosts, the page's own and the shared proxy's, with callbacks onto this object.
    // They capture this and the page by reference, so the painting has to outlive the page, and
    // the proxy's host has to be emptied once a test is over.
    void Bind(TFrLayers& f) {
        TFrLayersHost& h = f.Host;
        h.LayerCount = [this] { return int(Layers.size()); };
        h.SetLayerAlpha = [this](int i, float a) { Layers.at(size_t(i)).Alpha = a; };
        h.SetLayerVisible = [this](int i, bool v) { Layers.at(size_t(i)).Visible = v; };
        h.SetMonoColor = [this](int i, TColor c) { Layers.at(size_t(i)).Mono = c; };
        h.UpdateAllCache = [this] { ++CacheUpdates; };
        h.RunMerge = [this] { ++Merges; };
        h.BaseColor = [this] { return Base; };
        h.SetBaseColor = [this](TColor c) { Base = c; };
        // The snap-down hint multiplies this size by the scale: 2000 x 1500 at 6 gives 12,000 x
        // 9,000.
        h.PaintDim = [] { return TDim2D{2000, 1500}; };
        TThumbLayersHost& t = ThumbLayersProxy.Host;
        // The proxy is shared by all tests here, so callbacks left from another binding are
        // dropped before the new ones go in.
        t = {};
        t.ActiveLayerIndex = [this] { return Active; };
        t.LayerName = [this](int i) { return Layers.at(size_t(i)).Name; };
        t.SetLayerName = [this](int i, const std::string& n) { Layers.at(size_t(i)).Name = n; };
        t.LayerAlpha = [this](int i) { return Layers.at(size_t(i)).Alpha; };
        // The list and the page write alpha through the same callback, so a change from either
        // side lands in the same field. Visibility and the cache counter are shared likewise.
        t.SetLayerAlpha = h.SetLayerAlpha;
        t.LayerVisible = [this](int i) { return Layers.at(size_t(i)).Visible; };
        t.SetLayerVisible = h.SetLayerVisible;
        t.SetActiveLayerIndex = [this](int i) { Active = i; };
        // Only the target index counts here; the other arguments are ignored.
        t.UserSetActiveLayer = [this](bool, int, int to, bool) { Active = to; };
        t.UserLayerMove = [this](int a, int b) { Moves.emplace_back(a, b); };
        t.UserLayerSwap = [this](int a, int b) { Swaps.emplace_back(a, b); };
        t.UpdateAllCache = h.UpdateAllCache;
        // The list reports its mode back to the page, which closes the loop between the two
        // without a main window.
        t.OnNewUIMode = [&f](bool v) { f.SetNewUIMode(v); };
        ThumbLayersProxy.Actions = {};
        // Tests start with the layer list wanted. A test that needs the page without it sets this
        // to false before calling Init.
        ThumbLayersProxy.StartInNewUI = true;
    }
};

// Each test gets a fresh page, model, console and three-layer painting, but the proxy and the
// Console pointer are global, so SetUp and TearDown have to set and release them around every
// test.
class LayersPage : public ::testing::Test {
protected:
    // The order matters: the Qt application must exist before any widget, the values object is
    // built on the model ahead of the page that uses the same model, and Bind comes last because
    // it writes into the page's Host.
    void SetUp() override {
        test::QtApp();
        Console = &console;
        console.InDebugMode = true;
        ThumbLayersProxy.Init(3);
        Values = std::make_unique<TLayersPanelValues>(Model);
        Page = std::make_unique<TFrLayers>(&Model);
        Painting.Bind(*Page);
    }
    // The page goes first, while the console, the model and the callbacks it may use still exist.
    // The host is emptied next, as its callbacks point at the page and the painting, and Console
    // is cleared because it points at a member of this fixture.
    void TearDown() override {
        Page.reset();
        Values.reset();
        ThumbLayersProxy.Host = {};
        Console = nullptr;
    }
    // The page shown: its layer list exists.
    void Show() {
        Page->resize(265, 900);
        Page->show();
        Page->MyOnShow();
        // Lets events queued by showing the page run before a test looks at its state.
        QCoreApplication::processEvents();
        // A failed ASSERT returns from this helper only, not from the calling test, which would
        // then go on without a list.
        ASSERT_TRUE(ThumbLayersProxy.ThumbLayers);
    }
    // The index is the zero-based layer number, which matches the control's LayerID after Init.
    // The list's own index operator throws std::out_of_range for a bad one.
    TUILayerCtrl& Ctl(int i) { return *Page->UILayerCtrlList()[i].VCL; }
    // Matches a part of a line, and looks at all lines the console returns, so a hit may come from
    // an earlier step of the same test.
    bool ConsoleHas(const std::string& text) {
        for (const std::string& l : console.LineTexts())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    // Members are destroyed in reverse order, so the console, the model and the painting outlast
    // the page even without TearDown.
    TConsole console;
    TSettingsModel Model;
    std::unique_ptr<TLayersPanelValues> Values;
    TFakePainting Painting{3};
    std::unique_ptr<TFrLayers> Page;
};

// The second Init asks for five layers and must change nothing: the control list and the layer
// count both stay at three.
TEST_F(LayersPage, InitRunsOnceAndTheSecondSwapButtonNeedsThreeLayers) {
    Page->Init(3, 1.0f);
    Page->Init(5, 1.0f);
    EXPECT_EQ(Page->UILayerCtrlList().Count(), 3);
    EXPECT_EQ(Page->LayerCount(), 3);
    // isHidden reads the button's own hide flag. isVisible would be false for every button here,
    // since the page is never shown.
    EXPECT_FALSE(Page->Button_Layer_Swap2->isHidden());
    TFrLayers two(&Model);
    two.Init(2, 1.0f);
    EXPECT_TRUE(two.Button_Layer_Swap2->isHidden());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Ctl(i).LayerID(), i);
}

// The track bar has 20 steps for the range 0 to 1, so 20 is alpha 1.0 and 10 is 0.5. The test runs
// the same move to zero twice, first without the layer list and then with it, because only the
// second hides the layer in the painting.
TEST_F(LayersPage, AlphaZeroHidesTheLayerAndRaisingItShowsItAtFullAlpha) {
    ThumbLayersProxy.StartInNewUI = false;
    Page->Init(3, 1.0f);
    ASSERT_FALSE(ThumbLayersProxy.ThumbLayers);
    // Without the layer list only the stored flag and the alpha change.
    Ctl(1).GaugeBar_Layer_Alpha()->setValue(0);
    EXPECT_FLOAT_EQ(Painting.Layers[1].Alpha, 0.0f);
    EXPECT_FALSE(ThumbLayersProxy.LayerThumbVisible(1));
    EXPECT_TRUE(Painting.Layers[1].Visible);
    // Back to alpha 1.0, so that the second half starts from a non-zero value and its move to 0 is
    // a real change.
    Ctl(1).GaugeBar_Layer_Alpha()->setValue(20);

    // Set before Show, which insists that the list has been made.
    ThumbLayersProxy.StartInNewUI = true;
    Show();
    EXPECT_TRUE(ThumbLayersProxy.ThumbLayers->NewUIMode());
    Ctl(1).GaugeBar_Layer_Alpha()->setValue(0);
    EXPECT_FALSE(Painting.Layers[1].Visible);
    EXPECT_FALSE(ThumbLayersProxy.LayerThumbVisible(1));
    EXPECT_EQ(Ctl(1).GaugeBar_Layer_Alpha()->value(), 0);
    // Step 6 would be 0.30 by the scale, yet the control and the painting both end at 1.0.
    Ctl(1).GaugeBar_Layer_Alpha()->setValue(6); // up from 0: shown, at full alpha
    EXPECT_TRUE(Painting.Layers[1].Visible);
    EXPECT_FLOAT_EQ(Ctl(1).Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(Painting.Layers[1].Alpha, 1.0f);
    Ctl(1).GaugeBar_Layer_Alpha()->setValue(10); // between non-zero values: only the alpha
    EXPECT_FLOAT_EQ(Painting.Layers[1].Alpha, 0.5f);
    EXPECT_TRUE(Painting.Layers[1].Visible);
}

// Control 0 has no layer to colour, since 0 - 1 is -1. Control 1 colours layer 0 and control 2
// colours layer 1, so with three layers the last one, index 2, gets no colour.
TEST_F(LayersPage, MonoColourOfControlKGoesToLayerKMinusOne) {
    Page->Init(3, 1.0f);
    Page->SetSystemMode(smLitePlus); // shows the buttons, which announce their colours
    EXPECT_EQ(Painting.Layers[0].Mono, TUILayerCtrl::DefaultColor);
    // Clears the colours announced by the mode change, so the checks below see only what the next
    // calls send.
    Painting.Layers[0].Mono = Painting.Layers[1].Mono = -1;
    Page->OnColorButtonChange(clRed, 0);
    EXPECT_EQ(Painting.Layers[0].Mono, -1);
    Ctl(2).SetSelectedColor(clBlue);
    EXPECT_EQ(Painting.Layers[1].Mono, clBlue);
    EXPECT_EQ(Painting.Layers[2].Mono, -1);
    // Hiding the buttons announces nothing.
    Painting.Layers[1].Mono = -1;
    Page->SetSystemMode(smFull);
    EXPECT_EQ(Painting.Layers[1].Mono, -1);
}

// The multiplier is 0.5 + slider / 2, so the slider's whole range covers only the upper half: 0
// gives 0.5, 0.5 gives 0.75 and 1 gives 1.
TEST_F(LayersPage, StainSliderMapsOntoTheMultiplier) {
    const struct {
        float Slider, Multiplier;
    } cases[] = {{0.5f, 0.75f}, {0.0f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        Page->FrameImageSlider_Stain_fr_Bottom->SetValue(c.Slider);
        EXPECT_FLOAT_EQ(Model.Float(TSettingsCtl::FrameSlider_Stain_Src_Multiplier), c.Multiplier) << c.Slider;
    }
}

TEST_F(LayersPage, SnapDownScaleHintShowsTheTargetWithThousandsSeparators) {
    // The locale is passed in, so this check does not depend on the machine's settings.
    const QString hint = UnderlayScaleHint({2000, 1500}, 6, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(hint.toStdString(), "Scale Factor for Snap Down\r\nTarget Size: 12,000 x 9,000 pixels");
    // The page's own tool tip takes the default locale, so that is switched before the page is set
    // up. German groups thousands with a dot: 12.000 x 9.000.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Page->Init(3, 1.0f);
    // The value is written to the model, not to the slider, so this also shows that the hint
    // follows a change coming from the model.
    Model.SetFloat(L::FrameSlider_Underlay_Scale, 6);
    EXPECT_TRUE(Page->FrameSlider_Underlay_Scale->toolTip().contains("12.000 x 9.000"));
    // The default locale belongs to the whole process; leaving German set would change number
    // formatting in later tests.
    QLocale::setDefault(QLocale::c());
}

// Clear stores the old colour and Revert brings it back. The two actions swap roles: after Clear
// the Revert item shows and Clear is disabled, and after Revert it is the other way round.
TEST_F(LayersPage, BaseColourClearKeepsRevertSetsWhiteAndDisablesClear) {
    Page->Init(3, 1.0f);
    // The painting and the button are given the same colour by hand, so that Clear has a non-white
    // colour to keep.
    Painting.Base = 0x3366CC;
    Page->FrColorButton_PaperBaseColor->SetSelectedColorSilently(0x3366CC);
    EXPECT_FALSE(Page->MenuItemBaseColorRevert->isVisible());
    Page->BaseColorClear->trigger();
    EXPECT_EQ(Page->SSaveBaseColor(), 0x3366CC);
    EXPECT_TRUE(Page->MenuItemBaseColorRevert->isVisible());
    EXPECT_FALSE(Page->MenuItemBaseColorRevert->icon().isNull());
    EXPECT_EQ(Painting.Base, clWhite);
    EXPECT_EQ(Page->FrColorButton_PaperBaseColor->SelectedColor(), clWhite);
    EXPECT_FALSE(Page->BaseColorClear->isEnabled());
    Page->MenuItemBaseColorRevert->trigger();
    EXPECT_EQ(Painting.Base, 0x3366CC);
    EXPECT_TRUE(Page->BaseColorClear->isEnabled());
    EXPECT_FALSE(Page->MenuItemBaseColorRevert->isVisible());
}

// One step is 1 / 20 = 0.05, so step 13 is 0.65. An alpha set from code snaps to the nearest step:
// 0.33 x 20 = 6.6 rounds to 7, which reads back as 0.35.
TEST_F(LayersPage, TrackBarStepsAndItsHint) {
    TUILayerCtrl c;
    std::vector<float> reported;
    c.OnAlphaSliderChange = [&reported](float v, int) { reported.push_back(v); };
    c.GaugeBar_Layer_Alpha()->setValue(13);
    EXPECT_FLOAT_EQ(c.Alpha(), 0.65f);
    EXPECT_EQ(c.GaugeBar_Layer_Alpha()->toolTip().toStdString(), "Alpha = 0.65");
    c.SetAlpha(0.33f);
    EXPECT_EQ(c.GaugeBar_Layer_Alpha()->value(), 7);
    EXPECT_FLOAT_EQ(c.Alpha(), 0.35f);
    c.SetAlpha(0.35f); // the value it shows: no event
    // One report from setValue(13) and one from SetAlpha(0.33). The last SetAlpha names the value
    // already shown and adds none.
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(LayersPage, SwappingColoursAnnouncesThePartnerFirst) {
    TUILayerCtrl a, b;
    a.SetLayerID(1);
    b.SetLayerID(2);
    a.SetSelectedColor(clRed);
    b.SetSelectedColor(clBlue);
    std::vector<std::pair<int, TColor>> heard;
    // Attached only after both starting colours are set, so the list holds nothing but what the
    // swap itself announces.
    for (TUILayerCtrl* c : {&a, &b})
        c->OnColorButtonChange = [&heard](TColor col, int id) { heard.emplace_back(id, col); };
    a.SwapLayerColor(b);
    ASSERT_EQ(heard.size(), 2u);
    // The partner b, with id 2, takes red and reports first; then a, with id 1, reports blue. Code
    // listening to both must cope with a moment when both controls hold the same colour.
    EXPECT_EQ(heard[0], std::make_pair(2, clRed));
    EXPECT_EQ(heard[1], std::make_pair(1, clBlue));
    // Making a button visible announces the colour at once.
    heard.clear();
    a.SetUseColorButton(true);
    EXPECT_EQ(heard.size(), 1u);
    a.SetUseColorButton(false);
    EXPECT_EQ(heard.size(), 1u);
}

// Dst is the row's index after the move, counted with the dragged row already taken out. Dropping
// 0 above 3 gives 2, because row 3 has slid up to 2 by then; dropping 3 below 0 gives 1, as
// nothing above the target moved.
TEST_F(LayersPage, DropRule) {
    const struct {
        int Src, Target;
        TDropMode Mode;
        bool Move;
        int Dst;
    } cases[] = {
        {2, 1, TDropMode::dmBelow, false, -1}, // below its own predecessor
        {1, 2, TDropMode::dmAbove, false, -1}, // above its own successor
        {0, 2, TDropMode::dmBelow, true, 2},   {3, 1, TDropMode::dmAbove, true, 1},
        {0, 2, TDropMode::dmOnNode, true, 2},  {3, 0, TDropMode::dmBelow, true, 1},
        {0, 3, TDropMode::dmAbove, true, 2},   {1, 1, TDropMode::dmBelow, false, -1},
        {0, 2, TDropMode::dmNowhere, false, -1},
    };
    for (const auto& c : cases) {
        const TLayerDropPlan p = PlanLayerDrop(c.Src, c.Target, c.Mode);
        EXPECT_EQ(p.Move, c.Move) << c.Src << "->" << c.Target;
        // The -1 in the table only fills the column for drops that move nothing, so it is not
        // compared.
        if (c.Move) {
            EXPECT_EQ(p.Dst, c.Dst) << c.Src << "->" << c.Target;
        }
    }
    // The list asks the main window for exactly that move, and for nothing on a no-op drop.
    Painting.Layers.push_back({"Layer 4"});
    Page->Init(4, 1.0f);
    Show();
    // SetUp prepared the proxy for three layers; this brings the list to four rows so that row 3
    // can be dragged.
    ThumbLayersProxy.ThumbLayers->UIMatchLayerCount(4);
    ThumbLayersProxy.ThumbLayers->DropRow(2, 1, TDropMode::dmBelow);
    EXPECT_TRUE(Painting.Moves.empty());
    EXPECT_TRUE(ConsoleHas("amInsertAfter aTestNode = 2 aNode = 1"));
    ThumbLayersProxy.ThumbLayers->DropRow(0, 2, TDropMode::dmBelow);
    ThumbLayersProxy.ThumbLayers->DropRow(3, 1, TDropMode::dmAbove);
    // The fake does not reorder its layers, so the second drop still speaks of the original rows 3
    // and 1.
    EXPECT_EQ(Painting.Moves, (std::vector<std::pair<int, int>>{{0, 2}, {3, 1}}));
    EXPECT_EQ(Painting.Active, 3); // the dragged layer was made active first
}

// The picture strip's layout: thumbnails fitted keeping their aspect, centred, equal gaps.
TEST(LayersStrip, ThumbnailsStackWithEqualGaps) {
    // The height is split into one cell for each layer and the thumbnail is centred in its cell.
    // For 300 high and three layers a cell is 100; the width left after the margin is 100 - 8 =
    // 92, the height at 2:1 is 46, and the top is (100 - 46) / 2 = 27, or 227 for index 2. In the
    // square case the cell is 60, the side 60 - 8 = 52, and the second top 60 + 4 = 64.
    const struct {
        int W, H, N, TexW, TexH, M, I;
        QRect Want;
    } cases[] = {
        {100, 300, 3, 200, 100, 8, 0, QRect(4, 27, 92, 46)},   // width-bound: 92 x 46, gap 27
        {100, 300, 3, 200, 100, 8, 2, QRect(4, 227, 92, 46)},
        {100, 120, 2, 100, 100, 8, 1, QRect(24, 64, 52, 52)},  // height-bound: 52 x 52, gap 4
        {100, 300, 3, 200, 100, 8, 3, QRect()},                // past the last layer
        {100, 300, 0, 200, 100, 8, 0, QRect()},                // no layers
        {100, 300, 3, 0, 100, 8, 0, QRect()},                  // no texture size yet
        {6, 300, 3, 200, 100, 8, 0, QRect()},                  // narrower than the margin
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbStripRect(c.W, c.H, c.N, c.TexW, c.TexH, c.M, c.I), c.Want)
            << c.W << "x" << c.H << " n " << c.N << " i " << c.I;
}

// Row 0 cannot move up, and the last row can neither move down nor merge, since both need a row
// beneath it. Delete needs more than one row, while Add stays on in each case.
TEST_F(LayersPage, ToolbarStates) {
    const struct {
        int Rows, Selected;
        bool Up, Down, Merge, Delete;
    } cases[] = {{1, 0, false, false, false, false},
                 {3, 0, false, true, true, true},
                 {3, 2, true, false, false, true},
                 {3, 1, true, true, true, true}};
    for (const auto& c : cases) {
        const TLayerToolbarState s = LayerToolbarState(c.Rows, c.Selected);
        EXPECT_EQ(s.MoveUp, c.Up) << c.Rows << "/" << c.Selected;
        EXPECT_EQ(s.MoveDown, c.Down) << c.Rows << "/" << c.Selected;
        EXPECT_EQ(s.Merge, c.Merge) << c.Rows << "/" << c.Selected;
        EXPECT_EQ(s.Delete, c.Delete) << c.Rows << "/" << c.Selected;
        EXPECT_TRUE(s.Add);
    }
    EXPECT_EQ(LayerLimit(40, 512), 32);
    EXPECT_EQ(LayerLimit(40, 1024), 41);
    // On the list itself: the last row selected.
    Page->Init(3, 1.0f);
    Show();
    TThumbLayers& l = *ThumbLayersProxy.ThumbLayers;
    // Selecting and refreshing are separate calls here; the buttons are checked after the explicit
    // refresh. Row 2 is the last of three.
    l.SetVDTSelectedNode(2);
    l.UpdateIconEnabled();
    EXPECT_FALSE(l.Button_Layer_MoveDown->isEnabled());
    EXPECT_FALSE(l.Button_Layer_Merge->isEnabled());
    EXPECT_TRUE(l.Button_Layer_MoveUp->isEnabled());
}

TEST_F(LayersPage, CancellingThePropertiesRestoresTheOpacityAndNamesLoseLineBreaks) {
    Page->Init(3, 1.0f);
    Show();
    TThumbLayers& l = *ThumbLayersProxy.ThumbLayers;
    Painting.Layers[1].Alpha = 0.8f;
    float live = -1;
    // Stands in for running the dialog: the function gets the dialog, edits it as a user would,
    // and returns false for Cancel or true for OK.
    l.ExecPropertiesDialog = [this, &live](TDialogLayerProperties& d) {
        d.FrBarSpinEdit2_LayerOpacity()->SetValue(0.25f); // acts on the layer at once
        // Read while the dialog is still open. Without it the test could not tell a live preview
        // that was undone from a change that was never made.
        live = Painting.Layers[1].Alpha;
        return false;
    };
    l.EditLayerProperties(1, false);
    EXPECT_FLOAT_EQ(live, 0.25f);
    EXPECT_FLOAT_EQ(Painting.Layers[1].Alpha, 0.8f);
    l.ExecPropertiesDialog = [](TDialogLayerProperties& d) {
        // Line breaks and the tab are removed, not turned into spaces, so the three words run
        // together.
        d.Edit_LayerName()->setText(QString::fromUtf8("Sky\r\nwash\tlayer"));
        d.FrBarSpinEdit2_LayerOpacity()->SetValue(0.5f);
        return true;
    };
    l.EditLayerProperties(1, true);
    EXPECT_EQ(Painting.Layers[1].Name, "Skywashlayer");
    EXPECT_FLOAT_EQ(Painting.Layers[1].Alpha, 0.5f);
    // The accepted name must reach the list's row as well as the painting; column 2 holds its
    // text.
    EXPECT_EQ(l.VDT()->topLevelItem(1)->text(2).toStdString(), "Skywashlayer");
}

// A thumbnail is rendered when the whole picture or the layers are showing, and never while the
// third flag is set, which wins over both.
TEST_F(LayersPage, ThumbnailRenderRule) {
    const struct {
        bool Whole, Layers, Down, Render;
    } cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, false, true},
                 {true, true, true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ShouldRenderThumbRule(c.Whole, c.Layers, c.Down), c.Render);
    // The layers count as shown only while their section is open on a shown page.
    Page->Init(3, 1.0f);
    EXPECT_FALSE(Page->LayersShowing());
    Show();
    EXPECT_TRUE(Page->LayersShowing());
    Page->scExPanel_Layers->SetRolledUp(true);
    EXPECT_FALSE(Page->LayersShowing());
}

// Lite mode has no layers to show: the Layers and Underlay sections hide in it, and only in it.
TEST_F(LayersPage, LiteModeHidesTheLayersAndUnderlaySections) {
    Page->Init(3, 1.0f);
    Show();
    // smLite comes twice, so hiding is also checked on the way back from a mode that showed the
    // sections.
    const struct {
        TSystemMode Mode;
        bool Shown;
    } cases[] = {{smLite, false}, {smLitePlus, true}, {smFull, true}, {smLite, false}, {smFullExtra, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        Page->SetSystemMode(c.Mode);
        // isVisibleTo asks about visibility relative to the page, so the answer does not depend on
        // whether the page itself is on screen.
        EXPECT_EQ(Page->scExPanel_Layers->isVisibleTo(Page.get()), c.Shown);
        EXPECT_EQ(Page->scExPanel_Underlay->isVisibleTo(Page.get()), c.Shown);
        EXPECT_TRUE(Page->scExPanel_Layers_Controls->isVisibleTo(Page.get()));
    }
}

// The sections' roll-up states are stored rows: a restored row rolls its section, a click on a
// caption writes its row.
TEST_F(LayersPage, SectionsRollAsTheirStoredRowsAndWriteThem) {
    // Both directions are tried: a write to the model must roll the section, and a click must
    // write the model. A stored true means rolled up, so false opens the Underlay section.
    Page->Init(3, 1.0f);
    Show();
    EXPECT_FALSE(Page->scExPanel_Layers->RolledUp());
    EXPECT_TRUE(Page->scExPanel_Underlay->RolledUp());
    Model.SetBool(L::scExPanel_Underlay, false);
    EXPECT_FALSE(Page->scExPanel_Underlay->RolledUp());
    Page->scExPanel_Layers->CaptionButton()->click();
    EXPECT_TRUE(Page->scExPanel_Layers->RolledUp());
    EXPECT_TRUE(Model.Bool(L::scExPanel_Layers));
}

TEST_F(LayersPage, DontAskAgainSkipsTheNextMergeDialogAndSettleAndMergeSticks) {
    Page->Init(3, 1.0f);
    // Answers come from a queue and each dialog shown is recorded, so the number of records tells
    // whether a merge asked or went straight through.
    TScriptedPrompter p;
    TScopedPrompter scoped(p);
    // Settling off: three buttons; "Settle and Merge" ticks settling for later merges.
    Page->SetSettleBeforeMerge(false);
    // 101 is the answer of "Settle and Merge": it merges and also switches settling on, which is
    // why the next dialog has one button fewer.
    p.PushResult(101);
    Page->LayerMerge();
    ASSERT_EQ(p.Records().size(), 1u);
    EXPECT_EQ(p.Records()[0].Buttons.size(), 3u);
    EXPECT_EQ(p.Records()[0].Verification, "Don't ask again");
    EXPECT_NE(p.Records()[0].Text.find("blurry"), std::string::npos);
    EXPECT_TRUE(Page->GetSettleBeforeMerge());
    EXPECT_EQ(Painting.Merges, 1);
    // Settling on: two buttons; ticking "Don't ask again" skips the next dialog.
    TScriptedAnswer a;
    a.Result = 100;
    a.Verification = true;
    p.Push(a);
    Page->LayerMerge();
    EXPECT_EQ(p.Records().size(), 2u);
    EXPECT_EQ(p.Records()[1].Buttons.size(), 2u);
    EXPECT_FALSE(Page->ShowHintForAction_LayerMerge->isChecked());
    Page->LayerMerge();
    EXPECT_EQ(p.Records().size(), 2u);
    // The three merges are the one with settling, the one answered with 100, and the one that ran
    // with no dialog.
    EXPECT_EQ(Painting.Merges, 3);
    // "Show hint" brings it back; Cancel merges nothing.
    Page->ShowHintForAction_LayerMerge->trigger();
    // The record count rises to three while the merge count stays at three, so the dialog was
    // shown and its answer respected.
    p.PushResult(mrCancel);
    Page->LayerMerge();
    EXPECT_EQ(p.Records().size(), 3u);
    EXPECT_EQ(Painting.Merges, 3);
}

// The page's handlers and the proxy swallow a bad index and log it, so a stray event cannot bring
// the page down. The control list differs: its index operator throws, and callers have to check
// first.
TEST_F(LayersPage, IndicesOutsideTheListAreIgnoredWithAConsoleLine) {
    Page->Init(3, 1.0f);
    EXPECT_NO_THROW(Page->OnLayerAlphaSliderChange(0.5f, 7));
    EXPECT_NO_THROW(Page->OnActiveLayerToggle(false, -1));
    EXPECT_NO_THROW(Page->OnColorButtonChange(clRed, 3));
    EXPECT_NO_THROW(Page->SwapLayerUI(0, 9, true));
    EXPECT_NO_THROW(ThumbLayersProxy.SetLayerThumbVisible(12, false));
    EXPECT_TRUE(ConsoleHas("OnLayerAlphaSliderChange: layer 7 is outside the layer list (ignored)"));
    EXPECT_TRUE(ConsoleHas("LayerThumbVisible: layer 12 is outside the layer list (ignored)"));
    EXPECT_THROW(Page->UILayerCtrlList()[5], std::out_of_range);
    // A list window is never made for fewer than two layers.
    TUILayerCtrlList one;
    one.Add();
    // Any list already made is released first; otherwise the check below could not show that
    // CreateOnDemand declined a single layer.
    ThumbLayersProxy.FreeOnDemand();
    ThumbLayersProxy.CreateOnDemand(nullptr, &one);
    EXPECT_FALSE(ThumbLayersProxy.ThumbLayers);
    // The literal is cut into pieces because a hex escape takes every hex digit after it: "\x01c"
    // and "\x7fd" would each be read as one escape. Newline, 0x01 and 0x7f are dropped and the
    // letters stay.
    EXPECT_EQ(CleanLayerName(std::string("a\nb\x01" "c\x7f") + "d"), "abcd");
}

// Visibility has to follow the alpha in the swap: layer 1 was hidden by alpha 0, so afterwards
// layer 0 is at 0 and hidden, and layer 1 is at 1 and shown.
TEST_F(LayersPage, SwapLayerUIExchangesAlphasAndColours) {
    Page->Init(3, 1.0f);
    Show();
    Ctl(0).SetSelectedColor(clRed);
    Ctl(1).SetSelectedColor(clBlue);
    Ctl(1).GaugeBar_Layer_Alpha()->setValue(0);
    Page->SwapLayerUI(0, 1, true);
    EXPECT_EQ(Ctl(0).SelectedColor(), clBlue);
    EXPECT_EQ(Ctl(1).SelectedColor(), clRed);
    EXPECT_FLOAT_EQ(Ctl(0).Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(Ctl(1).Alpha(), 1.0f);
    EXPECT_FALSE(ThumbLayersProxy.LayerThumbVisible(0));
    EXPECT_TRUE(ThumbLayersProxy.LayerThumbVisible(1));
}

// The page's values in the main settings file: the blend sliders, the snap-down mode, "Settle paint
// on merge" and the merge warning come back at the next start; a malformed value takes its default.
TEST(LayersPageValues, SurviveARestart) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lw-layers-values";
    // A run that stopped early may have left its files here, and they would be read as if this run
    // had saved them.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The inner block plays the first session: its model, values and persistence are gone
        // before the second set is built, so values can come back only through the file.
        TSettingsModel m;
        TLayersPanelValues v(m);
        m.SetFloat(L::FrameImageSlider_Layer_Overall_Blend, 0.25f);
        m.SetFloat(L::FrameImageSlider_Layer_Pale_Transparency, 0.75f);
        m.SetFloat(L::FrameImageSlider_Pale_Color_Fade_Thres, 0.1f);
        v.SetSnapDownMode(sdAllLayers);
        m.SetBool(L::SettlePaintOnMerge, false);
        m.SetBool(L::WarnLayerMerge, true);
        TSettingsPersistence p(m, dir);
        p.RegisterPageStorage(TSettingOwner::soLayers, "FrLayers");
        ASSERT_TRUE(p.SaveAll());
    }
    // The overall blend's value spoilt in the file: it takes its default, the others still come back.
    const std::filesystem::path file = dir / "L.cfg";
    std::string text;
    {
        // The block closes the input file before the same file is written again. Binary mode keeps
        // the line ends as they were saved.
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Only the overall blend was saved as 0.25, so the search for this text finds its row; the
    // other sliders hold 0.75 and 0.1.
    const size_t at = text.find("=0.25");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 5, "=0,2x5");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before RestoreAll reads it.
    std::ofstream(file, std::ios::binary) << text;
    TSettingsModel m;
    TLayersPanelValues v(m);
    TSettingsPersistence p(m, dir);
    // The same owner and page name as in the saving session, so the stored rows are matched to
    // this model.
    p.RegisterPageStorage(TSettingOwner::soLayers, "FrLayers");
    p.RestoreAll(true);
    // 0.5 is the default, different from the saved 0.25, so a value kept from the spoilt row would
    // show. The checks below prove that one bad row does not stop the rest.
    EXPECT_FLOAT_EQ(m.Float(L::FrameImageSlider_Layer_Overall_Blend), 0.5f);
    EXPECT_FLOAT_EQ(m.Float(L::FrameImageSlider_Layer_Pale_Transparency), 0.75f);
    EXPECT_FLOAT_EQ(m.Float(L::FrameImageSlider_Pale_Color_Fade_Thres), 0.1f);
    EXPECT_EQ(v.SnapDownMode(), sdAllLayers);
    EXPECT_FALSE(v.GetSettleBeforeMerge());
    EXPECT_TRUE(m.Bool(L::WarnLayerMerge));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace lw
