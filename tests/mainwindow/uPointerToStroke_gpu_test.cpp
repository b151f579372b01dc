// Painting through the main window on the headless context: the pointer's stroke funnel (presses,
// releases, stroke tracking, file work), the brush pose from the pen and from the press state, the
// posture update's skips, and the recorder's playback handlers, all over the real module.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "LoadingGradients.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uClock.h"
#include "uCommon.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uMasterWetness.h"
#include "uPaper.h"
#include "uSCursor.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSimLayers.h"
#include "uStrokeFrame.h"
#include "uStrokeRecorder.h"
#include "uUndoManager.h"

namespace lw {
namespace {

constexpr TDim2D kViewer{320, 240};

class PointerToStrokeTest : public test::SimModuleTest {
protected:
    void TearDown() override {
        win.reset();
        SceneCursor.FIsDown = false;
        SceneCursor.FLeftMouseButtonDown = false;
        AppQuitting = false;
        AppUIReady = false;
        StrokeRecorder = nullptr;
        test::SimModuleTest::TearDown();
    }
    void Start() {
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        win->Host.ViewerSize = [] { return kViewer; };
        win->Host.FileIOBusy = [this] { return fileBusy; };
        win->FormCreate();
        test::BindLoadingGradients(); // the colour panel binds its own before the module starts
        ASSERT_TRUE(win->InitModule({320, 240}));
        win->InitFirst();
        win->Init();
        win->FormShow();
        SimStepper.FixedTimeStep = 1.0 / 60.0;
        SceneCursor = TSCursor{};
    }
    void Frame() {
        t += 1.0 / 60.0;
        win->GLCadencerProgress(1.0 / 60.0, t);
    }
    TPointerToStroke& P() { return *win->Stroke; }
    TBrushPose& Pose() { return *win->BrushPose; }
    // Presses at the viewer's centre and holds for n frames.
    void PressAndHold(int n, TShiftState shift = ssLeft) {
        P().CatchAllPointerDown(shift, kViewer.Width / 2, kViewer.Height / 2, ptMouse);
        for (int i = 0; i < n; ++i)
            Frame();
    }
    std::vector<glm::vec4> ActivePaint() {
        return test::ReadTexels(*Paper->LayerManager->ActiveLayer()->PaintMap());
    }

    TManualClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
    bool fileBusy = false;
    double t = 0;
};

TEST_F(PointerToStrokeTest, PressesOpenReleasesTrackAndASecondPressIsIgnored) {
    Start();
    PressAndHold(30);
    ASSERT_TRUE(BrushHead->IsStroking());
    ASSERT_TRUE(BrushHead->IsTouching()) << "the press state eases the brush down";
    // A second press while one is held changes nothing.
    P().CatchAllPointerDown(ssLeft, 10, 10, ptMouse);
    EXPECT_EQ(P().StrokesEnded, 0);
    EXPECT_TRUE(BrushHead->IsStroking());
    // The release while a tuft touches keeps the stroke open; the loop closes it once none does.
    P().CatchAllPointerUp(ssLeft, kViewer.Width / 2, kViewer.Height / 2, ptMouse);
    EXPECT_TRUE(BrushHead->IsStroking());
    EXPECT_TRUE(win->FEnableTrackBrushUp);
    EXPECT_FALSE(SceneCursor.FLeftMouseButtonDown);
    int frames = 0;
    while (BrushHead->IsStroking() && frames < 200) {
        const bool touching = BrushHead->IsTouching();
        Frame();
        ++frames;
        if (touching && BrushHead->IsTouching()) {
            EXPECT_TRUE(BrushHead->IsStroking());
        }
    }
    EXPECT_FALSE(BrushHead->IsStroking());
    EXPECT_FALSE(win->FEnableTrackBrushUp);
    EXPECT_EQ(P().StrokesEnded, 1);
    EXPECT_GT(frames, 1);
    // Eight soften passes are armed; the closing frame may already have run one (every fifth frame).
    EXPECT_GE(win->FSoftenAggrePendingPassCount, 7);
    EXPECT_LE(win->FSoftenAggrePendingPassCount, 8);
}

// A pen in range drives the height by its packets alone (the press state does not ease it); one
// lifted straight out of range sends no packet after its release, and the stroke still ends.
TEST_F(PointerToStrokeTest, APenReleasedWithoutFurtherPacketsStillLiftsTheBrushAndEndsTheStroke) {
    Start();
    win->Host.PenInProximity = [] { return true; };
    P().CatchAllPointerDown(ssLeft, kViewer.Width / 2, kViewer.Height / 2, ptPen);
    ASSERT_TRUE(BrushHead->IsStroking());
    BrushHead->SetPressure(0.8f);
    for (int i = 0; i < 20; ++i) {
        Pose().ApplyPressureToHeight(0.8f); // a packet of the pen held on the paper
        Pose().UpdateBrushPosture(true, false);
        Frame();
    }
    ASSERT_TRUE(BrushHead->IsTouching()) << "the pen's pressure holds the brush on the paper";
    const float pressedHeight = Pose().GLBrushHeight();
    P().CatchAllPointerUp(ssLeft, kViewer.Width / 2, kViewer.Height / 2, ptPen);
    BrushHead->SetPressure(0.0f);
    ASSERT_TRUE(win->FEnableTrackBrushUp);
    int frames = 0;
    while (BrushHead->IsStroking() && frames < 300) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(BrushHead->IsStroking()) << "the brush stayed on the paper, height " << Pose().GLBrushHeight();
    EXPECT_FALSE(BrushHead->IsTouching());
    EXPECT_GT(Pose().GLBrushHeight(), pressedHeight);
    EXPECT_EQ(P().StrokesEnded, 1);
}

TEST_F(PointerToStrokeTest, APressEndsAnOpenStrokeFirstAndCompatibilityEndsAtOnce) {
    Start();
    PressAndHold(20);
    P().CatchAllPointerUp(ssLeft, 160, 120, ptMouse);
    ASSERT_TRUE(BrushHead->IsStroking());
    PressAndHold(1); // the tracked stroke is closed before the new one opens
    EXPECT_EQ(P().StrokesEnded, 1);
    EXPECT_TRUE(BrushHead->IsStroking());
    win->FLNPCompatible = true;
    P().CatchAllPointerUp(ssLeft, 160, 120, ptMouse);
    EXPECT_FALSE(BrushHead->IsStroking());
    EXPECT_EQ(P().StrokesEnded, 2);
}

TEST_F(PointerToStrokeTest, APointerMoveRunsTheFrameClockInTheDevelopersMode) {
    Start();
    struct Case {
        int index;
        TGLCadencerMode mode;
    };
    // A dialog that pauses the window leaves the clock alone.
    const TGLCadencerMode before = win->GLCadencer.Mode();
    ASSERT_NE(before, cmManual);
    sim->Settings.SetIndex(TSettingsCtl::ComboBox_Cadencer, before == cmASAP ? 2 : 1);
    win->SetPauseForDialogInteraction(true);
    P().CatchAllPointerMove(0, 110, 100, ptMouse, 0, 0, 0);
    EXPECT_EQ(win->GLCadencer.Mode(), before);
    win->SetPauseForDialogInteraction(false);
    for (const Case c : {Case{2, cmApplicationIdle}, Case{1, cmASAP}, Case{0, cmManual}}) {
        sim->Settings.SetIndex(TSettingsCtl::ComboBox_Cadencer, c.index);
        P().CatchAllPointerMove(0, 100, 100, ptMouse, 0, 0, 0);
        EXPECT_EQ(win->GLCadencer.Mode(), c.mode) << c.index;
    }
    // Parked, the loop wakes through its own path (a key, the canvas's wake on a move), not here.
    sim->Settings.SetIndex(TSettingsCtl::ComboBox_Cadencer, 1);
    P().CatchAllPointerMove(0, 120, 100, ptMouse, 0, 0, 0);
    EXPECT_EQ(win->GLCadencer.Mode(), cmManual);
}

TEST_F(PointerToStrokeTest, FileWorkIgnoresPressesAndAReleaseStillClearsThePointerState) {
    Start();
    fileBusy = true;
    P().CatchAllPointerDown(ssLeft, 160, 120, ptMouse);
    EXPECT_FALSE(BrushHead->IsStroking());
    P().CatchAllPointerUp(ssLeft, 160, 120, ptMouse);
    EXPECT_FALSE(SceneCursor.FIsDown);
    fileBusy = false;
    // A stroke open when file work begins: its release clears the pointer and sets tracking; the
    // loop ends the stroke once the file work is over.
    PressAndHold(20);
    win->UserPanning = true;
    fileBusy = true;
    P().CatchAllPointerUp(ssLeft, 160, 120, ptMouse);
    EXPECT_FALSE(SceneCursor.FLeftMouseButtonDown);
    EXPECT_FALSE(win->UserPanning);
    EXPECT_FALSE(win->Pointer->RightMouseButtonDown);
    EXPECT_TRUE(win->FEnableTrackBrushUp);
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_TRUE(BrushHead->IsStroking());
    fileBusy = false;
    for (int i = 0; i < 200 && BrushHead->IsStroking(); ++i)
        Frame();
    EXPECT_FALSE(BrushHead->IsStroking());
}

TEST_F(PointerToStrokeTest, TabletModePlacesThePenOnTheTableAndTheBarrelButtonKeepsThePressure) {
    Start();
    TTablet6DOF t;
    t.Pos[0] = t.Pos[1] = 0.5f;
    t.FPressure = 0.6f;
    t.Pitch = 20;
    t.Roll = -10;
    Pose().SetBrushTablet6DOF(t, 1, false, false, false, false);
    const TVector3f p = Pose().GetBrushPos();
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(BrushHead->Pressure(), 0.6f);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushPitch->PitchAngle(), 20.0f);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushRoll->RollAngle(), -10.0f);
    // The corner of the tablet is the corner of the table.
    t.Pos[0] = 1.0f;
    t.Pos[1] = 1.0f;
    Pose().SetBrushTablet6DOF(t, 1, false, false, false, false);
    EXPECT_NEAR(Pose().GetBrushPos().x, win->Scene.GLTable->Width / 2, 1e-4f);
    EXPECT_NEAR(Pose().GetBrushPos().z, -win->Scene.GLTable->Height / 2, 1e-4f);
    // The barrel button: the pen's pressure does not reach the head, the pose keeps the head's.
    Pose().FBarrelButtonDown = true;
    t.FPressure = 0.1f;
    Pose().SetBrushTablet6DOF(t, 2, false, false, false, false);
    EXPECT_FLOAT_EQ(BrushHead->Pressure(), 0.6f);
}

