// Touch on the canvas and the other device feeds over the real module on the headless context:
// one finger painting and a second finger lifting the brush, the two-finger tap and double tap on
// the program's clock, the manipulation's stroke cancel, tap test, rotation snap and out-of-window
// restore, the three-finger swipe, a touch cancel; the phone tilt's conversion and where it goes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <glm/trigonometric.hpp>

#include "SimModuleTest.h"
#include "LoadingGradients.h"
#include "uBrushHead.h"
#include "uBrushPen.h"
#include "uBrushPenEvents.h"
#include "uClock.h"
#include "uCommon.h"
#include "uCursorManager.h"
#include "uDeviceFeeds.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uRemoteTiltSensor.h"
#include "uPointerToStroke.h"
#include "uSCursor.h"
#include "uScreenHint.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uShortcuts.h"
#include "uStrokeRecorder.h"
#include "uTouchInput.h"
#include "uUndoManager.h"
#include "uUtilsMath.h"

namespace lw {
namespace {

// The window size every test uses; ViewerSize returns it and the brush-pen corner test measures
// from its height. The touch tests start from its centre, (160, 120).
constexpr TDim2D kViewer{320, 240};
constexpr int kCX = 160, kCY = 120;

// Fixture that runs the main window with its touch, feed and shortcut objects. Start() must be
// called first in a test, since the helpers use win. Two times run side by side: the manual clock
// for tap windows and rest delays, and t for the frames; moving one does not move the other.
class TouchInputTest : public test::SimModuleTest {
protected:
    void TearDown() override {
        // The window goes before the base class takes down the module it was built on. The globals
        // are put back afterwards, so that no cursor state or pointer to a test's own recorder
        // reaches the next test.
        win.reset();
        SceneCursor = TSCursor{};
        AppQuitting = false;
        AppUIReady = false;
        StrokeRecorder = nullptr;
        test::SimModuleTest::TearDown();
    }
    void Start() {
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        // The size hook has to be there before the window is created and the module started, as
        // there is no real viewer to ask.
        win->Host.ViewerSize = [] { return kViewer; };
        win->FormCreate();
        test::BindLoadingGradients();
        ASSERT_TRUE(win->InitModule({320, 240}));
        win->InitFirst();
        win->Init();
        win->FormShow();
        // One simulation step is as long as one Frame().
        SimStepper.FixedTimeStep = 1.0 / 60.0;
        SceneCursor = TSCursor{};
        // One-shot rows raise their command with the row's own pressed state (up).
        win->Shortcuts->OnCommand = [this](TShortcutAssigment a, bool) { commands.push_back(a); };
        // Takes the place of the single tap's action, so the tests only count it.
        win->HUD->TwoFingerTapPresser.OnSingleTap = [this](TDoublePresser&) { ++singleTaps; };
    }
    // Runs one frame of 1/60 s. The manual clock stands still, so a test that waits for a timer
    // must advance it as well.
    void Frame() {
        t += 1.0 / 60.0;
        win->GLCadencerProgress(1.0 / 60.0, t);
    }
    TTouchInput& T() { return *win->Touch; }
    TDeviceFeeds& F() { return *win->Feeds; }
    // id tells the contacts apart, and count is the number of fingers in the event, the one
    // landing or lifting included. So of two fingers the first to lift still reports 2.
    void Down(int x, int y, uint32_t id, int count) { T().GLSceneViewerTouchDown(x, y, 800, 800, id, count, false); }
    void Move(int x, int y, uint32_t id, int count) { T().GLSceneViewerTouchMove(x, y, 800, 800, id, count, false); }
    void Up(int x, int y, uint32_t id, int count) { T().GLSceneViewerTouchUp(x, y, 800, 800, id, count, false); }
    // Two fingers land one after the other beside the centre and lift again without moving.
    void TwoFingerTap() {
        Down(kCX - 20, kCY, 1, 1);
        Down(kCX + 20, kCY, 2, 2);
        Up(kCX + 20, kCY, 2, 2);
        Up(kCX - 20, kCY, 1, 1);
    }
    // The first four values are the change since the last event, the other four the sums since the
    // gesture began. The view follows the changes, the tap test looks at the sums. Rotation is in
    // radians.
    void Manipulate(float tdx, float tdy, float scale, float rotation, float cumTX, float cumTY, float cumScale,
                    float cumRotation) {
        T().GLSceneViewerManipulate(kCX, kCY, tdx, tdy, scale, 0, rotation, cumTX, cumTY, cumScale, 0, cumRotation);
    }
    // A missing undo manager counts as an empty stack.
    int UndoCount() const { return UndoManager ? UndoManager->UndoStack.Count() : 0; }

