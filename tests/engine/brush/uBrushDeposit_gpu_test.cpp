// The brush's two meshes in the deposition passes on llvmpipe: the link mesh always deposits, the
// tuft skins only while the host says they take part (the dab), and then the deposit rectangle
// covers the skins' part below the paper.
#include <gtest/gtest.h>

#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uPaper.h"
#include "uSimDeposition.h"

namespace lw {
namespace {

using test::ReadTexels;

class BrushDepositTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
        ASSERT_TRUE(sim->SetPaintSimDimensons(64, 64, 1, 2, 1, 1.0f));
        dep = sim->Deposition();
        dep->Host = {};
        dep->Host.Wetness = [] { return 0.5f; };
        dep->Host.MainMeshInUse = [this] { return skinsInUse; };
        sim->Host.GetBrushDepositRect = [this](TDim2D d, int m) { return dep->DepositRect(d, m); };
        // Link mesh: a small disc at scene (2, -1) (texel (44.8, 38.4)); skins: a disc at (-2, 1)
        // (texel (19.2, 25.6)) lying below the paper, and above it a second one that never deposits.
        link.Object(link.AddObject("LinkMeshFront")).Data = MakeFootprintEllipse(2, -1, 0.5f, 0.5f, 0.05f, color);
        skins.Object(skins.AddObject("LastMesh")).Data = MakeFootprintEllipse(-2, 1, 1, 1, 0.05f, color);
        skins.Object(skins.AddObject("Above")).Data = MakeFootprintEllipse(0, 3, 1, 1, -0.05f, color);
        dep->FootprintMesh().Mesh = &link;
        dep->MainMesh().Mesh = &skins;
        set = Paper->LayerManager->ActiveMLPPSet();
    }
    void TearDown() override {
        dep->FootprintMesh().Mesh = nullptr;
        dep->MainMesh().Mesh = nullptr;
        dep = nullptr;
        SimModuleTest::TearDown();
    }
    // Surface water of Dist0Map after one footprint pass from dry paper.
    std::vector<glm::vec4> Footprint() {
        TGLMatLibPingPong* lbm = set.LBM;
        lbm->ClearTexture("Dist0Map", glm::vec4(0.0f));
        RenderPass->Render(sim->FBOFootprintUpdate);
        return ReadTexels(*lbm->PingTex(lbm->IndexOf("Dist0Map")));
    }
    static float Water(const std::vector<glm::vec4>& t, int x, int y) { return t[size_t(y) * 64 + size_t(x)].b; }

    TSimDeposition* dep = nullptr;
    TActiveLayerMLPPSet set;
    TTuftMesh link{"TuftLinkMesh"}, skins{"TuftMesh"};
    TVector4f color{0.1f, 0.2f, 0.6f, 1.0f};
    bool skinsInUse = false;
};

TEST_F(BrushDepositTest, SkinsDepositOnlyWhileTheyTakePart) {
    for (bool scissoring : {true, false}) {
        SCOPED_TRACE(scissoring ? "scissored" : "whole texture");
        settings.SetBool(settings.Resolve("CheckBox_Scissoring"), scissoring);
        skinsInUse = false;
        const TMyRect linkOnly = dep->DepositRect({64, 64}, 0);
        auto w = Footprint();
        EXPECT_NEAR(Water(w, 44, 38), 0.5f, 1e-3f);
        EXPECT_EQ(Water(w, 19, 25), 0.0f);
        EXPECT_LT(linkOnly.Width(), 10);

        skinsInUse = true;
        const TMyRect both = dep->DepositRect({64, 64}, 0);
        w = Footprint();
        EXPECT_NEAR(Water(w, 44, 38), 0.5f, 1e-3f);
        EXPECT_NEAR(Water(w, 19, 25), 0.5f, 1e-3f);
        // The rectangle spans the link disc and the skin below the paper, not the one above it.
        EXPECT_LE(both.Left, 13);
        EXPECT_GE(both.Right, 48);
        EXPECT_GE(both.Top, 14);
        int wet = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                wet += Water(w, x, y) > 0.0f;
        // Discs of radius 3.2 and 6.4 texels: about 32 + 129.
        EXPECT_NEAR(wet, 161, 25);
    }
}

TEST_F(BrushDepositTest, StripBoundsBelowTheGroundIncludeTheCrossings) {
    // One quad standing across the paper: two vertices 0.1 below it, two 0.1 above, x from 0 to 1 and
    // z from 0 (below) to 2 (above): the part below ends where the edges cross, at z = 1.
    TTuftMeshVertexData a, b, c, d;
    a.Vertex = {0, -0.1f, 0};
    b.Vertex = {1, -0.1f, 0};
    c.Vertex = {0, 0.1f, 2};
    d.Vertex = {1, 0.1f, 2};
    TGLTuftMesh m;
    m.SetStrip({a, b, c, d});
    bool any = false;
    const glm::vec4 r = m.Bounds(0.0f, any);
    ASSERT_TRUE(any);
    EXPECT_FLOAT_EQ(r.x, 0.0f);
    EXPECT_FLOAT_EQ(r.y, 0.0f);
    EXPECT_FLOAT_EQ(r.z, 1.0f);
    EXPECT_FLOAT_EQ(r.w, 1.0f);
    m.Bounds(-0.2f, any);
    EXPECT_FALSE(any);
}

} // namespace
} // namespace lw
