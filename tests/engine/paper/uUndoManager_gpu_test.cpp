// The undo history on the real GL path: the two-part stroke save, the stacks and levels, every
// action's save and restore read back and compared, and the restore handlers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "uConsole.h"
#include "uGLUtils.h"
#include "uSettingsModel.h"
#include "uUndoRestore.h"
#include "uUndoTestWorld.h"

namespace lw {
namespace {

using undotest::FakeImage;
using undotest::Fill;
using undotest::Texels;
using undotest::World;

constexpr int W = 96, H = 64; // dry masks 192 x 128
const glm::vec4 P0{0.2f, 0.4f, 0.6f, 0.8f};
const glm::vec4 P1{0.6f, 0.2f, 0.8f, 0.4f};
constexpr float Tol = 2.5e-3f;

bool Near(glm::vec4 a, glm::vec4 b) {
    for (int k = 0; k < 4; ++k)
        if (std::abs(a[k] - b[k]) > Tol) return false;
    return true;
}

// Whether every texel is v.
bool AllAre(TGLTexture& t, glm::vec4 v) {
    for (const glm::vec4& c : Texels(t))
        if (!Near(c, v)) return false;
    return true;
}

// Everything the tests watch happening through the manager's events and hooks, as text.
struct Recorder {
    std::vector<std::string> Events;
    void Add(const char* f, int a = 0, int b = 0, int c = 0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, f, a, b, c);
        Events.push_back(buf);
    }
};

// A manager over the world with every event and hook recorded; adding a layer inserts one.
struct Rig {
    World& Wd;
    TUndoManager M;
    Recorder R;
    int StackChanges = 0, StackRecreates = 0;

    explicit Rig(World& w) : Wd(w), M(w.Set(), &w.LM(), &w.Overlay, &w.Underlay) {
        M.OnDoLayerSwap = [this](int i, int j) { R.Add("swap %d %d", i, j); };
        M.OnDoLayerMove = [this](int i, int j, bool r) { R.Add("move %d %d %d", i, j, r); };
        M.OnDoLayerCycle = [this](bool r) { R.Add("cycle %d", r); };
        M.OnDoSnapDown = [this](bool all) { R.Add("snapDown %d", all); };
        M.OnUnderlayToggleClear = [this] { R.Add("underlayToggle"); };
        M.OnDoFlipH = [this] { R.Add("flipH"); };
        M.OnDoFlipV = [this] { R.Add("flipV"); };
        M.OnDoCropExpand = [this](const TMargin4i& d) {
            R.Add("crop %d %d %d", d.Left, d.Top, d.Right + d.Bottom);
        };
        M.OnShiftLayersUp = [this] { R.Add("shiftUp"); };
        M.OnDoLiftPaint = [this](float f) { R.Add("lift %d", int(f * 100)); };
        M.FDoPerformTempQuarterRender = [this](TQuarter q) { R.Add("quarter %d", q); };
        M.OnBufferStackChange = [this](bool, bool recreate) { ++StackChanges, StackRecreates += recreate; };
        TUndoMainWindowHooks& h = M.MainWindow;
        h.UserAddLayer = [this](int i, bool d) {
            R.Add("add %d %d", i, d);
            TLayerManager& lm = Wd.LM();
            const int a = lm.ActiveLayerIndex();
            lm.AssignInactiveBufferFromActiveLayer();
            lm.InsertNewLayer(i);
            if (i <= a) lm.JustSetActiveLayerIndex(a + 1);
        };
        h.UserDeleteLayer = [this](int i, bool a) { R.Add("delete %d %d", i, a); };
        h.UserDuplicateLayer = [this](int i) { R.Add("duplicate %d", i); };
        h.UserSetActiveLayer = [this](int f, int t, bool in) { R.Add("active %d %d %d", f, t, in); };
        h.SetArtworkAlphaMode = [this](bool on) { R.Add("alpha %d", on); };
        h.LayerPanelBeginUpdate = [this] { R.Add("{"); };
        h.LayerPanelEndUpdate = [this] { R.Add("}"); };
        h.LayerPanelAddOneLayer = [this] { R.Add("row"); };
        h.LayerPanelSelectRow = [this](int i) { R.Add("select %d", i); };
        h.LayerPanelRefreshThumbnail = [this](int i) { R.Add("thumb %d", i); };
        h.ProcessMessages = [this] { R.Add("messages"); };
    }

