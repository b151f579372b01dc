// The main window's frame loop, timers, pauses and way out, driven by a manual clock with every
// neighbour a recording fake. The module is constructed (its layout) but not started: the loop's own
// decisions are under test here; uMainWindowShow_gpu_test.cpp runs the started module.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "GLTestContext.h"
#include "uAutoSettler.h"
#include "uClock.h"
#include "uCommon.h"
#include "uMainWindow.h"
#include "uStrokeRecorder.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimMisc.h"
#include "uSimStepper.h"

namespace lw {
namespace {

class MainWindowLoopTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        sim = std::make_unique<TModPaintSim>(settings);
        win = std::make_unique<TMainWindow>(*sim);
        win->FormCreate();
        win->InitFirst();
        Record();
    }
    void TearDown() override {
        win.reset();
        sim.reset();
        AppQuitting = false;
        AppUIReady = false;
        SystemPauseFailed = false;
        GLTest::TearDown();
    }
    // Every stage of a tick says its name.
    void Record() {
        TMainWindowHost& h = win->Host;
        auto say = [this](const char* n) { log.push_back(n); };
        h.FormInFocus = [] { return true; };
        h.KeyPoll = [=](float, float) { say("KeyPoll"); };
        h.ProcessBrushControllerInput = [this, say] {
            say("Input");
            return input;
        };
        h.UpdateBrushHeightByPressState = [=](bool, bool) { say("PressHeight"); };
        h.ProcessPenInput = [=] {
            say("PenInput");
            return false;
        };
        h.RecorderFrame = [=] { say("Recorder"); };
        h.SetViewAngleDelta = [this, say](float dx, float, bool, bool snap) {
            say("Rotate");
            rotations.push_back(dx);
            EXPECT_TRUE(snap);
        };
        h.HandTrackingStep = [=] {
            say("Hands");
            return false;
        };
        h.SetBrushOrientation = [=](float, float, float) { say("Orientation"); };
        h.UpdateBrushPosture = [=](bool, bool) { say("Posture"); };
        h.TrackBrushUp = [=] { say("TrackUp"); };
        h.DialPoll = [=] {
            say("Dial");
            return false;
        };
        h.ColorCapturePoll = [=] {
            say("ColorCapture");
            return false;
        };
        h.SetObjectIsIdle = [=](bool) { say("Fader"); };
        h.OverlayProgress = [=](double, double) { say("Overlays"); };
        h.QuickStrokePreStep = [=] { say("QSMPre"); };
        h.QuickStrokePostStep = [=] { say("QSMPost"); };
        h.SmoothenAggreMap = [this](int n) { softened += n; };
        h.UserLightnessAdjust = [=](float) { say("Lightness"); };
        h.FixLastDab = [=] { say("FixLastDab"); };
        h.AcknowledgeOtherInput = [=] { say("Acknowledge"); };
        h.ErrorBox = [this](const std::string&, const std::string& text) { boxes.push_back(text); };
        h.NoInputForAWhile = [this] { return away; };
        h.OnQuit = [this] { ++quits; };
        h.Terminate = [this] { ++terminated; };
        h.ShowNotification = [this](const std::string& t, const std::string&) { notices.push_back(t); };
    }
    void Tick() { win->GLCadencerProgress(0.005, 1.0); }
    // A main window that finished its start (pauses only work then).
    void Started() {
        win->Init();
        log.clear();
    }

    TManualClock clock;
    TScopedClock scopedClock{clock};
    TSettingsModel settings;
    std::unique_ptr<TModPaintSim> sim;
    std::unique_ptr<TMainWindow> win;
    std::vector<std::string> log, boxes, notices;
    std::vector<float> rotations;
    bool input = false, away = false;
    int softened = 0, quits = 0, terminated = 0;
};

