// The canvas view's math: zoom limits and resets, pan, zoom and rotation about a point, the paper's
// size in the scene, drag gestures and the screen/scene conversions, on the real scene nodes and the
// user camera's projection (no GL calls are made).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "uMainScene.h"
#include "uSimMisc.h"
#include "uViewControl.h"

namespace lw {
namespace {

// Drives the view control against a real scene and camera, with lambdas in place of the host. Size
// callbacks read the fixture's fields, while the other callbacks record what the view sends out,
// so a test can check both the camera state and the notifications. Most tests change the view and
// then map points between screen and scene to see where the paper ended up. Each test starts from
// the fitted, unrotated view of a square paper.
class ViewControlTest : public ::testing::Test {
protected:
    // The order matters: the callbacks come first, then the paper size, then the fit derived from
    // that size, and last the reset, which applies the fit as the scale.
    void SetUp() override {
        view.Host.ViewerSize = [this] { return viewer; };
        view.Host.PaintMapDim = [this] { return paint; };
        // Four mask texels per paint texel on each axis, so the 512 paper has a 2048 mask. Pixel
        // scales are counted in these finer texels.
        view.Host.DryMaskDim = [this] { return TDim2D{paint.Width * 4, paint.Height * 4}; };
        view.Host.SetRotating = [this] { ++rotatingFlags; };
        view.Host.BrushViewRotateAngle = [this](float rad) { brushAngle = rad; };
        view.Host.FlowGravityViewAngle = [this](float deg) { gravityAngle = deg; };
        view.Host.TranslatePaper = [this](glm::vec2 d, float, float) { translations.push_back(d); };
        view.SetGLPaperDimension(paint);
        view.UpdateFitSceneScale();
        view.SetDefaultZoomLimit(false);
        view.ResetView(0);
    }
    // The paper point (x, z) under a viewer pixel.
    glm::vec2 Under(glm::vec2 p) const { return view.ScenePos(int(p.x), int(p.y)); }

