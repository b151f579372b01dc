// Layer list logic of the layer manager and the paper operations that need no textures: a manager
// that was never initialised holds layers without own textures, so only the bookkeeping runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uConsole.h"
#include "uPaper.h"
#include "uSimLayers.h"

using namespace lw;

namespace {

// Checks the layer list, and the paper built on it, through names, indices, activity and events. A
// layer gets its name when it is added and the name moves with the object, so the list of names
// shows which object ended up at which index. The manager tests that read the active layer start
// from ThreeLayers, which makes layer 0 active explicitly. The paper tests reach the same list
// through the paper's LayerManager and also watch the busy guard, the recorded commands and the
// size changes.
std::vector<std::string> Names(TLayerManager& lm) {
    std::vector<std::string> n;
    for (int i = 0; i < lm.Count(); ++i) n.push_back(lm.Layer(i).PaintLayerInfo.LayerName);
    return n;
}

// A move or swap must leave this at 1; the active index alone would not show a second layer still
// marked active.
int ActiveCount(TLayerManager& lm) {
    int n = 0;
    for (int i = 0; i < lm.Count(); ++i) n += lm.Layer(i).Activity() == ltActive;
    return n;
}

// Three layers, layer 0 active.
struct ThreeLayers {
    TLayerManager lm;
    ThreeLayers() {
        lm.AddLayers(3);
        lm.MakeSureOnlyOneActiveLayer(0, false);
    }
};

} // namespace

TEST(LayerManager, NamesFollowTheCountAfterAdding) {
    TLayerManager lm;
    int added = 0;
    lm.OnAddNewLayer = [&](TLayerManager*) { ++added; };
    lm.AddLayers(3);
    EXPECT_EQ(Names(lm), (std::vector<std::string>{"Layer 1", "Layer 2", "Layer 3"}));
    lm.InsertNewLayer(0);
    // The name takes the count after the insert, 4, not the index 0, so it does not repeat one of
    // the three names already there.
    EXPECT_EQ(lm.Layer(0).PaintLayerInfo.LayerName, "Layer 4");
    EXPECT_EQ(added, 4);
    EXPECT_THROW(lm.InsertNewLayer(9), ELayerIndexError);
    EXPECT_EQ(lm.Count(), 4);
}

TEST(LayerManager, SetLayerCountDeletesFromTheBottom) {
    TLayerManager lm;
    lm.AddLayers(5);
    lm.Layer(0).PaintLayerInfo.LayerName = "top";
    int deleted = 0;
    lm.OnDeleteLayer = [&](TLayerManager*) { ++deleted; };
    // Going from five layers to two removes the bottom three with one event each. The renamed
    // layer at index 0 proves that the top end is kept.
    lm.SetLayerCount(2);
    EXPECT_EQ(Names(lm), (std::vector<std::string>{"top", "Layer 2"}));
    EXPECT_EQ(deleted, 3);
    lm.DeleteLayers(5); // more than there are: the list empties, one event
    EXPECT_EQ(lm.Count(), 0);
    EXPECT_EQ(deleted, 4);
    EXPECT_THROW(lm.DeleteLayer(0), ELayerIndexError);
}

TEST(LayerManager, NextActiveIndexAndLayerBelow) {
    ThreeLayers t;
    int before = -1;
    // The results expected here are the given index minus one, held at 0, and in before the given
    // index plus one, held at the last index. With three layers, 2 gives 1 and 2, while 0 gives 0
    // and 1.
    EXPECT_EQ(t.lm.GetNextActiveLayerIndex(0, before), 0);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(t.lm.GetNextActiveLayerIndex(2, before), 1);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(t.lm.GetNextActiveLayerIndex(1, before), 0);
    EXPECT_EQ(before, 2);

    EXPECT_EQ(t.lm.ActiveLayerSPIndex(), 1);
    EXPECT_EQ(t.lm.FirstInactiveLayerBelowActive(), &t.lm.Layer(1));
    t.lm.MakeSureOnlyOneActiveLayer(2, false);
    EXPECT_EQ(t.lm.ActiveLayerSPIndex(), 2);
    // With the active layer at the bottom nothing lies below it, and the call returns the active
    // layer itself, not null. A caller must not assume that the result is inactive.
    EXPECT_EQ(t.lm.FirstInactiveLayerBelowActive(), t.lm.ActiveLayer());
    EXPECT_EQ(t.lm.FirstInactiveLayer(), &t.lm.Layer(0));
}