TEST_F(MainWindowLoopTest, ATickRunsInputOverlaysStepThenTheDialAndTheLastDab) {
    win->FBrushAngleUpdatePending = true;
    win->FPendingCameraRoateAngle = 15.0f;
    win->FEnableTrackBrushUp = true;
    win->FDialWheelDelta = 2;
    win->FFixLastDabRequest = true;
    Tick();
    const std::vector<std::string> expected = {
        "KeyPoll", "Input",       "PressHeight", "PenInput", "Recorder",  "Rotate",
        "Hands",   "Orientation", "Posture",     "TrackUp",  "Dial",      "ColorCapture",
        "Fader",   "Overlays",    "QSMPre",      "QSMPost",  "Lightness", "FixLastDab"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(win->FCadencerCount, 1);
    // Everything pending was applied once.
    log.clear();
    Tick();
    for (const char* once : {"Rotate", "Orientation", "Lightness", "FixLastDab"})
        EXPECT_EQ(std::count(log.begin(), log.end(), once), 0) << once;
    EXPECT_EQ(rotations, std::vector<float>{15.0f});
    EXPECT_EQ(win->FPendingCameraRoateAngle, 0.0f);
}

TEST_F(MainWindowLoopTest, APausedOrAutoSavingTickChangesNothing) {
    bool saving = false;
    win->Host.AutoSavingInProgress = [&] { return saving; };
    for (int c = 0; c < 2; ++c) {
        win->SetCadencerPaused(c == 0);
        saving = c == 1;
        win->FPendingCameraRoateAngle = 5.0f;
        Tick();
        EXPECT_TRUE(log.empty()) << c;
        EXPECT_EQ(win->FCadencerCount, 0);
        EXPECT_EQ(win->FPendingCameraRoateAngle, 5.0f);
    }
}

TEST_F(MainWindowLoopTest, AwayWithPowerSavingParksAndActivityWakes) {
    sim->FPowerSavingMode = true;
    win->GLCadencer.SetEnabled(true);
    Tick();
    EXPECT_EQ(win->FCadencerCount, 1);
    away = true;
    log.clear();
    Tick();
    // Parked: no step, the count kept, the clock stopped, the watcher running.
    EXPECT_EQ(std::count(log.begin(), log.end(), "QSMPre"), 0);
    EXPECT_EQ(win->FCadencerCount, 1);
    EXPECT_EQ(win->GLCadencer.Mode(), cmManual);
    EXPECT_TRUE(win->TimerIdleWatcher().Enabled());
    EXPECT_TRUE(win->Idling());
    clock.Advance(100);
    EXPECT_FALSE(win->GLCadencer.Progress());
    // A key: the loop runs again, driven from the idle turns.
    win->ResetIdle();
    EXPECT_EQ(win->GLCadencer.Mode(), cmApplicationIdle);
    EXPECT_FALSE(win->TimerIdleWatcher().Enabled());
    EXPECT_FALSE(win->Idling());
    EXPECT_EQ(std::count(log.begin(), log.end(), "Acknowledge"), 1);
    clock.Advance(10);
    EXPECT_TRUE(win->GLCadencer.Progress());
}

TEST_F(MainWindowLoopTest, ActivityWakesAParkedLoopAlsoWhenItCouldNoLongerPark) {
    sim->FPowerSavingMode = true;
    away = true;
    win->GLCadencer.SetEnabled(true);
    Tick();
    ASSERT_EQ(win->GLCadencer.Mode(), cmManual);
    // Power saving turned off while parked: the next activity still wakes the loop.
    sim->FPowerSavingMode = false;
    win->ResetIdle();
    EXPECT_EQ(win->GLCadencer.Mode(), cmApplicationIdle);
    // Running, with no reason to park: activity leaves the clock as it is.
    win->GLCadencer.SetMode(cmASAP);
    win->ResetIdle();
    EXPECT_EQ(win->GLCadencer.Mode(), cmASAP);
}

// Dry-to-touch dries by its frames (and whitens the paint on screen while its run lasts). With the
// user away the loop keeps stepping until the run has had its frames, then parks: parked under way,
// the run would end on its timer with the paint still wet, to go on drying at the next wake. A loop
// parked before the run started wakes with it.
TEST_F(MainWindowLoopTest, ADryingRunKeepsTheLoopSteppingUntilItsFramesAreDone) {
    ASSERT_NE(PaperDryer, nullptr);
    sim->FPowerSavingMode = true;
    away = true;
    win->GLCadencer.SetEnabled(true);
    Tick();
    ASSERT_EQ(win->GLCadencer.Mode(), cmManual) << "parked before the run";
    PaperDryer->UserDryCompletely();
    ASSERT_TRUE(PaperDryer->DryingInProgress());
    EXPECT_EQ(win->GLCadencer.Mode(), cmApplicationIdle) << "the run wakes the loop";
    clock.Advance(TPaperDryer::kDryingMs + 1); // its second is over; its frames are not
    for (int i = 0; i < TPaperDryer::kDryCompletelyFrames; ++i) {
        ASSERT_TRUE(PaperDryer->DryingInProgress()) << "ended after " << i << " frames";
        log.clear();
        Tick();
        ASSERT_EQ(std::count(log.begin(), log.end(), "QSMPre"), 1)
            << "no step in frame " << i << " of the run";
        ASSERT_NE(win->GLCadencer.Mode(), cmManual) << "parked in frame " << i << " of the run";
        // The step's end, as the simulation reports it (this window's simulation is not set up).
        PaperDryer->OnProgressSimluation();
    }
    EXPECT_FALSE(PaperDryer->DryingInProgress());
    Tick();
    EXPECT_EQ(win->GLCadencer.Mode(), cmManual) << "parks once the run is over";
}

TEST_F(MainWindowLoopTest, AStrokeWaitingForTheBrushToLiftKeepsTheLoopRunning) {
    sim->FPowerSavingMode = true;
    away = true;
    win->GLCadencer.SetEnabled(true);
    win->FEnableTrackBrushUp = true;
    Tick();
    EXPECT_NE(win->GLCadencer.Mode(), cmManual);
    EXPECT_EQ(win->FCadencerCount, 1);
    win->FEnableTrackBrushUp = false; // the brush has lifted
    Tick();
    EXPECT_EQ(win->GLCadencer.Mode(), cmManual);
}

TEST_F(MainWindowLoopTest, APlayingStrokeFileKeepsTheLoopRunning) {
    // Play pressed with the pointer resting: the replay must go on without any input.
    sim->FPowerSavingMode = true;
    away = true;
    win->GLCadencer.SetEnabled(true);
    TStrokeRecorder rec;
    win->Playback->Bind(rec);
    rec.State = srPlaying;
    Tick();
    EXPECT_NE(win->GLCadencer.Mode(), cmManual);
    EXPECT_EQ(win->FCadencerCount, 1);
    rec.State = srPaused; // paused: the loop may rest
    Tick();
    EXPECT_EQ(win->GLCadencer.Mode(), cmManual);
    win->Playback->Unbind();
}

// Water on the paper keeps the loop stepping while the user rests, so the paint goes on flowing;
// once the paint has come to rest the loop parks, wet or dry.
TEST_F(MainWindowLoopTest, WetPaintKeepsTheLoopRunningUntilItComesToRest) {
    sim->FPowerSavingMode = true;
    away = true;
    win->GLCadencer.SetEnabled(true);
    SimStepper.WetArea.Reset();
    SimStepper.Stillness.Moved();
    int layer = 0;
    SimStepper.WetArea.For(&layer, {64, 64}); // never measured: may hold water anywhere
    Tick();
    EXPECT_NE(win->GLCadencer.Mode(), cmManual) << "parked with moving paint on the paper";
    // Looks half a second apart that find nothing changed: still, and the paper still wet.
    for (double t : {1.0, 1.5, 2.0})
        SimStepper.Stillness.Looked(t, {0.0f, 0.0f, true});
    ASSERT_TRUE(SimStepper.Stillness.Still());
    Tick();
    EXPECT_EQ(win->GLCadencer.Mode(), cmManual) << "still wet paint keeps the loop awake";
    win->WakeFromIdle();
    SimStepper.Stillness.Moved(); // a new stroke's paint
    Tick();
    EXPECT_NE(win->GLCadencer.Mode(), cmManual);
    SimStepper.WetArea.For(&layer, {64, 64}).Clear(); // measured dry
    Tick();
    EXPECT_EQ(win->GLCadencer.Mode(), cmManual);
    SimStepper.WetArea.Reset();
}

TEST_F(MainWindowLoopTest, WithoutPowerSavingTheLoopNeverParks) {
    sim->FPowerSavingMode = false;
    away = true;
    for (int i = 0; i < 20; ++i)
        Tick();
    EXPECT_EQ(win->FCadencerCount, 20);
    EXPECT_NE(win->GLCadencer.Mode(), cmManual);
}

TEST_F(MainWindowLoopTest, MinimumStepFollowsTheLimitAndThePause) {
    struct Case {
        int limit;
        bool paused;
        double step;
    };
    for (const Case& c : {Case{200, false, 0.005}, Case{0, false, 0.00125}, Case{-5, false, 0.00125},
                          Case{100, false, 0.01}, Case{200, true, 0.033}, Case{0, true, 0.033}}) {
        win->SetSimulationPausedByUser(false);
        win->SetGLSceneFPSLimit(c.limit);
        win->SetSimulationPausedByUser(c.paused);
        EXPECT_DOUBLE_EQ(win->GLCadencer.MinDeltaTime(), c.step) << c.limit << " " << c.paused;
        EXPECT_EQ(SimStepper.StepEnabled, !c.paused);
        // The limit changed while paused waits for the resume.
        win->SetGLSceneFPSLimit(400);
        if (c.paused) {
            EXPECT_DOUBLE_EQ(win->GLCadencer.MinDeltaTime(), 0.033);
        }
    }
    win->SetSimulationPausedByUser(false);
    EXPECT_DOUBLE_EQ(win->GLCadencer.MinDeltaTime(), 1.0 / 400);
}

TEST_F(MainWindowLoopTest, EachFailingTickShowsOneBoxAndTheLoopGoesOn) {
    bool fail = true;
    win->Host.OverlayProgress = [&](double, double) {
        if (fail) throw std::runtime_error("no texture");
    };
    Tick();
    Tick();
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"CadencerProgress: no texture", "CadencerProgress: no texture"}));
    EXPECT_EQ(win->FCadencerCount, 0);
    fail = false;
    Tick();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(win->FCadencerCount, 1);
}

