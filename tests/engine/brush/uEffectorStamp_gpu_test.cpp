// The effector manager and the 2-D stamp's Gaussian height fields on the GL driver; the eye
// dropper's source order; the brush handle's ferrule fit and lathe mesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLTestContext.h"
#include "uBrushHandle.h"
#include "uEffectorManager.h"
#include "uEyeDropper.h"
#include "uGradientRamp.h"
#include "uResources.h"
#include "uSimBase.h"

namespace lw {
namespace {

class StampGL : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (!TexOp) InitTextureOps();
        Gauss.SetVertexProgram(std::string(GetResource("TexSimple.vp")));
        Gauss.SetFragmentProgram(std::string(GetResource("OpGenGaussian.fp")));
    }
    TGLSLShader Gauss{"ShGenGaussian"};
    TGLDummyCube Container{"DCStamp2D"};
    TGLPlane* Plane = &Container.AddChild<TGLPlane>("GLInkingStamp2D");
};

TEST_F(StampGL, GaussianHeightFieldsRenderAndReadBack) {
    TEffectorManager m;
    m.Init(&Container, Plane, &Gauss);
    for (bool gaussian : {true, false}) {
        TGLTexture& t = m.Stamp2D->GetHFTexture(gaussian);
        ASSERT_EQ(t.Width(), 128);
        const std::vector<glm::vec4> px = test::ReadTexels(t);
        auto at = [&](int x, int y) { return px[size_t(y) * 128 + size_t(x)].r; };
        // Highest in the middle, falling towards the edges, symmetric.
        EXPECT_GT(at(64, 64), 0.99f);
        EXPECT_LT(at(0, 64), 0.05f);
        EXPECT_GT(at(32, 64), at(16, 64));
        EXPECT_NEAR(at(40, 64), at(87, 64), 1e-3);
        EXPECT_NEAR(at(64, 40), at(64, 87), 1e-3);
    }
    m.Stamp2D->GenerateGaussian(32);
    EXPECT_EQ(m.Stamp2D->HeightFieldTexture().Width(), 32);
    EXPECT_EQ(m.Stamp2D->GetHFTexture(true).Width(), 128);
    EXPECT_FALSE(m.Stamp2D->LoadHeightFieldTextureFromFile("/nonexistent/hf.png"));
}

TEST_F(StampGL, EffectorTypeSwitchesTheSceneObjects) {
    TEffectorManager m;
    TGLDummyCube vis("v"), handle("h"), brush("b"), tufts("t"), vistuft("g"), stampObj("s");
    m.SceneObjects = {&stampObj, &vis, &handle, &brush, &tufts, &vistuft};
    int fired = 0;
    m.SetOnSetEffectorType([&](TEffectorManager*) { ++fired; });
    m.Init(&Container, Plane, &Gauss);
    EXPECT_EQ(fired, 1);
    m.SetEffectorType(etStamp2D);
    EXPECT_TRUE(stampObj.Visible && Container.Visible);
    for (auto* o : {&vis, &handle, &brush, &tufts, &vistuft})
        EXPECT_FALSE(o->Visible);
    m.SetEffectorType(etStamp2D);
    EXPECT_EQ(fired, 2); // unchanged: ignored
    m.SetEffectorType(etFixedTuft);
    EXPECT_FALSE(stampObj.Visible);
    EXPECT_TRUE(brush.Visible);

    // Scale: a tenth on the plane in brush mode; cover size in texels of a paper texture.
    TStamp2D& s = *m.Stamp2D;
    s.SimPaperHeight = [] { return 10.0f; };
    s.SetTargetMode(stBrush);
    s.SetScale(10);
    EXPECT_FLOAT_EQ(Plane->Scale.x, 1);
    EXPECT_EQ(s.GetCoverDim({800, 1000}), (TDim2D{1000, 1000}));
    s.SetScale(0);
    EXPECT_EQ(s.GetCoverDim(), (TDim2D{0, 0}));
    s.SetScale(2);
    s.UpdatePos({1, 5, -2});
    EXPECT_EQ(s.ScenePos(), TVector3f(1, 0, -2)); // y kept
    const TSceneSpaceRect r = s.GetFloatBoundingRect();
    EXPECT_FLOAT_EQ(r.Left, 0);
    EXPECT_FLOAT_EQ(r.Right, 2);
    EXPECT_FLOAT_EQ(r.Top, -1);
    TStamp2D bare;
    bare.SetScenePos({3, 3, 3});
    EXPECT_EQ(bare.ScenePos(), TVector3f(0.0f));
    EXPECT_EQ(bare.GetEffectorModelMatrix(), glm::mat4(1.0f));
}

