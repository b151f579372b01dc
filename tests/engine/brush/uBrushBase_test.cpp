// Frames, motion vector and the scene/texel rectangles of the brush model.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "uBrushBase.h"

namespace lw {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectVec(const TVector3f& a, const TVector3f& b, float tol = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

T3DFrame Vertical() {
    return T3DFrame{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
}

TEST(T3DFrame, DeriveNextFrame) {
    const T3DFrame f = Vertical();
    EXPECT_EQ(f.DeriveNextFrame(0, 0), f);

    // A pure bend keeps e2 and rotates e0 and e1 in their plane.
    const float b = 0.3f;
    const T3DFrame g = f.DeriveNextFrame(0, b);
    ExpectVec(g.e2, f.e2);
    ExpectVec(g.e0, std::cos(b) * f.e0 - std::sin(b) * f.e1);
    ExpectVec(g.e1, std::sin(b) * f.e0 + std::cos(b) * f.e1);

    // A quarter turn about e1: e0 -> -e2 ... e2 -> e0 (new e0 = r02 e2, new e2 = -e0).
    const T3DFrame t = f.DeriveNextFrame(kPi / 2, 0);
    ExpectVec(t.e1, f.e1);
    ExpectVec(t.e0, f.e2);
    ExpectVec(t.e2, -f.e0);

    // Turn then bend stays orthonormal.
    const T3DFrame m = f.DeriveNextFrame(0.7f, -1.1f);
    EXPECT_NEAR(glm::dot(m.e0, m.e1), 0, 1e-6);
    EXPECT_NEAR(glm::dot(m.e1, m.e2), 0, 1e-6);
    EXPECT_NEAR(glm::dot(m.e0, m.e0), 1, 1e-6);
    ExpectVec(glm::cross(m.e0, m.e1), -m.e2, 1e-5f); // same handedness as the vertical frame
}

TEST(BrushBase, FastArcTan2Headings) {
    // Within the approximation's 0.07 rad of the true angle, all four quadrants.
    for (float a = -3.1f; a < 3.14f; a += 0.1f)
        EXPECT_NEAR(FastArcTan2(std::sin(a), std::cos(a)), a, 0.075f) << a;
    // Heading convention: FastArcTan2(z, -x).
    EXPECT_NEAR(HeadingOf(TVector3f(-1, 0, 0), 5), 0, 1e-6);
    EXPECT_NEAR(HeadingOf(TVector3f(0, 0, 1), 5), kPi / 2, 1e-6);
    EXPECT_EQ(HeadingOf(TVector3f(NAN, 0, 0), 5), 5.0f);
    EXPECT_FLOAT_EQ(HorizontalLength(TVector3f(3, 100, 4)), 5);
}

TEST(TMotionVector3f, SmoothingStages) {
    TMotionVector3f m;
    m.SetSmoothingFactor(0, 0.999f); // follows exactly
    m.SetSmoothingFactor(1, 0.5f);
    m.Update(TVector3f(2, 1, 0));
    ExpectVec(m.FSmoothed[0].Vector, TVector3f(2, 1, 0));
    ExpectVec(m.FSmoothed[1].Vector, TVector3f(1, 0.5f, 0));
    EXPECT_TRUE(m.IsUpward());
    EXPECT_FLOAT_EQ(m.SmoothedY(), 1);
    EXPECT_NEAR(m.FAngle, kPi, 0.001f); // heading of +x is FastArcTan2(0, -2)
    m.Update(TVector3f(2, 1, 0));
    ExpectVec(m.FSmoothed[1].Vector, TVector3f(1.5f, 0.75f, 0));
    EXPECT_FLOAT_EQ(m.SmoothedHorizontalLength(1), 1.5f);

    TMotionVector3f frozen; // factors 0: never moves
    frozen.Update(TVector3f(1, 1, 1));
    ExpectVec(frozen.FSmoothed[0].Vector, TVector3f(0, 0, 0));
    EXPECT_FALSE(frozen.IsUpward());

    m.Update(TVector3f(0, 5, 1e-30f));
    EXPECT_FALSE(m.ZeroHorizontalMovement());
    m.ClearMotionVector();
    EXPECT_TRUE(m.ZeroHorizontalMovement());
    EXPECT_NEAR(m.FAngle, m.FAngle, 0); // stays finite
}

TEST(TSceneSpaceRect, BoundsAndUnion) {
    TSceneSpaceRect r;
    r.PrepareForUpdate();
    EXPECT_TRUE(r.IsEmpty());
    TSceneSpaceRect o{2, -1, 1, -2};
    TSceneSpaceRect u = o;
    u.Union(r); // empty: unchanged
    EXPECT_EQ(u.Top, 2);
    EXPECT_EQ(u.Left, -1);

    r.UpdateBounds(0.5f, 0.25f);
    EXPECT_TRUE(r.IsEmpty()); // a single point
    r.UpdateBounds(TVector2f(1.5f, -0.75f));
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_FLOAT_EQ(r.Width(), 1);
    EXPECT_FLOAT_EQ(r.Height(), 1);
    EXPECT_EQ(r.Center(), TVector2f(1, -0.25f));
    EXPECT_EQ(r.TopLeft(), TVector2f(0.5f, 0.25f));
    r.UpdateBounds(0, 0, 4, 2);
    EXPECT_EQ(r.Left, -2);
    EXPECT_EQ(r.Top, 1);
    EXPECT_EQ(r.AsString(), "Top 1.0 Left -2.0 Right 2.0 Bottom -1.0");
    u.Union(r);
    EXPECT_EQ(u.Top, 2);
    EXPECT_EQ(u.Right, 2);
    EXPECT_EQ(u.Bottom, -2);
}

TEST(TSceneSpaceRect, TexelRoundTripsAndClipping) {
    const TDim2D map{800, 600};
    const float W = 4, H = 3;
    struct Case {
        TMyRect texels;
    } cases[] = {{{0, 0, 800, 600}}, {{10, 20, 30, 40}}, {{399, 299, 401, 301}}, {{0, 599, 1, 600}}};
    for (const auto& c : cases) {
        TSceneSpaceRect s;
        s.Assign(c.texels, map, W, H);
        EXPECT_EQ(s.AsTexelRect(map, W, H).Rect, c.texels);
    }
    TSceneSpaceRect full;
    full.Assign({0, 0, 800, 600}, map, W, H);
    EXPECT_FLOAT_EQ(full.Left, -2);
    EXPECT_FLOAT_EQ(full.Top, 1.5f);
    EXPECT_FLOAT_EQ(full.Bottom, -1.5f);

    // Over an edge: clipped. Wholly outside: (0, 0, 0, 0). Touching an edge: kept as a zero-wide strip.
    EXPECT_EQ((TSceneSpaceRect{1, 1.5f, 3, 0}.AsTexelRect(map, W, H).Rect), (TMyRect{700, 100, 800, 300}));
    EXPECT_EQ((TSceneSpaceRect{1, 2.5f, 3, 0}.AsTexelRect(map, W, H).Rect), (TMyRect{0, 0, 0, 0}));
    EXPECT_EQ((TSceneSpaceRect{1, 2.0f, 3, 0}.AsTexelRect(map, W, H).Rect), (TMyRect{800, 100, 800, 300}));
    // Half-texel positions round to even.
    const TDim2D unit{8, 8}; // one scene unit per texel
    EXPECT_EQ((TSceneSpaceRect{3.5f, -3.5f, 2.5f, -2.5f}.AsTexelRect(unit, 8, 8).Rect),
              (TMyRect{0, 0, 6, 6}));
    EXPECT_EQ((TSceneSpaceRect{2.5f, -2.5f, 3.5f, -3.5f}.AsTexelRect(unit, 8, 8).Rect),
              (TMyRect{2, 2, 8, 8}));
}

TEST(TTexelRect, SizeExpandScissor) {
    TTexelRect t{{10, 20, 40, 30}};
    EXPECT_EQ(t.Size(), 30);
    t.Expand(2);
    EXPECT_EQ(t.Rect, (TMyRect{8, 18, 42, 32}));
    EXPECT_EQ(t.AsScissorBox(), TVector4i(8, 18, 34, 14));
    t.Zero();
    EXPECT_EQ(t.Size(), 0);
}

TEST(TPFloatVectorXYZ, Arrays) {
    TPFloatVectorXYZ v;
    v.GetMemory(4 * sizeof(float));
    v.AssignData(3, TVector3f(1, 2, 3));
    EXPECT_EQ(v.y[3], 2);
    v.FreeMemory();
    EXPECT_EQ(v.x, nullptr);
}

} // namespace
} // namespace lw