    TManualClock clock;
    // Declared before win, so the window's timers are made on the manual clock.
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
    std::vector<TShortcutAssigment> commands;
    int singleTaps = 0;
    double t = 0;
};

TEST_F(TouchInputTest, OneFingerPaintsAndASecondFingerLiftsTheBrush) {
    Start();
    win->Modes.OneFinger.SetOneFingerTouchMode(true);
    Down(kCX, kCY, 7, 1);
    // The frames are needed as well as the moves: the touch only sets the cursor, and the stroke
    // is driven as the frames run.
    for (int i = 0; i < 20; ++i) {
        Move(kCX + i, kCY, 7, 1);
        Frame();
    }
    ASSERT_TRUE(BrushHead->IsStroking()) << "the first finger is the left button";
    EXPECT_TRUE(win->Modes.OneFinger.OneFingerDown);
    // The second finger ends the stroke in the event itself: no frame runs before the checks, and
    // the first finger is still down.
    Down(kCX + 40, kCY, 8, 2);
    EXPECT_FALSE(BrushHead->IsStroking());
    EXPECT_FLOAT_EQ(BrushHead->Pressure(), 0.0f);
    EXPECT_FALSE(SceneCursor.FLeftMouseButtonDown);
    EXPECT_FALSE(win->BrushPose->FWaitUntilBrushUp);
    Up(kCX + 40, kCY, 8, 2);
    Up(kCX + 20, kCY, 7, 1);
    EXPECT_FALSE(SceneCursor.FIsDown);
    // In pan mode one finger paints nothing and pans alone.
    win->Modes.OneFinger.SetOneFingerTouchMode(false);
    // The stroke above is already in the counter, so the pan is compared with this value and not
    // with 0.
    const int ended = win->Stroke->StrokesEnded;
    Down(kCX, kCY, 9, 1);
    EXPECT_TRUE(win->CursorManager->SingleTouchPanning);
    Frame();
    EXPECT_FALSE(BrushHead->IsStroking());
    Up(kCX, kCY, 9, 1);
    EXPECT_FALSE(win->CursorManager->SingleTouchPanning);
    EXPECT_EQ(win->Stroke->StrokesEnded, ended);
}

// A two-finger tap is held back until its window has passed, because a second one in time turns
// both into a double tap. The double tap runs a shortcut row, the single tap its own handler.
TEST_F(TouchInputTest, TwoTwoFingerTapsRunTheDoubleTapOnceAndNoSingleTap) {
    Start();
    TwoFingerTap();
    EXPECT_TRUE(commands.empty());
    // 700 ms is still inside the window, so the next tap is the second of a pair.
    clock.Advance(700);
    TwoFingerTap();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], win->Shortcuts->Row("Fr2FingerDoubleTap").AssignmentNew());
    // Waits well past the window: had the first tap's timer survived the double tap, it would
    // raise its single tap here.
    clock.Advance(2000);
    EXPECT_EQ(singleTaps, 0);
    // A lone tap raises the single tap when its window ends; a tap after the window is a first tap.
    TwoFingerTap();
    // 1600 ms is past the window, so the lone tap is reported. The tap after it starts a new pair
    // and adds no command.
    clock.Advance(1600);
    EXPECT_EQ(singleTaps, 1);
    TwoFingerTap();
    EXPECT_EQ(commands.size(), 1u);
    // Both fingers landing in one event count as one press.
    clock.Advance(2000);
    // Both landings report two fingers. If each were taken as a press, the pair would look like a
    // double tap and commands would grow to 2.
    Down(kCX - 20, kCY, 3, 2);
    Down(kCX + 20, kCY, 4, 2);
    EXPECT_EQ(commands.size(), 1u);
}