    // A save that must be pushed: uaLayerSwap slots numbered by Param.
    void PushSwap(int n) {
        ASSERT_TRUE(M.SaveToUndo(true, MakeUndoOperation(uaLayerSwap, {}, true, qtUndefined, n), true));
    }
    int TopParam(TUndoSlotStack& s) { return s.Peek() ? s.Peek()->Operation().Param : -1; }
};

class UndoGpu : public test::GLTest {};

TUndoOperation StrokeDown() {
    return MakeUndoOperation(uaActiveLayer, TMyRect{0, 0, 0, 0}, false, qtUndefined, 0);
}

// ---------------------------------------------------------------------------------------------------
// Two-part stroke save

TEST_F(UndoGpu, StrokeUndoPutsBackOnlyItsRectangleOfTheDryMasksAndRedoes) {
    World w(W, H);
    Rig r(w);
    auto s = w.Set();
    w.FillAllShared(P0);
    ASSERT_TRUE(r.M.SaveToUndo(true, StrokeDown(), false));
    EXPECT_TRUE(r.M.UndoStack.Peek()->Part2Pending());
    // The stroke, and later changes by other means, touch every texel.
    w.FillAllShared(P1);
    r.M.SaveToUndoPart2(TMyRect{20, 10, 40, 30});
    TUndoSlot* slot = r.M.UndoStack.Peek();
    ASSERT_FALSE(slot->Part2Pending());
    // Grown to 76 x 76; only that rectangle is kept.
    EXPECT_EQ(slot->Operation().DryMaskRect, (TMyRect{20, 10, 96, 86}));
    EXPECT_EQ(slot->MemBuffer->GetTexture(slot->MemBuffer->GetTextureCount() - 1).Dim(), (TDim2D{76, 76}));

    ASSERT_TRUE(r.M.UserUndo());
    for (const char* n : {"DryMaskMap", "DryPaintMap", "DryAttribMap"})
        for (TGLTexture* t : {&World::Ping(s.DryPaint, n), &World::Pong(s.DryPaint, n)}) {
            SCOPED_TRACE(n);
            const auto texels = Texels(*t);
            ASSERT_EQ(texels.size(), size_t(2 * W) * 2 * H);
            for (int y = 0; y < 2 * H; ++y)
                for (int x = 0; x < 2 * W; ++x) {
                    const bool inside = x >= 20 && x < 96 && y >= 10 && y < 86;
                    ASSERT_TRUE(Near(texels[size_t(y) * 2 * W + x], inside ? P0 : P1)) << x << "," << y;
                }
        }
    // The wet textures come back whole, on both sides.
    for (auto [set, n] :
         {std::pair{s.PaintMap, "PaintMap"}, std::pair{s.WetMask, "MaskMap"}, std::pair{s.LBM, "AggreMap"}}) {
        EXPECT_TRUE(AllAre(World::Ping(set, n), P0)) << n;
        EXPECT_TRUE(AllAre(World::Pong(set, n), P0)) << n;
    }
    // No standing surface water after a wet restore; the water's other channels come back.
    for (TGLTexture* t : {&World::Ping(s.LBM, "Dist0Map"), &World::Pong(s.LBM, "Dist0Map")})
        EXPECT_TRUE(AllAre(*t, glm::vec4(P0.r, P0.g, 0.0f, P0.a)));

    ASSERT_TRUE(r.M.CanRedo());
    ASSERT_TRUE(r.M.UserRedo());
    for (const char* n : {"DryMaskMap", "DryPaintMap"})
        EXPECT_TRUE(AllAre(World::Ping(s.DryPaint, n), P1)) << n;
    EXPECT_TRUE(AllAre(World::Ping(s.PaintMap, "PaintMap"), P1));
    EXPECT_EQ(r.M.UndoStack.Count(), 1);
    EXPECT_EQ(r.M.RedoStack.Count(), 0);
}

// A stroke-down save whose stroke-up part never comes keeps the whole dry masks, never its
// 1 x 1 placeholders: undone directly, or after the next stroke reused the memory viewers.
TEST_F(UndoGpu, StrokeDownSaveWithoutPart2RestoresWholeDryMasks) {
    for (bool nextStroke : {false, true}) {
        SCOPED_TRACE(nextStroke);
        World w(W, H);
        Rig r(w);
        auto s = w.Set();
        w.FillAllShared(P0);
        ASSERT_TRUE(r.M.SaveToUndo(true, StrokeDown(), false));
        w.FillAllShared(P1);
        if (nextStroke) {
            ASSERT_TRUE(r.M.SaveToUndo(true, StrokeDown(), false));
            w.FillShared(s.DryPaint, "DryMaskMap", glm::vec4(1.0f));
            r.M.SaveToUndoPart2(TMyRect{0, 0, 8, 8});
            ASSERT_TRUE(r.M.UserUndo());
            const auto t = Texels(World::Ping(s.DryPaint, "DryMaskMap"));
            EXPECT_TRUE(Near(t[size_t(75) * 2 * W + 75], P1));                // inside the stroke's 76 x 76
            EXPECT_TRUE(Near(t[size_t(100) * 2 * W + 100], glm::vec4(1.0f))); // outside it
        }
        ASSERT_TRUE(r.M.UserUndo());
        for (const char* n : {"DryMaskMap", "DryPaintMap", "DryAttribMap"}) {
            EXPECT_TRUE(AllAre(World::Ping(s.DryPaint, n), P0)) << n;
            EXPECT_TRUE(AllAre(World::Pong(s.DryPaint, n), P0)) << n;
        }
    }
}

// Strokes beyond the level: the dropped slots' storage holds the next strokes' copies, and each
// undo still brings back exactly the state before its own stroke.
TEST_F(UndoGpu, StrokesPastTheLevelEachUndoTheirOwnStroke) {
    World w(W, H);
    Rig r(w);
    r.M.SetLevelOfUndo(2);
    auto s = w.Set();
    auto fill = [](int i) { return glm::vec4(0.1f * float(i + 1), 0.05f, 0.5f - 0.05f * float(i), 1.0f); };
    for (int i = 0; i < 5; ++i) {
        w.FillAllShared(fill(i));
        ASSERT_TRUE(r.M.SaveToUndo(true, StrokeDown(), false));
        w.FillAllShared(fill(i + 1));
        r.M.SaveToUndoPart2(TMyRect{0, 0, 2 * W, 2 * H});
    }
    ASSERT_EQ(r.M.UndoStack.Count(), 2);
    // A copy keeps its source's sampling settings, whatever storage it took.
    TMemBuffer& top = *r.M.UndoStack.Peek()->MemBuffer;
    EXPECT_EQ(top.GetTexture(0).WrapS(), World::Ping(s.LBM, "AggreMap").WrapS());
    for (int i = 4; i >= 3; --i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(r.M.UserUndo());
        for (TGLTexture* t : {&World::Ping(s.PaintMap, "PaintMap"), &World::Pong(s.WetMask, "MaskMap"),
                              &World::Ping(s.LBM, "AggreMap"), &World::Ping(s.DryPaint, "DryPaintMap"),
                              &World::Pong(s.DryPaint, "DryMaskMap")})
            EXPECT_TRUE(AllAre(*t, fill(i)));
    }
    EXPECT_FALSE(r.M.CanUndo());
}

// A part 2 reaches only the slot whose copies wait in the viewers; with no slot it notifies.
TEST_F(UndoGpu, Part2NeedsItsOwnWaitingSlot) {
    World w(W, H);
    Rig r(w);
    std::vector<std::string> notes;
    r.M.OnNotification = [&](const std::string& c, const std::string& t) { notes.push_back(c + "/" + t); };
    r.M.SaveToUndoPart2(TMyRect{0, 0, 10, 10});
    EXPECT_EQ(notes, std::vector<std::string>{"Warning/Undo slot count is zero"});
    // An empty rectangle does nothing at all.
    r.M.SaveToUndoPart2(TMyRect{5, 5, 5, 9});
    EXPECT_EQ(notes.size(), 1u);

    ASSERT_TRUE(r.M.SaveToUndo(true, StrokeDown(), false));
    r.PushSwap(1); // another save between the two parts completes the stroke's slot whole
    const int changes = r.StackChanges;
    r.M.SaveToUndoPart2(TMyRect{0, 0, 10, 10});
    EXPECT_EQ(r.StackChanges, changes);
    EXPECT_FALSE(r.M.UndoStack[0].Part2Pending());
    EXPECT_EQ(r.M.UndoStack[0].Operation().DryMaskRect, (TMyRect{0, 0, 2 * W, 2 * H}));
}

// ---------------------------------------------------------------------------------------------------
// Stacks, levels, busy state

TEST_F(UndoGpu, StacksStayBoundedByTheLevel) {
    World w(W, H);
    Rig r(w);
    for (int i = 1; i <= 6; ++i)
        r.PushSwap(i);
    EXPECT_EQ(r.M.UndoStack.Count(), 5);
    EXPECT_EQ(r.M.UndoStack[0].Operation().Param, 2); // the oldest went

    r.M.SetLevelOfUndo(10);
    for (int i = 7; i <= 8; ++i)
        r.PushSwap(i);
    ASSERT_EQ(r.M.UndoStack.Count(), 7);
    r.M.UserUndo(); // one slot onto the redo stack
    const int recreates = r.StackRecreates;
    r.M.SetLevelOfUndo(3);
    EXPECT_EQ(r.StackRecreates, recreates + 1);
    EXPECT_EQ(r.M.UndoStack.Count(), 3);
    EXPECT_EQ(r.M.UndoStack[0].Operation().Param, 5); // the three newest stay
    EXPECT_EQ(r.TopParam(r.M.UndoStack), 7);
    EXPECT_EQ(r.M.RedoStack.Count(), 1);
    // The same level again changes nothing but re-derives Enabled.
    r.M.SetEnabled(false);
    r.M.SetLevelOfUndo(3);
    EXPECT_EQ(r.StackRecreates, recreates + 1);
    EXPECT_TRUE(r.M.Enabled());
}

TEST_F(UndoGpu, LevelZeroDisablesSavingUndoAndRedo) {
    World w(W, H);
    Rig r(w);
    w.FillAllShared(P0);
    r.PushSwap(1);
    r.PushSwap(2);
    r.M.UserUndo();
    r.M.SetLevelOfUndo(-4);
    EXPECT_EQ(r.M.LevelOfUndo(), 0);
    EXPECT_FALSE(r.M.Enabled());
    EXPECT_EQ(r.M.TotalBufferUsed(), 0);
    EXPECT_FALSE(r.M.SaveToUndo(
        true, MakeUndoOperation(uaActiveLayer, kWholeTextureRect, true, qtUndefined, 0), true));
    EXPECT_EQ(r.M.UndoStack.Count(), 0);
    EXPECT_FALSE(r.M.UserUndo());
    EXPECT_FALSE(r.M.UserRedo());
    r.M.SaveToUndoPart2(TMyRect{0, 0, 10, 10});
    EXPECT_TRUE(r.R.Events == std::vector<std::string>{"swap 2 0"});
}

TEST_F(UndoGpu, NewActionEndsTheRedoHistoryButRedoSavesDoNot) {
    World w(W, H);
    Rig r(w);
    for (int i = 1; i <= 3; ++i)
        r.PushSwap(i);
    ASSERT_TRUE(r.M.UserUndo());
    ASSERT_TRUE(r.M.UserUndo());
    EXPECT_EQ(r.M.RedoStack.Count(), 2);
    ASSERT_TRUE(r.M.UserRedo()); // saves its opposite without ending the redo history
    EXPECT_EQ(r.M.RedoStack.Count(), 1);
    EXPECT_EQ(r.M.UndoStack.Count(), 2);
    r.PushSwap(9);
    EXPECT_EQ(r.M.RedoStack.Count(), 0);
    EXPECT_EQ(r.M.UndoStack.Count(), 3);
}

TEST_F(UndoGpu, BusyAndEmptyStacksRefuse) {
    World w(W, H);
    Rig r(w);
    TConsole console;
    TConsole* previous = Console;
    Console = &console;
    EXPECT_FALSE(r.M.UserUndo());
    EXPECT_FALSE(r.M.UserRedo());
    r.PushSwap(1);
    r.PushSwap(2);
    r.M.UserUndo();
    // While a redo runs, undo, redo and clear are refused.
    bool nestedUndo = true, nestedRedo = true;
    r.M.OnDoLayerSwap = [&](int, int) {
        EXPECT_TRUE(r.M.IsBusy());
        nestedUndo = r.M.UserUndo();
        nestedRedo = r.M.UserRedo();
        r.M.Clear();
    };
    EXPECT_TRUE(r.M.UserRedo());
    EXPECT_FALSE(nestedUndo);
    EXPECT_FALSE(nestedRedo);
    EXPECT_FALSE(r.M.IsBusy());
    EXPECT_EQ(r.M.UndoStack.Count(), 2);
    Console = previous;
    int blocked = 0;
    for (const std::string& t : console.LineTexts())
        blocked += t == "UNDO blocked" || t == "REDO blocked";
    EXPECT_EQ(blocked, 4);
}

TEST_F(UndoGpu, FailedRestoreClearsBusyAndKeepsTheSlot) {
    World w(W, H);
    Rig r(w);
    r.PushSwap(1);
    r.M.OnDoLayerSwap = [](int, int) { throw ELumiwash("restore failed"); };
    EXPECT_THROW(r.M.UserUndo(), ELumiwash);
    EXPECT_FALSE(r.M.IsBusy());
    EXPECT_EQ(r.M.UndoStack.Count(), 1);
    EXPECT_EQ(r.M.RedoStack.Count(), 1); // the opposite saved before the restore stays
}

TEST_F(UndoGpu, SelectActiveLayerUndoSavesTheIndicesExchanged) {
    World w(W, H);
    Rig r(w);
    TUndoOperation op = MakeUndoOperation(uaSelectActiveLayer, kWholeTextureRect, true, qtUndefined, 2);
    op.Param2 = 0;
    ASSERT_TRUE(r.M.SaveToUndo(true, op, true));
    ASSERT_TRUE(r.M.UserUndo());
    EXPECT_EQ(r.R.Events, std::vector<std::string>{"active 0 2 1"});
    EXPECT_EQ(r.M.RedoStack.Peek()->Operation().Param, 0);
    EXPECT_EQ(r.M.RedoStack.Peek()->Operation().Param2, 2);
}

// Actions whose restore would do nothing here are never pushed, and cancelling after such a save
// keeps the older step.
TEST_F(UndoGpu, ActionsThatRestoreNothingAreNeverPushed) {
    World w(W, H);
    Rig r(w);
    r.PushSwap(1);
    for (TUndoAction a : {uaClearActive, uaClearAll, uaDryStrokeAndSettle}) {
        EXPECT_FALSE(
            r.M.SaveToUndo(true, MakeUndoOperation(a, kWholeTextureRect, true, qtUndefined, 0), true))
            << UndoActionName(a);
        EXPECT_EQ(r.M.UndoStack.Count(), 1);
        r.M.CancelLastSaveUndo();
        EXPECT_EQ(r.M.UndoStack.Count(), 1);
    }
    r.M.OnDoFlipH = nullptr;
    EXPECT_FALSE(r.M.SaveToUndo(true, MakeUndoOperation(uaFlipH, {}, true, qtUndefined, 0), true));
    TUndoManager bare(w.Set(), &w.LM(), nullptr, nullptr);
    EXPECT_FALSE(bare.SaveToUndo(true, MakeUndoOperation(uaOverlayClear, {}, true, qtUndefined, 0), true));
    EXPECT_FALSE(bare.SaveToUndo(true, MakeUndoOperation(uaLayerDelete, {}, true, qtUndefined, 1), true));
    EXPECT_FALSE(bare.UserUndo());
    // A cancel right after a kept save drops exactly it.
    r.PushSwap(2);
    r.M.CancelLastSaveUndo();
    EXPECT_EQ(r.TopParam(r.M.UndoStack), 1);
}

// ---------------------------------------------------------------------------------------------------
// Every action: what it keeps, and what undo puts back (A: active layer wet W / dry D, L: layer 1's
// own textures, U: underlay, O: overlay) or fires.

struct ActionCase {
    TUndoAction Action;
    int Param = 0, Param2 = 0;
    const char* Keeps = ""; // letters of "WDLUO"; "-" never pushed
    std::vector<std::string> Events;
};

TEST_F(UndoGpu, EveryActionRestoresWhatItKept) {
    const std::vector<ActionCase> cases = {
        {uaActiveLayer, 0, 0, "WD", {}},
        {uaAllLayers, 0, 0, "WDLUO", {}},
        {uaLayerSwap, 1, 2, "", {"swap 1 2"}},
        {uaLayerCycle, 0, 0, "", {"cycle 0"}},
        {uaLayerCycleRev, 0, 0, "", {"cycle 1"}},
        {uaLayerMove, 1, 2, "", {"move 1 2 1"}},
        {uaLayerMoveRev, 1, 2, "", {"move 1 2 0"}},
        {uaClearActive, 0, 0, "-", {}},
        {uaClearAll, 0, 0, "-", {}},
        {uaFlipH, 0, 0, "", {"flipH"}},
        {uaFlipV, 0, 0, "", {"flipV"}},
        {uaCropExpand, 0, 0, "WDLUO", {"crop -1 -2 -7"}},
        {uaSnapDown, 1, 0, "WDLU", {}},
        {uaSnapDown, 0, 0, "LU", {"shiftUp"}},
        {uaSnapDownRev, 1, 0, "", {"snapDown 1"}},
        {uaUnderlayOnly, 0, 0, "U", {}},
        {uaUnderlayClear, 0, 0, "", {"underlayToggle"}},
        {uaOverlayOnly, 0, 0, "O", {}},
        {uaOverlayClear, 0, 0, "O", {}},
        {uaAllLayersSanRef, 0, 0, "WDLU", {}},
        {uaSettledPaintOnly, 0, 0, "D", {}},
        {uaActiveLayerSanSP, 0, 0, "W", {}},
        {uaSettle, 0, 0, "WD", {}},
        {uaSettleRev, 0, 0, "WD", {}},
        {uaDryStrokeAndSettle, 0, 0, "-", {}},
        {uaLiftGlobal, 0, 0, "WD", {}},
        {uaLiftGlobalRev, 0, 0, "", {"lift 50"}},
        {uaLift, 0, 0, "WD", {}},
        {uaLiftRev, 0, 0, "WD", {}},
        {uaMergeLayer, 0, 0, "WDL", {}},
        // The restores of add, delete and duplicate end with the layer that was active (0 here).
        {uaLayerAdd, 1, 0, "", {"{", "delete 1 1", "active 0 0 1", "}"}},
        {uaLayerAddRev, 1, 0, "", {"add 1 0", "row"}},
        {uaLayerDelete, 1, 0, "L", {"{", "add 1 1", "row", "messages", "active 0 0 1", "select 0", "}"}},
        {uaLayerDeleteRev, 1, 0, "", {"delete 1 0"}},
        {uaLayerDuplicate, 1, 0, "", {"{", "delete 1 1", "active 0 0 1", "}"}},
        {uaLayerDuplicateRev, 1, 0, "", {"duplicate 1", "row", "thumb 1"}},
        {uaToRGBAMode, 0, 0, "WDLU", {"alpha 0"}},
        {uaToRGBAModeRev, 0, 0, "", {"alpha 1"}},
        {uaSelectActiveLayer, 2, 0, "", {"active 0 2 1"}},
        {uaToRGBMode, 0, 0, "WDLU", {"alpha 1"}},
        {uaToRGBModeRev, 0, 0, "WDLU", {"alpha 0"}},
    };
    ASSERT_EQ(cases.size(), size_t(UndoActionCount) + 1); // every action, snap-down twice

    World w(W, H);
    auto s = w.Set();
    auto setAll = [&](glm::vec4 v) {
        w.FillAllShared(v);
        for (int i = 1; i < w.LM().Count(); ++i)
            Fill(*w.LM().Layer(i).BufferTex(LyPaintMap), v);
        w.Underlay.Load(32, 16, v);
        w.Overlay.Load(24, 8, v);
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(std::string(UndoActionName(c.Action)) + " " + std::to_string(c.Param));
        w.LM().SetLayerCount(3);
        Rig r(w);
        setAll(P0);
        w.Underlay.Notifies = 0;
        TUndoOperation op = MakeUndoOperation(c.Action, kWholeTextureRect, true, qtUndefined, c.Param);
        op.Param2 = c.Param2;
        op.FloatParam = 0.5f;
        op.Delta.Assign(1, 2, 3, 4);
        const bool pushed = std::string(c.Keeps) != "-";
        ASSERT_EQ(r.M.SaveToUndo(true, op, true), pushed);
        setAll(P1);
        ASSERT_EQ(r.M.UserUndo(), pushed);
        EXPECT_EQ(r.R.Events, c.Events);
        auto kept = [&](char k) { return std::string(c.Keeps).find(k) != std::string::npos; };
        EXPECT_TRUE(AllAre(World::Ping(s.PaintMap, "PaintMap"), kept('W') ? P0 : P1));
        EXPECT_TRUE(AllAre(World::Pong(s.PaintMap, "PaintMap"), kept('W') ? P0 : P1));
        EXPECT_TRUE(AllAre(World::Ping(s.WetMask, "MaskMap"), kept('W') ? P0 : P1));
        EXPECT_TRUE(AllAre(World::Ping(s.DryPaint, "DryPaintMap"), kept('D') ? P0 : P1));
        EXPECT_TRUE(AllAre(World::Pong(s.DryPaint, "DryAttribMap"), kept('D') ? P0 : P1));
        EXPECT_TRUE(AllAre(World::Ping(s.DryPaint, "DryMaskMap"), kept('W') || kept('D') ? P0 : P1));
        // (A layer added by a restore takes index 1 with nothing in it.)
        if (kept('L') || w.LM().Count() == 3) {
            EXPECT_TRUE(AllAre(*w.LM().Layer(1).BufferTex(LyPaintMap), kept('L') ? P0 : P1));
        }
        EXPECT_TRUE(AllAre(w.Underlay.Tex, kept('U') ? P0 : P1));
        EXPECT_TRUE(AllAre(w.Overlay.Tex, kept('O') ? P0 : P1));
        EXPECT_EQ(w.Underlay.Notifies, kept('U') ? 1 : 0);
        if (!pushed) continue;
        // Redo walks back; an action that is its own opposite puts the later state back from its copy.
        ASSERT_EQ(r.M.RedoStack.Count(), 1);
        r.R.Events.clear();
        ASSERT_TRUE(r.M.UserRedo());
        const TUndoOperation rev = ReverseUndoOperation(op);
        if (rev.ActionType == op.ActionType && UsesLayerBuffers(op.ActionType)) {
            EXPECT_TRUE(AllAre(World::Ping(s.DryPaint, "DryPaintMap"), P1));
            EXPECT_TRUE(AllAre(World::Ping(s.PaintMap, "PaintMap"), P1));
        }
        EXPECT_EQ(r.M.UndoStack.Count(), 1);
    }
}

TEST_F(UndoGpu, QuarterOperationsRenderTheirQuarterAfterRestore) {
    World w(W, H);
    Rig r(w);
    ASSERT_TRUE(r.M.SaveToUndo(true, MakeUndoOperation(uaFlipV, {}, true, qtTopLeft, 0), true));
    ASSERT_TRUE(r.M.UserUndo());
    EXPECT_EQ(r.R.Events, (std::vector<std::string>{"flipV", "quarter 3"}));
}

// An underlay that was empty at the save is cleared again; one with a picture comes back at its size.
TEST_F(UndoGpu, ExtraImagesComeBackBlankOrAtTheirSavedSize) {
    World w(W, H);
    Rig r(w);
    ASSERT_TRUE(r.M.SaveToUndo(true, MakeUndoOperation(uaUnderlayOnly, {}, true, qtUndefined, 0), true));
    w.Underlay.Load(40, 20, P1);
    ASSERT_TRUE(r.M.UserUndo());
    EXPECT_FALSE(w.Underlay.Loaded);
    EXPECT_EQ(w.Underlay.Clears, 1);
    EXPECT_EQ(w.Underlay.Notifies, 1);
    // Redo brings the 40 x 20 picture back.
    ASSERT_TRUE(r.M.UserRedo());
    EXPECT_TRUE(w.Underlay.Loaded);
    EXPECT_EQ(w.Underlay.Tex.Dim(), (TDim2D{40, 20}));
    EXPECT_TRUE(AllAre(w.Underlay.Tex, P1));
}

// Undoing an overlay clear brings the picture back (and redo clears it again).
TEST_F(UndoGpu, OverlayClearIsUndoneFromItsCopy) {
    World w(W, H);
    Rig r(w);
    w.Overlay.Load(30, 10, P0);
    ASSERT_TRUE(r.M.SaveToUndo(true, MakeUndoOperation(uaOverlayClear, {}, true, qtUndefined, 0), true));
    w.Overlay.UndoImageClear();
    ASSERT_TRUE(r.M.UserUndo());
    EXPECT_TRUE(w.Overlay.Loaded);
    EXPECT_TRUE(w.Overlay.Tex.Enabled());
    EXPECT_EQ(w.Overlay.Tex.Dim(), (TDim2D{30, 10}));
    EXPECT_TRUE(AllAre(w.Overlay.Tex, P0));
    ASSERT_TRUE(r.M.UserRedo());
    EXPECT_FALSE(w.Overlay.Loaded);
}

TEST_F(UndoGpu, SnapDownOfOneLayerLeavesTheActiveBufferUnfilled) {
    World w(W, H);
    Rig r(w);
    w.FillAllShared(P0);
    ASSERT_TRUE(
        r.M.SaveToUndo(true, MakeUndoOperation(uaSnapDown, kWholeTextureRect, true, qtUndefined, 0), true));
    TUndoSlot& slot = *r.M.UndoStack.Peek();
    ASSERT_TRUE(slot.MemBuffer);
    EXPECT_FALSE(slot.MemBuffer->Filled());
    EXPECT_TRUE(slot.MemBuffer2);
    EXPECT_TRUE(slot.MemBuffer3);
}

TEST_F(UndoGpu, LiteModeActiveBufferHoldsTheWetMaskAndDryTexturesOnly) {
    World w(W, H);
    w.LM().Services.IsLiteMode = [] { return true; };
    Rig r(w);
    ASSERT_TRUE(r.M.SaveToUndo(
        true, MakeUndoOperation(uaActiveLayer, kWholeTextureRect, true, qtUndefined, 0), true));
    TMemBuffer& b = *r.M.UndoStack.Peek()->MemBuffer;
    std::vector<std::string> names;
    for (int i = 0; i < b.GetTextureCount(); ++i)
        names.push_back(b.GetMaterial(i).Name());
    EXPECT_EQ(names, (std::vector<std::string>{"MaskMap", "DryMaskMap", "DryPaintMap", "DryAttribMap"}));
    EXPECT_TRUE(b.LiteMode());
    EXPECT_THROW(b.GetMaterial(4), EAssertionFailed);
}

// Restoring a deleted layer 0 brings back its paint and the layer that was active before the
// deletion (layer 1 here), with layer 0 inactive.
TEST_F(UndoGpu, DeletedLayerZeroComesBackWithItsPaintAndTheFormerActiveLayer) {
    World w(W, H);
    Rig r(w);
    TLayerManager& lm = w.LM();
    auto s = w.Set();
    w.FillShared(s.PaintMap, "PaintMap", P0);
    lm.SetActiveLayerIndex(1); // layer 0's content goes into its own textures
    ASSERT_EQ(lm.ActiveLayerIndex(), 1);
    const glm::vec4 stored = Texels(*lm.Layer(0).BufferTex(LyPaintMap)).at(0);
    TUndoOperation op = MakeUndoOperation(uaLayerDelete, {}, true, qtUndefined, 0);
    op.Param2 = 1;
    ASSERT_TRUE(r.M.SaveToUndo(true, op, true));
    lm.DeleteLayer(0);
    lm.MakeSureOnlyOneActiveLayer(0, false);
    w.FillShared(s.PaintMap, "PaintMap", P1);
    ASSERT_TRUE(r.M.UserUndo());
    EXPECT_EQ(lm.ActiveLayerIndex(), 1);
    for (int i = 0; i < lm.Count(); ++i)
        EXPECT_EQ(lm.Layer(i).Activity(), i == 1 ? ltActive : ltInactive) << i;
    EXPECT_TRUE(AllAre(*lm.Layer(0).BufferTex(LyPaintMap), stored));
}

TEST_F(UndoGpu, MemoryIsCountedOverEverySlotIn64Bits) {
    World w(W, H);
    Rig r(w);
    ASSERT_TRUE(
        r.M.SaveToUndo(true, MakeUndoOperation(uaAllLayers, kWholeTextureRect, true, qtUndefined, 0), true));
    const int64_t one = r.M.GetMemoryBytes();
    // Paint F32, two F16 LBM maps, F16 wet mask, three RGBA8 dry masks at 4x the texels, the two
    // inactive layers (4 RGBA8 maps, two of them at dry-mask size), the underlay and the overlay.
    const int64_t px = int64_t(W) * H;
    const int64_t expected = px * 16 + 2 * px * 8 + px * 8 + 3 * 4 * px * 4 +
                             2 * (2 * px * 4 + 2 * 4 * px * 4) + w.Underlay.Tex.MemoryBytes() +
                             w.Overlay.Tex.MemoryBytes();
    EXPECT_EQ(one, expected);
    // A slot without buffers on top does not hide the others.
    r.PushSwap(1);
    EXPECT_EQ(r.M.GetMemoryBytes(), one);
    EXPECT_EQ(r.M.UndoStack.GetMLUndoBufferSlot(0, 0), r.M.UndoStack[0].GetDebugMemBufferML());
    EXPECT_EQ(r.M.UndoStack.GetFirstMemUndoBufferML(2), &(*r.M.UndoStack[0].MemBuffer2)[1].Library());
    EXPECT_EQ(r.M.MLUndoBufferPeek(), nullptr);
}

TEST_F(UndoGpu, UndoLevelSettingChoosesAFixedOrTheAutomaticLevel) {
    World w(W, H);
    Rig r(w);
    TSettingsModel model;
    BindUndoLevelSetting(model, r.M);
    EXPECT_TRUE(r.M.AutoUndoLevel()); // item 0, "Auto", is the default
    EXPECT_TRUE(r.M.RefreshAutoUndoLevel(2));
    EXPECT_EQ(r.M.LevelOfUndo(), 20);
    EXPECT_FALSE(r.M.RefreshAutoUndoLevel(3));           // applied once until asked again
    model.SetIndex(TSettingsCtl::ComboBox_UndoLevel, 6); // "10"
    EXPECT_FALSE(r.M.AutoUndoLevel());
    EXPECT_EQ(r.M.LevelOfUndo(), 10);
    model.SetIndex(TSettingsCtl::ComboBox_UndoLevel, 1); // "0"
    EXPECT_FALSE(r.M.Enabled());
    EXPECT_EQ(AutoUndoLevelCaption(30), "Auto(30)");
    for (auto [tier, level] : {std::pair{0, 5}, {1, 10}, {2, 20}, {3, 30}, {7, 5}})
        EXPECT_EQ(r.M.AutoUpdateUndoLevel(tier), level);
}

// ---------------------------------------------------------------------------------------------------
// The module's restore handlers

TEST_F(UndoGpu, RestoreHandlersResetVelocitiesAndRefreshAround) {
    World w(W, H);
    Rig r(w);
    TGLSLShader sh("ShUndoDist");
    BindShaderResources(sh, "TexSimple.vp", "UndoDist.fp");
    TUndoRestoreHandlers handlers(w.ThePaper, &sh);
    std::vector<std::string> calls;
    auto hook = [&](const char* n) { return [&calls, n] { calls.push_back(n); }; };
    TUndoRestoreHooks& h = handlers.Hooks;
    h.RestartSettleOverlayTimer = hook("timer");
    h.RefreshLayerThumbnails = hook("thumbs");
    h.GenerateAllDistanceMaps = hook("sdf");
    h.MarkCachesDirtyByContent = hook("dirty");
    h.BeforeRenderToBitmap = hook("[");
    h.AfterRenderToBitmap = hook("]");
    h.RenderUnderlayThumbnail = hook("underlayThumb");
    h.UpdateUnderlayLoaderHint = hook("underlayHint");
    h.UpdateOverlayLoaderHint = hook("overlayHint");
    handlers.Bind(r.M);
    auto s = w.Set();
    for (const char* n : {"Dist1Map", "Dist2Map"})
        w.FillShared(s.LBM, n, P0);
    Fill(*w.ThePaper.SupPaintMap(), P1);

    ASSERT_TRUE(r.M.SaveToUndo(true, MakeUndoOperation(uaUnderlayOnly, {}, true, qtUndefined, 0), true));
    ASSERT_TRUE(r.M.UserUndo());
    EXPECT_EQ(calls, (std::vector<std::string>{"timer", "thumbs", "sdf", "dirty", "[", "underlayThumb",
                                               "underlayHint", "]"}));
    for (const char* n : {"Dist1Map", "Dist2Map"}) {
        EXPECT_TRUE(AllAre(World::Ping(s.LBM, n), glm::vec4(0.0f))) << n;
        EXPECT_TRUE(AllAre(World::Pong(s.LBM, n), glm::vec4(0.0f))) << n;
    }
    EXPECT_FALSE(AllAre(*w.ThePaper.SupPaintMap(), P1));

    // Before a redo deletes a layer, the active layer moves to where the delete leaves it.
    w.LM().SetActiveLayerIndex(2);
    calls.clear();
    handlers.DoBeforeUndoRedoRestore(MakeUndoOperation(uaLayerDeleteRev, {}, true, qtUndefined, 2), umIsRedo);
    EXPECT_EQ(w.LM().ActiveLayerIndex(), 1);
    handlers.DoAfterUndoRedoRestore(MakeUndoOperation(uaOverlayOnly, {}, true, qtUndefined, 0), umIsUndo);
    EXPECT_EQ(calls, (std::vector<std::string>{"timer", "thumbs", "sdf", "dirty", "[", "overlayHint", "]"}));
}

} // namespace
} // namespace lw
