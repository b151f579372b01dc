// Layer and artwork operations of the simulation module on the real GL path: fixtures of three or
// four layers, one colour each in the top-left corner of the paint map, so that order, position and
// orientation all show in the texels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uCacheCompositing.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uUndoManager.h"

namespace lw {
namespace {

using test::ReadTexels;

// Drives the module's layer and artwork operations and reads the outcome back as texels, so a
// wrong order, offset or flip shows up as a wrong colour index. Fixture writes one colour of C
// into each layer, a test runs an operation through sim or UndoManager, and Order turns the texels
// back into indices. Commands arrive in recorded through the hook that SetUp installs and are
// checked beside the undo count. Fixture needs the module initialised by SetUp, and it leaves
// layer 0 active and the record empty.
const glm::vec4 C[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
constexpr int Corner = 16; // the coloured block: x, y < Corner

struct TRecorded {
    char Command;
    std::vector<float> Params;
};

class LayerOpsTest : public test::SimModuleTest {
protected:
    // Calls GLTest::SetUp directly, so the module is made here: NewModule, then the simulation
    // objects, then Init. The recording hook comes last, so nothing raised during Init reaches
    // recorded.
    void SetUp() override {
        GLTest::SetUp();
        FatalGPUError = false;
        NewModule();
        sim->CreateSimulationObjects();
        ASSERT_TRUE(sim->Init());
        sim->OnRecordCommand = [this](char c, const std::vector<float>& p) { recorded.push_back({c, p}); };
    }
    TLayerManager& LM() { return *Paper->LayerManager; }
    TActiveLayerMLPPSet Set() { return LM().ActiveMLPPSet(); }
    static TGLTexture& PingOf(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }
    static TGLTexture& PongOf(TGLMatLibPingPong* p, const char* n) { return *p->PongTex(p->IndexOf(n)); }

    // Layer k: C[k] in the corner block, clear elsewhere (wet paint map of each layer).
    void Fixture(int layers) {
        sim->UserSetLayerCount(layers);
        ASSERT_EQ(LM().Count(), layers);
        // Runs from the bottom layer to the top so that layer 0 is the one left active; with three
        // layers the order is 2, 1, 0.
        for (int k = layers - 1; k >= 0; --k) {
            LM().SetActiveLayerIndex(k);
            // Ping and pong get the same texels, so the result does not depend on which of the two
            // an operation reads.
            for (TGLTexture* t : {&PingOf(Set().PaintMap, "PaintMap"), &PongOf(Set().PaintMap, "PaintMap")}) {
                const int w = t->Width(), h = t->Height();
                // Rows of RGBA floats: channel c of texel (x, y) lies at (y * w + x) * 4 + c, so
                // in a map 256 wide texel (1, 1) starts at 1028.
                std::vector<float> d(size_t(w) * h * 4, 0.0f);
                for (int y = 0; y < Corner; ++y)
                    for (int x = 0; x < Corner; ++x)
                        for (int c = 0; c < 4; ++c)
                            d[(size_t(y) * w + x) * 4 + c] = C[k][c];
                t->WriteRegion(0, 0, w, h, ttFloat, d.data());
            }
        }
        ASSERT_EQ(LM().ActiveLayerIndex(), 0);
        // Drops whatever the set-up above recorded, so a test can count from zero.
        recorded.clear();
    }
    // The active layer's paint is read from the active set's ping texture and that of the other
    // layers from the layer itself. Reading the layer's own map for the active index would bypass
    // the texture that Fixture wrote.
    TGLTexture& PaintOf(int k) {
        if (k == LM().ActiveLayerIndex()) return PingOf(Set().PaintMap, "PaintMap");
        return *LM().Layer(k).PaintMap();
    }
    glm::vec4 TexelOf(int k, int x, int y) {
        TGLTexture& t = PaintOf(k);
        return ReadTexels(t)[size_t(y) * t.Width() + x];
    }
    // The colour index each layer shows at (x, y) (-1: none of the fixture's), top first.
    std::vector<int> Order(int x = 1, int y = 1) {
        std::vector<int> o;
        for (int k = 0; k < LM().Count(); ++k) {
            const glm::vec4 v = TexelOf(k, x, y);
            // A clear or mixed texel keeps -1. The colours of C differ by 1 in at least one
            // channel, so with a tolerance of 0.01 no more than one can match.
            int found = -1;
            for (int c = 0; c < 4; ++c)
                if (glm::all(glm::lessThan(glm::abs(v - C[c]), glm::vec4(0.01f)))) found = c;
            o.push_back(found);
        }
        return o;
    }
    // Tests compare this with a count taken after Fixture, so entries left by the set-up do not
    // matter.
    int UndoCount() { return UndoManager->UndoStack.Count(); }

    std::vector<TRecorded> recorded;
};

using V = std::vector<int>;

TEST_F(LayerOpsTest, CyclingForwardThreeTimesRestoresTheOrderAndLeavesTheFourthLayer) {
    Fixture(4);
    // A forward cycle takes the third layer to the top and pushes the first two down: 0, 1, 2
    // becomes 2, 0, 1. Layer 3 stays outside the ring.
    const V expected[] = {{2, 0, 1, 3}, {1, 2, 0, 3}, {0, 1, 2, 3}};
    for (const V& e : expected) {
        sim->UserCycleLayers(true);
        EXPECT_EQ(Order(), e);
    }
    sim->UserCycleLayers(false);
    EXPECT_EQ(Order(), (V{1, 2, 0, 3}));
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0].Command, 'L');
    // The first parameter is 1 for a cycle, where moves and swaps record 0; the second is 1 for
    // forward and 0 for backward.
    EXPECT_EQ(recorded[0].Params, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(recorded[3].Params, (std::vector<float>{1.0f, 0.0f}));

    // A backward cycle and a forward one are each undone and redone by the history.
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Order(), (V{0, 1, 2, 3}));
    // Takes back the third forward cycle, which leaves the order after two. It equals the backward
    // result because two steps forward in a ring of three are one step back.
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Order(), (V{1, 2, 0, 3}));
    ASSERT_TRUE(UndoManager->UserRedo());
    EXPECT_EQ(Order(), (V{0, 1, 2, 3}));
    ASSERT_TRUE(UndoManager->UserRedo());
    EXPECT_EQ(Order(), (V{1, 2, 0, 3}));
}

