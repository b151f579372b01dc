// Picking through a viewer: the ray under a pixel agrees with where the camera draws scene points,
// and its hits with planes and boxes.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "uGLScene.h"
#include "uGLViewerRay.h"

using namespace lw;

namespace {
void ExpectVec(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(ViewerRay, RayUnderAPixelPassesThroughThePointDrawnThere) {
    TGLCamera cam;
    SetTopDownCamera(cam);
    cam.SceneScale = 1.3f;
    cam.Position.x = 0.7f; // a panned view
    cam.Position.z = -0.4f;
    const int w = 200, h = 100;
    const glm::vec4 vp(0, 0, w, h);
    for (glm::vec3 p :
         {glm::vec3(0.7f, 0.0f, -0.4f), glm::vec3(2.0f, 0.0f, 1.0f), glm::vec3(-1.5f, 0.2f, -1.2f)}) {
        const glm::vec3 s = glm::project(p, cam.ViewMatrix(), cam.ProjectionMatrix(w, h), vp);
        TGLRay r = ScreenToRay(cam, w, h, s.x, s.y);
        ExpectVec(r.Direction, {0.0f, -1.0f, 0.0f});
        // p lies on the ray.
        const float t = glm::dot(p - r.Origin, r.Direction);
        ExpectVec(r.Origin + r.Direction * t, p);
    }
    // Screen up is scene -z, right is +x: the top-right pixel looks at (+x, -z).
    TGLFixedViewer viewer(&cam, w, h);
    TGLRay r = ScreenToRay(viewer, static_cast<float>(w), static_cast<float>(h));
    EXPECT_GT(r.Origin.x, cam.Position.x);
    EXPECT_LT(r.Origin.z, cam.Position.z);
}

TEST(ViewerRay, HitsPlanesWithinTheirSizeOnly) {
    TGLCamera cam;
    SetTopDownCamera(cam);
    TGLPlane paper("paper", 4.0f, 2.0f);
    LayPlaneOnPaper(paper, 0.0f);
    glm::vec3 hit;
    // 200 x 100 view of 10 x 5 units: pixel (150, 75) from the bottom is (2.5, -1.25).
    ASSERT_FALSE(RayHitsPlane(ScreenToRay(cam, 200, 100, 150, 75), paper, hit)); // outside 4 x 2
    paper.Width = 6.0f;
    paper.Height = 3.0f;
    ASSERT_TRUE(RayHitsPlane(ScreenToRay(cam, 200, 100, 150, 75), paper, hit));
    ExpectVec(hit, {2.5f, 0.0f, -1.25f});
    // A ray parallel to the plane, or one that points away from it, misses.
    TGLRay along{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, away{{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    EXPECT_FALSE(RayHitsPlane(along, paper, hit));
    EXPECT_FALSE(RayHitsPlane(away, paper, hit));
    EXPECT_TRUE(RayCastIntersect(ScreenToRay(cam, 200, 100, 100, 50), paper, hit));
    ExpectVec(hit, {0.0f, 0.0f, 0.0f});
}

TEST(ViewerRay, HitsABoxOnItsNearFaceOrWhereItLeavesFromInside) {
    TGLDummyCube table("table");
    table.Position = {1.0f, -0.5f, 0.0f};
    table.Scale = {4.0f, 1.0f, 2.0f}; // x -1..3, y -1..0, z -1..1
    glm::vec3 hit;
    TGLRay down{{2.0f, 5.0f, 0.5f}, {0.0f, -1.0f, 0.0f}};
    ASSERT_TRUE(RayCastIntersect(down, table, hit));
    ExpectVec(hit, {2.0f, 0.0f, 0.5f});
    TGLRay outside{{3.5f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};
    EXPECT_FALSE(RayHitsBox(outside, table, glm::vec3(1.0f), hit));
    TGLRay inside{{0.0f, -0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    ASSERT_TRUE(RayHitsBox(inside, table, glm::vec3(1.0f), hit));
    ExpectVec(hit, {3.0f, -0.5f, 0.0f});
    TGLRay behind{{5.0f, -0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    EXPECT_FALSE(RayHitsBox(behind, table, glm::vec3(1.0f), hit));
}
