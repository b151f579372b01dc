// The main window's paint and layer operations on the started module: the clear's escalation by a
// second press (refused within the 750 ms rest, all layers between 750 and 1500 ms), a clear of one
// kind of paint keeping the other, when a clear still asks to save at quit, the commands recorded,
// and the layer operations with their undo (add, delete, duplicate, the simulation's rest after
// selecting the layer below).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "GLMatLibPingPong.h"
#include "LoadingGradients.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uArtworkOps.h"
#include "uBrushLoading.h"
#include "uClock.h"
#include "uCommon.h"
#include "uLayerOps.h"
#include "uMainWindow.h"
#include "uPaintOps.h"
#include "uPaper.h"
#include "uSimMisc.h"
#include "uSimLayers.h"
#include "uStrokeRecorder.h"
#include "uUndoManager.h"

namespace lw {
namespace {

const glm::vec4 kWet(0.2f, 0.4f, 0.6f, 0.5f), kSettled(0.7f, 0.1f, 0.3f, 0.8f);

// The layers' own stores keep eight bits a channel.
bool Near(glm::vec4 a, glm::vec4 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec4(1.0f / 128.0f)));
}

class PaintLayerOpsTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        test::SimModuleTest::SetUp();
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        win->Host.ViewerSize = [] { return TDim2D{320, 240}; };
        win->FormCreate();
        test::BindLoadingGradients(); // the colour panel binds its own before the module starts
        ASSERT_TRUE(win->InitModule());
        win->InitFirst();
        win->Init();
        paint = std::make_unique<TPaintOps>(*win, *sim);
        layers = std::make_unique<TLayerOps>(*win, *sim);
        layers->BindUndoHistory();
        ASSERT_GE(Layers().Count(), 2);
        SimStepper.SkipFrameCounter = 0;
    }
    void TearDown() override {
        layers.reset();
        paint.reset();
        win.reset();
        StrokeRecorder = nullptr;
        AppQuitting = false;
        AppUIReady = false;
        test::SimModuleTest::TearDown();
    }
    TLayerManager& Layers() { return *Paper->LayerManager; }
    TActiveLayerMLPPSet Set() { return Layers().ActiveMLPPSet(); }
    // The active layer's wet and settled paint, filled with a colour each.
    void Fill(glm::vec4 wet, glm::vec4 settled) {
        Set().PaintMap->ClearTexture(0, wet);
        Set().DryPaint->ClearTexture("DryPaintMap", settled);
    }
    glm::vec4 Wet() { return test::ReadTexels(*Set().PaintMap->PingTex(0)).at(0); }
    glm::vec4 Settled() {
        TGLMatLibPingPong& d = *Set().DryPaint;
        return test::ReadTexels(*d.PingTex(d.IndexOf("DryPaintMap"))).at(0);
    }
    TUndoAction TopUndo() { return UndoManager->UndoStack.Peek()->Operation().ActionType; }

    TManualClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
    std::unique_ptr<TPaintOps> paint;
    std::unique_ptr<TLayerOps> layers;
};

TEST_F(PaintLayerOpsTest, ASecondClearBetween750And1500MsClearsAllLayersNotSoonerNorLater) {
    const int undoBefore = UndoManager->UndoStack.Count();
    paint->ActionClearActiveLayer();
    ASSERT_EQ(UndoManager->UndoStack.Count(), undoBefore + 1);
    EXPECT_EQ(TopUndo(), uaActiveLayer);
    // Within the rest the ready check refuses: nothing happens.
    clock.Advance(500);
    paint->ActionClearActiveLayer();
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoBefore + 1);
    // After the rest and within the double press: all layers.
    clock.Advance(400);
    paint->ActionClearActiveLayer();
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoBefore + 2);
    EXPECT_EQ(TopUndo(), uaAllLayersSanRef);
    // Long after: the active layer again.
    clock.Advance(2000);
    paint->ActionClearActiveLayer();
    EXPECT_EQ(TopUndo(), uaActiveLayer);
    // "Clear all layers" never escalates further, and is refused while a stroke is open.
    clock.Advance(900);
    BrushHead->OnStrokeDown(0.5f, true, 0, 0);
    ASSERT_TRUE(BrushHead->IsStroking());
    const int count = UndoManager->UndoStack.Count();
    paint->ActionClearArtwork();
    EXPECT_EQ(UndoManager->UndoStack.Count(), count);
    BrushHead->RecoverFromBrushDown();
}