// With two layers a cycle is a plain swap that can be undone; with one it must leave no trace in
// the order, the history or the record.
TEST_F(LayerOpsTest, CycleWithFewerThanThreeLayers) {
    Fixture(2);
    sim->UserCycleLayers(true);
    EXPECT_EQ(Order(), (V{1, 0}));
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Order(), (V{0, 1}));

    Fixture(1);
    const int before = UndoCount();
    sim->UserCycleLayers(true);
    EXPECT_EQ(Order(), (V{0}));
    EXPECT_EQ(UndoCount(), before);
    EXPECT_TRUE(recorded.empty());
}

TEST_F(LayerOpsTest, MoveSwapAndShiftGiveTheirOrdersAndUndo) {
    struct TCase {
        const char* Name;
        std::function<void(TModPaintSim&)> Op;
        V Order;
        std::vector<float> Recorded; // empty: nothing recorded, no undo entry of its own
    };
    // Each expected order lists the original index now found at each position. Moving 0 to 2 lifts
    // the others by one, giving 1, 2, 0, while swapping 0 and 2 leaves the middle alone, giving 2,
    // 1, 0.
    const TCase cases[] = {
        {"move top to bottom", [](TModPaintSim& s) { s.UserMoveLayer(0, 2); }, {1, 2, 0}, {0, 0, 2}},
        {"move bottom to top", [](TModPaintSim& s) { s.UserMoveLayer(2, 0); }, {2, 0, 1}, {0, 2, 0}},
        {"swap top and bottom", [](TModPaintSim& s) { s.UserSwapLayers(0, 2); }, {2, 1, 0}, {0, 0, 2}},
        {"shift down", [](TModPaintSim& s) { s.ShiftLayersDown(); }, {2, 0, 1}, {}},
        {"shift up", [](TModPaintSim& s) { s.ShiftLayersUp(); }, {1, 2, 0}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture(3);
        const int before = UndoCount();
        c.Op(*sim);
        EXPECT_EQ(Order(), c.Order);
        if (c.Recorded.empty()) {
            EXPECT_TRUE(recorded.empty());
            continue;
        }
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].Command, 'L');
        EXPECT_EQ(recorded[0].Params, c.Recorded);
        // One operation makes exactly one entry, so a single undo must bring back the whole order.
        EXPECT_EQ(UndoCount(), before + 1);
        ASSERT_TRUE(UndoManager->UserUndo());
        EXPECT_EQ(Order(), (V{0, 1, 2}));
        ASSERT_TRUE(UndoManager->UserRedo());
        EXPECT_EQ(Order(), c.Order);
    }
}

