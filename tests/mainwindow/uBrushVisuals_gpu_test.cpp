// The brush visuals on the real context without the simulation: an outlined tuft mesh reads back
// with its dark silhouette band, the sprayer's aim is a red ring with a dark centre, and the small
// rules (handle model by radius, top marker by level, opacity, dot cursor, shader changes, fader).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "GLTestContext.h"
#include "uBrushVisuals.h"
#include "uGLMemoryViewer.h"
#include "uTuftMesh.h"

namespace lw {
namespace {

// Each test gets a fresh TBrushVisuals over an empty scene root and a top-down camera, so no brush
// state passes from one test to the next. Two tests draw the scene into a 64 x 64 memory viewer
// and compare float pixels; the others call setters and read back scene objects, materials and
// counters. Render has to run before At, which reads the pixels of the latest picture. Unless a
// test changes the camera, one scene unit is one pixel and the scene origin falls at pixel (32,
// 32). The Host callbacks are plain hooks that a test installs before the call that consults them.
constexpr int kSide = 64;

// Unlit on purpose: the vertex colour passes straight through, so a pixel of the mesh can be
// compared with the colour given to Tube.
const char* kFillVP = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aColor;
uniform mat4 lwModelViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = lwModelViewProj * vec4(aPosition, 1.0); }
)";
// The output alpha is fixed at 1, so the mesh's own alpha cannot alter the colours the tests
// compare.
const char* kFillFP = R"(#version 330 core
in vec4 vColor;
out vec4 c;
void main() { c = vec4(vColor.rgb, 1.0); }
)";

class BrushVisualsTest : public test::GLTest {
protected:
    // The camera is set up before the visuals are built on the same root. One shader object fills
    // both tuft shader slots, so a colour difference between mesh and outline cannot come from
    // differing shader code.
    void SetUp() override {
        test::GLTest::SetUp();
        camera = &root.AddChild<TGLCamera>("Camera");
        SetTopDownCamera(*camera);
        camera->PixelsPerUnit = 1.0f;
        visuals = std::make_unique<TBrushVisuals>(root, nullptr, nullptr);
        fill.SetVertexProgram(kFillVP);
        fill.SetFragmentProgram(kFillFP);
        fill.Enabled = true;
        visuals->SetTuftShaders(&fill, &fill);
        viewer.SetFormat(tfRGBA);
        viewer.SetSize(kSide, kSide);
        viewer.Camera = camera;
    }
    // Resetting here destroys the visuals before the base class tears down what its SetUp made.
    // Left to the fixture's destructor, that would happen only after TearDown.
    void TearDown() override {
        visuals.reset();
        test::GLTest::TearDown();
    }
    // Pixels lie row by row, so (x, y) is element y * 64 + x. Nothing checks the range: both
    // coordinates must be 0 to 63 and Render must have filled px.
    glm::vec4 At(int x, int y) const { return px[static_cast<size_t>(y) * kSide + x]; }
    void Render(glm::vec4 background) {
        viewer.BackgroundColor = background;
        viewer.Render(root);
        // Clearing to zero keeps an earlier picture from passing for the new one: if the read
        // wrote nothing, the checks for a white background would see 0 and fail.
        px.assign(kSide * kSide, glm::vec4(0.0f));
        viewer.ReadPixels(0, 0, kSide, kSide, ttFloat, px.data());
    }

    // Declared before visuals, which is built on a reference to it, so root is also destroyed
    // later.
    TGLDummyCube root{"Root"};
    TGLCamera* camera = nullptr;
    std::unique_ptr<TBrushVisuals> visuals;
    // The visuals hold this shader by address. As a later member it is destroyed before them,
    // which is harmless only because TearDown has already reset the visuals.
    TGLSLShader fill{"Fill"};
    TGLMemoryViewer viewer;
    std::vector<glm::vec4> px;
};