// The sums of the gesture are added up: 1.5 + 1.5 + 1 + 0 = 4 is still a tap, 3 + 1.5 + 1 + 0.2 =
// 5.7 is not, and a scale of 6 is too much by itself. A scale of 1 means no zoom but still counts
// as 1.
TEST_F(TouchInputTest, AManipulationSummingOverFiveIsNoTap) {
    Start();
    struct {
        float tx, ty, scale, rot;
        bool stillTap;
    } cases[] = {{1.5f, 1.5f, 1.0f, 0.0f, true}, {3.0f, 1.5f, 1.0f, 0.2f, false}, {0.0f, 0.0f, 6.0f, 0.0f, false}};
    for (const auto& c : cases) {
        Down(kCX - 20, kCY, 1, 1);
        Down(kCX + 20, kCY, 2, 2);
        ASSERT_TRUE(win->HUD->TwoFingerTapPresser.JustPressed());
        // The changes are the same small ones in each case, so only the sums can make the
        // difference.
        Manipulate(0.1f, 0.1f, 1.0f, 0.0f, c.tx, c.ty, c.scale, c.rot);
        EXPECT_EQ(win->HUD->TwoFingerTapPresser.JustPressed(), c.stillTap) << c.tx << " " << c.scale;
        Up(kCX + 20, kCY, 2, 2);
        Up(kCX - 20, kCY, 1, 1);
        // Lets the tap window run out, otherwise the taps of two cases could join into a double
        // tap.
        clock.Advance(2000);
    }
    EXPECT_TRUE(commands.empty());
}

// A manipulation's pending render: no stroke starts meanwhile, no rest render while the fingers are
// down, and one once they lifted and the view came to rest.
TEST_F(TouchInputTest, AManipulationRendersTheViewOnceWhenTheFingersLift) {
    Start();
    TTouchInput& t = T();
    ASSERT_TRUE(win->Stroke && win->Stroke->Host.UserPanningOrManipulationPage);
    // The start already may have rendered a view at rest, so only the difference counts.
    const int rests = win->ViewRestRenders();
    Down(kCX - 20, kCY, 1, 1);
    Down(kCX + 20, kCY, 2, 2);
    Manipulate(12.0f, 4.0f, 1.1f, 0, 12, 4, 1.1f, 0);
    ASSERT_TRUE(t.FManipulationRenderUpdatePending);
    // The stroke side asks through this hook whether the view is being moved, which keeps a stroke
    // from starting while the render is pending.
    EXPECT_TRUE(win->Stroke->Host.UserPanningOrManipulationPage());
    for (int i = 0; i < 3; ++i) {
        // Each round waits longer than the feedback time, so the delay is over and only the
        // fingers still down can hold the render back.
        clock.Advance(TViewFeedback::kFeedbackMs + 1);
        Frame();
    }
    EXPECT_EQ(win->ViewRestRenders(), rests) << "not while the fingers are down";
    EXPECT_TRUE(t.FManipulationRenderUpdatePending);
    Up(kCX + 20, kCY, 2, 2);
    Up(kCX - 20, kCY, 1, 1);
    // The delay already ran out while the fingers were down, so a single frame is enough once they
    // have lifted.
    Frame();
    EXPECT_EQ(win->ViewRestRenders(), rests + 1);
    EXPECT_FALSE(t.FManipulationRenderUpdatePending);
    EXPECT_FALSE(win->Stroke->Host.UserPanningOrManipulationPage());
    Frame();
    EXPECT_EQ(win->ViewRestRenders(), rests + 1) << "once";
}