TEST(LayerManager, ActiveIndexRefusesCurrentOutOfRangeAndNegative) {
    ThreeLayers t;
    std::vector<int> events;
    t.lm.OnActiveLayerIndexChange = [&](int i) { events.push_back(i); };
    // 0 is already active, 3 and 7 lie past the last of three layers, and the rest are negative.
    // Each is ignored without an event, whereas DoSetActiveLayerIndex throws on a negative index.
    for (int bad : {0, 3, 7, -1, -5}) {
        SCOPED_TRACE(bad);
        t.lm.SetActiveLayerIndex(bad);
        EXPECT_EQ(t.lm.ActiveLayerIndex(), 0);
        EXPECT_EQ(t.lm.Layer(0).Activity(), ltActive);
    }
    EXPECT_TRUE(events.empty());
    t.lm.SetActiveLayerIndex(2);
    EXPECT_EQ(events, std::vector<int>{2});
    EXPECT_EQ(t.lm.ActiveLayerIndex(), 2);
    EXPECT_EQ(t.lm.Layer(2).Activity(), ltActive);
    EXPECT_EQ(ActiveCount(t.lm), 1);
    EXPECT_THROW(t.lm.DoSetActiveLayerIndex(-1, true), ELayerIndexError);
    EXPECT_EQ(t.lm.ActiveLayerIndex(), 2);
}

TEST(LayerManager, MoveKeepsExactlyOneActiveLayer) {
    ThreeLayers t;
    t.lm.MakeSureOnlyOneActiveLayer(1, false);
    TCustomPaintLayer* above = &t.lm.Layer(0);
    TCustomPaintLayer* wasActive = &t.lm.Layer(1);
    // Outside select-active-layer mode the active index is fixed at 1 and the objects move past
    // it. The layer that arrives there turns active and the one that leaves turns inactive.
    t.lm.MoveLayer(0, 1, nullptr); // the layer above the active one goes to the active index
    EXPECT_EQ(&t.lm.Layer(1), above);
    EXPECT_EQ(&t.lm.Layer(0), wasActive);
    EXPECT_EQ(t.lm.ActiveLayerIndex(), 1);
    EXPECT_EQ(above->Activity(), ltActive);
    EXPECT_EQ(wasActive->Activity(), ltInactive);
    EXPECT_EQ(ActiveCount(t.lm), 1);

    // Select-active-layer mode: the moved layer becomes the active one and the event fires.
    std::vector<int> events;
    t.lm.OnActiveLayerIndexChange = [&](int i) { events.push_back(i); };
    t.lm.SetSelectActiveLayerMode(true); // makes layer 0 active
    EXPECT_EQ(t.lm.ActiveLayerIndex(), 0);
    // Switching the mode on may already have reported a change of index; only the event of the
    // move below is to be counted.
    events.clear();
    TCustomPaintLayer* moved = &t.lm.Layer(0);
    t.lm.MoveLayer(0, 2, nullptr);
    EXPECT_EQ(&t.lm.Layer(2), moved);
    EXPECT_EQ(t.lm.ActiveLayerIndex(), 2);
    EXPECT_EQ(events, std::vector<int>{2});
    EXPECT_EQ(ActiveCount(t.lm), 1);
    EXPECT_THROW(t.lm.MoveLayer(0, 3, nullptr), ELayerIndexError);
}

