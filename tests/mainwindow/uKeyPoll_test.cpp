// The frame loop's key poll: the arrow keys pan along the screen (also in a rotated view) with a
// speed that ramps up while held and starts over when they are let go, or tilt the brush within
// its limits; the modifier keys reach the cursor manager; an interaction hides the brush, disables
// the icons and keeps the stylus in mouse mode only for its time.
#include <gtest/gtest.h>

#include <cmath>

#include "uClock.h"
#include "uCursorManager.h"
#include "uGLScene.h"
#include "uKeyPoll.h"
#include "uMainScene.h"
#include "uViewControl.h"

namespace lw {
namespace {

class KeyPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.Host.ViewerSize = [] { return TDim2D{800, 600}; };
        view.Host.PaintMapDim = [] { return TDim2D{512, 512}; };
        view.SetGLPaperDimension(512, 512);
        view.UpdateFitSceneScale();
        view.ResetView(0);
        poll.Host.HasFocus = [this] { return focus; };
        poll.Host.ArrowsTiltBrush = [this] { return tilt; };
        poll.Host.RotateBrush = [this](float dp, float dr) { view.AddBrushRigAngles(dp, dr, 0); };
        poll.Host.UpdateBrushPosture = [this] { ++postures; };
        poll.Host.SetFaderTempHide = [this](bool h) { faderHidden = h; };
        poll.Host.SetIconsTempDisabled = [this](bool d) { iconsDisabled = d; };
        poll.Host.StylusMouseMode = [this] { return stylusMouse; };
        poll.Host.SetStylusMouseMode = [this](bool m) { stylusMouse = m; };
    }
    // Where the paper point now at the viewer's centre shows after the poll.
    glm::vec2 CentreMovesTo(const TKeyPollKeys& k, float dt) {
        const glm::vec2 p = view.ScenePos(400, 300);
        poll.Poll(k, view.SceneScale(), dt);
        return view.ScreenPos(p.x, p.y);
    }

    TManualClock clock;
    TScopedClock scopedClock{clock};
    TMainScene scene;
    TViewControl view{scene};
    TCursorManager cursors;
    TKeyPoll poll{view, cursors};
    bool focus = true, tilt = false, faderHidden = false, iconsDisabled = false, stylusMouse = false;
    int postures = 0;
};

TEST_F(KeyPollTest, ArrowKeysPanAlongTheScreenWithASpeedThatRampsUpAndStartsOver) {
    TKeyPollKeys left;
    left.Left = true;
    // A held Left key shows what is left of the view: the content moves right, never up or down.
    const float pxPerUnit = kViewPixelsPerUnit * view.SceneScale();
    glm::vec2 p = CentreMovesTo(left, 0.5f);
    EXPECT_NEAR(p.x - 400, 0.3f * 0.5f * kViewPixelsPerUnit, 0.05f) << "step = speed / scale x dt";
    EXPECT_NEAR(p.y, 300, 0.01f);
    EXPECT_TRUE(poll.ArrowMoved);
    EXPECT_NEAR(poll.ArrowSpeed, 0.3f + 4.7f * 0.5f, 1e-5f);
    p = CentreMovesTo(left, 0.5f);
    EXPECT_GT(p.x - 400, 0.3f * 0.5f * kViewPixelsPerUnit * 2) << "faster while held";
    (void)pxPerUnit;
    poll.Poll({}, view.SceneScale(), 0.5f);
    EXPECT_FLOAT_EQ(poll.ArrowSpeed, 0.3f);
    EXPECT_FALSE(poll.ArrowMoved);

    // In a view turned by 90 degrees, Up still moves the content down the screen.
    view.SetViewAngleDelta(90.0f, 0.0f, false, true);
    TKeyPollKeys up;
    up.Up = true;
    p = CentreMovesTo(up, 0.1f);
    EXPECT_NEAR(p.x, 400, 0.01f);
    EXPECT_GT(p.y, 300.1f);

    // Without the focus the arrows do nothing.
    focus = false;
    p = CentreMovesTo(up, 0.1f);
    EXPECT_NEAR(p.y, 300, 0.01f);
}

TEST_F(KeyPollTest, InTiltModeUpRaisesThePitchFasterAndFasterButNeverBeyondNinety) {
    tilt = true;
    poll.ArrowSpeed = 0.1f;
    TKeyPollKeys up;
    up.Up = true;
    float last = scene.DCBrushPitch->PitchAngle(), lastStep = 0.0f;
    for (int i = 0; i < 5; ++i) {
        poll.Poll(up, 1.0f, 0.01f);
        const float step = scene.DCBrushPitch->PitchAngle() - last;
        EXPECT_GT(step, lastStep);
        lastStep = step;
        last = scene.DCBrushPitch->PitchAngle();
    }
    for (int i = 0; i < 200; ++i)
        poll.Poll(up, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(scene.DCBrushPitch->PitchAngle(), 90.0f);
    EXPECT_EQ(postures, 205);
    poll.Poll({}, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(poll.ArrowSpeed, 0.1f);
    EXPECT_EQ(postures, 205);
}

TEST_F(KeyPollTest, AnInteractionHidesTheBrushAndHoldsTheStylusInMouseModeForItsTime) {
    TKeyPollKeys space;
    space.Space = true;
    poll.Poll(space, 1.0f, 0.01f);
    EXPECT_TRUE(cursors.PanKeyPressed);
    EXPECT_TRUE(faderHidden);
    EXPECT_TRUE(iconsDisabled);
    EXPECT_TRUE(stylusMouse);
    EXPECT_TRUE(poll.StylusForcedToMouseMode);
    space.Ctrl = true;
    poll.Poll(space, 1.0f, 0.01f);
    EXPECT_TRUE(cursors.ZoomState());
    poll.Poll({}, 1.0f, 0.01f);
    EXPECT_FALSE(faderHidden);
    EXPECT_FALSE(iconsDisabled);
    EXPECT_FALSE(stylusMouse) << "the switch is undone";
    // A stylus already in mouse mode is left there.
    stylusMouse = true;
    poll.Poll(space, 1.0f, 0.01f);
    poll.Poll({}, 1.0f, 0.01f);
    EXPECT_TRUE(stylusMouse);
    TKeyPollKeys shift;
    shift.Shift = true;
    poll.Poll(shift, 1.0f, 0.01f);
    EXPECT_TRUE(poll.FShiftDown);
}

} // namespace
} // namespace lw
