// The simulation benchmark on the started module: the rate and score of a timed run (a manual clock
// moved by the steps), the progress bar's course, what is put back after a run and after one that
// raised, the wet paper the real preparation leaves for the steps to work on, and the user's
// painting and its unsaved mark given back after the real preparation's clear.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "LoadingGradients.h"
#include "SimModuleTest.h"
#include "uClock.h"
#include "uCommon.h"
#include "uMainWindow.h"
#include "uPaintOps.h"
#include "uPaper.h"
#include "uSimBenchmark.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uUndoManager.h"

namespace lw {
namespace {

class SimBenchmarkTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        test::SimModuleTest::SetUp();
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        win->Host.ViewerSize = [] { return TDim2D{320, 240}; };
        win->FormCreate();
        test::BindLoadingGradients();
        ASSERT_TRUE(win->InitModule());
        win->InitFirst();
        win->Init();
        paint = std::make_unique<TPaintOps>(*win, *sim);
        bench = std::make_unique<TSimBenchmark>(*win, paint.get());
        TSimBenchmarkHost& h = bench->Host;
        h.ClientSize = [this](int& w, int& hh) { w = clientW, hh = clientH; };
        h.SetClientSize = [this](int w, int hh) {
            clientW = w, clientH = hh;
            sizes.push_back(w);
        };
        h.ShowProgress = [this](bool on) { progressShown = on; };
        h.SetProgress = [this](int p) { progress.push_back(p); };
    }
    void TearDown() override {
        bench.reset();
        paint.reset();
        win.reset();
        AppQuitting = false;
        AppUIReady = false;
        test::SimModuleTest::TearDown();
    }

    TManualClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
    std::unique_ptr<TPaintOps> paint;
    std::unique_ptr<TSimBenchmark> bench;
    int clientW = 800, clientH = 600;
    std::vector<int> sizes, progress;
    bool progressShown = false;
};

TEST_F(SimBenchmarkTest, AThousandStepsInFourSecondsScore2500AndEverythingComesBack) {
    int steps = 0;
    bool sawBenchState = false;
    bench->Host.PreparePaper = [] {};
    bench->Host.Step = [&] {
        ++steps;
        clock.Advance(4);
        sawBenchState = sawBenchState || (clientW == 1024 && clientH == 768 && !win->BrushDrivingEnabled &&
                                          progressShown);
    };
    win->GLCadencer.SetMinDeltaTime(0.005);
    const float rate = bench->RunSimulationBenchmark(1024, 768, true);
    EXPECT_EQ(steps, 1000);
    EXPECT_FLOAT_EQ(rate, 250.0f);
    EXPECT_EQ(TSimBenchmark::Score(rate), 2500);
    EXPECT_TRUE(sawBenchState);
    // Every 50th step moves the bar by 5.
    ASSERT_EQ(progress.size(), 21u);
    EXPECT_EQ(progress[1], 5);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(clientW, 800);
    EXPECT_EQ(clientH, 600);
    EXPECT_DOUBLE_EQ(win->GLCadencer.MinDeltaTime(), 0.005);
    EXPECT_TRUE(win->BrushDrivingEnabled);
    EXPECT_FALSE(progressShown);
}

TEST_F(SimBenchmarkTest, ARunThatRaisesStillPutsEverythingBackAndNoTimeCountsAsOneMillisecond) {
    bench->Host.PreparePaper = [] {};
    int steps = 0;
    bench->Host.Step = [&] {
        if (++steps == 3) throw std::runtime_error("lost context");
    };
    win->BrushDrivingEnabled = false;
    win->GLCadencer.SetMinDeltaTime(0.01);
    EXPECT_THROW(bench->RunSimulationBenchmark(1024, 768, true), std::runtime_error);
    EXPECT_EQ(clientW, 800);
    EXPECT_DOUBLE_EQ(win->GLCadencer.MinDeltaTime(), 0.01);
    EXPECT_FALSE(win->BrushDrivingEnabled);
    EXPECT_FALSE(progressShown);
    // Steps that take no time at all: one millisecond; without a bar nothing moves one.
    progress.clear();
    bench->Host.Step = [] {};
    EXPECT_FLOAT_EQ(bench->RunSimulationBenchmark(64, 64, false, 10), 10000.0f);
    EXPECT_FALSE(progressShown);
    EXPECT_TRUE(progress.empty());
}

TEST_F(SimBenchmarkTest, TheClearedPaperIsWetAllOverSoTheStepsWorkOnTheWholeMap) {
    TLayerManager& layers = *Paper->LayerManager;
    const TDim2D dim = Paper->PaintSimDimensons.GetPaintMapDim();
    // A measured dry paper first: the wet area is empty.
    paint->UserClearPaper(false, false, pcWetPaint | pcSettledPaint);
    for (int i = 0; i < 40; ++i)
        SimStepper.Step(0.0, true);
    TWetAreaBox& box = SimStepper.WetArea.For(layers.ActiveMLPPSet().LBM, dim);
    ASSERT_TRUE(box.Empty());
    bench->RunSimulationBenchmark(320, 240, false, 20);
    TWetAreaBox& after = SimStepper.WetArea.For(layers.ActiveMLPPSet().LBM, dim);
    ASSERT_FALSE(after.Empty());
    const TMyRect r = after.Box();
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Right, dim.Width);
    EXPECT_EQ(r.Bottom, dim.Height);
}

TEST_F(SimBenchmarkTest, TheClearIsTakenBackAndAnUnsavedPaintingStaysUnsaved) {
    ASSERT_NE(UndoManager, nullptr);
    win->SetNeedPromptSave(true);
    const bool couldUndo = UndoManager->CanUndo();
    bench->RunSimulationBenchmark(320, 240, false, 5);
    EXPECT_TRUE(win->NeedPromptSave()) << "the clear marked the painting saved";
    EXPECT_EQ(UndoManager->CanUndo(), couldUndo) << "the clear's undo step was left for the user";
    EXPECT_TRUE(UndoManager->CanRedo()) << "the clear was not taken back";
}

} // namespace
} // namespace lw
