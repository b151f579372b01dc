// The main window at rest, in process under Xvfb:
// - a stroke left wet on the paper: the frame loop, driven by the event loop as in the program,
//   parks once the paint has stopped moving, with the paint still wet (no Dry-to-touch);
// - a settle countdown over still wet paint: the loop rests without stepping and counts on, the
//   settle comes and shows, its repeats follow, and the loop parks once nothing is left to count;
// - the brush drawn under the pointer fades when the pointer leaves the canvas, and when the window
//   moves from under a pointer that stays where it was, and so does the dot cursor; a move over
//   the canvas brings them back.
// Screenshots: build/artifacts/rest-parked-wet.png (the canvas once parked), rest-settle-before.png
// and rest-settle-after.png (the resting countdown's stroke before and after its first settle).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include "MainWindowFixture.h"
#include "SettleOverlayFixture.h"
#include "TestSupport.h"
#include "uAutoSettler.h"
#include "uBrushVisuals.h"
#include "uMainWindowHUD.h"
#include "uPaintSettler.h"
#include "uSimWetArea.h"

namespace lw {
namespace {

class FormMainRest : public TMainWindowFixture {
public:
    FormMainRest() { KeepPowerSaving = true; }
};

class FormMainBrushLeaves : public TMainWindowFixture {};

// The main window with its settings window and settle overlay bound, power saving on.
class FormMainRestSettle : public TSettleOverlayFixture {
public:
    FormMainRestSettle() : TSettleOverlayFixture("rest_settle") { KeepPowerSaving = true; }

protected:
    // One frame with the window's events; a settle rests a moment on the clock before the next may
    // run, as in the program's loop.
    void FrameWithEvents() {
        Frame();
        QCoreApplication::processEvents();
        if (PaintSettler->IsSettling()) QTest::qWait(5);
    }
};

} // namespace

TEST_F(FormMainRest, AWetStrokeParksTheLoopOnceItsPaintIsStill) {
    TMainWindow& w = Form->Logic();
    SimStepper.FixedTimeStep = 0.0; // the program's own frame times
    const QPoint a(Canvas->width() / 3, Canvas->height() / 2),
        b(Canvas->width() * 2 / 3, Canvas->height() / 2);
    QCursor::setPos(Canvas->mapToGlobal(a));
    Drag(a, b, 30);
    // The pointer leaves the window; the frame clock runs from the event loop as in the program.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(2, 2));
    w.GLCadencer.SetEnabled(true);
    w.WakeFromIdle();
    const TWetAreaBox& box = SimStepper.WetArea.For(Paper->LayerManager->ActiveMLPPSet().LBM,
                                                    Paper->PaintSimDimensons.GetPaintMapDim());
    ASSERT_FALSE(box.Empty()) << "the stroke left water on the paper";
    QElapsedTimer clock;
    clock.start();
    const bool parked = QTest::qWaitFor([&] { return w.GLCadencer.Mode() == cmManual; }, 240000);
    RecordProperty("parked_after_ms", static_cast<int>(clock.elapsed()));
    std::printf("parked after %lld ms (%lld looks; pigment %.5f/s, water %.5f/s)\n",
                static_cast<long long>(clock.elapsed()), static_cast<long long>(SimStepper.Stillness.Looks()),
                SimStepper.Stillness.PigmentRate(), SimStepper.Stillness.WaterRate());
    ASSERT_TRUE(parked) << "the loop never parked";
    EXPECT_TRUE(SimStepper.Stillness.Still());
    EXPECT_FALSE(box.Empty()) << "parked with the paint still wet, as it should: not dry yet";
    const int steps = w.FCadencerCount;
    QTest::qWait(1500);
    EXPECT_EQ(w.FCadencerCount, steps) << "simulation steps while parked";
    Shot("rest-parked-wet.png");
}

// The automatic settler counts frames. Once a stroke's paint is at rest (still wet) with its countdown
// under way, the loop rests without parking: frames count the countdown down with no simulation step
// and no canvas frame owed; the settle comes, its frame is drawn and its paint shows; the repeats
// follow, and the loop parks once the settler has nothing left to count.
TEST_F(FormMainRestSettle, TheSettleCountdownGoesOnWhileTheLoopRestsOnStillWetPaint) {
    TMainWindow& w = Form->Logic();
    TSettleOverlayLogic& o = Overlay->Logic();
    ASSERT_NE(PaintSettler, nullptr);
    ASSERT_TRUE(Overlay->Switch_AutoSettle->isChecked());
    BrushHead->SetMasterWetness(0.5f);
    Overlay->scGPTrackBar_SettleDegree->setValue(10); // half settles, repeated three times
    Overlay->scGPTrackBar_SpeedAdjust->setValue(8);   // N = 33 (1089 frames): the paint rests first
    const uint64_t settlesAtStart = PaintSettler->SettleCount();
    Drag(QPoint(Canvas->width() / 3, Canvas->height() / 2), QPoint(Canvas->width() * 2 / 3, Canvas->height() / 2), 20);
    ASSERT_FALSE(o.AutoSettler().CanGoIdle()) << "the stroke started no countdown";
    // No input from here on, as when the user has stopped.
    auto noInput = w.Host.NoInputForAWhile;
    w.Host.NoInputForAWhile = [] { return true; };
    int frames = 0;
    while (!w.RestTicking() && frames < 1000 && !HasFatalFailure()) {
        FrameWithEvents();
        ++frames;
    }
    std::printf("the loop rested after %d frames (%lld looks)\n", frames,
                static_cast<long long>(SimStepper.Stillness.Looks()));
    ASSERT_TRUE(w.RestTicking()) << "the paint never came to rest in " << frames << " frames";
    ASSERT_FALSE(o.AutoSettler().CanGoIdle()) << "the countdown ended before the paint rested";
    EXPECT_EQ(PaintSettler->SettleCount(), settlesAtStart);
    EXPECT_TRUE(SimStepper.Stillness.Still());
    EXPECT_NE(w.GLCadencer.Mode(), cmManual);
    // A shorter countdown from here (a quarter, as the next brush status takes the time adjustment;
    // started again as a stroke's end starts it), so that the settle comes within a few dozen frames.
    Overlay->scGPTrackBar_SpeedAdjust->setValue(-6);
    o.UpdateBrushStatus(false);
    o.ReStartTimer(false);
    const int32_t n = o.AutoSettler().Timer().MaxCount();
    ASSERT_TRUE(n > 3 && n <= 10) << n << " steps (repeats need more than 3)";
    ASSERT_FALSE(o.AutoSettler().CanGoIdle());
    Shot("rest-settle-before.png");
    const TLayerTexels atRest = ReadLayer();
    // Only this test's frames from here (a settle's pause and resume turns the window's clock on).
    w.GLCadencer.SetEnabled(false);
    w.RestFrameInterval = 1.0 / 60.0; // the display's pace: one frame for each of this test's frames
    const int steps = w.FCadencerCount;
    const int32_t simFrames = SimStepper.FrameCount;
    int resting = 0, drawn = 0, advanced = 0, value = o.CircleValue();
    while (resting < n * n + 20) {
        Frame();
        if (PaintSettler->SettleCount() != settlesAtStart) break;
        ++resting;
        EXPECT_TRUE(w.RestTicking()) << "frame " << resting;
        drawn += w.LastTickChangedView();
        advanced += o.CircleValue() > value;
        value = o.CircleValue();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(PaintSettler->SettleCount(), settlesAtStart + 1) << "no settle in " << resting << " resting frames";
    EXPECT_GE(resting, n * n - 2) << "the countdown ran short";
    EXPECT_EQ(advanced, n - 1) << "the countdown's circle did not go on";
    EXPECT_EQ(drawn, 0) << "resting frames drew the canvas";
    EXPECT_EQ(w.FCadencerCount, steps) << "the simulation stepped while resting";
    EXPECT_EQ(SimStepper.FrameCount, simFrames);
    EXPECT_TRUE(w.LastTickChangedView()) << "the settle's frame is not drawn";
    EXPECT_FALSE(SimStepper.Stillness.Still()) << "the settled paint is not looked at again";
    EXPECT_FALSE(ReadLayer() == atRest) << "the settle changed nothing";
    Shot("rest-settle-after.png");
    // The repeats: the loop steps until what the settle left is at rest, and parks once the settler
    // has nothing left to count.
    frames = 0;
    while (w.GLCadencer.Mode() != cmManual && frames < 4000 && !HasFatalFailure()) {
        FrameWithEvents();
        ++frames;
    }
    EXPECT_EQ(w.GLCadencer.Mode(), cmManual) << "still running after " << frames << " frames";
    EXPECT_TRUE(o.AutoSettler().CanGoIdle());
    EXPECT_FALSE(w.RestTicking());
    EXPECT_EQ(PaintSettler->SettleCount(), settlesAtStart + 4) << "the first settle and three repeats";
    w.Host.NoInputForAWhile = std::move(noInput);
}

TEST_F(FormMainBrushLeaves, TheBrushFadesWhenThePointerLeavesTheCanvasOrTheWindowMovesAway) {
    TMainWindow& w = Form->Logic();
    TGLObjectFader& fader = w.HUD->Fader;
    const QPoint centre(Canvas->width() / 2, Canvas->height() / 2);
    // The pointer is put where the test wants it, and the test goes on once the window system has
    // told the canvas (its enter or leave): a late enter would otherwise bring the brush back after
    // the leave the test checks.
    auto pointerOver = [&](bool over) {
        return QTest::qWaitFor([&] { return Canvas->underMouse() == over; }, 20000);
    };
    auto overCanvas = [&] {
        QCursor::setPos(Canvas->mapToGlobal(centre));
        if (!pointerOver(true)) return false;
        Mouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
        for (int i = 0; i < 5; ++i)
            Frame();
        return QTest::qWaitFor(
            [&] {
                Frame();
                return fader.Alpha() == 1.0f && !fader.IsBusy();
            },
            20000);
    };
    auto fadesOut = [&] {
        return QTest::qWaitFor(
            [&] {
                Frame();
                return fader.Alpha() == 0.0f;
            },
            20000);
    };
    ASSERT_TRUE(overCanvas()) << "the brush shows under the pointer";
    const bool dot = w.BrushVisuals->DotCursorVisible(); // the dot cursor, where the user level shows it
    // The pointer leaves the canvas: the brush fades at once, it does not wait for the idle time.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(2, 2));
    ASSERT_TRUE(pointerOver(false)) << "the window system never told the canvas the pointer left";
    EXPECT_TRUE(fader.FadeState() == fsFadingOut || fader.IsHidden())
        << "state " << int(fader.FadeState()) << ", alpha " << fader.Alpha();
    EXPECT_TRUE(fadesOut()) << "alpha " << fader.Alpha();
    EXPECT_FALSE(w.BrushVisuals->BrushVisible());
    EXPECT_FALSE(w.BrushVisuals->DotCursorVisible()) << "the dot cursor stayed where the pointer left";

    // Back over the canvas it shows again; then the window moves away from a pointer that stays.
    ASSERT_TRUE(overCanvas());
    EXPECT_EQ(w.BrushVisuals->DotCursorVisible(), dot);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint away = Form->pos().x() > screen.width() / 3
                            ? QPoint(0, Form->pos().y())
                            : QPoint(screen.width() - Form->width() / 4, Form->pos().y());
    Form->move(away);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !Canvas->rect().contains(Canvas->mapFromGlobal(QCursor::pos())); }, 20000));
    EXPECT_TRUE(fadesOut()) << "the brush stayed where the pointer was";
    EXPECT_FALSE(w.BrushVisuals->DotCursorVisible());
}

} // namespace lw