    // Read through the callbacks at each call, so a test can assign a new size midway.
    TDim2D viewer{800, 600};
    TDim2D paint{512, 512};
    // Must stay declared before the view, which is constructed with a reference to it.
    TMainScene scene;
    TViewControl view{scene};
    int rotatingFlags = 0;
    float brushAngle = 0;   // what the brush head was given, in radians
    float gravityAngle = 0; // what the flow gravity was given, in degrees
    std::vector<glm::vec2> translations;
};

TEST_F(ViewControlTest, ZoomIsClampedBetweenHalfTheCappedFitAndFortyPixelsPerTexel) {
    // The zoom-out bound is min(fit, 1.75) / 2.
    struct Case {
        float fit, outBound;
    };
    // A fit of 3 is capped at 1.75 and so gives the same bound, 0.875, as a fit of exactly 1.75.
    for (const Case c : {Case{1.0f, 0.5f}, Case{1.75f, 0.875f}, Case{3.0f, 0.875f}}) {
        view.FFitSceneScale = c.fit;
        view.SetSceneScale(0.01f);
        EXPECT_FLOAT_EQ(view.SceneScale(), c.outBound) << c.fit;
        EXPECT_FALSE(view.ExceedingZoomInLimit());
        // Writing to the camera directly bypasses the clamp in SetSceneScale. The check reports
        // true here just below the lower bound, the one that limits zooming out.
        scene.GLCameraUser->SceneScale = c.outBound * 0.99f;
        EXPECT_TRUE(view.ExceedingZoomInLimit()) << c.fit;
    }
    view.SetSceneScale(1e6f);
    EXPECT_NEAR(view.PixelScale(), 40.0f, 1e-3f);
    // With true, the bound of 40 pixels per texel gives way to a plain scale limit of 10000.
    view.SetDefaultZoomLimit(true);
    view.SetSceneScale(1e6f);
    EXPECT_FLOAT_EQ(view.SceneScale(), 10000.0f);
}

TEST_F(ViewControlTest, PixelScaleOneIsOneViewerPixelPerDryMaskTexel) {
    view.SetPixelScale(1.0f);
    const float texel = 10.0f / 2048.0f; // scene units of one dry-mask texel
    // The paper's 10 units span 2048 texels, so pixel scale 1 means 204.8 pixels per unit, and 100
    // texels (about 0.488 units) must cover 100 pixels.
    const glm::vec2 a = view.ScreenPos(0.0f, 0.0f), b = view.ScreenPos(texel * 100, 0.0f);
    EXPECT_NEAR(b.x - a.x, 100.0f, 0.01f);
}

TEST_F(ViewControlTest, ZoomInThenOutReturnsTheScale) {
    view.SetSceneScale(2.345f);
    view.ZoomIn();
    EXPECT_FLOAT_EQ(view.SceneScale(), 2.345f * 1.1f);
    // Zooming out has to divide by 1.1. Multiplying by 0.9 would leave 0.99 of the scale, far
    // outside the tolerance.
    view.ZoomOut();
    EXPECT_NEAR(view.SceneScale(), 2.345f, 2.345f * 1e-6f);
}

// InZoomToAll holds the cycle's position: 0 is the fit, 1 and 2 are those pixel scales, and -1 is
// a free zoom. From -1 the cycle restarts at the fit instead of continuing where it was left, and
// it also recentres the focus.
TEST_F(ViewControlTest, ResetCycleAndFreeZoom) {
    EXPECT_EQ(view.InZoomToAll, 0);
    EXPECT_FLOAT_EQ(view.SceneScale(), view.FFitSceneScale);
    view.ResetViewCycle();
    EXPECT_EQ(view.InZoomToAll, 1);
    EXPECT_NEAR(view.PixelScale(), 1.0f, 1e-5f);
    view.ResetViewCycle();
    EXPECT_EQ(view.InZoomToAll, 2);
    EXPECT_NEAR(view.PixelScale(), 2.0f, 1e-5f);
    view.ResetViewCycle();
    EXPECT_EQ(view.InZoomToAll, 0);
    view.ResetViewCycle();
    view.ZoomIn(); // a free zoom
    EXPECT_EQ(view.InZoomToAll, -1);
    view.PanViewByScreenDelta(30, 40);
    view.ResetViewCycle();
    EXPECT_EQ(view.InZoomToAll, 0);
    EXPECT_EQ(scene.DCCameraFocus->Position, glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(view.SceneScale(), view.FFitSceneScale);
}

TEST_F(ViewControlTest, PanByScreenDeltaMovesThePaperWithTheDelta) {
    const glm::vec2 before = view.ScreenPos(1.0f, 1.0f);
    view.PanViewByScreenDelta(25, -10);
    const glm::vec2 after = view.ScreenPos(1.0f, 1.0f);
    EXPECT_NEAR(after.x - before.x, 25.0f, 0.01f);
    EXPECT_NEAR(after.y - before.y, -10.0f, 0.01f);
}

TEST_F(ViewControlTest, ZoomAndRotationAboutAPointKeepThePaperPointUnderIt) {
    const glm::vec2 p(620, 170);
    for (float angle : {0.0f, 30.0f, -75.0f}) {
        // Starts each angle afresh, so neither rotation nor zoom carries over from the previous
        // pass.
        view.ResetView(0);
        view.SetViewAngleDelta(angle, 0.0f, false, true);
        // The stored angle has the opposite sign to the delta passed in.
        EXPECT_NEAR(view.ViewRotateAngle(), -angle, 1e-3f);
        const glm::vec2 paperPoint = Under(p);
        view.ZoomAboutScreenPoint(1.7f, p);
        EXPECT_NEAR(glm::distance(view.ScreenPos(paperPoint.x, paperPoint.y), p), 0.0f, 0.05f) << angle;
        // Reuses the paper point taken before the zoom, so any drift from the two operations
        // together would show.
        view.SetViewAngleDelta(40.0f, 0.0f, p.x, p.y, false);
        EXPECT_NEAR(glm::distance(view.ScreenPos(paperPoint.x, paperPoint.y), p), 0.0f, 0.05f) << angle;
    }
}

TEST_F(ViewControlTest, PureTiltShowsNoRotationFeedbackAndFollowersGetTheAngle) {
    view.SetViewAngleDelta(0.0f, 5.0f, 400, 300, false);
    EXPECT_EQ(rotatingFlags, 0);
    view.SetViewAngleDelta(0.0f, -5.0f, 400, 300, false);
    view.SetViewAngleDelta(20.0f, 0.0f, 400, 300, false);
    EXPECT_EQ(rotatingFlags, 1);
    EXPECT_NEAR(gravityAngle, -20.0f, 1e-4f);
    // The same angle reaches the brush in radians, about -0.349, and the gravity in degrees.
    EXPECT_NEAR(brushAngle, -20.0f * 3.14159265f / 180, 1e-5f);
    // Without input rotation the angle stays, the followers still get it.
    view.RotateInputWithView = false;
    view.SetViewAngleDelta(15.0f, 0.0f, false, false);
    EXPECT_NEAR(view.ViewRotateAngle(), -20.0f, 1e-4f);
    EXPECT_NEAR(gravityAngle, -20.0f, 1e-4f);
    view.RotateInputWithView = true;
    view.ResetView(0);
}

TEST_F(ViewControlTest, ASnappedAngleNearZeroPutsTheCameraBackOverTheFocus) {
    view.SetViewAngleDelta(0.0f, 30.0f, false, false); // tilted: the camera left the vertical
    view.SetViewAngleDelta(12.0f, 0.0f, false, false);
    view.SetViewAngleDelta(0.0f, -30.0f, false, false);
    // The angle stands at -12, so this delta leaves 0.0005 degrees. The last argument turns on
    // snapping, which makes it exactly 0; hence the exact comparisons of angle and camera position
    // below.
    view.SetViewAngleDelta(-12.0005f, 0.0f, false, true);
    EXPECT_EQ(view.ViewRotateAngle(), 0.0f);
    EXPECT_EQ(scene.GLCameraUser->Position, glm::vec3(0.0f, 100.0f, 0.0f));
    // Not near zero: the angle is kept.
    view.SetViewAngleDelta(0.5f, 0.0f, false, true);
    EXPECT_NEAR(view.ViewRotateAngle(), -0.5f, 1e-5f);
}

TEST_F(ViewControlTest, PaperDimensionSizesPaperTableAndWalls) {
    // Keeps the size reported by the callbacks in step with the one passed to the view.
    paint = {2000, 1000};
    view.SetGLPaperDimension(2000, 1000);
    EXPECT_FLOAT_EQ(view.GLPaperSize().x, 20.0f);
    EXPECT_FLOAT_EQ(view.GLPaperSize().y, 10.0f);
    // The shorter paper side is 10 units here, giving 20 x 10, and the table extends 50 units
    // beyond the paper in each dimension.
    EXPECT_FLOAT_EQ(scene.GLTable->Width, 70.0f);
    EXPECT_FLOAT_EQ(scene.GLTable->Height, 60.0f);
    const TBCWalls& w = view.BCPaintMapWalls;
    EXPECT_FLOAT_EQ(w[0].Position.z, -5.0f);
    EXPECT_FLOAT_EQ(w[3].Position.z, 5.0f);
    // Walls are two paint texels thick and centred on the paper's edges: 10 x 2 / 1000 = 0.02
    // units. Walls 0 and 3 lie on the z edges, 1 and 2 on the x edges.
    EXPECT_FLOAT_EQ(w[0].Depth, 10.0f * 2 / 1000);
    EXPECT_FLOAT_EQ(w[1].Position.x, 10.0f);
    EXPECT_FLOAT_EQ(w[2].Position.x, -10.0f);
    EXPECT_FLOAT_EQ(w[1].Width, 20.0f * 2 / 2000);
    EXPECT_FLOAT_EQ(w[1].Depth, 10.0f);
    // The fit for a wide paper: its width fills 0.021 x 45.35 of the viewer's width.
    view.UpdateFitSceneScale();
    // This gives 0.84. At 45.35 pixels per unit and scale 1, the 20 units then take about 762 of
    // the 800 pixels.
    EXPECT_FLOAT_EQ(view.FFitSceneScale, 0.021f * 800 / 20);
}

TEST_F(ViewControlTest, GridAlphaFollowsTheScale) {
    struct Case {
        float scale, alpha;
        bool visible;
    };
    // Alpha is 0.05 times the scale, capped at 0.4 from scale 8 upwards. It is updated even while
    // the grid is hidden.
    for (const Case c : {Case{1.0f, 0.05f, false}, Case{2.0f, 0.1f, false}, Case{3.0f, 0.15f, true},
                         Case{8.0f, 0.4f, true}, Case{20.0f, 0.4f, true}}) {
        view.UpdatePaperGridVisibility(c.scale);
        EXPECT_FLOAT_EQ(view.PaperGridAlpha, c.alpha) << c.scale;
        EXPECT_EQ(view.PaperGridVisible, c.visible) << c.scale;
    }
}

TEST_F(ViewControlTest, ZoomDragOfTwoHundredPixelsDoublesTheScale) {
    view.FStartPt = {300, 300};
    view.FStartSceneScale = 1.5f;
    // The scale is the start scale times (1 + dx / 200), here 1.5 x 2. Both start fields must be
    // set before the drag.
    view.DoZoomDrag(500, 300);
    EXPECT_FLOAT_EQ(view.SceneScale(), 3.0f);
    // Measured from the start point again, not from the previous call: 1.5 x (1 - 200 / 200) = 0,
    // which is then clamped.
    view.DoZoomDrag(100, 300); // scale 0: the zoom-out bound
    EXPECT_FLOAT_EQ(view.SceneScale(), view.ZoomOutLimit());
}

TEST_F(ViewControlTest, PanningKeepsThePaperPointUnderThePointer) {
    for (float angle : {0.0f, 33.0f}) {
        view.ResetView(0);
        view.SetViewAngleDelta(angle, 0.0f, false, true);
        view.SetSceneScale(2.2f);
        glm::ivec2 last(350, 260);
        const glm::vec2 grabbed = Under(last);
        for (glm::ivec2 p : {glm::ivec2(380, 250), glm::ivec2(420, 300), glm::ivec2(200, 90)}) {
            // Each call pans by the step between its two points, so the caller must advance the
            // last point or earlier movement would be applied again.
            view.DoPanning(last, p);
            last = p;
        }
        EXPECT_NEAR(glm::distance(view.ScreenPos(grabbed.x, grabbed.y), glm::vec2(last)), 0.0f, 0.05f)
            << angle;
        EXPECT_EQ(view.InZoomToAll, -1);
    }
}

TEST_F(ViewControlTest, LayerPanIsMeasuredFromTheStartPoint) {
    view.FStartPt = {400, 300};
    view.DoPanLayer(430, 300, false);
    view.DoPanLayer(460, 340, false);
    ASSERT_EQ(translations.size(), 2u);
    const glm::vec2 total = view.ScreenDeltaToSceneDelta({400, 300}, {460, 340});
    // The second translation covers the whole (60, 40) pixels from the start, not the (30, 40)
    // since the previous call.
    EXPECT_NEAR(glm::distance(translations[1], total), 0.0f, 1e-5f);
    EXPECT_GT(glm::length(translations[1]), glm::length(translations[0]) * 1.5f);
}

TEST_F(ViewControlTest, DragRotationTurnsThePaperWithThePointerAndIsNotWrapped) {
    // Right of the centre to below it: the paper point under the start follows to the end.
    const glm::vec2 paperPoint = Under({500, 300});
    // A quarter turn about the viewer's centre (400, 300) at a radius of 100 pixels.
    view.DoRotateView(500, 300, 400, 400);
    EXPECT_NEAR(glm::distance(view.ScreenPos(paperPoint.x, paperPoint.y), glm::vec2(400, 400)), 0.0f, 0.5f);
    // Across the line behind the anchor (above it, as atan2 takes x then y): almost 2 pi at once.
    int acc = 0;
    // The angles are atan2(-1, -100), about -(pi - 0.01), and atan2(1, -100), about pi - 0.01.
    // Their difference is returned as it is, not reduced to the short way round of 0.02.
    const float d = DeriveRotateAngleDelta(-1, -100, 1, -100, {0, 0}, acc);
    EXPECT_NEAR(std::fabs(d), 2 * 3.14159265f - 0.02f, 1e-3f);
    EXPECT_EQ(acc, 2);
}

TEST_F(ViewControlTest, ArtworkWithinWindow) {
    EXPECT_TRUE(view.ArtworkWithinWindow(20));
    // At scale 4 the paper is about 1814 pixels wide, more than the window in both directions.
    view.SetSceneScale(4.0f);
    EXPECT_TRUE(view.ArtworkWithinWindow(20)); // the window inside the paper
    view.ResetView(0);
    view.PanViewByScreenDelta(-2000, 0); // the paper far left of the window
    EXPECT_FALSE(view.ArtworkWithinWindow(20));
    // Rotated 45 degrees, the window off a corner of the paper: neither box holds the other.
    view.ResetView(0);
    view.SetViewAngleDelta(45.0f, 0.0f, false, true);
    const glm::vec2 corner = view.ScreenPos(5.0f, 5.0f);
    // Moves that corner to (-10, 290), just outside the left edge at about mid-height.
    view.PanViewByScreenDelta(-(corner.x + 10), -(corner.y + 10) + 300);
    EXPECT_FALSE(view.ArtworkWithinWindow(0));
}

TEST_F(ViewControlTest, ScreenConversions) {
    EXPECT_NEAR(view.ScreenLengthToSceneLength(100.0f), 100.0f / (45.35f * view.SceneScale()), 1e-4f);
    // A cursor this far off yields the fixed point (-10, 0, 0) rather than an extrapolated
    // position.
    const glm::vec3 miss = view.GetScenePosFromCursorPos(-100000, 0);
    EXPECT_EQ(miss, glm::vec3(-10.0f, 0.0f, 0.0f));
    const glm::vec3 centre = view.GetScenePosFromCursorPos(400, 300);
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
    const glm::vec2 s = view.ScreenPos(centre);
    EXPECT_NEAR(s.x, 400.0f, 0.01f);
    EXPECT_NEAR(s.y, 300.0f, 0.01f);
}

TEST_F(ViewControlTest, BrushRigAnglesClampPitchAndRollOnly) {
    view.AddBrushRigAngles(70, -50, 200);
    // The second call brings the sums to 140, -100 and 400. Pitch and roll stop at 90 and -90,
    // while the turn is neither clamped nor wrapped to 40.
    view.AddBrushRigAngles(70, -50, 200);
    EXPECT_FLOAT_EQ(scene.DCBrushPitch->PitchAngle(), 90.0f);
    EXPECT_FLOAT_EQ(scene.DCBrushRoll->RollAngle(), -90.0f);
    EXPECT_FLOAT_EQ(scene.DCBrushTurnAndBase->TurnAngle(), 400.0f);
}

} // namespace
} // namespace lw
