// Planar shadows on the real driver: casters flattened along the light, one layer of shadow where
// their faces overlap (stencil), kept to the plane's rectangle, and nothing from a hidden caster.
#include <gtest/gtest.h>

#include <vector>

#include "GLTestContext.h"
#include "uGLMemoryViewer.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uGLShadowPlane.h"

namespace lw {
namespace {

using test::GLTest;
using test::kVP;

TEST(PlanarShadowMatrix, MovesPointsAlongTheLightOntoThePlane) {
    struct TCase {
        glm::vec3 Light, Point, Expected;
    };
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const TCase cases[] = {
        {{0.0f, -1.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, {1.0f, 0.5f, 3.0f}},   // straight down
        {{1.0f, -1.0f, 0.0f}, {1.0f, 2.5f, 3.0f}, {3.0f, 0.5f, 3.0f}},   // slanted: 2 high, 2 along
        {{0.5f, -2.0f, -1.0f}, {0.0f, 4.5f, 0.0f}, {1.0f, 0.5f, -2.0f}}, // any length of light
        {{1.0f, -1.0f, 0.0f}, {-2.0f, 0.5f, 7.0f}, {-2.0f, 0.5f, 7.0f}}, // on the plane already
        {{1.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}},    // light along the plane: none
    };
    for (const TCase& c : cases) {
        const glm::mat4 m = PlanarShadowMatrix({0.0f, 0.5f, 0.0f}, up, c.Light);
        const glm::vec4 p = m * glm::vec4(c.Point, 1.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i] / p.w, c.Expected[i], 1e-5f) << "light " << c.Light.x << "," << c.Light.y;
    }
}

const char* kFlatFP = R"(#version 330 core
uniform vec4 lwFrontDiffuse;
out vec4 outColor;
void main() { outColor = lwFrontDiffuse; }
)";

// A 20 x 20 view of the paper (2 pixels a scene unit, x -5..5 left to right) on white, a shadow
// plane on the paper and two flat quads 1 above it that overlap in x -1..1: A over x -3..1, B over
// x -1..3. The quads are only casters: they are not in the scene.
class ShadowPlaneTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        SetTopDownCamera(camera);
        flat.SetVertexProgram(kVP);
        flat.SetFragmentProgram(kFlatFP);
        flat.Enabled = true;
        plane = &root.AddChild<TGLShadowPlane>("Shadow", 10.0f, 10.0f);
        LayPlaneOnPaper(*plane, 0.0f);
        plane->ShadowShader = &flat;
        plane->ShadowColor = {0.0f, 0.0f, 0.0f, 0.5f};
        plane->LightDirection = {0.0f, -1.0f, 0.0f};
        for (auto [quad, x] : {std::pair{&a, -1.0f}, std::pair{&b, 1.0f}}) {
            *quad = &casters.AddChild<TGLPlane>("Quad", 4.0f, 10.0f);
            LayPlaneOnPaper(**quad, 1.0f);
            (*quad)->Position.x = x;
        }
        plane->Casters = {&casters};
        viewer.Camera = &camera;
        viewer.BackgroundColor = glm::vec4(1.0f);
        viewer.SetSize(20, 20);
    }
    // The grey (0..255) of each pixel column along the middle row.
    std::vector<int> Row() {
        viewer.Render(root);
        std::vector<uint32_t> px(20);
        viewer.ReadPixels(0, 10, 20, 1, ttUnsignedByte, px.data());
        std::vector<int> grey;
        for (uint32_t p : px)
            grey.push_back(static_cast<int>(p & 0xFF));
        return grey;
    }

    TGLDummyCube root{"Root"};
    TGLDummyCube casters{"Casters"};
    TGLPlane *a = nullptr, *b = nullptr;
    TGLShadowPlane* plane = nullptr;
    TGLCamera camera{"Camera"};
    TGLSLShader flat{"ShFlat"};
    TGLMemoryViewer viewer;
};

// Columns: white outside [from, to), the one-layer grey inside, the two-layer grey on [dFrom, dTo).
std::vector<int> Expected(int from, int to, int dFrom = 0, int dTo = 0) {
    std::vector<int> e(20, 255);
    for (int x = from; x < to; ++x)
        e[static_cast<size_t>(x)] = 128;
    for (int x = dFrom; x < dTo; ++x)
        e[static_cast<size_t>(x)] = 64;
    return e;
}

void ExpectRow(const std::vector<int>& got, const std::vector<int>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t x = 0; x < got.size(); ++x)
        EXPECT_NEAR(got[x], want[x], 1) << "column " << x;
}

TEST_F(ShadowPlaneTest, AStencilDarkensEachPixelOnceWithoutOneOverlapsDarkenTwice) {
    viewer.StencilBuffer = true;
    ExpectRow(Row(), Expected(4, 16)); // x -3..3
    viewer.StencilBuffer = false;
    ExpectRow(Row(), Expected(4, 16, 8, 12)); // the overlap x -1..1 twice
}

TEST_F(ShadowPlaneTest, TheShadowFallsAlongTheLightAndStaysOnThePlane) {
    viewer.StencilBuffer = true;
    plane->LightDirection = {1.0f, -1.0f, 0.0f}; // 1 high: 1 to the right
    ExpectRow(Row(), Expected(6, 18));             // x -2..4
    plane->Width = 4.0f;                           // x -2..2 only
    ExpectRow(Row(), Expected(6, 14));
    // The same with multisampling (its own stencil buffer).
    viewer.SetSamples(4);
    ExpectRow(Row(), Expected(6, 14));
}

TEST_F(ShadowPlaneTest, HiddenCastersAndAClearColourCastNothing) {
    viewer.StencilBuffer = true;
    // The flag is up exactly while the casters draw.
    bool flag = false;
    std::vector<bool> seen;
    auto& probe = casters.AddChild<TGLDirectOpenGL>("Probe");
    probe.OnRender = [&](const TGLRenderInfo& ri) { seen.push_back(flag && ri.ShadowShader == &flat); };
    plane->OnBeginRenderingShadows = [&] { flag = true; };
    plane->OnEndRenderingShadows = [&] { flag = false; };
    ExpectRow(Row(), Expected(4, 16));
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(flag);

    a->Visible = false; // B alone: x -1..3
    ExpectRow(Row(), Expected(8, 16));
    TGLDummyCube parent("Parent");
    auto& inner = parent.AddChild<TGLPlane>("Inner", 4.0f, 10.0f);
    LayPlaneOnPaper(inner, 1.0f);
    plane->Casters = {&inner};
    parent.Visible = false; // a caster under a hidden parent
    ExpectRow(Row(), Expected(0, 0));
    parent.Visible = true;
    ExpectRow(Row(), Expected(6, 14));
    plane->ShadowColor.a = 0.0f;
    ExpectRow(Row(), Expected(0, 0));
    plane->ShadowColor.a = 0.5f;
    plane->Visible = false;
    ExpectRow(Row(), Expected(0, 0));
}

} // namespace
} // namespace lw