// Eye dropper: a fake sampler returns a fixed colour per texture.
struct DropperFixture {
    TGLDummyCube Holder;
    TGLDisk& Outer = Holder.AddChild<TGLDisk>("Outer");
    TGLDisk& Inner = Outer.AddChild<TGLDisk>("Inner");
    TGLDirectOpenGL& HalfWay = Outer.AddChild<TGLDirectOpenGL>("HalfWay");
    TGLLibMaterial Mat{"EyeDropperSample", nullptr};
    TEyeDropperHint Hint;
    TEyeDropper D{&Outer, &Inner, &HalfWay, &Mat, &Hint};
    std::vector<std::pair<TGLTexture*, TVector4f>> Colors;
    std::vector<TGLTexture*> Asked;
    DropperFixture() {
        D.Sampler = [this](TGLTexture* t, TVector2f, TVector2f, TGLTexture*) {
            Asked.push_back(t);
            for (auto& [k, c] : Colors)
                if (k == t) return c;
            return TVector4f(0.0f);
        };
        D.PaintMapClearColor = [] { return TVector4f(1, 1, 1, 0); };
        D.AlphaMode = [] { return laStraightRGBA; };
    }
    void Sample(TGLTexture* over, TGLTexture* under, bool multiply = false) {
        Asked.clear();
        D.SampleColor(nullptr, false, over, under, multiply, {0, 0}, {10, 10}, {10, 10}, {10, 10}, nullptr);
    }
};

TEST(EyeDropper, SourceOrderAndTests) {
    DropperFixture f;
    TGLTexture over, under;
    // Nothing there: the clear colour, and the ring shows the sample texture.
    f.Sample(nullptr, nullptr);
    EXPECT_EQ(f.D.CurrentColor(), TVector4f(1, 1, 1, 0));
    EXPECT_TRUE(f.Mat.TextureEnabled);
    // The overlay's opaque test: alpha 0.2 is not enough, 0.21 is.
    f.Colors = {{&over, {0.5f, 0, 0, 0.2f}}, {&under, {0, 0, 1, 1}}};
    f.Sample(&over, &under);
    EXPECT_EQ(f.D.CurrentColor(), TVector4f(0, 0, 1, 1));
    EXPECT_EQ(f.Asked, (std::vector<TGLTexture*>{&over, &under}));
    f.Colors[0].second.a = 0.21f;
    f.Sample(&over, &under);
    EXPECT_EQ(f.D.CurrentColor(), TVector4f(0.5f, 0, 0, 0.21f));
    EXPECT_EQ(f.Asked.size(), 1u); // the first accepted colour ends the search
    EXPECT_FALSE(f.Mat.TextureEnabled);
    EXPECT_EQ(f.Mat.FrontDiffuse, f.D.CurrentColor());
    // In multiply mode the overlay takes the paint test: pure white is not paint.
    f.Colors[0].second = {1, 1, 1, 1};
    f.Sample(&over, &under, true);
    EXPECT_EQ(f.D.CurrentColor(), TVector4f(0, 0, 1, 1));
    // Alpha from RGB makes the colour opaque.
    f.D.AlphaMode = [] { return laAlphaFromRGB; };
    f.Colors[1].second = {0, 0, 1, 0.5f};
    f.Sample(nullptr, &under);
    EXPECT_EQ(f.D.CurrentColor().a, 1);
}

