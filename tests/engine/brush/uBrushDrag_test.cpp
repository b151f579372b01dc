// A pressed drag stays on the paper: with the brush panel's start values every frame from the first
// touching one to the lift keeps touching, whatever the speed, direction, tilt and depth; a deep press
// whose tips curl up off the paper still touches with the tufts' bellies.
#include <gtest/gtest.h>

#include <string>

#include "BrushTestHead.h"

namespace lw {
namespace {

using test::HeadFixture;

// Press in over 5 frames to `depth`, then drag 40 frames at `speed` scene units per frame along
// (dx, dz); one character per frame, '1' while the head touches.
std::string Drag(HeadFixture& f, float speed, float dx, float dz, float pitch, float depth) {
    std::string s;
    for (int k = 0; k <= 45; ++k) {
        const float d = k < 5 ? depth / 5 * float(k + 1) : depth;
        const float t = speed * float(std::max(k - 5, 0));
        f.Pose(dx * t, dz * t, d, pitch, 0);
        s += f.Head->IsTouching() ? '1' : '0';
    }
    return s;
}

TEST(BrushDrag, PressedDragKeepsEveryFrameTouching) {
    struct Case {
        float Speed, Dx, Dz, Pitch, Depth;
    };
    // Slow to fast (texels per frame on a 512-texel paper of 10 units: 1, 5, 10), along the tilt,
    // against it, across it and diagonally, nearly upright and strongly tilted, light and deep.
    const Case cases[] = {
        {0.02f, 1, 0, 25, 0.2f},     {0.1f, 1, 0, 25, 0.2f},      {0.2f, 1, 0, 25, 0.2f},
        {0.05f, 0, -1, 25, 0.2f},    {0.05f, 0, 1, 45, 0.2f},     {0.1f, 0.7f, 0.7f, 45, 0.2f},
        {0.05f, 1, 0, 10, 0.1f},     {0.1f, 0, -1, 45, 0.1f},     {0.02f, 1, 0, 45, 0.35f},
        {0.05f, 0, -1, 25, 0.35f},   {0.1f, 0.7f, 0.7f, 10, 0.35f}, {0.2f, 0, -1, 45, 0.35f},
    };
    for (const Case& c : cases) {
        HeadFixture f(5);
        const std::string s = Drag(f, c.Speed, c.Dx, c.Dz, c.Pitch, c.Depth);
        const size_t first = s.find('1');
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(s.find('0', first), std::string::npos)
            << "speed " << c.Speed << " dir (" << c.Dx << ", " << c.Dz << ") pitch " << c.Pitch << " depth "
            << c.Depth << ": " << s;
        EXPECT_FALSE(f.Head->IsFirstFrameOfStroke());
    }
}

TEST(BrushDrag, DeepPressTouchesWithTheBellyWhenTheTipsCurlUp) {
    // The press that lifts the tips off the paper at its deepest frame.
    HeadFixture f(5);
    bool curled = false;
    for (int k = 0; k < 10 && !curled; ++k) {
        f.Pose(0.05f * float(k), 0, std::min(0.07f * float(k + 1), 0.35f), 25, 0);
        bool tips = false;
        for (int i = 0; i < 5; ++i)
            tips = tips || (*f.Head->Tufts)[i].Surface->TouchRecord.Touching;
        curled = !tips;
        if (curled) {
            EXPECT_LT(f.Head->LowestHeight(), 0.0f);
            EXPECT_TRUE(f.Head->IsTouching()) << k;
            EXPECT_FALSE(f.Head->TouchRecord.Touching);
        }
    }
    EXPECT_TRUE(curled) << "no frame with every tip off the paper: the case no longer tests the belly";
    // Lifted clear of the paper, it no longer touches.
    f.Pose(0.5f, 0, -0.3f, 25, 0);
    EXPECT_FALSE(f.Head->IsTouching());
}

} // namespace
} // namespace lw
