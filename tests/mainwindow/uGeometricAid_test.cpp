// The geometric drawing aid's ruler, projection, circles and the drawing table of the key states.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include <glm/geometric.hpp>

#include "uGeometricAid.h"

namespace lw {
namespace {

// Drives one drawing aid with pointer events and compares the ruler, projection and circles it
// computes with values worked out by hand. Pointer moves set the start and angle, a press freezes
// both, and Plan turns that state plus the held keys into line segments, circles and flags that
// can be checked without drawing. Pixels grow downwards while angles grow anticlockwise, so a
// ruler at angle a runs along (cos a, -sin a). The fixed 800 by 600 view puts the centre at (400,
// 300), which many of the expected numbers rest on.
constexpr float kPi = std::numbers::pi_v<float>;

class GeometricAidTest : public ::testing::Test {
protected:
    // The aid needs its sprite and view size before any pointer event, since the centre comes from
    // Resize. Enabled is set by hand because an aid that is off ignores the pointer.
    void SetUp() override {
        aid.Init(&sprite);
        aid.Resize(800, 600); // centre (400, 300)
        aid.Enabled = true;
    }
    // Declared before the aid so that it is destroyed after it: Init hands the aid a pointer to
    // this sprite.
    TGLHUDSprite sprite{"HUDTarget"};
    TGeometricAid aid;
};

// The first two arguments of PointerMove are Shift and Ctrl. The expected angle is that of the
// offset from the centre with y flipped: (500, 200) lies 100 right and 100 up, which gives 45
// degrees.
TEST_F(GeometricAidTest, CtrlShiftTurnsTheRulerThroughTheCentreAndThePointer) {
    struct Case {
        float x, y, angle;
    } cases[] = {
        {700, 300, 0.0f},          // right of the centre: level
        {400, 100, kPi / 2},       // above: upright (pixels grow downwards)
        {100, 300, kPi},           // left
        {500, 200, kPi / 4},       // up and to the right
    };
    for (const Case& c : cases) {
        aid.PointerMove(true, true, c.x, c.y);
        EXPECT_NEAR(aid.Angle(), c.angle, 1e-5f) << c.x << "," << c.y;
        EXPECT_EQ(aid.Start(), glm::vec3(400, 300, 0));
        // The ruler runs through the pointer: the pointer projects onto itself.
        EXPECT_NEAR(glm::length(glm::vec2(aid.Projected()) - glm::vec2(c.x, c.y)), 0.0f, 1e-3f);
    }
    // The last case left the ruler at 45 degrees, so it is levelled again before planning.
    aid.PointerMove(true, true, 700, 300);
    const TAidDrawing d = aid.Plan({0, 0}, {});
    // Segments is a flat list of end points, two to a segment, so one line has size 2.
    ASSERT_EQ(d.Line.Segments.size(), 2u);
    EXPECT_NEAR(d.Line.Segments[0].y, 300.0f, 1e-3f); // horizontal, across the whole view
    EXPECT_NEAR(d.Line.Segments[1].y, 300.0f, 1e-3f);
    // The end points may come in either order, hence the absolute value. 2000 is twice the view's
    // diagonal of 1000 pixels.
    EXPECT_NEAR(std::fabs(d.Line.Segments[0].x - d.Line.Segments[1].x), 2000.0f, 1e-2f);
}

TEST_F(GeometricAidTest, StartFollowsKeysUntilPressedThenStays) {
    aid.PointerMove(false, true, 10, 20); // Ctrl alone: the centre
    EXPECT_EQ(aid.Start(), glm::vec3(400, 300, 0));
    aid.PointerMove(false, false, 10, 20); // no key: the pointer
    EXPECT_EQ(aid.Start(), glm::vec3(10, 20, 0));
    aid.PointerDown(10, 20);
    // The press takes its distance from the centre as the radius: (10, 20) is 390 and 280 pixels
    // away, about 480.1.
    EXPECT_NEAR(aid.Radius(), std::hypot(390.0f, 280.0f), 1e-3f);
    // Unpressed, this move would put the start at the centre and turn the ruler to about 51
    // degrees.
    aid.PointerMove(true, true, 600, 50); // pressed: neither start nor angle move
    EXPECT_EQ(aid.Start(), glm::vec3(10, 20, 0));
    EXPECT_EQ(aid.Angle(), 0.0f);
    aid.PointerUp();
    aid.PointerMove(false, false, 30, 40);
    EXPECT_EQ(aid.Start(), glm::vec3(30, 40, 0));
}

// With the start at (100, 500), the point (300, 300) has the offset (200, -200), whose length
// along the ruler is about 273.2, so it lands near (336.6, 363.4). The last point is the start
// itself and must stay where it is.
TEST_F(GeometricAidTest, ProjectionLiesOnTheRuler) {
    aid.SetAngle(kPi / 6); // 30 degrees, rising to the right
    aid.PointerMove(false, false, 100, 500);
    for (glm::vec2 p : {glm::vec2(300, 300), glm::vec2(-50, 1000), glm::vec2(100, 500)}) {
        const glm::vec3 q = aid.ProjectPoint({p, 0});
        const glm::vec2 d = glm::vec2(q) - glm::vec2(100, 500);
        // On the line: the offset from the start is along (cos 30°, -sin 30°).
        EXPECT_NEAR(d.x * -std::sin(kPi / 6) - d.y * std::cos(kPi / 6), 0.0f, 1e-3f);
        // And the foot of the perpendicular.
        EXPECT_NEAR(glm::dot(p - glm::vec2(q), glm::vec2(std::cos(kPi / 6), -std::sin(kPi / 6))), 0.0f, 1e-3f);
    }
}

// Being off blocks only the pointer here: SetAngle and Rotate still work on the disabled aid.
TEST_F(GeometricAidTest, OffAidIgnoresPointerAndBadAnglesLevelTheRuler) {
    aid.Enabled = false;
    aid.PointerDown(5, 5);
    EXPECT_FALSE(aid.Pressed());
    aid.PointerMove(true, true, 400, 0);
    EXPECT_EQ(aid.Angle(), 0.0f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // A valid angle goes in first, so that the 0 afterwards shows the bad value reset the
        // ruler and was not merely ignored.
        aid.SetAngle(1.0f);
        aid.SetAngle(bad);
        EXPECT_EQ(aid.Angle(), 0.0f);
        EXPECT_EQ(aid.Direction(), glm::vec3(1, 0, 0));
    }
    aid.SetAngle(0.5f);
    aid.Rotate(0.25f);
    EXPECT_FLOAT_EQ(aid.Angle(), 0.75f);
}

// Pan outranks Shift: with both held the line keeps the faint, stippled look of pan alone.
// Otherwise Shift or the angle key raises the alpha to 0.4. The line turns solid for the angle
// key, for the radial guides, and for Shift once pressed. The stroke circle needs a press, and
// Shift or pan suppresses it.
TEST_F(GeometricAidTest, DrawingTableOfKeyStates) {
    struct Case {
        const char* name;
        TAidKeys keys;
        bool pressed;
        bool stippled;
        float alpha;
        bool radial, mouseCircle, strokeCircle, sprite;
    } cases[] = {
        {"hover", {}, false, true, 0.2f, false, true, false, true},
        {"pressed, no key", {}, true, true, 0.2f, false, true, true, true},
        {"shift", {false, true, false, false}, false, true, 0.4f, false, false, false, false},
        {"shift pressed (ruling)", {false, true, false, false}, true, false, 0.4f, false, false, false, false},
        {"angle key", {false, false, true, false}, false, false, 0.4f, false, false, false, true},
        {"angle key pressed", {false, false, true, false}, true, false, 0.4f, false, false, true, true},
        {"radial (ctrl+shift)", {false, true, false, true}, false, false, 0.4f, true, false, false, true},
        {"pan with shift", {true, true, false, false}, true, true, 0.2f, false, false, false, true},
        {"pan alone", {true, false, false, false}, false, true, 0.2f, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The aid is shared by the rows, so a press from the row before has to be released first.
        aid.PointerUp();
        if (c.pressed) aid.PointerDown(500, 300);
        const TAidDrawing d = aid.Plan({600, 300}, c.keys);
        EXPECT_EQ(d.Line.Stippled, c.stippled);
        EXPECT_FLOAT_EQ(d.Line.Alpha, c.alpha);
        EXPECT_EQ(d.Radial, c.radial);
        // Eight end points make four guide segments.
        EXPECT_EQ(d.Guides.Segments.size(), c.radial ? 8u : 0u);
        EXPECT_EQ(d.MouseCircle, c.mouseCircle);
        EXPECT_EQ(d.StrokeCircle, c.strokeCircle);
        EXPECT_EQ(d.SpriteVisible, c.sprite);
        // Circles stay at 0.2 even where the line is at 0.4, as in the row with the angle key
        // pressed.
        for (const TAidStroke& circle : d.Circles)
            EXPECT_FLOAT_EQ(circle.Alpha, 0.2f);
        // When both circles are present the mouse circle comes first and the stroke circle last.
        // The mouse circle is stippled, while the stroke circle follows the line's style.
        if (c.mouseCircle) {
            EXPECT_TRUE(d.Circles.front().Stippled);
        }
        if (c.strokeCircle) {
            EXPECT_EQ(d.Circles.back().Stippled, c.stippled);
        }
    }
}

TEST_F(GeometricAidTest, CirclePiecesRunAroundTheCentre) {
    const auto segs = TGeometricAid::CircleSegments({400, 300}, 100);
    // Stops the test here if the list is too short, because the first two points are indexed
    // below.
    ASSERT_GE(segs.size(), 32u);
    for (glm::vec2 p : segs)
        EXPECT_NEAR(glm::length(p - glm::vec2(400, 300)), 100.0f, 1e-3f);
    // Joined end to end, about one stipple period (32 pixels) each.
    for (size_t i = 1; i + 1 < segs.size(); i += 2)
        EXPECT_EQ(segs[i], segs[i + 1]);
    // A circle of radius 100 is about 628 pixels round, so pieces of at most 32 pixels mean at
    // least 20 of them.
    EXPECT_LE(glm::length(segs[1] - segs[0]), 32.0f);
    // A zero radius gives no pieces at all, rather than a heap of equal points.
    EXPECT_TRUE(TGeometricAid::CircleSegments({0, 0}, 0).empty());
}

} // namespace
} // namespace lw