TEST_F(LayerOpsTest, ShiftLayersUpIsTheHistorysReplayOfShiftDown) {
    Fixture(4);
    // A shift turns the whole list, unlike a cycle: with four layers the bottom one, 3, comes to
    // the top.
    sim->ShiftLayersDown();
    EXPECT_EQ(Order(), (V{3, 0, 1, 2}));
    UndoManager->DoShiftLayersUp();
    EXPECT_EQ(Order(), (V{0, 1, 2, 3}));
}

TEST_F(LayerOpsTest, MoveOrSwapWithAnIndexOutsideTheListDoesNothing) {
    Fixture(3);
    const int before = UndoCount();
    // Index 3 equals the layer count and is the first one past the end; the calls below add
    // negative indices and the history's own entry points.
    sim->UserMoveLayer(0, 3);
    sim->UserMoveLayer(-1, 1);
    sim->UserSwapLayers(1, 7);
    sim->UserSwapLayers(-2, 0);
    UndoManager->DoLayerSwap(0, 5);
    UndoManager->DoLayerMove(9, 0, false);
    EXPECT_EQ(Order(), (V{0, 1, 2}));
    EXPECT_EQ(UndoCount(), before);
    EXPECT_TRUE(recorded.empty());
}

TEST_F(LayerOpsTest, MergeJoinsTheTopLayerIntoTheOneBelowAndIsUndone) {
    Fixture(3);
    int settles = 0, fills = 0;
    sim->LayerOps.SettleTopLayer = [&] { ++settles; };
    sim->LayerOps.DryMaskFill = [&] { ++fills; };
    // Counts up on freeze and down on melt, so 0 at the end means that the calls balance.
    int frozen = 0;
    sim->LayerOps.FreezeViewer = [&] { ++frozen; };
    sim->LayerOps.MeltViewer = [&] { --frozen; };
    // The layer list refreshes at the end of the tree's update: it must see the merge's outcome.
    V atRefresh;
    sim->LayerOps.EndTreeUpdate = [&] { atRefresh = Order(); };
    const glm::vec4 below = TexelOf(1, 1, 1);
    sim->MergeLayers(true);
    EXPECT_EQ(settles, 2);
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(frozen, 0);
    EXPECT_EQ(Order(), (V{-1, -1, 2})) << "the top layer is cleared and layer 1 holds the mix";
    EXPECT_EQ(atRefresh, Order());
    EXPECT_NE(TexelOf(1, 1, 1), below);
    // Order gives -1 for a clear texel and for a mix alike, so the mix itself is kept and compared
    // exactly after the redo.
    const glm::vec4 merged = TexelOf(1, 1, 1);
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Order(), (V{0, 1, 2}));
    ASSERT_TRUE(UndoManager->UserRedo());
    EXPECT_EQ(Order(), (V{-1, -1, 2}));
    EXPECT_EQ(TexelOf(1, 1, 1), merged);
}

