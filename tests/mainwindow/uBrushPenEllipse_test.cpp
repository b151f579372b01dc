// The brush-pen footprint ring: its nodes, the centre, the bounding rectangle and the point object.
#include <gtest/gtest.h>

#include <cmath>

#include "uBrushPen.h"
#include "uBrushPenEllipse.h"
#include "uGLPoints.h"

using namespace lw;

TEST(BrushPenEllipse, TwelveNodesMakeAClosedRingAndACentre) {
    TBrushPenManager m;
    m.SetEllipseHeight(-0.01f);
    m.TexScale = 2.0f;
    TBrushPenEllipse e(m);
    TEllipseNodes& n = e.Nodes();
    const TVector3f S(5.0f, 0.0f, 7.0f);
    const TVector4f colour(0.2f, 0.4f, 0.6f, 1.0f);
    e.Host.CameraSceneScale = [] { return 25.0f; };
    // Axes 4 and 2 at scale 0.5: half-axes 2 and 1; turned a quarter, the long axis lies along z.
    e.CalculateSceneSpaceEllipsePoints(n, TVector2f(30, 40), S, 4.0f, 2.0f, float(M_PI / 2), 0.5f, colour,
                                       12);
    ASSERT_EQ(n.Count(), 14);
    EXPECT_NEAR(glm::distance(n.Positions[12], n.Positions[0]), 0.0f, 1e-5f)
        << "the last ring node repeats the first";
    EXPECT_NEAR(n.Positions[0].x, 5.0f, 1e-5f);
    EXPECT_NEAR(n.Positions[0].z, 9.0f, 1e-5f);
    EXPECT_NEAR(n.Positions[3].x, 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(n.Positions[5].y, -0.01f);
    EXPECT_FLOAT_EQ(n.TexCoords[12].y, 2.0f); // v = 1 times the texture scale
    EXPECT_FLOAT_EQ(n.TexCoords[6].y, 1.0f);
    // Normals point away from the centre in the paper plane.
    EXPECT_NEAR(n.Normals[0].z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(n.Normals[0].y, 0.0f);
    // The centre: v 0.5, zero normal; it does not enter the rectangle.
    const TVector3f c = n.Positions[13];
    EXPECT_FLOAT_EQ(c.x, 5.0f);
    EXPECT_FLOAT_EQ(c.z, 7.0f);
    EXPECT_FLOAT_EQ(n.TexCoords[13].y, 1.0f);
    EXPECT_EQ(n.Normals[13], TVector3f(0.0f));
    const TSceneSpaceRect& r = e.GetFloatBoundingRect();
    EXPECT_NEAR(r.Left, 4.0f, 1e-5f);
    EXPECT_NEAR(r.Right, 6.0f, 1e-5f);
    EXPECT_NEAR(r.Bottom, 5.0f, 1e-5f);
    EXPECT_NEAR(r.Top, 9.0f, 1e-5f);
    EXPECT_FLOAT_EQ(n.Angle, float(M_PI / 2));
    EXPECT_EQ(n.SrcPos, TVector2f(30, 40));
    // The point object carries the same nodes, at the camera's scale up to 10 pixels.
    EXPECT_EQ(e.Points().Positions.size(), 14u);
    EXPECT_EQ(e.Points().Colors[4], colour);
    EXPECT_FLOAT_EQ(e.Points().PointSize, 10.0f);
}

TEST(BrushPenEllipse, TheManagersFrameFillsTheTargetNodes) {
    TBrushPenManager m;
    TBrushPenEllipse e(m);
    TEllipseNodes tuftNodes;
    e.Host.TargetNodes = [&] { return &tuftNodes; };
    e.Host.CursorPoint = [](int x, int y) { return TVector3f(float(x) / 10, 0.0f, float(y) / 10); };
    m.OnSceneEllipse = [&](float x, float y, float l, float s, float a, float k) {
        e.Update(x, y, l, s, a, k);
    };
    m.UpdateSceneSpaceEllipse(100.4f, 50.6f, 40, 20, 0.0f);
    ASSERT_EQ(tuftNodes.Count(), 14);
    EXPECT_EQ(e.OwnNodes().Count(), 0);
    EXPECT_EQ(tuftNodes.SrcPos, TVector2f(100, 51)); // rounded screen point
    // 40 x 20 px with no large brush detected: the short side of 20 px gives 2.33, halved.
    const float k = m.EllipseScaleFor(40, 20) * 0.5f;
    EXPECT_NEAR(tuftNodes.Positions[0].x, 10.0f + 40 * k, 1e-4f);
}