TEST_F(MainWindowLoopTest, EightSofteningPassesOnEveryFifthTick) {
    win->FSoftenAggrePendingPassCount = 8;
    std::vector<int> at;
    win->Host.SmoothenAggreMap = [&](int) { at.push_back(win->FCadencerCount); };
    for (int i = 0; i < 60; ++i)
        Tick();
    EXPECT_EQ(at, (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35}));
    EXPECT_EQ(win->FSoftenAggrePendingPassCount, 0);
}

TEST_F(MainWindowLoopTest, QualityFollowsTheFrameRateOutsideEightyToOneTwenty) {
    Started();
    float fps = 0;
    std::vector<int> steps;
    win->Host.AverageFPS = [&] { return fps; };
    win->Host.AdjustBlurSpeed = [&](int s) { steps.push_back(s); };
    struct Case {
        float fps;
        std::vector<int> steps;
    };
    // The first tick comes 20 s after the start-up's resize pass (a GPU pause restarts the count).
    const int64_t first = 22000, then = 60000;
    bool firstTick = true;
    for (const Case& c : {Case{80, {}}, Case{120, {}}, Case{121, {-1}}, Case{121, {}}, Case{79.5f, {1}}}) {
        fps = c.fps;
        steps.clear();
        clock.Advance(firstTick ? first : then);
        firstTick = false;
        EXPECT_EQ(steps, c.steps) << c.fps;
        EXPECT_EQ(win->Timer_AutoAdjustSettings().Interval(), 60000u) << c.fps;
    }
}

