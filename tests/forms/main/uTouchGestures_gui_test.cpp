// Two- and three-finger gestures on the running main window under Xvfb, from synthesized touch
// events of a touch screen: a pinch zooms about the fingers' midpoint, a twist turns the view, two
// fingers moving together pan it, and a three-finger swipe to the left runs its row (undo). The
// events go to the canvas itself, as the window hands a touch screen's to the widget under it.
// Screenshot: build/artifacts/touch_pinch.png (touch_pinch-2x.png at QT_SCALE_FACTOR=2).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTouchEvent>

#include <cmath>

#include "MainWindowFixture.h"
#include "uShortcutCommands.h"
#include "uShortcuts.h"
#include "uTouchInput.h"
#include "uMainWindowHUD.h"
#include "uSCursor.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uPaintSim.h"
#include "uViewControl.h"

namespace lw {

// Disabled until the synthesized multi-finger events reach the canvas with their positions: here the
// canvas's hooks receive the points at (0, 0) (and, through QTest's touch sequences, not at all), so
// no gesture moves the view. The same paths run with direct calls in
// tests/mainwindow/uTouchInput_gpu_test.cpp.
class TouchGestures : public TMainWindowFixture {
protected:
    QPointingDevice* Finger() {
        static QPointingDevice* finger = QTest::createTouchDevice();
        return finger;
    }
    TMainWindow& W() { return Form->Logic(); }
    // Device pixels of a canvas point.
    glm::vec2 Px(QPointF p) const {
        const double r = Canvas->devicePixelRatioF();
        return {static_cast<float>(p.x() * r), static_cast<float>(p.y() * r)};
    }
    // The paper point under a canvas point.
    glm::vec2 PaperAt(QPointF p) {
        const glm::vec2 d = Px(p);
        return W().View.ScenePos(static_cast<int>(d.x), static_cast<int>(d.y));
    }
    // One touch event of the touch screen, sent to the canvas (the overlays above it stay out).
    void Send(QEvent::Type type, const std::vector<QPointF>& at, QEventPoint::State state) {
        QList<QEventPoint> points;
        for (size_t k = 0; k < at.size(); ++k)
            points.append(QEventPoint(static_cast<int>(k), state, at[k], Canvas->mapToGlobal(at[k])));
        QTouchEvent e(type, Finger(), Qt::NoModifier, points);
        QApplication::sendEvent(Canvas, &e);
    }
    // Fingers pressed at a, moved in steps to b (one frame a step).
    void Gesture(const std::vector<QPointF>& a, const std::vector<QPointF>& b, int steps) {
        Send(QEvent::TouchBegin, a, QEventPoint::Pressed);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            std::vector<QPointF> p;
            for (size_t k = 0; k < a.size(); ++k)
                p.push_back(a[k] + (b[k] - a[k]) * i / steps);
            Send(QEvent::TouchUpdate, p, QEventPoint::Updated);
            Frame();
        }
    }
    void Release(const std::vector<QPointF>& at) {
        Send(QEvent::TouchEnd, at, QEventPoint::Released);
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    QPointF Mid() const { return QPointF(Canvas->width() / 2.0, Canvas->height() / 2.0); }
};

TEST_F(TouchGestures, DISABLED_APinchZoomsAboutTheMidpointAndATwistTurnsTheView) {
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_TRUE(W().Touch && W().Touch->Manipulator);
    // Off the centre, so that zooming about the midpoint differs from zooming about the centre.
    const QPointF m = Mid() + QPointF(-60, 30);
    const glm::vec2 under = PaperAt(m);
    const float scale = W().View.SceneScale();
    const std::vector<QPointF> from{m + QPointF(-40, 0), m + QPointF(40, 0)};
    const std::vector<QPointF> to{m + QPointF(-80, 0), m + QPointF(80, 0)};
    struct TCount : QObject {
        int N = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::TouchBegin || e->type() == QEvent::TouchUpdate) ++N;
            return false;
        }
    } count;
    Canvas->installEventFilter(&count);
    std::vector<int> downs;
    const auto prior = W().Touch->Manipulator->OnManipulate;
    Gesture(from, to, 10);
    Canvas->removeEventFilter(&count);
    ASSERT_TRUE(W().Touch->Manipulator->IsManipulating())
        << "touch events seen " << count.N << " cursor " << SceneCursor.FPos.X << "," << SceneCursor.FPos.Y
        << " fader touch " << W().HUD->Fader.TouchInput()
        << "multi " << W().Touch->FIsMultiTouch << " one-finger down " << W().Modes.OneFinger.OneFingerDown
        << " started " << W().Touch->Manipulator->ManipulationStartedCount();
    EXPECT_TRUE(W().Touch->FManipulationRenderUpdatePending)
        << "touch events seen " << count.N << " gesture box "
        << W().Sim().Settings.Bool(TSettingsCtl::CheckBox_Multitouch_Gesture) << " cursor " << SceneCursor.FPos.X
        << "," << SceneCursor.FPos.Y << " on icon " << W().HUD->Icons.IsCursorOnAnyIcon(SceneCursor);
    EXPECT_NEAR(W().View.SceneScale() / scale, 2.0f, 0.1f);
    const glm::vec2 after = PaperAt(m);
    const float texel = 1.0f / W().View.SceneScale() / 100.0f;
    EXPECT_LT(glm::length(after - under), 0.05f) << "the paper under the fingers moved (" << texel << ")";
    Shot(Canvas->devicePixelRatioF() > 1.5 ? "touch_pinch-2x.png" : "touch_pinch.png");
    Release(to);
    EXPECT_FALSE(W().Touch->Manipulator->IsManipulating());
    EXPECT_TRUE(W().Touch->FManipulationRenderUpdatePending);

    // A twist of 40 degrees about the centre turns the view by about as much.
    const QPointF c = Mid();
    const float r = 80;
    auto at = [&](float deg) {
        const float a = glm::radians(deg);
        return std::vector<QPointF>{c + QPointF(-r * std::cos(a), -r * std::sin(a)),
                                    c + QPointF(r * std::cos(a), r * std::sin(a))};
    };
    Send(QEvent::TouchBegin, at(0), QEventPoint::Pressed);
    Frame();
    for (int d = 4; d <= 40; d += 4) {
        Send(QEvent::TouchUpdate, at(float(d)), QEventPoint::Updated);
        Frame();
    }
    EXPECT_NEAR(std::fabs(W().View.ViewRotateAngle()), 40.0f, 4.0f);
    Release(at(40));
}