// Dry-to-touch pressed while the window is not ready (a stroke still open) is kept, not lost: it runs
// once the window is ready, and gives up after ten seconds of waiting.
TEST_F(PaintLayerOpsTest, DryToTouchPressedWhileBusyRunsOnceReadyOrGivesUpAfterTenSeconds) {
    ASSERT_NE(PaperDryer, nullptr);
    BrushHead->OnStrokeDown(0.5f, true, 0, 0);
    ASSERT_FALSE(win->IsReadyForUserOperation());
    paint->ActionDryCompletely();
    clock.Advance(300);
    EXPECT_FALSE(PaperDryer->IsInDryCompleteState());
    BrushHead->RecoverFromBrushDown();
    clock.Advance(900); // past the window's rest after the stroke
    ASSERT_TRUE(win->IsReadyForUserOperation());
    clock.Advance(100);
    EXPECT_TRUE(PaperDryer->IsInDryCompleteState());

    PaperDryer->SetDryingState(dsNone);
    BrushHead->OnStrokeDown(0.5f, true, 0, 0);
    paint->ActionDryCompletely();
    clock.Advance(10100);
    BrushHead->RecoverFromBrushDown();
    clock.Advance(2000);
    ASSERT_TRUE(win->IsReadyForUserOperation());
    EXPECT_FALSE(PaperDryer->IsInDryCompleteState());
}

TEST_F(PaintLayerOpsTest, ClearingOneKindOfPaintKeepsTheOtherAndTheQuestionAtQuit) {
    struct TCase {
        void (TPaintOps::*Action)();
        bool WetCleared, SettledCleared, StillAsks;
    } cases[] = {
        {&TPaintOps::ActionClearActiveLayerWetPaintOnly, true, false, true},
        {&TPaintOps::ActionClearActiveLayerSettledPaintOnly, false, true, true},
        // One layer of several: the others may hold work.
        {&TPaintOps::ActionClearActiveLayer, true, true, true},
        {&TPaintOps::ActionClearArtwork, true, true, false},
    };
    for (const TCase& c : cases) {
        clock.Advance(2000);
        Fill(kWet, kSettled);
        win->SetNeedPromptSave(true);
        (paint.get()->*c.Action)();
        EXPECT_EQ(!Near(Wet(), kWet), c.WetCleared);
        EXPECT_EQ(!Near(Settled(), kSettled), c.SettledCleared);
        EXPECT_EQ(win->NeedPromptSave(), c.StillAsks);
    }
}

TEST_F(PaintLayerOpsTest, ClearAndThePigmentAdjusterCycleAreRecorded) {
    TStrokeRecorder recorder;
    StrokeRecorder = &recorder;
    recorder.State = srRecording;
    paint->ActionClearActiveLayer();
    ASSERT_GT(recorder.GetFrameCount(), 0);
    EXPECT_EQ(recorder.StrokeFrameList.Last().Command, 'c');
    for (float mode : {1.0f, 2.0f, 0.0f}) {
        paint->ActionCyclePigmentAdjuster();
        const TStrokeFrame& f = recorder.StrokeFrameList.Last();
        EXPECT_EQ(f.Command, 'h');
        EXPECT_EQ(f.Params[0], 3.0f);
        EXPECT_EQ(f.Params[1], mode);
    }
}

TEST_F(PaintLayerOpsTest, SelectingTheLayerBelowRestsTheSimulationAndAboveDoesNot) {
    layers->ActionLayerAbove();
    EXPECT_EQ(SimStepper.SkipFrameCounter, 0);
    layers->ActionLayerBelow();
    EXPECT_EQ(SimStepper.SkipFrameCounter, 100);
}

