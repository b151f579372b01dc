// The paper dryer's state machine, its double-press detector and timers on a manual clock, and the
// effects frame counter's channel arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "uClock.h"
#include "uPrompter.h"
#include "uSimMisc.h"

namespace lw {
namespace {

TEST(PaperDryerEvaporation, ScalesWithFrameRateAndOverridesWhileDrying) {
    struct {
        TDryingState state;
        float fps, expected;
    } cases[] = {
        {dsNone, 100.0f, 0.02f}, // twice the paper's value at 100 fps
        {dsNone, 0.0f, 0.01f},   // rate unknown: unchanged
        {dsNone, 400.0f, 0.005f},
        {dsDryGradually, 100.0f, 0.002f}, // 0.001 scaled
        {dsDryCompletely, 100.0f, 0.05f},
        {dsWetWholePaper, 0.0f, -0.05f},
    };
    TPaperDryer d;
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(PaperDryerEvaporationValue(c.state, 0.01f, c.fps), c.expected)
            << c.state << " " << c.fps;
        d.SetDryingState(c.state);
        EXPECT_FLOAT_EQ(d.GetEvaporationValue(0.01f, c.fps), c.expected);
    }
}

class PaperDryerTest : public ::testing::Test {
protected:
    void SetUp() override {
        d = std::make_unique<TPaperDryer>();
        TPaperDryerHost& h = d->Host;
        h.Step = [this] {
            ++steps;
            statesSeen.push_back(d->DryingState());
            d->OnProgressSimluation(); // what the stepper's frame end does
        };
        h.Playing = [this] { return playing; };
        h.SaveUndo = [this] { ++undos; };
        h.RecordCommand = [this](char c, const std::vector<float>& p) {
            ASSERT_EQ(c, 'm');
            ASSERT_EQ(p.size(), 1u);
            recorded.push_back(p[0]);
        };
        h.SetDryingFlash = [this](bool on) { flashes.push_back(on); };
    }