TEST_F(PointerToStrokeTest, RotationsStayWithinNinetyDegreesAndTheTurnIsFree) {
    Start();
    Pose().RotateBrushDelta(120, -200, 400);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushPitch->PitchAngle(), 90.0f);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushRoll->RollAngle(), -90.0f);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushTurnAndBase->TurnAngle(), 400.0f);
    Pose().RotateBrushDelta(-30, 10, 0);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushPitch->PitchAngle(), 60.0f);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushRoll->RollAngle(), -80.0f);
}

TEST_F(PointerToStrokeTest, TheRestingPostureIsTiltedStraightAndJustAboveThePaper) {
    Start();
    Pose().RotateBrushDelta(40, 30, 75);
    Pose().SetGLBrushHeight(BrushHead->GetDownHeight());
    BrushHead->SetStraightened(true); // a straight head alone would not lift the brush
    Pose().InitBrushPosture();
    EXPECT_FLOAT_EQ(win->Scene.DCBrushPitch->PitchAngle(), -18.0f);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushRoll->RollAngle(), -23.0f);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushTurnAndBase->TurnAngle(), 0.0f);
    EXPECT_TRUE(BrushHead->Straightened());
    EXPECT_GT(Pose().GLBrushHeight(), BrushHead->GetDownHeight());
    EXPECT_FLOAT_EQ(BrushHead->Pressure(), 0.0f);
}

TEST_F(PointerToStrokeTest, PostureSkipsTinyMovesAndThePausedSimulation) {
    Start();
    Pose().UpdateBrushPosture(false, true);
    const TVector3f origin = BrushHead->BaseOrigin();
    win->Scene.DCBrushPosAndViewAdjust->Position.x += 0.00005f;
    Pose().UpdateBrushPosture(true, true);
    EXPECT_EQ(BrushHead->BaseOrigin(), origin);
    win->Scene.DCBrushPosAndViewAdjust->Position.x += 0.5f;
    win->SetSimulationPausedByUser(true);
    Pose().UpdateBrushPosture(false, true);
    EXPECT_EQ(BrushHead->BaseOrigin(), origin);
    win->SetSimulationPausedByUser(false);
    Pose().UpdateBrushPosture(true, true);
    EXPECT_NE(BrushHead->BaseOrigin(), origin);
    // The brush frame points down from the base to the tip.
    const T3DFrame f = Pose().GetBrushFrame();
    EXPECT_NEAR(f.e1.y, -1.0f, 1e-5f);
    EXPECT_GT(Pose().GetBrushBasePos().y, Pose().GetBrushPos().y);
}