TEST(LayerManager, SwapOfTwoInactiveLayersExchangesThem) {
    ThreeLayers t;
    std::vector<std::pair<int, int>> ex;
    t.lm.OnLayerExchange = [&](int a, int b) { ex.emplace_back(a, b); };
    t.lm.SwapLayers(1, 2, nullptr);
    EXPECT_EQ(Names(t.lm), (std::vector<std::string>{"Layer 1", "Layer 3", "Layer 2"}));
    EXPECT_EQ(ex, (std::vector<std::pair<int, int>>{{1, 2}}));

    // With the active layer: contents swap, layer objects and the active index stay.
    t.lm.SwapLayers(0, 1, nullptr);
    // The names are unchanged from the swap before because they belong to the layer objects, which
    // stay in place here.
    EXPECT_EQ(Names(t.lm), (std::vector<std::string>{"Layer 1", "Layer 3", "Layer 2"}));
    EXPECT_EQ(t.lm.ActiveLayerIndex(), 0);

    // Select-active-layer mode: the active layer moves to the other index.
    t.lm.SetSelectActiveLayerMode(true);
    t.lm.SwapLayers(0, 2, nullptr);
    EXPECT_EQ(Names(t.lm), (std::vector<std::string>{"Layer 2", "Layer 3", "Layer 1"}));
    EXPECT_EQ(t.lm.ActiveLayerIndex(), 2);
    EXPECT_EQ(ActiveCount(t.lm), 1);
}

TEST(PaintLayerInfo, AlphaWithToggleAndFolderNames) {
    TPaintLayerInfo info;
    info.Init();
    EXPECT_EQ(info.LayerAlphaWithToggle(), 1.0f);
    info.LayerAlpha = 0.5f;
    info.LayerToggle = 0.3f;
    // Alpha and toggle multiply: 0.5 x 0.3 = 0.15. A hidden layer gives 0 whatever the two are.
    EXPECT_FLOAT_EQ(info.LayerAlphaWithToggle(), 0.15f);
    info.LayerVisible = false;
    EXPECT_EQ(info.LayerAlphaWithToggle(), 0.0f);
    EXPECT_EQ(TCustomPaintLayer::GetFolderName(3), "Ly03");
    EXPECT_EQ(TCustomPaintLayer::GetFolderName(12), "Ly12");
    EXPECT_EQ(TCustomPaintLayer::GetFolderName(0), "Ly00");
}

// ---------------------------------------------------------------------------------------------------
// Paper

namespace {

struct PaperFixture : ::testing::Test {
    TPaper paper;
    std::vector<std::pair<char, std::vector<float>>> recorded;
    void SetUp() override {
        paper.LayerManager->AddLayers(3);
        paper.OnRecordCommand = [this](char c, const std::vector<float>& p) { recorded.emplace_back(c, p); };
    }
};

} // namespace

TEST_F(PaperFixture, ArgumentlessSwapReallySwapsAndTheGuardStopsReentry) {
    int asked = 0;
    paper.OnGetMemViewer = [&]() -> TGLMemoryViewer* {
        ++asked;
        // Runs inside the outer swap, which is still asking for its viewer. Had the guard let it
        // through, it would have asked too and the counter would have passed 1.
        paper.SwapLayers(1, 2); // a nested paper operation while one runs: ignored
        return nullptr;
    };
    // Without arguments the swap exchanges indices 0 and 1 here. A handler that returns null does
    // not stop it; only a missing handler does, as the next test shows.
    paper.SwapLayers();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Names(*paper.LayerManager), (std::vector<std::string>{"Layer 2", "Layer 1", "Layer 3"}));
    EXPECT_FALSE(paper.IsBusy());
}

TEST_F(PaperFixture, SwapWithoutViewerLogsAndKeepsOrder) {
    TConsole console;
    TConsole* saved = Console;
    // Console is a global pointer and the new target is a local object, so the old value must be
    // put back before the test ends, or the pointer would dangle.
    Console = &console;
    paper.SwapLayers(0, 1);
    paper.MoveLayer(0, 2);
    Console = saved;
    EXPECT_EQ(Names(*paper.LayerManager), (std::vector<std::string>{"Layer 1", "Layer 2", "Layer 3"}));
    std::string all;
    for (const auto& l : console.Lines()) all += l.Text + "\n";
    EXPECT_NE(all.find("TPaper.SwapLayers no OnGetMemViewer"), std::string::npos);
    EXPECT_NE(all.find("TPaper.MoveLayer() no OnGetMemViewer"), std::string::npos);
    EXPECT_FALSE(paper.IsBusy());
}