TEST_F(MainWindowLoopTest, UpdateCheckIsDueAfterItsPeriod) {
    using namespace std::chrono;
    struct Case {
        TCheckUpdate mode;
        int minutes;
        bool due;
    };
    for (const Case& c :
         {Case{cuWeekly, 10080, false}, Case{cuWeekly, 10081, true}, Case{cuDaily, 1440, false},
          Case{cuDaily, 1441, true}, Case{cuAlways, 0, true}, Case{cuNever, 100000, false}}) {
        win->CheckUpdateOnStart = c.mode;
        win->AppUpdateLastCheckTime = clock.WallNow() - minutes(c.minutes) - seconds(30);
        EXPECT_EQ(win->NeedCheckUpdateOnStart(), c.due) << c.mode << " " << c.minutes;
    }
    win->ResetLastCheckTime();
    win->CheckUpdateOnStart = cuDaily;
    EXPECT_FALSE(win->NeedCheckUpdateOnStart());
}

TEST_F(MainWindowLoopTest, QuitRunsItsSequenceOnce) {
    Started();
    win->GLCadencer.SetEnabled(true);
    EXPECT_TRUE(win->AppExit(true, true));
    EXPECT_TRUE(win->AppExit(true, true));
    EXPECT_TRUE(AppQuitting);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(win->TimerMisc().Enabled());
    EXPECT_FALSE(win->Timer_AutoAdjustSettings().Enabled());
    EXPECT_FALSE(win->GLCadencer.Enabled());
}