    TManualClock clock;
    TScopedClock scoped{clock};
    std::unique_ptr<TPaperDryer> d;
    bool playing = false;
    int steps = 0, undos = 0;
    std::vector<TDryingState> statesSeen;
    std::vector<float> recorded;
    std::vector<bool> flashes;
};

TEST_F(PaperDryerTest, SecondClickWithinTheWindowDriesCompletely) {
    d->UserClickDryButton();
    EXPECT_EQ(d->DryingState(), dsDryGradually);
    EXPECT_TRUE(d->DryingTimerRunning());
    clock.Advance(1000); // the drying run ends after a second
    EXPECT_EQ(d->DryingState(), dsNone);
    EXPECT_FALSE(d->DryingTimerRunning());
    clock.Advance(400); // still within 1500 ms of the first click
    d->UserClickDryButton();
    EXPECT_EQ(d->DryingState(), dsDryCompletely);
    EXPECT_EQ(undos, 2);
    EXPECT_EQ(recorded, (std::vector<float>{-1.0f, -2.0f}));
    EXPECT_EQ(flashes, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(steps, 0);
}

TEST_F(PaperDryerTest, ClickAfterTheWindowDriesGraduallyAgain) {
    d->UserClickDryButton();
    clock.Advance(1500);
    EXPECT_FALSE(d->DryButtonPresser.JustPressed());
    d->UserClickDryButton();
    EXPECT_EQ(d->DryingState(), dsDryGradually);
    // A new run restarts the drying second; the open double-press window is not lengthened.
    clock.Advance(800);
    d->DryGradually();
    clock.Advance(800);
    EXPECT_EQ(d->DryingState(), dsDryGradually);
    EXPECT_FALSE(d->DryButtonPresser.JustPressed());
    clock.Advance(200);
    EXPECT_EQ(d->DryingState(), dsNone);
}

TEST_F(PaperDryerTest, UserDryCompletelySavesUndoAndRecords) {
    d->UserDryCompletely();
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(d->IsInDryCompleteState());
    EXPECT_EQ(recorded, std::vector<float>{-2.0f});
    // The stepper's lock release passes its record flag on.
    d->DryCompletely(false);
    EXPECT_EQ(recorded.size(), 1u);
}

// Dry-to-touch dries by frames (0.05 of water each): on a loaded machine that steps a few frames in
// its second it holds until it has had its frames; frames within the second do not end it early;
// a loop that steps nothing (dry paper, parked) ends it after ten seconds.
TEST_F(PaperDryerTest, DryToTouchHoldsForItsSecondAndItsFrames) {
    auto frames = [this](int n) {
        for (int i = 0; i < n; ++i)
            d->OnProgressSimluation();
    };
    d->UserDryCompletely();
    frames(5);
    clock.Advance(1000);
    EXPECT_EQ(d->DryingState(), dsDryCompletely) << "five frames in the second";
    frames(TPaperDryer::kDryCompletelyFrames - 6);
    EXPECT_EQ(d->DryingState(), dsDryCompletely);
    frames(1);
    EXPECT_EQ(d->DryingState(), dsNone);
    EXPECT_FALSE(d->DryingTimerRunning());

    d->UserDryCompletely();
    frames(100);
    EXPECT_EQ(d->DryingState(), dsDryCompletely) << "its frames before its second is over";
    clock.Advance(1000);
    EXPECT_EQ(d->DryingState(), dsNone);

    d->UserDryCompletely();
    clock.Advance(9000);
    EXPECT_EQ(d->DryingState(), dsDryCompletely);
    clock.Advance(1000);
    EXPECT_EQ(d->DryingState(), dsNone);
    EXPECT_FALSE(d->DryingTimerRunning());

    // Gradual drying scales its evaporation with the frame rate: its second alone.
    d->DryGradually();
    clock.Advance(1000);
    EXPECT_EQ(d->DryingState(), dsNone);
}

TEST_F(PaperDryerTest, PlaybackRunsTenStepsAtOnceWithoutTimer) {
    playing = true;
    for (bool gradual : {true, false}) {
        steps = 0;
        statesSeen.clear();
        gradual ? d->DryGradually() : d->DryCompletely();
        EXPECT_EQ(steps, 10);
        EXPECT_EQ(statesSeen, std::vector<TDryingState>(10, gradual ? dsDryGradually : dsDryCompletely));
        EXPECT_EQ(d->DryingState(), dsNone);
        EXPECT_FALSE(d->DryingTimerRunning());
    }
    EXPECT_TRUE(recorded.empty());
}

TEST_F(PaperDryerTest, WetWholePaperIsOneStepAndEndsEvenOnFailure) {
    d->WetWholePaper();
    EXPECT_EQ(statesSeen, std::vector<TDryingState>{dsWetWholePaper});
    EXPECT_EQ(d->DryingState(), dsNone);
    EXPECT_EQ(recorded, std::vector<float>{2.0f});
    d->Host.Step = [] { throw std::runtime_error("GPU lost"); };
    EXPECT_THROW(d->WetWholePaper(), std::runtime_error);
    EXPECT_EQ(d->DryingState(), dsNone);
}

TEST_F(PaperDryerTest, RewetAppliesTheDeltaForTenSteps) {
    d->RewetPaintedArea(0.3f);
    EXPECT_EQ(recorded, std::vector<float>{1.0f});
    EXPECT_EQ(steps, 0); // live: the frames run with the cadencer
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(d->IsApplyingMoistureDelta());
        EXPECT_FLOAT_EQ(d->GetMoistureDelta(), 0.3f);
        d->OnProgressSimluation();
    }
    EXPECT_FALSE(d->IsApplyingMoistureDelta());
    EXPECT_EQ(d->GetMoistureDelta(), 0.0f);
    d->OnProgressSimluation();
    EXPECT_EQ(d->MoistureFramesLeft(), 0);

    // Playback steps until the frames are used up; a step that counts nothing cannot hang it.
    playing = true;
    d->RewetPaintedArea(0.5f);
    EXPECT_EQ(steps, 10);
    EXPECT_FALSE(d->IsApplyingMoistureDelta());
    d->Host.Step = [this] { ++steps; };
    d->RewetPaintedArea(0.5f);
    EXPECT_EQ(steps, 20);
}

TEST(DoublePresser, ASecondPressWithinTheWindowIsADoublePress) {
    TManualClock clock;
    TScopedClock scoped(clock);
    // Presses 1.4 s apart: the second finds the first's window open; 1.6 s apart: closed.
    for (const auto& [gap, doublePress] : {std::pair{1400, true}, std::pair{1600, false}}) {
        TDoublePresser p;
        EXPECT_FALSE(p.JustPressed());
        p.SetJustPressed(true);
        clock.Advance(gap);
        EXPECT_EQ(p.JustPressed(), doublePress) << gap;
    }
    // Setting the value it has does nothing: a press within the window does not lengthen it.
    TDoublePresser p;
    p.SetJustPressed(true);
    clock.Advance(1000);
    p.SetJustPressed(true);
    clock.Advance(500);
    EXPECT_FALSE(p.JustPressed());
    p.SetJustPressed(true);
    p.SetJustPressed(false);
    EXPECT_FALSE(p.JustPressed());
}

TEST(DoublePresser, ALoneTwoFingerReleaseRaisesASingleTapUnlessCancelled) {
    TManualClock clock;
    TScopedClock scoped(clock);
    TDoublePresser p;
    int taps = 0;
    p.OnSingleTap = [&](TDoublePresser& sender) {
        EXPECT_EQ(&sender, &p);
        ++taps;
    };
    p.SetJustPressed(true);
    p.TwoFingerJustUp = true;
    clock.Advance(1499);
    EXPECT_EQ(taps, 0);
    clock.Advance(1);
    EXPECT_EQ(taps, 1);
    // A new window clears both flags; a cancel meanwhile keeps the tap from being raised.
    p.CancelSingleTap = true;
    p.SetJustPressed(true);
    EXPECT_FALSE(p.CancelSingleTap);
    EXPECT_FALSE(p.TwoFingerJustUp);
    p.TwoFingerJustUp = true;
    p.CancelSingleTap = true;
    clock.Advance(1500);
    EXPECT_EQ(taps, 1);
    // Without a two-finger release nothing is raised either.
    p.SetJustPressed(true);
    clock.Advance(1500);
    EXPECT_EQ(taps, 1);
}

// ---- effects frame counter

TEST(SFXMan, CounterRunsPastTheAppliedMaximumThenStops) {
    TSFXMan m;
    std::vector<int> ticks;
    int resets = 0, dries = 0;
    m.SetOnCounterTick([&](int32_t c) { ticks.push_back(c); });
    m.SetOnCounterReset([&] { ++resets; });
    m.SetOnDryPaper([&] { ++dries; });
    m.SetMaxFrameCount(3);
    m.Tick(); // off: nothing counts
    EXPECT_TRUE(ticks.empty());
    m.SetFrameCounterEnabled(true);
    for (int i = 0; i < 6; ++i)
        m.Tick();
    EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(dries, 0);
    EXPECT_TRUE(m.CounterFinished());
    // Re-enabling starts at 0; the dry-paper option fires on stop.
    m.DryPaperOnCounterStop = true;
    m.SetFrameCounterEnabled(true);
    EXPECT_EQ(m.FCurrentFrameCount, 0);
    for (int i = 0; i < 4; ++i)
        m.Tick();
    EXPECT_EQ(dries, 1);
}

TEST(SFXMan, ModulationStretchesTheRunAndAMissingSourceIsReportedOnce) {
    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    TSFXMan m;
    m.SetMaxFrameCount(10);
    m.SetMaxFrameCountDelta(8);
    m.SetFrameCounterModEnabled(true);
    m.ChannelIndices[siFrameCount] = 2;
    m.SetOnGetControlCodes([] { return std::array<float, 4>{0.9f, 0.9f, -0.4f, 0.9f}; });
    m.SetFrameCounterEnabled(true);
    m.Tick();
    EXPECT_FLOAT_EQ(m.FMaxFrameCountMod, -0.4f);
    EXPECT_EQ(m.FCurrentFrameCountDelta, -3); // Round(8 x -0.4)
    EXPECT_EQ(m.FAppliedMaxCount, 7);

    // Without a source the previous modulation stays, and the box comes once per run, not per frame.
    m.FOnGetControlCodes = nullptr;
    for (int i = 0; i < 3; ++i)
        m.Tick();
    EXPECT_EQ(m.FAppliedMaxCount, 7);
    EXPECT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text, "OnGetControlCodes Unassigned.");
    m.SetFrameCounterEnabled(true);
    m.Tick();
    EXPECT_EQ(prompter.Records().size(), 2u);