TEST_F(TouchInputTest, RotationSnapsNearZeroAndAnEscapingManipulationIsUndone) {
    Start();
    TTouchInput& t = T();
    // A twist turns the view only while the gesture is marked as a rotation, so the test sets the
    // mark itself.
    t.Manipulator->SetStartedWithRotation(true);
    Manipulate(0, 0, 1.0f, glm::radians(-10.0f), 0, 0, 1, 0);
    // Only the size of the angle is checked; the view may count its turn in the other direction
    // than the gesture.
    EXPECT_NEAR(std::fabs(win->View.ViewRotateAngle()), 10.0f, 1e-3f);
    EXPECT_TRUE(t.FManipulationRenderUpdatePending);
    // Back to within a degree: exactly 0, and the gesture no longer counts as a rotation.
    Manipulate(0, 0, 1.0f, glm::radians(9.4f), 0, 0, 1, 0);
    EXPECT_EQ(win->View.ViewRotateAngle(), 0.0f);
    EXPECT_FALSE(t.Manipulator->StartedWithRotation());
    // Without the rotation flag or with rotation off, a twist does not turn the view.
    Manipulate(0, 0, 1.0f, glm::radians(-10.0f), 0, 0, 1, 0);
    EXPECT_EQ(win->View.ViewRotateAngle(), 0.0f);
    // The mark was cleared by the snap. It is set again so that MTRotationEnabled alone stops the
    // next twist.
    t.Manipulator->SetStartedWithRotation(true);
    t.MTRotationEnabled = false;
    Manipulate(0, 0, 1.0f, glm::radians(-10.0f), 0, 0, 1, 0);
    EXPECT_EQ(win->View.ViewRotateAngle(), 0.0f);
    // A pinch zooms; a pan that pushes the paper out of the window is taken back.
    const float scale = win->View.SceneScale();
    Manipulate(0, 0, 1.25f, 0, 0, 0, 1.25f, 0);
    EXPECT_NEAR(win->View.SceneScale(), scale * 1.25f, 1e-4f);
    const glm::vec3 focus = win->Scene.DCCameraFocus->Position;
    const float zoomed = win->View.SceneScale();
    // The pan and a zoom of 1.1 come in one event, and both are taken back: the old focus and the
    // old scale return exactly, not just the part that left the window.
    Manipulate(50000.0f, 0, 1.1f, 0, 50000, 0, 1.1f, 0);
    EXPECT_EQ(win->Scene.DCCameraFocus->Position, focus);
    EXPECT_EQ(win->View.SceneScale(), zoomed);
    // Non-finite deltas are dropped.
    Manipulate(NAN, 0, 1.0f, 0, 0, 0, 1, 0);
    EXPECT_EQ(win->Scene.DCCameraFocus->Position, focus);
}

// What one finger began to paint before the second one landed was not meant as a stroke. The
// manipulation ends it and removes the undo step it opened, so the user finds no extra step.
TEST_F(TouchInputTest, AStrokeOpenAtAManipulationEndsAndItsUndoStepGoes) {
    Start();
    const int before = UndoCount();
    win->Stroke->CatchAllPointerDown(ssLeft, kCX, kCY, ptMouse);
    for (int i = 0; i < 10; ++i)
        Frame();
    ASSERT_TRUE(BrushHead->IsStroking());
    // The undo step exists from the stroke's start, not from its end; that is why a stroke broken
    // off leaves one to remove.
    ASSERT_EQ(UndoCount(), before + 1);
    Manipulate(2, 0, 1.0f, 0, 2, 0, 1, 0);
    EXPECT_FALSE(BrushHead->IsStroking());
    EXPECT_EQ(win->Stroke->StrokesEnded, 1);
    EXPECT_EQ(UndoCount(), before);
    // With the touch modifier held the manipulation neither cancels nor pans.
    const glm::vec3 focus = win->Scene.DCCameraFocus->Position;
    // The same pan is sent with the modifier held and then released, so the moved focus at the end
    // shows that the modifier alone had stopped it.
    T().TouchModifier.SetIsPressed(true);
    Manipulate(20, 0, 1.0f, 0, 20, 0, 1, 0);
    EXPECT_EQ(win->Scene.DCCameraFocus->Position, focus);
    T().TouchModifier.SetIsPressed(false);
    Manipulate(20, 0, 1.0f, 0, 40, 0, 1, 0);
    EXPECT_NE(win->Scene.DCCameraFocus->Position, focus);
}

TEST_F(TouchInputTest, ACancelCompletesTheManipulationAndClearsTheTouchState) {
    Start();
    win->NonIdleFPS = 30.0f; // a slow machine pauses the simulation for two fingers
    Down(kCX - 20, kCY, 1, 1);
    Down(kCX + 20, kCY, 2, 2);
    EXPECT_TRUE(T().Manipulator->IsManipulating());
    EXPECT_TRUE(win->Sim().WPauseSimForTouchManipulation);
    // Set by hand, as two fingers do not pan this way; the cancel has to clear it whoever set it.
    win->CursorManager->SingleTouchPanning = true;
    T().OnTouchCancel();
    EXPECT_FALSE(T().Manipulator->IsManipulating());
    // The gesture is both finished and marked as cancelled, so a listener can tell it from one
    // that ended by lifting.
    EXPECT_TRUE(T().Manipulator->Cancelled());
    EXPECT_FALSE(win->Sim().WPauseSimForTouchManipulation);
    EXPECT_FALSE(win->Modes.OneFinger.OneFingerDown);
    EXPECT_FALSE(win->CursorManager->SingleTouchPanning);
    EXPECT_FALSE(SceneCursor.FIsDown);
    // Releases of contacts that are no longer (or never were) down are ignored.
    win->CursorManager->SingleTouchPanning = true;
    Up(kCX + 20, kCY, 2, 2);
    Up(5, 5, 99, 1);
    EXPECT_TRUE(win->CursorManager->SingleTouchPanning);
}