TEST(EyeDropper, RingAndPick) {
    DropperFixture f;
    EXPECT_FALSE(f.Outer.Visible);
    int changes = 0;
    f.D.OnEnabledChange = [&](TEyeDropper*) { ++changes; };
    f.D.SetEnabled(true);
    f.D.SetEnabled(true);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(f.Outer.Visible && f.Hint.EyeDropperDisplay);
    f.D.SetSampleHalfWay(true);
    EXPECT_EQ(f.Outer.SweepAngle, 90);
    f.D.SetStrokeDown(true);
    EXPECT_EQ(f.Outer.SweepAngle, 105);
    EXPECT_FLOAT_EQ(f.Outer.OuterRadius, 0.55f);
    f.D.SetEnabled(false);
    EXPECT_FALSE(f.Outer.Visible || f.HalfWay.Visible);
    f.D.UpdatePosition({2, 3}, 4);
    EXPECT_EQ(f.Holder.Position, TVector3f(2, 0, 3));
    EXPECT_EQ(f.Outer.Scale, TVector3f(0.5f));

    // Picking: nothing without pressure; with master alpha 0.5 the colour is doubled and kept in 0..1.
    TBrushLoading loading;
    f.D.Loading = &loading;
    int picked = 0;
    f.D.OnColorPicked = [&](TEyeDropper*) { ++picked; };
    TGLTexture under;
    f.Colors = {{&under, {0.2f, 0.3f, 0.7f, 0.4f}}};
    f.Sample(nullptr, &under);
    f.D.PickColor(0, 0.01, 0.5f);
    EXPECT_EQ(picked, 0);
    f.D.SetSampleHalfWay(false);
    f.D.PickColor(1, 0.05, 0.5f);
    EXPECT_EQ(picked, 1);
    const TVector4f c = loading.LastDabColor();
    EXPECT_LE(c.b, 1.0f);
    EXPECT_GE(c.b, 0.0f);
}

TEST(EyeDropper, RingShapesBeforeAndDuringAHalfWayStroke) {
    struct TCase {
        bool HalfWay, StrokeDown;
        float Sweep, Start, Outer;
    };
    // Without half-way the ring is whole and keeps its start angle and radius.
    const TCase cases[] = {{true, false, 90, 45, 0.5f}, {true, true, 105, 37.5f, 0.55f}, {false, true, 360, 37.5f, 0.55f},
                           {false, false, 360, 37.5f, 0.55f}, {true, false, 90, 45, 0.5f}};
    DropperFixture f;
    for (const TCase& c : cases) {
        f.D.SetSampleHalfWay(c.HalfWay);
        f.D.SetStrokeDown(c.StrokeDown);
        EXPECT_EQ(f.Outer.SweepAngle, c.Sweep) << c.HalfWay << c.StrokeDown;
        EXPECT_EQ(f.Outer.StartAngle, c.Start) << c.HalfWay << c.StrokeDown;
        EXPECT_FLOAT_EQ(f.Outer.OuterRadius, c.Outer) << c.HalfWay << c.StrokeDown;
        EXPECT_EQ(f.HalfWay.Visible, c.HalfWay);
    }
}

TEST(EyeDropper, HandedOverObjectsTakeThePresentStateAndTheHintHearsEachChange) {
    // Made without objects (the simulation's start-up), enabled with half-way on before the main
    // window's scene exists.
    TEyeDropper d{nullptr, nullptr, nullptr, nullptr, nullptr};
    d.SetEnabled(true);
    d.SetSampleHalfWay(true);
    d.SetStrokeDown(true);
    DropperFixture f;
    std::vector<bool> told;
    f.Hint.OnDisplayChange = [&](bool shown) { told.push_back(shown); };
    f.Outer.Visible = false;
    d.SetSceneObjects(&f.Outer, &f.Inner, &f.HalfWay, &f.Mat, &f.Hint);
    EXPECT_TRUE(f.Outer.Visible && f.HalfWay.Visible && f.Hint.EyeDropperDisplay);
    EXPECT_EQ(f.Outer.SweepAngle, 105);
    d.SetEnabled(false);
    EXPECT_FALSE(f.Outer.Visible || f.HalfWay.Visible || f.Hint.EyeDropperDisplay);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // The first position update after the hand-over sizes the new ring.
    d.UpdatePosition({1, -1}, 2);
    EXPECT_EQ(f.Outer.Scale, TVector3f(1));
    EXPECT_EQ(f.Holder.Position, TVector3f(1, 0, -1));
    // Taken back: nothing is touched any more.
    d.SetSceneObjects(nullptr, nullptr, nullptr, nullptr, nullptr);
    d.SetEnabled(true);
    EXPECT_FALSE(f.Outer.Visible);
}

