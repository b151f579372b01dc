// The main window at rest, in process under Xvfb:
// - a stroke left wet on the paper: the frame loop, driven by the event loop as in the program,
//   parks once the paint has stopped moving, with the paint still wet (no Dry-to-touch);
// - the brush drawn under the pointer fades when the pointer leaves the canvas, and when the window
//   moves from under a pointer that stays where it was, and so does the dot cursor; a move over
//   the canvas brings them back.
// Screenshot: build/artifacts/rest-parked-wet.png (the canvas once parked).
#include <gtest/gtest.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>

#include "MainWindowFixture.h"
#include "uBrushVisuals.h"
#include "uMainWindowHUD.h"
#include "uSimWetArea.h"

namespace lw {
namespace {

class FormMainRest : public TMainWindowFixture {
public:
    FormMainRest() { KeepPowerSaving = true; }
};

class FormMainBrushLeaves : public TMainWindowFixture {};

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