TEST_F(MainWindowLoopTest, CancelAtTheQuitQuestionKeepsTheWindow) {
    Started();
    int asked = 0;
    win->Host.PromptQuit = [&] {
        ++asked;
        EXPECT_TRUE(win->PauseForDialogInteraction());
        return false;
    };
    EXPECT_FALSE(win->AppExit(false, false));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(win->PauseForDialogInteraction());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(AppQuitting);
    // With unsaved changes the save prompt decides, and the writer is back on its thread afterwards.
    std::vector<bool> useThread;
    win->Host.SetZipUseThread = [&](bool v) { useThread.push_back(v); };
    win->Host.PromptSaveArtwork = [](TPromptType t) { return t != ptQuit; };
    win->SetNeedPromptSave(true);
    EXPECT_FALSE(win->AppExit(false, false));
    EXPECT_EQ(useThread, (std::vector<bool>{false, true}));
    EXPECT_EQ(quits, 0);
}

TEST_F(MainWindowLoopTest, QuitIsRefusedWhileASaveRuns) {
    Started();
    bool zipping = true;
    win->Host.ZipThreadIsRunning = [&] { return zipping; };
    EXPECT_FALSE(win->AppExit(false, false));
    EXPECT_EQ(notices, std::vector<std::string>{"File saving is in progress."});
    EXPECT_FALSE(win->PauseForDialogInteraction());
    EXPECT_EQ(quits, 0);
    zipping = false;
    EXPECT_TRUE(win->AppExit(false, false));
    EXPECT_EQ(quits, 1);
}

TEST_F(MainWindowLoopTest, AnAutoSaveStillPackingIsGivenUpOnTheWayOut) {
    Started();
    bool zipping = true;
    int givenUp = 0;
    win->Host.ZipThreadIsRunning = [&] { return zipping; };
    win->Host.AbandonAutoSave = [&] {
        ++givenUp;
        zipping = false;
    };
    EXPECT_TRUE(win->AppExit(false, false));
    EXPECT_EQ(givenUp, 1);
    EXPECT_EQ(notices, std::vector<std::string>{});
    EXPECT_EQ(quits, 1);
}

