// The scene cursor's pressed states, its update through the viewer's ray, and the touch modifier.
#include <gtest/gtest.h>

#include "uGLScene.h"
#include "uGLViewerRay.h"
#include "uSCursor.h"

using namespace lw;

TEST(SCursor, PressedDownFiresOnlyAfterARealRelease) {
    TSCursor c;
    int fired = 0;
    c.SetOnPressedDown([&](void* sender) {
        EXPECT_EQ(sender, nullptr);
        ++fired;
    });
    c.SetIsDown(true);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(c.JustPressed());
    c.SetIsDown(false);
    c.SetIsDown(true); // the earlier pressed state went into FWasDown: no event
    EXPECT_EQ(fired, 1);
    c.ResetDownStates();
    EXPECT_FALSE(c.FIsDown);

    TSCursor d; // true twice without a release fires both times
    d.SetOnPressedDown([&](void*) { ++fired; });
    d.SetIsDown(true);
    d.SetIsDown(true);
    EXPECT_EQ(fired, 3);
}

TEST(SCursor, TouchCountsAsPressWhileDown) {
    TSCursor c;
    c.Init(nullptr, nullptr, nullptr, nullptr);
    c.SetTouchDown(true);
    for (int i = 0; i < 3; ++i) {
        c.Update(i, i);
        EXPECT_TRUE(c.JustPressed());
    }
    c.FTouchAsPress = false;
    EXPECT_FALSE(c.JustPressed());
}

TEST(SCursor, PressureEventOnlyOnChange) {
    TSCursor c;
    int n = 0;
    c.FOnPressureChange = [&](void*) { ++n; };
    c.SetPressure(0.5f);
    c.SetPressure(0.5f);
    c.SetPressure(0.0f);
    EXPECT_EQ(n, 2);
}

TEST(SCursor, UpdateFindsThePointOnTheGroundUnderThePixel) {
    TGLCamera cam;
    SetTopDownCamera(cam);
    TGLFixedViewer viewer(&cam, 200, 100); // 10 x 5 scene units
    TGLPlane ground("table", 20.0f, 20.0f);
    LayPlaneOnPaper(ground, 0.0f);
    TSCursor c;
    c.Init(&viewer, &ground, nullptr, nullptr);
    EXPECT_TRUE(c.Update(150, 25)); // y down from the top: a quarter of the height
    EXPECT_NEAR(c.FIn3DSpace.x, 2.5f, 1e-4f);
    EXPECT_NEAR(c.FIn3DSpace.z, -1.25f, 1e-4f);
    EXPECT_EQ(c.FDelta.X, 150);
    EXPECT_FLOAT_EQ(c.MovingSpeed, std::sqrt(150.0f * 150.0f + 25.0f * 25.0f));
    cam.Position.x = 1.0f; // the view pans under a still pointer
    EXPECT_FALSE(c.Update(150, 25));
    EXPECT_NEAR(c.FIn3DSpace.x, 3.5f, 1e-4f); // recomputed from the same pixel
    EXPECT_TRUE(c.TooSmallMovement());
    EXPECT_NEAR(c.GetPosXZ().y, -1.25f, 1e-4f);
    TGLDummyCube near("near");
    near.Position = {3.6f, 0.0f, -1.25f};
    EXPECT_TRUE(c.NearObject(near, 0.2f));
    EXPECT_FALSE(c.NearObject(near, 0.05f));
}

TEST(TouchModifier, ReactsWithinHalfItsWidthInBothDirections) {
    TGLHUDSprite sprite("mod", 64, 64);
    sprite.Position = {100.0f, 100.0f, 0.0f};
    TTouchModifier m;
    m.Init(&sprite);
    struct Case {
        int x, y;
        bool pressed;
    } cases[] = {
        {131, 131, true},  // a corner of the square, outside the circle
        {131, 68, false},  // 32 above: not below half the width
        {132, 100, false}, // 32 to the right
        {100, 69, true},   {69, 69, true},
    };
    for (auto& k : cases) {
        m.OnTouchDown(k.x, k.y);
        EXPECT_EQ(m.IsPressed(), k.pressed) << k.x << "," << k.y;
        m.OnTouchUp(k.x, k.y);
        EXPECT_FALSE(m.IsPressed());
    }
    m.OnTouchDown(110, 90);
    m.OnTouchMove(300, 200);
    EXPECT_EQ(sprite.Position.x, 300.0f);
    EXPECT_EQ(m.FStartX, 110);
    m.SetDPIScale(1.5f);
    EXPECT_EQ(sprite.Width, 96.0f);
    m.SetEnabled(false);
    EXPECT_FALSE(sprite.Visible);
}
