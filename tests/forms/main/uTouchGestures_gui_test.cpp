// Two- and three-finger gestures on the running main window under Xvfb, from synthesized touch
// events of a touch screen: a pinch zooms about the fingers' midpoint, a twist turns the view, two
// fingers moving together pan it, and a three-finger swipe to the left runs its row (undo). The
// events take the window system's way (QTest's touch sequences of a registered touch screen): Qt
// finds the widget under the fingers and gives the points in its coordinates.
// Screenshots: build/artifacts/touch_pinch-before.png and touch_pinch.png, a stroke before and after
// the pinch (-2x at QT_SCALE_FACTOR=2).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTouchEvent>

#include <cmath>

#include "MainWindowFixture.h"
#include "uManipulator.h"
#include "uShortcutCommands.h"
#include "uShortcuts.h"
#include "uTouchInput.h"
#include "uViewControl.h"

namespace lw {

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
    // One touch event of the touch screen through the window system, as a screen's touches arrive:
    // Qt hands it to the widget under the fingers with the points in that widget's coordinates.
    void Send(QEventPoint::State state, const std::vector<QPointF>& at) {
        QTest::QTouchEventWidgetSequence seq = QTest::touchEvent(Canvas, Finger(), false);
        for (size_t k = 0; k < at.size(); ++k) {
            const int id = static_cast<int>(k);
            const QPoint p = at[k].toPoint();
            if (state == QEventPoint::Pressed)
                seq.press(id, p, Canvas);
            else if (state == QEventPoint::Released)
                seq.release(id, p, Canvas);
            else
                seq.move(id, p, Canvas);
        }
        ASSERT_TRUE(seq.commit()) << "the touch event was not taken";
    }
    // Fingers pressed at a, moved in steps to b (one frame a step).
    void Gesture(const std::vector<QPointF>& a, const std::vector<QPointF>& b, int steps) {
        Send(QEventPoint::Pressed, a);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            std::vector<QPointF> p;
            for (size_t k = 0; k < a.size(); ++k)
                p.push_back(a[k] + (b[k] - a[k]) * i / steps);
            Send(QEventPoint::Updated, p);
            Frame();
        }
    }
    void Release(const std::vector<QPointF>& at) {
        Send(QEventPoint::Released, at);
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    QPointF Mid() const { return QPointF(Canvas->width() / 2.0, Canvas->height() / 2.0); }
};

TEST_F(TouchGestures, APinchZoomsAboutTheMidpointAndATwistTurnsTheView) {
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_TRUE(W().Touch && W().Touch->Manipulator);
    // Off the centre, so that zooming about the midpoint differs from zooming about the centre.
    const QPointF m = Mid() + QPointF(-60, 30);
    // A stroke through the midpoint, for the screenshot: it grows about that point.
    Drag((m + QPointF(-80, -50)).toPoint(), (m + QPointF(80, 50)).toPoint(), 10);
    const bool twice = Canvas->devicePixelRatioF() > 1.5;
    Shot(twice ? "touch_pinch-before-2x.png" : "touch_pinch-before.png");
    const glm::vec2 under = PaperAt(m);
    const float scale = W().View.SceneScale();
    const std::vector<QPointF> from{m + QPointF(-40, 0), m + QPointF(40, 0)};
    const std::vector<QPointF> to{m + QPointF(-80, 0), m + QPointF(80, 0)};
    Gesture(from, to, 10);
    ASSERT_TRUE(W().Touch->Manipulator->IsManipulating());
    EXPECT_TRUE(W().Touch->FManipulationRenderUpdatePending);
    EXPECT_NEAR(W().View.SceneScale() / scale, 2.0f, 0.1f);
    EXPECT_LT(glm::length(PaperAt(m) - under), 0.05f) << "the paper under the fingers moved";
    EXPECT_NEAR(W().View.ViewRotateAngle(), 0.0f, 1e-4f) << "a pinch turned the view";
    Shot(twice ? "touch_pinch-2x.png" : "touch_pinch.png");
    Release(to);
    EXPECT_FALSE(W().Touch->Manipulator->IsManipulating());

    // A twist of 40 degrees about the centre. Its first degrees only tell a twist from a pinch (the
    // view stays straight); once it counts as a rotation, the paper turns with the fingers: what is
    // under a finger then stays under it.
    const QPointF c = Mid();
    const float r = 80;
    auto at = [&](float deg) {
        const float a = glm::radians(deg);
        return std::vector<QPointF>{c + QPointF(-r * std::cos(a), -r * std::sin(a)),
                                    c + QPointF(r * std::cos(a), r * std::sin(a))};
    };
    Send(QEventPoint::Pressed, at(0));
    Frame();
    glm::vec2 underFinger{0.0f};
    float turnedAt24 = 0.0f;
    for (int d = 4; d <= 40; d += 4) {
        Send(QEventPoint::Updated, at(float(d)));
        Frame();
        if (d == 12) {
            EXPECT_EQ(W().View.ViewRotateAngle(), 0.0f) << "the view turned before the twist counted";
        }
        if (d == 24) {
            underFinger = PaperAt(at(24)[1]);
            turnedAt24 = W().View.ViewRotateAngle();
        }
    }
    EXPECT_NEAR(std::fabs(W().View.ViewRotateAngle() - turnedAt24), 16.0f, 1.0f);
    EXPECT_LT(glm::length(PaperAt(at(40)[1]) - underFinger), 0.05f) << "the paper did not turn with the fingers";
    Release(at(40));
}

