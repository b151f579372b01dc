// The gradient editor control with the mouse: adding under the ramp, Alt-duplicating, dragging past
// a neighbour, dragging off to remove (only above two nodes), colour-only mode, the click events, and
// its layout at a DPI scale.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "../QtTestApp.h"
#include "uGradientEditor.h"

namespace lw {
namespace {

void Send(QWidget& W, QEvent::Type T, QPoint P, Qt::KeyboardModifiers M = Qt::NoModifier) {
    const Qt::MouseButtons held = T == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(T, QPointF(P), W.mapToGlobal(QPointF(P)), Qt::LeftButton, held, M);
    QApplication::sendEvent(&W, &e);
}

struct AppFirst {
    AppFirst() { test::QtApp(); }
};

struct Fixture : AppFirst {
    TGradientRamp Ramp;
    TGradientEditor Editor;
    int Bar = 0, Node = 0;
    Fixture() {
        Editor.SetDPIScale(1);
        Editor.SetRampHeight(12);
        Editor.SetColorBoxSize(11);
        Editor.SetRenderNodes(true);
        Editor.resize(140, Editor.HeightWithRenderNode());
        Editor.SetGradient(&Ramp);
        Editor.OnClickOnBar = [this] { ++Bar; };
        Editor.OnClickOnNode = [this] { ++Node; };
    }
    int NodeY() const { return Editor.RampImage().height() + 10; }
};

TEST(GradientEditor, LayoutAtADPIScale) {
    Fixture f;
    EXPECT_EQ(f.Editor.RampDrawHeight(), 12);
    EXPECT_EQ(f.Editor.HeightWithRenderNode(), 12 + 22);
    EXPECT_EQ(f.Editor.GetRampWidth(), 140 - 11 - 1);
    EXPECT_EQ(f.Editor.RampOffset(), 6);
    EXPECT_EQ(f.Editor.PositionToStop(0), 0.0f);
    EXPECT_EQ(f.Editor.PositionToStop(139), 1.0f);
    f.Editor.SetDPIScale(1.5f);
    EXPECT_EQ(f.Editor.RampDrawHeight(), 18);
    EXPECT_EQ(f.Editor.GetRampWidth(), 140 - 17 - 2);
    // Client-aligned without nodes: the ramp fills the control.
    f.Editor.SetDPIScale(1);
    f.Editor.SetRenderNodes(false);
    f.Editor.SetRampAlignClient(true);
    f.Editor.resize(100, 14);
    EXPECT_EQ(f.Editor.RampDrawHeight(), 12);
    EXPECT_EQ(f.Editor.GetRampWidth(), 98);
}

TEST(GradientEditor, PressUnderTheRampAddsDragMovesAndAltDuplicates) {
    Fixture f;
    const int x = f.Editor.RampOffset() + f.Editor.GetRampWidth() / 4;
    Send(f.Editor, QEvent::MouseButtonPress, {x, f.NodeY()});
    ASSERT_EQ(f.Ramp.StopCount(), 3);
    EXPECT_EQ(f.Ramp.SelectedIndex(), 1);
    // Dragged to the end: the stop is held at 1, and a node on the white node's stop stays before it.
    Send(f.Editor, QEvent::MouseMove, {139, f.NodeY()});
    Send(f.Editor, QEvent::MouseButtonRelease, {139, f.NodeY()});
    EXPECT_EQ(f.Ramp.SelectedIndex(), 1);
    EXPECT_EQ(f.Ramp.GetStop(1), 1.0f);
    EXPECT_EQ(f.Bar, 1) << "a press that hit no node";

    // Alt on the black node: a copy at the same stop, selected; the drag separates the two.
    const int x0 = f.Editor.NodeX(0);
    Send(f.Editor, QEvent::MouseButtonPress, {x0, f.NodeY()}, Qt::AltModifier);
    ASSERT_EQ(f.Ramp.StopCount(), 4);
    EXPECT_EQ(f.Ramp.GetStop(0), f.Ramp.GetStop(1));
    EXPECT_EQ(f.Ramp.GetColor(0), f.Ramp.GetColor(1));
    Send(f.Editor, QEvent::MouseMove, {x0 + 30, f.NodeY()});
    Send(f.Editor, QEvent::MouseButtonRelease, {x0 + 30, f.NodeY()});
    EXPECT_GT(f.Ramp.GetStop(f.Ramp.SelectedIndex()), 0.1f);
    EXPECT_EQ(f.Node, 1);
}

TEST(GradientEditor, DraggedOffTheBottomRemovesOnlyAboveTwoNodes) {
    Fixture f;
    const int below = f.Editor.height() + 5;
    // Two nodes: the drag off marks nothing.
    Send(f.Editor, QEvent::MouseButtonPress, {f.Editor.NodeX(1), f.NodeY()});
    Send(f.Editor, QEvent::MouseMove, {f.Editor.NodeX(1), below});
    EXPECT_FALSE(f.Editor.Removing());
    Send(f.Editor, QEvent::MouseButtonRelease, {f.Editor.NodeX(1), below});
    EXPECT_EQ(f.Ramp.StopCount(), 2);

    f.Ramp.AddItem(0xFFFF0000u, 0.5f);
    Send(f.Editor, QEvent::MouseButtonPress, {f.Editor.NodeX(1), f.NodeY()}); // deselects the node
    Send(f.Editor, QEvent::MouseButtonRelease, {f.Editor.NodeX(1), f.NodeY()});
    Send(f.Editor, QEvent::MouseButtonPress, {f.Editor.NodeX(1), f.NodeY()}); // selects it
    ASSERT_EQ(f.Ramp.SelectedIndex(), 1);
    Send(f.Editor, QEvent::MouseMove, {f.Editor.NodeX(1), below});
    EXPECT_TRUE(f.Editor.Removing());
    // The preview leaves the red node out.
    const QColor mid = f.Editor.RampImage().pixelColor(f.Editor.GetRampWidth() / 2, 6);
    EXPECT_EQ(mid.red(), mid.green());
    Send(f.Editor, QEvent::MouseButtonRelease, {f.Editor.NodeX(1), below});
    EXPECT_EQ(f.Ramp.StopCount(), 2);
    EXPECT_FALSE(f.Ramp.HasSelection());
}

TEST(GradientEditor, ColourOnlyModeSelectsButNeverEditsAndTheRampPressIsABarClick) {
    Fixture f;
    f.Editor.SetAllowNodeEditColorOnly(true);
    Send(f.Editor, QEvent::MouseButtonPress, {70, f.NodeY()});
    Send(f.Editor, QEvent::MouseButtonRelease, {70, f.NodeY()});
    EXPECT_EQ(f.Ramp.StopCount(), 2) << "no node added";
    EXPECT_EQ(f.Bar, 1);
    Send(f.Editor, QEvent::MouseButtonPress, {f.Editor.NodeX(0), f.NodeY()}, Qt::AltModifier);
    Send(f.Editor, QEvent::MouseMove, {f.Editor.NodeX(0) + 40, f.NodeY()});
    Send(f.Editor, QEvent::MouseButtonRelease, {f.Editor.NodeX(0) + 40, f.NodeY()});
    EXPECT_EQ(f.Ramp.StopCount(), 2) << "no duplicate";
    EXPECT_EQ(f.Ramp.SelectedIndex(), 0);
    EXPECT_EQ(f.Ramp.GetStop(0), 0.0f) << "no drag";
    EXPECT_EQ(f.Node, 1);
    // A press on the ramp itself.
    Send(f.Editor, QEvent::MouseButtonPress, {70, 5});
    Send(f.Editor, QEvent::MouseButtonRelease, {70, 5});
    EXPECT_EQ(f.Bar, 2);
}

} // namespace
} // namespace lw