TEST_F(TouchInputTest, AThreeFingerSwipeLeftRunsItsRow) {
    Start();
    win->Shortcuts->SetChecked(sc3FingerSwipe, true);
    Down(kCX, kCY, 1, 1);
    Down(kCX + 20, kCY, 2, 2);
    Down(kCX + 40, kCY, 3, 3);
    // Only the third finger moves, in twelve steps of 5 pixels: from x = 200 to 140, where it then
    // lifts.
    for (int i = 1; i <= 12; ++i)
        Move(kCX + 40 - i * 5, kCY, 3, 3);
    Up(kCX - 20, kCY, 3, 3);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0], win->Shortcuts->Row("Fr3Finger_Swipe_Left").AssignmentNew());
    // The distance is reset after the swipe is raised. Without that the remaining moves and the
    // lift could run the row again.
    EXPECT_EQ(commands.size(), 1u) << "the step starts again after a swipe";
}

// The axis pair picks two of the three readings and both change sign: (x, y), (x, z) or (y, z)
// give p and q. Then come the swap, the flips and a limit of 85 degrees either way.
TEST_F(TouchInputTest, PhoneTiltConvertsByTheSensorsSettings) {
    Start();
    TRemoteTiltSensor sensor;
    // The feeds keep a plain pointer to this local sensor, so it is set back to nullptr at the
    // end; the window lives on until TearDown.
    F().RemoteTiltSensor = &sensor;
    struct {
        TAxisPair pair;
        float magnification;
        bool swap, flipLR;
        float x, y, z, p, q;
    } cases[] = {
        {apXY, 0, false, false, 10, 0, 0, -10, 0},
        {apXY, 0, false, false, 100, -100, 0, -85, 85},
        {apXY, 1, false, false, 10, 40, 0, -85.0f * 10 / 35, -85},
        {apXZ, 0, false, false, 10, 20, 30, -10, -30},
        {apXZ, 0, true, false, 10, 20, 30, -30, -10},
        {apXZ, 0, true, true, 10, 20, 30, 30, -10},
        {apYZ, 0, false, false, 10, 20, 30, -20, -30},
    };
    for (const auto& c : cases) {
        sensor.SetAxisPair(c.pair);
        sensor.SetTiltMagnification(c.magnification);
        sensor.SwapXY = c.swap;
        sensor.FlipLR = c.flipLR;
        const TVector2f pq = F().ConvertRemoteTilt(c.x, c.y, c.z);
        EXPECT_NEAR(pq.x, c.p, 1e-3f) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(pq.y, c.q, 1e-3f) << c.x << " " << c.y << " " << c.z;
    }
    // The sensor still has the last case's settings, so FlipUD is the only change: p keeps its
    // sign and q goes from -30 to 30.
    sensor.FlipUD = true;
    EXPECT_NEAR(F().ConvertRemoteTilt(10, 20, 30).y, 30, 1e-4f) << "apYZ: q = -30, flipped";
    F().RemoteTiltSensor = nullptr;
}