TEST_F(TouchGestures, TwoFingersPanTogether) {
    for (int i = 0; i < 5; ++i)
        Frame();
    const QPointF m = Mid();
    const glm::vec2 under = PaperAt(m);
    Gesture({m + QPointF(-30, 0), m + QPointF(30, 0)}, {m + QPointF(70, 0), m + QPointF(130, 0)}, 10);
    Release({m + QPointF(70, 0), m + QPointF(130, 0)});
    // The paper went along with the fingers: what was under their midpoint is under it still.
    EXPECT_LT(glm::length(PaperAt(m + QPointF(100, 0)) - under), 0.05f);
    EXPECT_GT(glm::length(PaperAt(m) - under), 1.0f);
}

TEST_F(TouchGestures, AThreeFingerSwipeLeftUndoesOneStroke) {
    TShortcutSetup& s = *W().Shortcuts;
    s.OnCommand = [this, &s](TShortcutAssigment a, bool pressed) { RunShortcutCommand(W(), s.Host, a, pressed); };
    // The commands run the window's actions, as the program's shortcut binding has them do.
    s.Host.ExecuteAction = [this](const char* name, bool) {
        if (QAction* a = name ? Form->findChild<QAction*>(name) : nullptr) a->trigger();
        GL->MakeCurrent();
    };
    s.SetChecked(sc3FingerSwipe, true);
    for (int i = 0; i < 5; ++i)
        Frame();
    // The first stroke dried, so that it no longer changes under the second one and its undo.
    Drag(QPoint(300, 200), QPoint(500, 320), 12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().IsReadyForUserOperation(); }, 20000));
    Form->findChild<QAction*>("Action_DryCompletely")->trigger();
    SettleStroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().IsReadyForUserOperation(); }, 20000));
    const TLayerTexels first = ReadLayer();
    Drag(QPoint(500, 300), QPoint(700, 420), 12);
    const TLayerTexels second = ReadLayer();
    ASSERT_EQ(second.Maps.size(), 3u);
    ASSERT_FALSE(second.Maps[1] == first.Maps[1]) << "the second stroke left nothing in the dry mask";
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().IsReadyForUserOperation(); }, 20000));
    const int undos = UndoManager->UndoStack.Count();
    // 45 pixels to the left: past one step of the swipe (30 pixels at any scale), short of two.
    const QPointF m = Mid();
    const std::vector<QPointF> from{m + QPointF(60, -40), m + QPointF(100, 0), m + QPointF(60, 40)};
    std::vector<QPointF> to = from;
    for (QPointF& p : to)
        p -= QPointF(45, 0);
    Gesture(from, to, 10);
    Release(to);
    EXPECT_EQ(UndoManager->UndoStack.Count(), undos - 1);
    // The settled maps (dry mask and dry paint) are as the first stroke left them; the wet map goes on
    // moving under the simulation.
    SettleStroke();
    const TLayerTexels after = ReadLayer();
    ASSERT_EQ(after.Maps.size(), 3u);
    EXPECT_TRUE(after.Maps[1] == first.Maps[1] && after.Maps[2] == first.Maps[2])
        << "the swipe did not undo the last stroke alone, or painted";
}

} // namespace lw