TEST_F(PaintLayerOpsTest, AddDeleteAndDuplicateAreUndoneLayerByLayer) {
    const int n = Layers().Count(), last = n - 1;
    // The last layer holds its own paint.
    Layers().SetActiveLayerIndex(last);
    Fill(kWet, kSettled);
    Layers().SetActiveLayerIndex(0);
    Fill(glm::vec4(0.0f), glm::vec4(0.0f));

    // Add (no row selected: at the last layer): a new, empty, active layer above it; undo takes it
    // away and the layer below keeps its paint.
    layers->ActionLayerAdd();
    ASSERT_EQ(Layers().Count(), n + 1);
    EXPECT_EQ(Layers().ActiveLayerIndex(), last);
    EXPECT_TRUE(Near(Wet(), glm::vec4(0.0f)));
    ASSERT_TRUE(win->UserUndo());
    EXPECT_EQ(Layers().Count(), n);
    Layers().SetActiveLayerIndex(last);
    EXPECT_TRUE(Near(Wet(), kWet)) << "the layer the new one was added above keeps its paint";

    // Duplicate the last layer: the copy is active and holds the same paint.
    layers->ActionLayerDuplicate();
    ASSERT_EQ(Layers().Count(), n + 1);
    EXPECT_EQ(Layers().ActiveLayerIndex(), last);
    EXPECT_TRUE(Near(Wet(), kWet));
    EXPECT_TRUE(Near(Settled(), kSettled));
    ASSERT_TRUE(win->UserUndo());
    ASSERT_EQ(Layers().Count(), n);

    // Delete the last layer; the undo brings it back with its paint.
    Layers().SetActiveLayerIndex(0);
    layers->ActionLayerDelete();
    ASSERT_EQ(Layers().Count(), n - 1);
    ASSERT_TRUE(win->UserUndo());
    ASSERT_EQ(Layers().Count(), n);
    Layers().SetActiveLayerIndex(last);
    EXPECT_TRUE(Near(Wet(), kWet));
    EXPECT_TRUE(Near(Settled(), kSettled));
}

TEST_F(PaintLayerOpsTest, RestoringADeletionPutsTheLayerBackWithoutActivatingIt) {
    const int n = Layers().Count();
    Layers().SetActiveLayerIndex(1);
    layers->UserAddLayer(false, 0, true);
    ASSERT_EQ(Layers().Count(), n + 1);
    // The same layer stays active (one further down now); the new one is inactive.
    EXPECT_EQ(Layers().ActiveLayerIndex(), 2);
    EXPECT_EQ(Layers().Layer(2).Activity(), ltActive);
    EXPECT_EQ(Layers().Layer(0).Activity(), ltInactive);
    // The painting keeps at least one layer.
    while (Layers().Count() > 1)
        layers->UserDeleteLayer(false, 0, false);
    layers->ActionLayerDelete();
    EXPECT_EQ(Layers().Count(), 1);
}

TEST_F(PaintLayerOpsTest, TheCommandLinesColourBecomesTheBrushColour) {
    TArtworkOps ops(*win, *sim);
    EXPECT_FALSE(ops.HandleParams({"debug", "-c", "FF8000"}));
    const TVector4f c = BrushHead->BrushLoading->DepositColorRGBA();
    EXPECT_NEAR(c.r, 1.0f, 1e-3f);
    EXPECT_NEAR(c.g, 128.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(c.b, 0.0f, 1e-3f);
    // A name that is no artwork opens nothing.
    EXPECT_FALSE(ops.HandleParams({"/nowhere/none.qaw"}));
}

TEST_F(PaintLayerOpsTest, LastFilesThatAreGoneOrDamagedAreForgotten) {
    TArtworkOps ops(*win, *sim);
    const std::filesystem::path bad =
        std::filesystem::temp_directory_path() / ("lw_i42_bad_" + std::to_string(::getpid()) + ".qaw");
    std::ofstream(bad) << "not an artwork";
    for (const std::string& last : {std::string("/nowhere/gone.qaw"), bad.string()}) {
        ops.LastUsed.LastArtworkFile = last;
        ops.LastUsed.LastStrokeFile = "/nowhere/gone.qst";
        ops.RestoreLastFiles();
        EXPECT_EQ(ops.LastUsed.LastArtworkFile, "") << last;
        EXPECT_EQ(ops.LastUsed.LastStrokeFile, "");
        EXPECT_FALSE(sim->ArtworkLoading);
    }
    std::filesystem::remove(bad);
}

} // namespace
} // namespace lw