// One reading goes to one target: to the brush by default, or to the paper when the surface tilt
// is set to the smart device. The values shown and passed on are the converted ones, with their
// signs turned.
TEST_F(TouchInputTest, PhoneReadingsTiltTheBrushOrWithSmartDeviceThePaper) {
    Start();
    TRemoteTiltSensor sensor;
    F().RemoteTiltSensor = &sensor;
    std::vector<std::pair<float, float>> paper, shown;
    F().Host.SetPaperTiltDeg = [&](float x, float y) { paper.push_back({x, y}); };
    F().Host.DisplayTiltDeg = [&](float r, float p) { shown.push_back({r, p}); };
    F().OnRemoteSensorTiltReadData(12, -8, 0);
    ASSERT_TRUE(win->FBrushAngleUpdatePending);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(-12.0f, 8.0f));
    // The reading only marks the angle as pending; the frame puts it on the pitch and roll nodes,
    // so several readings between two frames cost one update.
    Frame();
    EXPECT_FALSE(win->FBrushAngleUpdatePending);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushPitch->PitchAngle(), -12.0f);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushRoll->RollAngle(), 8.0f);
    EXPECT_TRUE(paper.empty());
    // "Smart Device" as the surface tilt controller: the paper tilts, the brush keeps its tilt.
    win->Sim().Settings.SetIndex(TSettingsCtl::ComboBoxEx_SurfaceTiltMode, TDeviceFeeds::kSurfaceTiltSmartDevice);
    F().OnRemoteSensorTiltReadData(30, 5, 0);
    EXPECT_FALSE(win->FBrushAngleUpdatePending);
    ASSERT_EQ(paper.size(), 1u);
    EXPECT_EQ(paper[0], std::make_pair(-30.0f, -5.0f));
    // Readings during a dialog and readings that are no numbers are dropped.
    win->SetPauseForDialogInteraction(true);
    F().OnRemoteSensorTiltReadData(1, 1, 0);
    // The pause ends before the next reading, so the NaN is dropped for its value and not because
    // of the dialog. FeedTiltDataToBrush is called directly to show that it checks its input too.
    win->SetPauseForDialogInteraction(false);
    F().OnRemoteSensorTiltReadData(NAN, 1, 0);
    F().FeedTiltDataToBrush(INFINITY, 0, 0, 1, apXY);
    EXPECT_EQ(paper.size(), 1u);
    EXPECT_FALSE(win->FBrushAngleUpdatePending);
    F().RemoteTiltSensor = nullptr;
}

TEST_F(TouchInputTest, TheCursorDrivesTheBrushUnlessPlaybackOrPanningOwnsIt) {
    Start();
    EXPECT_TRUE(F().IsCursorDrivingBrush());
    // The window asks through its host hook, which has to give the feeds' answer.
    EXPECT_TRUE(win->Host.IsCursorDrivingBrush());
    TStrokeRecorder recorder;
    StrokeRecorder = &recorder;
    // A paused playback still owns the brush; recording does not, as the user is painting then.
    for (TStrokeRecorderState s : {srPlaying, srPaused}) {
        recorder.State = s;
        EXPECT_FALSE(F().IsCursorDrivingBrush()) << s;
    }
    recorder.State = srRecording;
    EXPECT_TRUE(F().IsCursorDrivingBrush());
    win->UserPanning = true;
    EXPECT_FALSE(F().IsCursorDrivingBrush());
    win->UserPanning = false;
    StrokeRecorder = nullptr;
    // Manipulating counts as panning and zooming.
    EXPECT_FALSE(F().IsZooming());
    // One finger on the canvas is enough to count as manipulating, even before it moves.
    Down(kCX - 20, kCY, 1, 1);
    EXPECT_TRUE(F().IsManipulating());
    EXPECT_TRUE(F().IsPanning());
    EXPECT_TRUE(F().IsZooming());
    Up(kCX - 20, kCY, 1, 1);
    EXPECT_FALSE(F().IsManipulating());
}

// ---- the brush-pen surface's contacts

TCONTACT_DATA Contact(double x, double y, double l, double s, int type = 1, double radian = 0.3) {
    // l and s are the long and the short axis of the contact's ellipse. In the tests below type 1
    // acts as a brush and type 2 as a finger.
    TCONTACT_DATA c;
    c.x = x, c.y = y, c.axis_l = l, c.axis_s = s, c.radian = radian, c.ObjectType = type;
    return c;
}