// A tube of radius 4 along scene x from -16 to 16, one unit above the paper, in one colour.
TTuftMesh Tube(glm::vec4 colour) {
    TTuftMesh m("Tube");
    const int o = m.AddObject("Tube");
    const int sectors = 24;
    // The end value is included, so the last pair of vertices repeats the first angle and closes
    // the tube: 25 pairs, 50 vertices. Each pair runs from x = -16 to x = 16, the order of a
    // strip.
    for (int j = 0; j <= sectors; ++j) {
        const float a = 2 * std::numbers::pi_v<float> * float(j) / float(sectors);
        for (float x : {-16.0f, 16.0f}) {
            TTuftMeshVertexData v;
            // The axis lies at y = 1, so the tube spans y from -3 to 5. Seen from above only z
            // counts, which gives the 8 pixel width the tests rely on.
            v.Vertex = {x, 1.0f + 4.0f * std::cos(a), 4.0f * std::sin(a)};
            v.Normal = {0.0f, std::cos(a), std::sin(a)};
            v.Color = {colour.r, colour.g, colour.b, colour.a};
            m.Object(o).Data.push_back(v);
        }
    }
    return m;
}

TEST_F(BrushVisualsTest, AnOutlinedTuftMeshReadsBackWithItsDarkSilhouette) {
    TTuftMesh tube = Tube({0.2f, 0.8f, 0.3f, 1.0f});
    visuals->SetBrush(nullptr, &tube, nullptr);
    // The width is in pixels, not scene units; at one pixel per unit the two agree here.
    visuals->OutlineWidth = 3;
    visuals->SetBrushVisualShader(bsOutlined);
    Render({1.0f, 1.0f, 1.0f, 1.0f});
    // The tube covers rows 28..35 (its sides at window y 32 -+ 4); the shell adds 3 pixels beyond.
    EXPECT_NEAR(At(32, 32).g, 0.8f, 0.02f) << "the mesh itself";
    EXPECT_NEAR(At(32, 29).g, 0.8f, 0.02f);
    // The bands are rows 25 to 27 and 36 to 38, so these two are their middle rows, away from edge
    // rounding. The outline is the mesh colour times 0.3: green 0.24, red 0.06.
    for (int y : {26, 37}) {
        const glm::vec4 c = At(32, y);
        EXPECT_NEAR(c.g, 0.8f * 0.3f, 0.03f) << "silhouette band at row " << y;
        EXPECT_NEAR(c.r, 0.2f * 0.3f, 0.03f);
    }
    // Red tells the three apart: 1 for the background, 0.2 for the mesh, 0.06 for the band. Rows
    // 22 and 41 lie three pixels outside it, and column 4 is well left of the tube's end at 16.
    EXPECT_GT(At(32, 22).r, 0.98f) << "beyond the band: the background";
    EXPECT_GT(At(32, 41).r, 0.98f);
    EXPECT_GT(At(4, 32).r, 0.98f) << "past the tube's end";

    // Without the outline the band is background.
    visuals->SetBrushVisualShader(bsSimple);
    Render({1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_NEAR(At(32, 32).g, 0.8f, 0.02f);
    EXPECT_GT(At(32, 37).r, 0.98f);
    // A hidden brush draws nothing.
    visuals->SetBrushVisible(false);
    Render({1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_GT(At(32, 32).r, 0.98f);
}

TEST_F(BrushVisualsTest, TheSprayerAimIsARedRingWithADarkCentre) {
    camera->PixelsPerUnit = 20.0f; // the ring's radius 0.4 becomes 8 pixels, the centre's 6.4
    visuals->SetBrushUITransparency(true);
    EXPECT_FLOAT_EQ(visuals->SprayAimAlpha(), 0.44f);
    visuals->DCSprayerAim->Visible = true;
    Render({1.0f, 1.0f, 1.0f, 1.0f});
    // Seven pixels from the centre lies between the inner disk's 6.4 and the outer 8, so it sees
    // the red disk alone; twelve is clear of both.
    const glm::vec4 centre = At(32, 32), ring = At(32 + 7, 32), outside = At(32 + 12, 32);
    // The red disk (alpha 0.44) over white, then the near-black centre disk over that.
    const float a = 0.44f;
    const glm::vec3 red(204 / 255.0f, 55 / 255.0f, 55 / 255.0f);
    // Worked for red: 0.56 + 0.8 x 0.44 = 0.912 on the ring, then 0.912 x 0.56 + 0.0017 = 0.512 in
    // the centre. Drawing the disks in the other order would give other values.
    const glm::vec3 ringExpected = glm::vec3(1.0f - a) + red * a;
    const glm::vec3 centreExpected = ringExpected * (1.0f - a) + glm::vec3(1 / 255.0f) * a;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(ring[k], ringExpected[k], 0.02f) << "ring channel " << k;
        EXPECT_NEAR(centre[k], centreExpected[k], 0.02f) << "centre channel " << k;
    }
    EXPECT_GT(ring.r, ring.g + 0.15f) << "the ring is red";
    EXPECT_GT(outside.r, 0.98f);
    EXPECT_GT(outside.g, 0.98f);
    visuals->SetBrushUITransparency(false);
    EXPECT_FLOAT_EQ(visuals->SprayAimAlpha(), 0.2f);
}

TEST_F(BrushVisualsTest, HandleModelsTopMarkersAndTheBrushBoxFollowTheirRules) {
    TBrushVisuals& v = *visuals;
    // The radii sit at the limits: 0.25 still belongs to the medium model and anything above it to
    // the large one, while the change from small to medium falls between 0.05 and 0.075.
    struct {
        float r;
        TGLDummyCube* model;
    } const models[] = {{0.05f, v.DCHandleSmall},
                        {0.075f, v.DCHandleMedium},
                        {0.25f, v.DCHandleMedium},
                        {0.2501f, v.DCHandleLarge}};
    for (const auto& m : models)
        EXPECT_EQ(v.GetGLBrushHandle(m.r), m.model) << m.r;

    // Levels 5 and 4 pick a marker belonging to the handle model; at level 3 the small and the
    // large model share the brush root.
    struct {
        TGLDummyCube* model;
        int level;
        TGLBaseSceneObject* token;
    } const tokens[] = {
        {v.DCHandleSmall, 5, v.DCHandleTopSmall}, {v.DCHandleMedium, 5, v.HandleTopBall},
        {v.DCHandleLarge, 5, v.GLSphereLarge},    {v.DCHandleSmall, 4, v.HandleSmallWetnessIndicatorTop},
        {v.DCHandleMedium, 4, v.FerruleTop},      {v.DCHandleLarge, 4, v.GLDiskHandle_L_Top},
        {v.DCHandleSmall, 3, v.DCBrushRoot},      {v.DCHandleLarge, 3, v.DCBrushRoot}};
    for (const auto& t : tokens) {
        v.UpdateBrushTopTokenObject(t.model, t.level);
        EXPECT_EQ(v.BrushTopTokenObject(), t.token) << t.model->Name << " level " << t.level;
    }
    // Scale: brush radius (0.1 without a head) over the model's own, times the scale.
    v.UpdateBrushHandleModel(0.1f, 2.0f);
    // A radius of 0.1 falls to the medium model, whose own radius is 0.125, so the scale is 2 x
    // 0.8 = 1.6.
    EXPECT_FLOAT_EQ(v.DCHandleMedium->Scale.x, 2.0f * 0.1f / 0.125f);
    v.SetBrushHandleIndicativeOnly(true);
    EXPECT_TRUE(v.BrushHandleIndicativeOnly());
    EXPECT_FALSE(v.DCHandleLargeDecorative->Visible);
    EXPECT_TRUE(v.DGLBeforeFerruleTop->Visible);

    // The brush box: squares of R(1.5 R(1.5 d)) around the tip, the top and the mouse.
    camera->PixelsPerUnit = 10.0f;
    // The origin lands at (50, 40). Scene x runs right, negative z runs up the window and height
    // drops out. The box is not cut to the viewport: the splayed one below ends at x = 106 in a
    // window 100 wide.
    const TGLRenderInfo ri = camera->MakeRenderInfo(100, 80);
    // d = 0.3 x 10 = 3 px; pad = R(1.5 x R(4.5)) = R(1.5 x 4) = 6.
    const TScissorBox box =
        BrushScissorBox(ri, 0.3f, {0.0f, 0.0f, 0.0f}, {2.0f, 5.0f, -1.0f}, {60.0f, 30.0f});
    // Tip at (50, 40), top at (70, 50), mouse at (60, 80 - 30 = 50).
    EXPECT_EQ(box, (TScissorBox{44, 34, 32, 22}));
    // A splayed footprint corner at (5, 0, 2) projects to (100, 20): the box reaches it.
    EXPECT_EQ(BrushScissorBox(ri, 0.3f, {0.0f, 0.0f, 0.0f}, {2.0f, 5.0f, -1.0f}, {60.0f, 30.0f}, {{5.0f, 0.0f, 2.0f}}),
              (TScissorBox{44, 14, 62, 42}));
    // Halves go to the even neighbour. The padding above depends on it: rounding 4.5 up to 5 would
    // make the pad 8 instead of 6.
    EXPECT_EQ(RoundHalfEven(12.5), 12);
    EXPECT_EQ(RoundHalfEven(37.5), 38);
}

TEST_F(BrushVisualsTest, OpacityDotCursorShaderChangesAndTheFaderFollowTheirRules) {
    TBrushVisuals& v = *visuals;
    // At detail 1 the opacity is kept with the brush layer and halved without it; at detail 2 the
    // layer makes no difference and 0.8 becomes 0.6.
    struct {
        bool layer;
        int detail;
        float expected;
    } const opacity[] = {{true, 1, 0.8f}, {false, 1, 0.4f}, {true, 2, 0.6f}, {false, 2, 0.6f}};
    for (const auto& o : opacity) {
        int detail = o.detail;
        v.Host.BrushDetailLevel = [&detail] { return detail; };
        v.SetUseBrushLayer(o.layer);
        v.SetBrushOpacity(0.8f);
        EXPECT_FLOAT_EQ(v.GetGLBrushOpacity(), o.expected) << o.layer << " " << o.detail;
        // The materials follow the layer alone: their alpha is the same at both detail levels,
        // unlike GetGLBrushOpacity.
        EXPECT_FLOAT_EQ(v.MLMisc.Find("HandleBamboo")->FrontDiffuse.a, o.layer ? 0.8f : 0.4f);
        EXPECT_FLOAT_EQ(v.MLTuft.Find("TuftVisRGBA")->FrontDiffuse.a, o.layer ? 0.8f : 0.4f);
    }
    // The hook refers to a variable local to the loop body, so it has to go before anything can
    // call it again.
    v.Host.BrushDetailLevel = nullptr;
    v.UpdateUseBrushLayer(true, 2);
    EXPECT_FALSE(v.UseBrushLayer()) << "the layer needs UI level 3 or more";
    v.UpdateUseBrushLayer(true, 3);
    EXPECT_TRUE(v.UseBrushLayer());
    // The first fader figures below, 0.425 and 0.25, are for the layer switched off.
    v.SetUseBrushLayer(false);

    // Doubling the pixels per inch doubles the dot, 30 to 60. The width is not proportional to the
    // size, though: size 1 gives 9, not a fifth of 30.
    struct {
        float size;
        int ppi;
        float px;
    } const dots[] = {{1, 96, 9}, {5, 96, 30}, {5, 192, 60}};
    // The dot has no place until the pointer has been over the canvas: hidden till then.
    v.SetDotCursorSize(1);
    EXPECT_FALSE(v.DotCursorVisible());
    v.PlaceDotCursor(10, 10);
    EXPECT_TRUE(v.DotCursorVisible());
    for (const auto& d : dots) {
        int ppi = d.ppi;
        v.Host.PixelsPerInch = [&ppi] { return ppi; };
        v.SetDotCursorSize(d.size);
        EXPECT_TRUE(v.DotCursorVisible());
        EXPECT_FLOAT_EQ(v.HUDDotCursor->Width, d.px);
        EXPECT_FLOAT_EQ(v.HUDDotCursor->Height, d.px);
    }
    v.SetDotCursorSize(0);
    EXPECT_FALSE(v.DotCursorVisible());

    // Counted from here, so changes made while building do not matter. Setting the shader already
    // in use must not count as a change.
    const int changes = v.BrushShaderChanges();
    v.SetBrushVisualShader(bsMesh);
    v.SetBrushVisualShader(bsMesh);
    EXPECT_EQ(v.BrushShaderChanges(), changes + 1);
    EXPECT_FALSE(v.GLTuftMesh->Outlined);
    v.SetBrushVisualShader(bsOutlined);
    EXPECT_EQ(v.BrushShaderChanges(), changes + 2);
    EXPECT_TRUE(v.GLTuftMesh->Outlined);

    // The system cursor stands in for the brush: alpha 0 hides the brush and shows the cursor, and
    // a later alpha above 0 reverses both, with one call each.
    std::vector<bool> cursorShown;
    v.Host.ShowSystemCursor = [&](bool s) { cursorShown.push_back(s); };
    v.OnFaderAlphaChange(0.0f);
    EXPECT_FALSE(v.BrushVisible());
    EXPECT_FALSE(v.DCBrushVisible->Visible);
    v.OnFaderAlphaChange(0.5f);
    EXPECT_TRUE(v.BrushVisible());
    EXPECT_FLOAT_EQ(v.BrushOpacity(), 0.425f);
    EXPECT_FLOAT_EQ(v.WetnessIndicatorAlpha, 0.25f);
    EXPECT_EQ(cursorShown, (std::vector<bool>{true, false}));
    v.SetUseBrushLayer(true);
    // With the layer on, a lower alpha still gives higher values than 0.5 gave without it, so the
    // two modes must be checked apart.
    v.OnFaderAlphaChange(0.3f);
    EXPECT_FLOAT_EQ(v.BrushOpacity(), 0.65f);
    EXPECT_FLOAT_EQ(v.WetnessIndicatorAlpha, 0.8f);
    bool exiting = true;
    v.Host.AppExiting = [&exiting] { return exiting; };
    // The same alpha hid the brush above; here the exit check comes first and leaves it as it was.
    v.OnFaderAlphaChange(0.0f);
    EXPECT_TRUE(v.BrushVisible()) << "ignored while the program exits";
}

TEST_F(BrushVisualsTest, SceneTogglesShowTheReferenceAndOverlayOnlyWhenLoaded) {
    TBrushVisuals& v = *visuals;
    // The hooks capture these flags by reference, so flipping a flag later changes the answer
    // without installing the hooks again.
    bool bigRef = false, overlay = false;
    std::vector<std::string> lines;
    v.Host.BigRefLoaded = [&bigRef] { return bigRef; };
    v.Host.OverlayLoaded = [&overlay] { return overlay; };
    v.Host.ConsoleLine = [&lines](const std::string& l) { lines.push_back(l); };
    // Asking for the reference while none is loaded is refused quietly, and all three of its
    // objects stay hidden.
    v.ToggleBigRef(true);
    EXPECT_FALSE(v.GLPlane_BigRef->Visible);
    EXPECT_FALSE(v.DCBigRef->Visible);
    EXPECT_FALSE(v.GLProxyBigRefQSM->Visible);
    bigRef = overlay = true;
    v.ToggleBigRef(true);
    EXPECT_TRUE(v.GLPlane_BigRef->Visible);
    EXPECT_TRUE(v.DCBigRef->Visible);
    EXPECT_TRUE(v.GLProxyBigRefQSM->Visible);
    // The screen cache's proxy has its own switch, separate from the QSM proxy that ToggleBigRef
    // shows.
    v.ToggleBigRefForScreenCache(true);
    EXPECT_TRUE(v.GLProxyBigRef->Visible);
    v.ToggleBigRefForScreenCache(false);
    EXPECT_FALSE(v.GLProxyBigRef->Visible);
    v.ToggleGLProxyOverlay(true);
    EXPECT_TRUE(v.GLProxyOverlay->Visible);
    // Comparing the whole list also proves that none of the reference toggles above wrote a
    // console line.
    EXPECT_EQ(lines, (std::vector<std::string>{"GLProxyOverlay.Visible = 1"}));
}

} // namespace
} // namespace lw