TEST_F(LayerOpsTest, MergeNewOnTheBottomLayerChangesNothing) {
    Fixture(3);
    // The bottom layer has nothing beneath it to merge into, so not even an undo entry may appear.
    LM().SetActiveLayerIndex(2);
    const int before = UndoCount();
    sim->MergeLayersNew(true);
    EXPECT_EQ(UndoCount(), before);
    EXPECT_EQ(Order(), (V{0, 1, 2}));

    // From the middle layer it merges into the bottom and settles both.
    LM().SetActiveLayerIndex(1);
    int settles = 0;
    sim->LayerOps.SettleTopLayer = [&] { ++settles; };
    V atRefresh;
    sim->LayerOps.EndTreeUpdate = [&] { atRefresh = Order(); };
    sim->MergeLayersNew(true);
    EXPECT_EQ(settles, 2);
    EXPECT_EQ(Order(), (V{0, -1, -1}));
    EXPECT_EQ(atRefresh, Order());
    // The simulation must not be left paused once the merge returns.
    EXPECT_FALSE(sim->FPaintSystemPaused);
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Order(), (V{0, 1, 2}));
}

TEST_F(LayerOpsTest, CropExpandKeepsThePaintingInPlaceAndIsUndone) {
    Fixture(3);
    // A copy, because the crop changes the paper's own dimensions and the undo is checked against
    // the old ones.
    const TDim2D dim = Paper->PaintSimDimensons.TargetPaintMapDim;
    sim->UserCropExpand(TMargin4i{64, 64, 0, 0}); // grow to the left and top
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{dim.Width + 64, dim.Height + 64}));
    EXPECT_EQ(Order(1, 1), (V{-1, -1, -1}));
    // The old texel (1, 1) moves by the 64 added at the left and top to (65, 65). The block now
    // starts at 64, so (1, 1) lies in the new clear border.
    EXPECT_EQ(Order(64 + 1, 64 + 1), (V{0, 1, 2}));
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, dim);
    EXPECT_EQ(Order(1, 1), (V{0, 1, 2}));
    ASSERT_TRUE(UndoManager->UserRedo());
    EXPECT_EQ(Order(64 + 1, 64 + 1), (V{0, 1, 2}));
}

TEST_F(LayerOpsTest, FlipsTurnTheArtworkAndTheHistoryFlipsTheSameWay) {
    Fixture(3);
    TGLTexture& t = PaintOf(0);
    const int w = t.Width(), h = t.Height();
    bool all = true;
    // The hook reads all by reference, so the later assignment to false changes what the module is
    // told.
    sim->Host.ApplyToAllLayers = [&] { return all; };
    sim->FlipArtworkVertical(true);
    // Row y goes to h - 1 - y, so row 1 is now row h - 2.
    EXPECT_EQ(Order(1, h - 2), (V{0, 1, 2}));
    EXPECT_EQ(Order(1, 1), (V{-1, -1, -1}));
    TUndoOperation op;
    op.ActionType = uaFlipV;
    // The test puts the flip on the history itself; undoing it means flipping once more.
    UndoManager->SaveToUndo(true, op, true);
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Order(1, 1), (V{0, 1, 2})) << "undone vertically";
    ASSERT_TRUE(UndoManager->UserRedo());
    EXPECT_EQ(Order(1, h - 2), (V{0, 1, 2})) << "redone vertically";
    // Turns the artwork upright again, so that the horizontal case starts with the blocks at the
    // top left.
    ASSERT_TRUE(UndoManager->UserUndo());

    all = false; // the active layer only
    sim->FlipArtworkHorizontal(false);
    EXPECT_EQ(Order(w - 2, 1), (V{0, -1, -1}));
    EXPECT_EQ(Order(1, 1), (V{-1, 1, 2}));
}