TEST(EyeDropper, MasterAlphaBelowOneIsUndoneBeforeLoading) {
    struct TCase {
        float MasterAlpha;
        TVector4f Loaded;
    };
    // 0.5 doubles the colour; 1 and 0 (no master alpha) leave it; 0.25 would pass 1 and is kept in range.
    const TCase cases[] = {{0.5f, {0.4f, 0.6f, 0.8f, 0.8f}},
                           {1.0f, {0.2f, 0.3f, 0.4f, 0.4f}},
                           {0.0f, {0.2f, 0.3f, 0.4f, 0.4f}},
                           {0.25f, {0.8f, 1.0f, 1.0f, 1.0f}}};
    for (const TCase& c : cases) {
        DropperFixture f;
        TGradientRamp applied, base;
        TBrushLoading loading;
        loading.Init(&applied, &base);
        f.D.Loading = &loading;
        TGLTexture under;
        f.Colors = {{&under, {0.2f, 0.3f, 0.4f, 0.4f}}};
        f.Sample(nullptr, &under);
        f.D.PickColor(1, 1e6, c.MasterAlpha);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(loading.LastDabColor()[i], c.Loaded[i], 1e-6) << c.MasterAlpha << " " << i;
    }
}

TEST(BrushHandle, FerruleFitAndLathe) {
    TLatheProfile templ, ferrule;
    templ.Nodes = {{0.05f, 0}, {0.08f, 0.1f}, {0.1f, 0.2f}, {0.12f, 0.3f}, {0.2f, 0.4f}};
    ferrule = templ;
    ferrule.Nodes[4].x = 0.9f;
    TBrushHandle::ScaleFerrule(0.5f, ferrule, templ, true);
    for (int i = 1; i <= 3; ++i)
        EXPECT_FLOAT_EQ(ferrule.Nodes[size_t(i)].x, templ.Nodes[size_t(i)].x);
    TBrushHandle::ScaleFerrule(0.09f, ferrule, templ, false); // taken as 0.10: s = 1
    EXPECT_FLOAT_EQ(ferrule.Nodes[2].x, 0.1f);
    TBrushHandle::ScaleFerrule(5, ferrule, templ, false); // s capped at 1.2
    EXPECT_FLOAT_EQ(ferrule.Nodes[3].x, 0.05f + 0.07f * 1.2f);
    EXPECT_EQ(ferrule.Nodes[4].x, 0.9f);
    TBrushHandle::ScaleFerrule(0.01f, ferrule, templ, false); // below r0: the other side
    EXPECT_LT(ferrule.Nodes[1].x, 0.05f);
    EXPECT_EQ(ferrule.Revision, 4);

    templ.Slices = 8;
    const auto mesh = BuildLatheMesh(templ);
    ASSERT_EQ(mesh.size(), 4u * 8u * 6u);
    for (const TLatheVertex& v : mesh) {
        const float r = std::sqrt(v.Position.x * v.Position.x + v.Position.z * v.Position.z);
        // Every vertex lies on its profile ring; normals are unit and point away from the axis.
        EXPECT_NEAR(glm::length(v.Normal), 1, 1e-5);
        EXPECT_GE(v.Normal.x * v.Position.x + v.Normal.z * v.Position.z, -1e-6f);
        bool onRing = false;
        for (auto n : templ.Nodes)
            onRing = onRing || (std::fabs(n.x - r) < 1e-5f && std::fabs(n.y - v.Position.y) < 1e-6f);
        EXPECT_TRUE(onRing);
    }
}

} // namespace
} // namespace lw