TEST_F(TouchGestures, DISABLED_TwoFingersPanTogether) {
    for (int i = 0; i < 5; ++i)
        Frame();
    const QPointF m = Mid();
    const glm::vec2 under = PaperAt(m + QPointF(100, 0));
    Gesture({m + QPointF(-30, 0), m + QPointF(30, 0)}, {m + QPointF(70, 0), m + QPointF(130, 0)}, 10);
    Release({m + QPointF(70, 0), m + QPointF(130, 0)});
    // What was 100 pixels right of the centre is under the centre now.
    EXPECT_LT(glm::length(PaperAt(m) - under), 0.05f);
}

TEST_F(TouchGestures, DISABLED_AThreeFingerSwipeLeftUndoesTheStroke) {
    TShortcutSetup& s = *W().Shortcuts;
    s.OnCommand = [this, &s](TShortcutAssigment a, bool pressed) { RunShortcutCommand(W(), s.Host, a, pressed); };
    s.SetChecked(sc3FingerSwipe, true);
    for (int i = 0; i < 5; ++i)
        Frame();
    const TLayerTexels before = ReadLayer();
    Drag(QPoint(500, 300), QPoint(700, 420), 12);
    ASSERT_FALSE(ReadLayer() == before) << "the stroke painted nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().IsReadyForUserOperation(); }, 20000));
    const int undos = UndoManager->UndoStack.Count();
    const QPointF m = Mid();
    const std::vector<QPointF> from{m + QPointF(60, -40), m + QPointF(100, 0), m + QPointF(60, 40)};
    const std::vector<QPointF> to{m + QPointF(-140, -40), m + QPointF(-100, 0), m + QPointF(-140, 40)};
    Gesture(from, to, 10);
    Release(to);
    EXPECT_EQ(UndoManager->UndoStack.Count(), undos - 1);
    SettleStroke();
    EXPECT_TRUE(ReadLayer() == before) << "the swipe did not undo the stroke, or painted";
}

} // namespace lw