TEST_F(PointerToStrokeTest, ThePressStateEasesTwentyPercentAndTheSprayerFivePercent) {
    Start();
    TBrushHead& h = *BrushHead;
    Pose().UpdateBrushHeightByPressState(false, true);
    const float up = Pose().GLBrushHeight();
    EXPECT_FLOAT_EQ(h.Pressure(), 0.0f);
    const float down = h.GetDownHeight();
    Pose().UpdateBrushHeightByPressState(true, false);
    EXPECT_NEAR(Pose().GLBrushHeight(), up + (down - up) * 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(h.Pressure(), h.GetPressureFromHeight(Pose().GLBrushHeight()));
    EXPECT_FLOAT_EQ(SceneCursor.FPressure, h.Pressure());
    Pose().UpdateBrushHeightByPressState(true, true);
    EXPECT_NEAR(Pose().GLBrushHeight(), down, 1e-5f);

    h.SetDepositionMode(dmSprayer);
    ASSERT_TRUE(h.IsInSprayerMode());
    h.SetPressure(0.3f);
    const float y = Pose().GLBrushHeight();
    const float target = h.GetUpHeight(y, false) + h.AbsoluteSize() * 1.5f + 4.0f;
    Pose().UpdateBrushHeightByPressState(true, false);
    EXPECT_NEAR(Pose().GLBrushHeight(), y + (target - y) * 0.05f, 1e-4f);
    EXPECT_FLOAT_EQ(h.Pressure(), 0.3f) << "the sprayer's pressure is not taken from the height";
}

TEST_F(PointerToStrokeTest, PlaybackCommandsActOnTheBrushAndThePaper) {
    Start();
    TRecorderPlayback& r = *win->Playback;
    TBrushHead& h = *BrushHead;
    // A played size is held to the size row's range, which it never widens (a damaged "B 1e9" line
    // made the brush and the row a thousand million wide).
    TSettingsModel& m = win->Sim().Settings;
    const double max = m.Max(TBrushCtl::FrameSlider_Brush_Size);
    ASSERT_LT(max, 12);
    for (float v : {12.5f, 1e9f, 3e38f, std::numeric_limits<float>::infinity()}) {
        r.OnRecorderCommand('B', {v});
        EXPECT_EQ(h.Size(), static_cast<int>(max)) << v;
        EXPECT_EQ(m.Int(TBrushCtl::FrameSlider_Brush_Size), static_cast<int>(max)) << v;
        EXPECT_EQ(m.Max(TBrushCtl::FrameSlider_Brush_Size), max) << v;
    }
    r.OnRecorderCommand('B', {-5});
    EXPECT_EQ(h.Size(), static_cast<int>(m.Min(TBrushCtl::FrameSlider_Brush_Size)));
    r.OnRecorderCommand('B', {3});
    EXPECT_EQ(h.Size(), 3);
    EXPECT_EQ(m.Int(TBrushCtl::FrameSlider_Brush_Size), 3);
    r.OnRecorderCommand('w', {1.5f});
    EXPECT_FLOAT_EQ(h.BrushLoading->MasterWetness().FValue, 1.0f);
    r.OnRecorderCommand('w', {0.0f});
    EXPECT_FLOAT_EQ(h.BrushLoading->MasterWetness().FValue, 0.01f);
    r.OnRecorderCommand('P', {100, 0});
    EXPECT_TRUE(Paper->IsTranslating());
    r.OnRecorderCommand('P', {5, 3});
    EXPECT_TRUE(Paper->IsTranslating());
    r.OnRecorderCommand('P', {0, 100});
    EXPECT_FALSE(Paper->IsTranslating());
    const auto before = ActivePaint();
    const int size = h.Size();
    for (char c : {'z', 'Q', '#'})
        r.OnRecorderCommand(c, {1, 2, 3});
    EXPECT_EQ(h.Size(), size);
    EXPECT_EQ(ActivePaint(), before);
}

// A recorded stroke end closes the stroke playback opened, once: met with no stroke open (playback
// begun inside a stroke, the recorder window's end of playback after the last stroke) it changes nothing.
TEST_F(PointerToStrokeTest, APlayedStrokeEndClosesOnlyAnOpenStroke) {
    Start();
    TRecorderPlayback& r = *win->Playback;
    const int ended = P().StrokesEnded;
    r.OnRecorderBrushUp();
    EXPECT_EQ(P().StrokesEnded, ended) << "no stroke was open";
    r.OnRecorderBrushDown();
    ASSERT_TRUE(BrushHead->IsStroking());
    r.OnRecorderBrushUp();
    EXPECT_EQ(P().StrokesEnded, ended + 1);
    EXPECT_FALSE(BrushHead->IsStroking());
    r.OnRecorderBrushUp();
    EXPECT_EQ(P().StrokesEnded, ended + 1) << "closed once";
}

TEST_F(PointerToStrokeTest, ARecordedStrokePlaysBackWhereItWasPainted) {
    Start();
    TStrokeRecorder recorder;
    StrokeRecorder = &recorder;
    win->Playback->Bind(recorder);
    const auto blank = ActivePaint();
    const auto undoSlots = UndoManager->UndoStack.Count();
    recorder.StartRecording();
    // A short stroke from the pointer: press, a drag across the paper, release.
    int liveFrames = 0;
    P().CatchAllPointerDown(ssLeft, 100, 120, ptMouse);
    for (int i = 0; i <= 30; ++i) {
        win->Pointer->OnBrushDriverMove({false, false, false, true}, 100 + i * 4, 120);
        Frame();
        ++liveFrames;
    }
    P().CatchAllPointerUp(ssLeft, 220, 120, ptMouse);
    for (int i = 0; i < 200 && BrushHead->IsStroking(); ++i, ++liveFrames)
        Frame();
    // The lifting brush's pressure eases to 0: the recording's stroke end.
    for (int i = 0; i < 300 && recorder.StrokeFrameList.Last().BrushPost.Pressure > 0; ++i, ++liveFrames)
        Frame();
    recorder.StopRecording();
    ASSERT_EQ(recorder.StrokeFrameList.Last().BrushPost.Pressure, 0.0f);
    const auto painted = ActivePaint();
    ASSERT_NE(painted, blank);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "lw_pointer_stroke.QST";
    std::vector<std::string> lines;
    WriteStrokeFrames(recorder.StrokeFrameList, 0, recorder.GetFrameCount() - 1, "test", lines);
    WriteTextFileLines(file, lines);

    // Played back from its file, each time from the blank layer.
    auto playFile = [&]() {
        while (UndoManager->UndoStack.Count() > undoSlots)
            if (!win->UserUndo()) break;
        EXPECT_EQ(ActivePaint(), blank);
        TStrokeRecorder player;
        StrokeRecorder = &player;
        win->Playback->Bind(player);
        EXPECT_TRUE(player.LoadRecordingFromFile(file));
        player.SelectAll();
        player.StrokeFrameIndex = 0;
        player.PlayLoadedStrokes();
        int frames = 0;
        while (player.IsPlaying() && frames < 1000) {
            Frame();
            ++frames;
        }
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_FALSE(BrushHead->IsStroking());
        EXPECT_LE(frames, liveFrames);
        win->Playback->Unbind();
        StrokeRecorder = nullptr;
        return ActivePaint();
    };
    // The brush keeps what the strokes did to it (its loading, its shape), so each playback from the
    // same layer lays the paint where the live stroke put it.
    for (int round = 0; round < 2; ++round) {
        const auto played = playFile();
        int live = 0, both = 0;
        for (size_t i = 0; i < played.size(); ++i) {
            const bool a = painted[i] != blank[i], b = played[i] != blank[i];
            live += a;
            both += a && b;
        }
        EXPECT_GT(live, 100);
        EXPECT_GT(both, live * 8 / 10) << both << " of " << live << " in round " << round;
    }
    win->Playback->Unbind();
    std::filesystem::remove(file);
}

} // namespace
} // namespace lw