TEST(BrushPenEventsMath, DerivedTiltAndAngleBlending) {
    EXPECT_FLOAT_EQ(TBrushPenEvents::DerivedTilt(20, 20), 90.0f) << "a round contact is an upright brush";
    EXPECT_LT(TBrushPenEvents::DerivedTilt(40, 4), 2.0f) << "a thin contact lies almost flat";
    // Half as wide as long must lie strictly between flat and upright; the exact angle is left
    // open.
    const float mid = TBrushPenEvents::DerivedTilt(40, 20);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 90.0f);
    EXPECT_FLOAT_EQ(TBrushPenEvents::BlendAngle(30, 80, 0), 30.0f);
    // The short way from 170 to -170 is 20 degrees through 180, so halfway is 180. A plain average
    // would give 0, the opposite direction.
    EXPECT_NEAR(TBrushPenEvents::BlendAngle(170, -170, 0.5f), 180.0f, 1e-3f) << "across the wrap";
    EXPECT_NEAR(TBrushPenEvents::BlendAngle(-20, 20, 0.5f), 0.0f, 1e-4f);
}

// A contact near (40, 200) clears and one near (40, 40) undoes, each once on landing. Until it
// lifts it counts as pressing an icon, so its moves paint nothing.
TEST_F(TouchInputTest, BrushPenCornersClearAndUndoAndPaintNothing) {
    Start();
    TBrushPenEvents& e = *F().BrushPenEvents;
    int clears = 0, undos = 0;
    e.Host.ActionClearArtwork = [&] { ++clears; };
    e.Host.ActionUndo = [&] { ++undos; };
    e.OnBrushPenDown(Contact(40, kViewer.Height - 40, 20, 10), 1);
    EXPECT_EQ(clears, 1);
    EXPECT_TRUE(win->BrushPen->IsPressingIcon);
    EXPECT_FALSE(BrushHead->IsStroking());
    e.OnBrushPenMove(Contact(60, kViewer.Height - 60, 20, 10), 1);
    e.OnBrushPenUp(Contact(60, kViewer.Height - 60, 20, 10), 1);
    EXPECT_FALSE(win->BrushPen->IsPressingIcon);
    EXPECT_FALSE(SceneCursor.FIsDown);
    e.OnBrushPenDown(Contact(40, 40, 20, 10), 1);
    EXPECT_EQ(undos, 1);
    e.OnBrushPenUp(Contact(40, 40, 20, 10), 1);
    // Checked before the next contact, which does paint: neither corner press may have opened and
    // ended a stroke.
    EXPECT_EQ(win->Stroke->StrokesEnded, 0);
    // Away from the corners a contact presses like a pen.
    e.OnBrushPenDown(Contact(kCX, kCY, 20, 10), 1);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(BrushHead->IsStroking());
    EXPECT_EQ(clears, 1);
}

TEST_F(TouchInputTest, AnIgnoredFingerNeverPaints) {
    Start();
    TBrushPenEvents& e = *F().BrushPenEvents;
    win->BrushPen->FingerMode = fmNone;
    // Type 2 is a finger, and with fmNone it does not even press the cursor. The frames are run
    // because a stroke would only show up there.
    e.OnBrushPenDown(Contact(kCX, kCY, 12, 10, 2), 1);
    e.OnBrushPenMove(Contact(kCX + 5, kCY, 12, 10, 2), 1);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(BrushHead->IsStroking());
    EXPECT_FALSE(SceneCursor.FIsDown);
    e.OnBrushPenUp(Contact(kCX + 5, kCY, 12, 10, 2), 1);
    EXPECT_EQ(win->Stroke->StrokesEnded, 0);
    // With fmErase the first finger switches the eraser on, a brush after it off again.
    win->BrushPen->FingerMode = fmErase;
    std::vector<bool> eraser;
    e.Host.SetFingerEraser = [&](bool on) { eraser.push_back(on); };
    e.OnBrushPenDown(Contact(kCX, kCY, 12, 10, 2), 1);
    e.OnBrushPenUp(Contact(kCX, kCY, 12, 10, 2), 1);
    e.OnBrushPenDown(Contact(kCX, kCY, 12, 10, 2), 1);
    e.OnBrushPenUp(Contact(kCX, kCY, 12, 10, 2), 1);
    e.OnBrushPenDown(Contact(kCX, kCY, 20, 10, 1), 1);
    // Two finger contacts give one true, since the eraser is already on at the second; the brush
    // contact then gives the false.
    EXPECT_EQ(eraser, (std::vector<bool>{true, false}));
}