    m.SetFrameCounterModEnabled(false);
    m.ApplyControlCodes();
    EXPECT_EQ(m.FAppliedMaxCount, 10);
}

TEST(SFXMan, MultipliersAndChannelArrays) {
    TSFXMan m;
    m.SetMultiplier(siSource, 0.5f);
    m.SetMultiplier(siSink, 0.25f);
    m.SetMultiplier(siBlock, 2.0f);
    m.SetSFXEnabled(siSource, true);
    m.SetSFXEnabled(siBlock, true);
    m.SetMaxFrameCount(5);
    // No map loaded: every multiplier is 0 and nothing is active.
    m.SetFrameCounterEnabled(true);
    m.ApplyControlCodes();
    EXPECT_EQ(m.GetMultiplier(siSource), 0.0f);
    EXPECT_FALSE(m.IsActive());
    m.SFXMapTextureLoaded = true;
    EXPECT_TRUE(m.IsActive());
    EXPECT_FLOAT_EQ(m.GetMultiplier(siSource), 0.5f);
    EXPECT_EQ(m.GetMultiplier(siSink), 0.0f); // switched off

    // Source on, sink off: the source at its index, w = 1.
    EXPECT_EQ(m.GetSourceSinkChannelArray(), (std::array<float, 4>{0.5f, 0.0f, 0.0f, 1.0f}));
    m.SetSFXEnabled(siSink, true);
    EXPECT_EQ(m.GetSourceSinkChannelArray(), (std::array<float, 4>{0.5f, -0.25f, 0.0f, 1.0f}));
    // Neither source nor sink: w = 0.
    m.SetSFXEnabled(siSource, false);
    m.SetSFXEnabled(siSink, false);
    EXPECT_EQ(m.GetSourceSinkChannelArray(), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));

    m.ChannelIndices[siBlock] = 1;
    EXPECT_EQ(m.GetChannelArray(siBlock), (std::array<float, 4>{0.0f, 2.0f, 0.0f, 2.0f}));
    // Past the run only the block channel applies, and only with AlwaysApplyBlock.
    m.FCurrentFrameCount = 5;
    EXPECT_FALSE(m.FrameInRange());
    EXPECT_EQ(m.GetMultiplier(siBlock), 0.0f);
    m.AlwaysApplyBlock = true;
    EXPECT_FLOAT_EQ(m.GetMultiplier(siBlock), 2.0f);

    // The source colour map applies in range with both map flags.
    m.FCurrentFrameCount = 0;
    m.SrcColMapTextureLoaded = true;
    EXPECT_FALSE(m.ShouldApplySrcColMap());
    m.SrcColMapEnabled = true;
    EXPECT_TRUE(m.ShouldApplySrcColMap());
}

} // namespace
} // namespace lw