TEST_F(LayerOpsTest, LayerAlphaAndToggles) {
    Fixture(3);
    // An index outside the list gives 0 instead of failing.
    EXPECT_EQ(sim->GetLayerAlpha(5), 0.0f);
    EXPECT_EQ(sim->GetLayerAlpha(-1), 0.0f);
    EXPECT_EQ(sim->GetLayerAlpha(1), 1.0f);
    LM().Layer(1).PaintLayerInfo.LayerVisible = false;
    EXPECT_EQ(sim->GetLayerAlpha(1), 0.0f);
    EXPECT_EQ(DisplayLayerAlpha(*sim, 1), 0.0f);
    // Written out one by one, a hidden layer shows at its toggle, on the display path too.
    sim->FlagOutputIndividualLayers = true;
    EXPECT_EQ(sim->GetLayerAlpha(1), 1.0f);
    EXPECT_EQ(DisplayLayerAlpha(*sim, 1), 1.0f);
    sim->FlagOutputIndividualLayers = false;

    // Fewer values than layers: the others keep their toggles; the pop puts all back.
    Fixture(4);
    // 0.5 differs from the pushed values and from the 1.0 the other layers return to, so any write
    // to this toggle would show.
    LM().Layer(3).PaintLayerInfo.LayerToggle = 0.5f;
    sim->PushLayerToggles({0.0f, 0.0f, 1.0f});
    EXPECT_EQ(LM().Layer(0).PaintLayerInfo.LayerToggle, 0.0f);
    EXPECT_EQ(LM().Layer(2).PaintLayerInfo.LayerToggle, 1.0f);
    EXPECT_EQ(LM().Layer(3).PaintLayerInfo.LayerToggle, 0.5f);
    sim->PopLayerToggles();
    EXPECT_EQ(LM().Layer(0).PaintLayerInfo.LayerToggle, 1.0f);
    EXPECT_EQ(LM().Layer(3).PaintLayerInfo.LayerToggle, 0.5f);
}

TEST_F(LayerOpsTest, AlphaModeChangesRaiseTheEventAndSetThePremultipliedFlag) {
    int changes = 0;
    AlphaModeMan.SetOnChange([&](void* sender) {
        EXPECT_EQ(sender, nullptr);
        ++changes;
    });
    const TArtworkAlphaMode present = AlphaModeMan.GetAlphaMode();
    AlphaModeMan.SetAlphaMode(present);
    EXPECT_EQ(changes, 0);
    const struct {
        TArtworkAlphaMode Mode;
        bool Premultiplied;
    } cases[] = {{laPreMultipliedRGBA, true},
                 {laAlphaFromRGB, false},
                 {laRGBAPMOnlyForWetPaint, true},
                 {laStraightRGBA, false}};
    for (const auto& c : cases) {
        AlphaModeMan.SetAlphaMode(c.Mode);
        EXPECT_EQ(BrushHead->BrushLoading->PreMultiplyAlphaMode, c.Premultiplied) << int(c.Mode);
    }
    // Four events for four calls also require that the mode at the start was not the first in the
    // table, since setting the present mode raises none.
    EXPECT_EQ(changes, 4);
    // The handler refers to the local counter, so it is removed before that goes out of scope.
    AlphaModeMan.SetOnChange(nullptr);
}

TEST_F(LayerOpsTest, RGBAConversionOfThreeLayersIsUndone) {
    Fixture(3);
    AlphaModeMan.SetAlphaMode(laAlphaFromRGB);
    AlphaModeMan.ConvertToRGBA(1.0f);
    EXPECT_EQ(AlphaModeMan.GetAlphaMode(), laPreMultipliedRGBA);
    // Pure red over white: alpha 1 and the colour stays; the clear corner (white in RGB) goes clear.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(TexelOf(k, 1, 1).a, 1.0f, 0.01f) << k;
    }
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Order(), (V{0, 1, 2}));
    EXPECT_EQ(TexelOf(2, 100, 100), glm::vec4(0.0f));
    // The undo restores the alpha mode along with the texels; otherwise the old texels would be
    // read under the new mode.
    EXPECT_EQ(AlphaModeMan.GetAlphaMode(), laAlphaFromRGB);
}

} // namespace
} // namespace lw