TEST_F(TouchInputTest, BrushPenMovesTiltAndPressTheVirtualBrush) {
    Start();
    TBrushPenEvents& e = *F().BrushPenEvents;
    TBrushPenManager& m = *win->BrushPen;
    std::map<std::string, std::string> labels;
    // Keeps the last text of each label, so a check sees the result of the latest move.
    e.Host.SetLabel = [&](const char* n, const std::string& t) { labels[n] = t; };
    int cursorMoves = 0;
    e.Host.SetCursorPos = [&](int, int) { ++cursorMoves; };
    m.IsScalingVirtualBrush = true;
    // With no smoothing the new pressure is taken as it is; otherwise the earlier contacts would
    // be mixed into the value compared below.
    m.SetSmoothing(0.0f);
    m.SetAnglePreference(false);
    e.OnBrushPenDown(Contact(kCX, kCY, 30, 10), 1);
    // A long axis that rounds to 0 only updates the labels.
    const float roll0 = win->Scene.DCBrushRoll->RollAngle();
    // This contact is left out before the cursor is moved, as the zero count shows; its axes are
    // too small to give a ratio or a tilt.
    e.OnBrushPenMove(Contact(kCX, kCY, 0.004, 0.001), 1);
    EXPECT_EQ(labels["Label_BrushPen_InducedPressure"], "(TchSize = 0)");
    EXPECT_EQ(cursorMoves, 0);
    // A round contact keeps the brush's orientation.
    e.OnBrushPenMove(Contact(kCX, kCY, 20, 20), 1);
    EXPECT_EQ(win->Scene.DCBrushRoll->RollAngle(), roll0);
    EXPECT_EQ(labels["Label_BrushPen_InducedPressure"], " As:1.0 Tilt: 0.00");
    // An elongated one tilts it, and with smoothing 0 the pressure is p itself.
    const TCONTACT_DATA c = Contact(kCX, kCY, 40, 8);
    e.OnBrushPenMove(c, 1);
    // A derived tilt of 90 means upright, and the node's roll counts from upright, so the roll is
    // what is missing to 90.
    const float roll = 90.0f - TBrushPenEvents::DerivedTilt(40, 8);
    EXPECT_NEAR(win->Scene.DCBrushRoll->RollAngle(), roll, 1e-4f);
    // The contact size is scaled by 0.01 and the user's factor, then eased between 0.1 and 0.9: up
    // to 0.1 the pressure is 0, from 0.9 on it is 1.
    const float p = SmoothStep(0.1f, 0.9f,
                               float(c.GetBrushSize()) * 0.01f *
                                   win->Sim().Settings.Float(TSettingsCtl::FrBarSpinEdit_BrushPenBrushScaleFactor));
    EXPECT_FLOAT_EQ(SceneCursor.FPressure, p);
    EXPECT_EQ(labels["Label_BrushPen_DetectedType"], "Type: " + TBrushPenManager::ObjectTypeToString(1));
    // The round and the elongated move; landing and the tiny contact moved no cursor.
    EXPECT_EQ(cursorMoves, 2);
    e.OnBrushPenUp(c, 1);
    EXPECT_FALSE(SceneCursor.FIsDown);
    EXPECT_FALSE(win->BrushPose->FWaitUntilBrushUp);
}

// Size 6 selects the small brush and size 1 the big one. Each copies its stored value into the
// scale factor the pressure is computed with and sets the brush size slider, to 1 or to 4.
TEST_F(TouchInputTest, TheSmallBrushTakesItsScaleAndSize) {
    Start();
    TBrushPenEvents& e = *F().BrushPenEvents;
    TSettingsModel& s = win->Sim().Settings;
    e.OnBrushPenSwitchSize(6);
    EXPECT_EQ(s.Float(TSettingsCtl::FrBarSpinEdit_BrushPenBrushScaleFactor),
              s.Float(TSettingsCtl::FrBarSpinEdit_BrushPen_Smoothing_BrushSmall));
    EXPECT_EQ(s.Int(TBrushCtl::FrameSlider_Brush_Size), 1);
    // Switching back is checked as well, so the small brush's values must not stay behind.
    e.OnBrushPenSwitchSize(1);
    EXPECT_EQ(s.Float(TSettingsCtl::FrBarSpinEdit_BrushPenBrushScaleFactor),
              s.Float(TSettingsCtl::FrBarSpinEdit_BrushPen_Smoothing_BrushBig));
    EXPECT_EQ(s.Int(TBrushCtl::FrameSlider_Brush_Size), 4);
}

} // namespace
} // namespace lw