TEST_F(PaperFixture, ClearContentIgnoresASecondCallWhileRunning) {
    int skips = 0;
    paper.LayerManager->Services.SkipStepperEarlyExit = [&] {
        ++skips;
        // Called from within a running clear. It asks for every layer and both kinds of paint, so
        // if it ran, the content flag checked after the first clear would be gone.
        paper.ClearContent(false, pcWetPaint | pcSettledPaint);
    };
    std::vector<bool> contentEvents;
    paper.OnHasContentChange = [&](bool v) { contentEvents.push_back(v); };
    paper.SetHasContent(true);
    paper.SomePartIsWet = true;
    paper.ClearContent(true, pcWetPaint);
    EXPECT_EQ(skips, 1);
    EXPECT_TRUE(paper.HasContent()); // active layer only: content stays
    EXPECT_FALSE(paper.SomePartIsWet);
    paper.ClearContent(false, pcWetPaint | pcSettledPaint);
    EXPECT_FALSE(paper.HasContent());
    EXPECT_EQ(contentEvents, (std::vector<bool>{true, false}));
    EXPECT_FALSE(paper.IsBusy());
}

TEST_F(PaperFixture, TranslateSnapsToTexelsAndRecords) {
    TPaintSimDimensons d;
    // With 100 texels across a scene 10 units wide, one texel is 0.1 units; the snapping below
    // follows from that.
    d.Assign(100, 100, 1, 1, 1, 1.0f);
    paper.ApplyPaintSimDimensons(d);

    paper.Translate({0.26f, 0.0f}, 10.0f, 10.0f); // before TranslateBegin: nothing
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(paper.TexSpaceDelta(), TVector2f(0.0f, 0.0f));

    paper.TranslateBegin(true);
    EXPECT_TRUE(paper.IsTranslating());
    paper.Translate({0.26f, 0.0f}, 10.0f, 10.0f);
    // 0.26 units are 2.6 texels, which round to 3, or 0.3 units; divided by the scene width of 10
    // that is 0.03.
    EXPECT_NEAR(paper.TexSpaceDelta().x, 0.03f, 1e-6f);
    EXPECT_EQ(paper.TexSpaceDelta().y, 0.0f);
    paper.Translate({0.0f, 0.44f}, 10.0f, 10.0f); // y is flipped into texture space
    EXPECT_NEAR(paper.TexSpaceDelta().y, -0.04f, 1e-6f);
    paper.TranslateEnd();
    EXPECT_FALSE(paper.IsTranslating());
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0], (std::pair<char, std::vector<float>>{'P', {100.0f, 0.0f}}));
    EXPECT_EQ(recorded[1].first, 'p');
    // The recorded step is the snapped scene distance of 0.3, not the 0.26 passed in, so a replay
    // need not repeat the rounding.
    EXPECT_NEAR(recorded[1].second[0], 0.3f, 1e-6f);
    EXPECT_EQ(recorded[3], (std::pair<char, std::vector<float>>{'P', {0.0f, 100.0f}}));

    recorded.clear();
    paper.TranslateBegin(false);
    paper.TranslateEnd();
    EXPECT_EQ(recorded[0].first, 'p');
    EXPECT_EQ(recorded[1].first, 'p');

    // Halves go to the even neighbour: 0.25 texel steps of 0.1 units -> 2.5 -> 2.
    EXPECT_NEAR(TPaper::SnapSceneDelta({0.25f, 0.35f}, 10.0f, 10.0f, {100, 100}).x, 0.2f, 1e-6f);
    // 3.5 texels go up to the even 4, hence 0.4, while the 2.5 above went down.
    EXPECT_NEAR(TPaper::SnapSceneDelta({0.25f, 0.35f}, 10.0f, 10.0f, {100, 100}).y, 0.4f, 1e-6f);
}