TEST_F(MainWindowLoopTest, NestedGPUPausesResumeOnTheLastPop) {
    // Before the window is ready a pause changes nothing.
    win->GLCadencer.SetEnabled(true);
    win->PushPauseGPU();
    EXPECT_TRUE(win->GLCadencer.Enabled());
    win->PopPauseGPU();
    Started();
    win->GLCadencer.SetEnabled(true);
    win->PushPauseGPU();
    win->PushPauseGPU();
    win->PopPauseGPU();
    EXPECT_FALSE(win->GLCadencer.Enabled());
    EXPECT_TRUE(win->PauseForDialogInteraction());
    win->PopPauseGPU();
    EXPECT_TRUE(win->GLCadencer.Enabled());
    EXPECT_FALSE(win->PauseForDialogInteraction());
    win->PopPauseGPU(); // never below zero
    EXPECT_EQ(win->PauseGPUStackCount(), 0);
}

TEST_F(MainWindowLoopTest, AStepThatNeverEndsStopsTheProgramOnce) {
    Started();
    int pumped = 0;
    win->Host.ProcessMessages = [&] { ++pumped; };
    SimStepper.FrameInProgress = true;
    win->SetPauseForDialogInteraction(true);
    SimStepper.FrameInProgress = false;
    EXPECT_EQ(pumped, 50);
    EXPECT_EQ(boxes, std::vector<std::string>{"Error in simulation cycle"});
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(SystemPauseFailed);
    // The latch holds: no more pauses.
    win->SetPauseForDialogInteraction(false);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(win->PauseForDialogInteraction());
}

TEST_F(MainWindowLoopTest, TheFatalHaltOfTheSimulationQuitsOnceAndLatches) {
    ASSERT_TRUE(OnSimFatalHalt);
    OnSimFatalHalt();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(SystemPauseFailed);
    // The window's last stage then stops at once.
    win->Init();
    EXPECT_FALSE(win->Initialized);
    EXPECT_EQ(terminated, 2);
    win.reset();
    EXPECT_FALSE(OnSimFatalHalt);
}

TEST_F(MainWindowLoopTest, ResizeDuringAResizePassStartsNoSecondPass) {
    Started();
    int passes = 0, sizeBox = 0;
    win->Host.UpdateSizeBoxVisibility = [&] { ++sizeBox; };
    win->Host.ProcessMessages = [&] {
        ++passes;
        win->FormResize(); // a resize event that arrives while the pass pumps messages
    };
    win->FormResize();
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(sizeBox, 2);
    EXPECT_FALSE(win->FDoOnResizePending);
    EXPECT_EQ(win->PauseGPUStackCount(), 0);
}

} // namespace
} // namespace lw

namespace lw {
namespace {

// A settle countdown under way keeps the loop stepping while the paint moves. Once the paint is at
// rest the loop rests without parking: each tick counts the countdown down (it counts frames) with
// nothing simulated and no canvas frame owed, the settle comes on time, and the loop parks once the
// settler has nothing left to count.
TEST_F(MainWindowLoopTest, ASettleCountdownGoesOnWhileTheLoopRestsOnStillPaint) {
    TSettleOverlayLogic overlay;
    overlay.Host.MasterWetness = [] { return 0.5f; };
    int settles = 0;
    overlay.Host.MainSettlePaint = [&](float, bool, bool, bool) { ++settles; };
    overlay.Host.SettlerDegree = [] { return 1.0f; }; // a whole settle: no repeat
    win->Host.AutoSettlerCanGoIdle = [&overlay] { return overlay.AutoSettler().CanGoIdle(); };
    int frames = 0; // the frames the countdown counted
    auto stepperTick = std::exchange(SimStepper.Host.SettleOverlayTick, [&] {
        ++frames;
        overlay.Tick();
    });
    const bool stepEnabled = std::exchange(SimStepper.StepEnabled, true); // the module is not started
    win->RestFrameInterval = 0.005; // each tick of this test one frame of the display
    sim->FPowerSavingMode = true;
    away = true;
    win->GLCadencer.SetEnabled(true);
    SimStepper.WetArea.Reset();
    int layer = 0;
    SimStepper.WetArea.For(&layer, {64, 64}); // wet, and its paint not looked at yet: moving
    SimStepper.Stillness.Moved();
    overlay.SetDegreeSlider(20);
    overlay.SetAutoSettleEnabled(true);
    overlay.OnBrushDown(true, true);
    overlay.OnBrushDown(false, true);
    ASSERT_FALSE(overlay.AutoSettler().CanGoIdle());
    Tick();
    EXPECT_EQ(win->FCadencerCount, 1) << "moving paint steps";
    EXPECT_FALSE(win->RestTicking());
    // The paint comes to rest, wet, with the countdown under way: the loop rests and counts on.
    for (double t : {1.0, 1.5, 2.0})
        SimStepper.Stillness.Looked(t, {0.0f, 0.0f, true});
    const int counted = overlay.AutoSettler().Timer().Counter();
    int ticks = 0;
    for (; ticks < 17 * 17 + 5 && settles == 0; ++ticks) {
        Tick();
        ASSERT_TRUE(win->RestTicking()) << "tick " << ticks;
        ASSERT_NE(win->GLCadencer.Mode(), cmManual) << "parked with the countdown under way, tick " << ticks;
        EXPECT_FALSE(win->LastTickChangedView());
        if (ticks == 0) {
            EXPECT_EQ(overlay.AutoSettler().Timer().Counter(), counted + 1);
        }
    }
    EXPECT_EQ(settles, 1) << "after " << ticks << " resting ticks";
    EXPECT_EQ(win->FCadencerCount, 1) << "the simulation stepped while resting";
    EXPECT_TRUE(win->Idling());
    EXPECT_TRUE(overlay.AutoSettler().CanGoIdle());
    // Nothing left to count: the loop parks.
    Tick();
    EXPECT_EQ(win->GLCadencer.Mode(), cmManual);
    EXPECT_FALSE(win->RestTicking());
    // A wake and another countdown over the same still paint: resting again; a stroke's wake steps.
    win->WakeFromIdle();
    overlay.OnBrushDown(true, true);
    overlay.OnBrushDown(false, true);
    Tick();
    EXPECT_TRUE(win->RestTicking());
    away = false;
    Tick();
    EXPECT_FALSE(win->RestTicking());
    EXPECT_FALSE(win->Idling());
    EXPECT_EQ(win->FCadencerCount, 2);
    // Resting ticks count the frames the display showed since the last one: a tick four frames
    // long counts four; a long stall counts half a second's frames at most.
    away = true;
    Tick();
    ASSERT_TRUE(win->RestTicking());
    for (auto [seconds, counted] : {std::pair{0.02, 4}, std::pair{0.0025, 0}, std::pair{0.0025, 1}, std::pair{30.0, 100}}) {
        const int before = frames;
        win->GLCadencerProgress(seconds, 2.0);
        EXPECT_EQ(frames - before, counted) << seconds << " s";
    }
    EXPECT_FALSE(overlay.AutoSettler().CanGoIdle()) << "17 x 17 frames not yet counted";
    SimStepper.Host.SettleOverlayTick = std::move(stepperTick);
    SimStepper.StepEnabled = stepEnabled;
    win->Host.AutoSettlerCanGoIdle = nullptr;
    SimStepper.WetArea.Reset();
}

} // namespace
} // namespace lw