TEST_F(PaperFixture, CropExpandKeepsSidesAndMarginsConsistent) {
    TPaintSimDimensons d;
    d.Assign(600, 300, 1, 4, 1, 4.0f);
    paper.ApplyPaintSimDimensons(d);
    std::vector<TCropExpandOp> ops;
    paper.OnUpdateSimDimensons = [&](const TPaintSimDimensons&, const TCropExpandOp& op) { ops.push_back(op); };

    // The margins ask for 600 - 500 - 500 = -400 texels, and the width is held at 64. The left
    // margin stays as given and the right one absorbs the correction: 64 - 600 + 500 = -36.
    paper.CropExpand(-500, 0, -500, 0);
    EXPECT_EQ(paper.PaintSimDimensons.TargetPaintMapDim, (TDim2D{64, 300}));
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_TRUE(ops[0].ResizeFlag);
    // The margins handed on describe the size really reached.
    EXPECT_EQ(600 + ops[0].Delta.Left + ops[0].Delta.Right, 64);
    EXPECT_EQ(ops[0].Delta.Left, -500);

    paper.CropExpand(10, 20, 30, 40);
    // The new margins add to the size reached, not to the original 600: 64 + 10 + 30 = 104 and 300
    // + 20 + 40 = 360.
    EXPECT_EQ(paper.PaintSimDimensons.TargetPaintMapDim, (TDim2D{104, 360}));
    EXPECT_EQ(ops[1].Delta, (TMargin4i{10, 20, 30, 40}));

    // Beyond the texture limit: refused, nothing changes, no event.
    const TPaintSimDimensons before = paper.PaintSimDimensons;
    EXPECT_THROW(paper.CropExpand(0, 0, 100000, 0), EInvalidDimensions);
    EXPECT_EQ(paper.PaintSimDimensons, before);
    EXPECT_EQ(ops.size(), 2u);
    EXPECT_EQ(paper.SizeFactorForDither(), 104.0f / 512.0f);
}

TEST_F(PaperFixture, ParametersAndDerivedValues) {
    EXPECT_EQ(paper.TintColor, TVector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(paper.uFlowLayerCapacity, 1.0f);
    EXPECT_EQ(paper.Absorbance, 0.5f);
    EXPECT_NEAR(paper.PoreParameters.EffIncidAngleUpLimit, 1.884956f, 1e-6f);
    EXPECT_NEAR(paper.PoreParameters.EffIncidAngleLowLimit, 0.523599f, 1e-6f);
    EXPECT_EQ(paper.PoreParameters.LiftLead, 3.0f);
    paper.PoreParameters.StaticLead = 7.0f;
    paper.PoreParameters.Init();
    // Init leaves StaticLead alone, so a value set earlier survives a second Init.
    EXPECT_EQ(paper.PoreParameters.StaticLead, 7.0f);

    paper.SetColorSeepDegreeUserInput(0.5f);
    // The user's 0 to 1 is mapped onto 0.001 to 0.25, so an input of 0 still seeps a little; 0.5
    // gives 0.1255. The dry-stroke value keeps the input unscaled.
    EXPECT_FLOAT_EQ(paper.ColorSeepDegree(), 0.5f * 0.249f + 0.001f);
    EXPECT_EQ(paper.ColorSeepDegreeDryStroke(), 0.5f);

    EXPECT_EQ(paper.RelativeScale(), 1.0f); // no size yet
    // The return value tells whether the size had to be replaced. A paper without a size takes the
    // recovery dimensions and reports true; the repeated call finds them valid and reports false.
    EXPECT_TRUE(paper.RecoverToValidDim());
    EXPECT_EQ(paper.PaintSimDimensons, TPaintSimDimensons::RecoveryDims());
    EXPECT_EQ(paper.RelativeScale(), 1.0f);
    EXPECT_FALSE(paper.NeedRawUnit());
    EXPECT_EQ(paper.WidthTiltCount(), 12);
    EXPECT_EQ(paper.HeightTiltCount(), 8);
    EXPECT_FALSE(paper.RecoverToValidDim()); // no change the second time
    TPaintSimDimensons d = paper.PaintSimDimensons;
    d.TargetPaintMapDim.Width = 700;
    paper.ApplyPaintSimDimensons(d);
    EXPECT_TRUE(paper.NeedRawUnit());

    int mip = 0;
    paper.OnMipMapChange = [&](TPaper*) { ++mip; };
    paper.SetDryMaskMipmapMode(mmLow);
    EXPECT_EQ(mip, 0);
    paper.SetDryMaskMipmapMode(mmHigh);
    EXPECT_EQ(mip, 1);
    // A restore raises the mipmap event again although the mode has not changed, and it marks the
    // paper as having content, which nothing earlier in this test did.
    paper.OnUndoRedoRestore();
    EXPECT_EQ(mip, 2);
    EXPECT_TRUE(paper.HasContent());
}
