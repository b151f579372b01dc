// The flow masks and the pigment adjuster's stamp on llvmpipe: LIC streaks follow a uniform flow and
// leave the apart value alone, the backrun mask marks moving water and keeps dry paper's marks, the
// density clear touches only its channel; the adjuster lightens under the stamp, changes nothing
// outside it, and neither writes nor flips the lattice.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uEffectorManager.h"
#include "uFlowMaskGenerator.h"
#include "uPaper.h"
#include "uSimStepper.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;

// Fills simulation maps with known patterns, runs a single pass or generator on them and reads the
// texels back. The helper finds a map's current ping texture by name. Results are looked up
// through it again after a pass, since a pass may swap ping and pong and leave an earlier
// reference on the old texture. One fixture wires the global flow-mask generator to passes of its
// own, the other goes through the program's start-up to get the effectors and frame passes.
TGLTexture& Ping(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }

class FlowMaskTest : public test::SimModuleTest {
protected:
    // The order matters: the passes are built on a started module with its dimensions set, and the
    // layer's map set is fetched last. Assigning a fresh generator drops settings left in the
    // global by an earlier test.
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
        ASSERT_TRUE(sim->SetPaintSimDimensons(N, N, 1, 1, 1, 1.0f));
        passes = std::make_unique<TFlowMaskPasses>(*sim);
        FlowMaskGenerator = TFlowMaskGenerator{};
        FlowMaskGenerator.Passes = passes.get();
        set = Paper->LayerManager->ActiveMLPPSet();
    }
    void TearDown() override {
        // The generator holds a raw pointer to the passes, so it is reset before they are freed.
        // The passes in turn refer to the module and go before the base class tears down.
        FlowMaskGenerator = TFlowMaskGenerator{};
        passes.reset();
        SimModuleTest::TearDown();
    }
    // Water over the left half, moving at (u, v) lattice texels per frame; dry on the right.
    void Water(float u, float v, int wetColumns = N) {
        // Red is 0.2 where wet, and the velocity goes into green and alpha. The default of N
        // columns wets the whole lattice; a smaller count leaves the remaining columns all zero.
        FillTexture(Ping(set.LBM, "Dist0Map"), N, N, tfRGBAFloat16,
                    [=](int x, int) { return x < wetColumns ? glm::vec4(0.2f, u, 0.0f, v) : glm::vec4(0.0f); });
    }
    static constexpr int N = 64;
    std::unique_ptr<TFlowMaskPasses> passes;
    TActiveLayerMLPPSet set;
};

TEST_F(FlowMaskTest, LicStreaksFollowAUniformFlow) {
    for (const glm::vec2 dir : {glm::vec2(1, 0), glm::vec2(0, 1)}) {
        SCOPED_TRACE(dir.x);
        Water(0.02f * dir.x, 0.02f * dir.y);
        // The dry map's size is read from the texture, as it need not equal the lattice's N.
        const int dn = Ping(set.DryPaint, "DryAttribMap").Width();
        FillTexture(Ping(set.DryPaint, "DryAttribMap"), dn, dn, tfRGBA,
                    [](int, int) { return glm::vec4(0.4f, 0.0f, 0.0f, 1.0f); });
        FlowMaskGenerator.GeneratePattern();
        const std::vector<glm::vec4> a = ReadTexels(Ping(set.DryPaint, "DryAttribMap"));
        double along = 0, across = 0;
        int apartChanged = 0;
        // Leaving out the border keeps the x + 1 and y + 1 neighbours inside the array.
        for (int y = 1; y < dn - 1; ++y)
            for (int x = 1; x < dn - 1; ++x) {
                const glm::vec4 c = a[static_cast<size_t>(y) * dn + x];
                const glm::vec4 h = a[static_cast<size_t>(y) * dn + x + 1], v = a[static_cast<size_t>(y + 1) * dn + x];
                // A streak varies little along its own direction. For flow (1, 0) the horizontal
                // difference therefore counts as along and the vertical one as across; for (0, 1)
                // they change places.
                const double dx = std::fabs(h.g - c.g), dy = std::fabs(v.g - c.g);
                along += dir.x > 0 ? dx : dy;
                across += dir.x > 0 ? dy : dx;
                apartChanged += std::fabs(c.r - 0.4f) > 1.0f / 255.0f;
            }
        // With 100 summed across, the sum along must stay below 25. A map with no pattern fails
        // too, because 0 < 0 is false.
        EXPECT_LT(along, 0.25 * across) << "streaks do not run along the flow";
        EXPECT_EQ(apartChanged, 0);
    }
}

TEST_F(FlowMaskTest, BackrunMaskMarksMovingWaterAndKeepsDryMarks) {
    settings.SetFloat(TSettingsCtl::FrBarSpinEdit_FlowMask_SrcStrength, 0.1f);
    // Lattice columns 0 to 31 are wet. The mask has twice the resolution, so its columns 0 to 63
    // lie over water. The probe at column 32 is wet, while the one at 112 is dry and inside the
    // mark that starts at 96.
    Water(0.05f, 0.0f, N / 2);
    // A mark left on the dry half from earlier.
    FillTexture(Ping(set.FlowMask, "FlowMaskMap"), 2 * N, 2 * N, tfRGBAFloat16,
                [](int x, int) { return glm::vec4(0.0f, x >= 3 * N / 2 ? 0.6f : 0.0f, 0.3f, 1.0f); });
    // Level 0 means an interval of 1, so frame number 7 is not skipped.
    FlowMaskGenerator.SetIntervalLevel(0);
    FlowMaskGenerator.PassCount = 10;
    FlowMaskGenerator.Enabled = true;
    FlowMaskGenerator.Progress(0, 7); // backrun: ten rounds
    const std::vector<glm::vec4> m = ReadTexels(Ping(set.FlowMask, "FlowMaskMap"));
    auto at = [&](int x, int y) { return m[static_cast<size_t>(y) * 2 * N + x]; };
    EXPECT_GT(at(N / 2, N).g, 0.5f) << "moving water marks the mask";
    // The mask was filled with red 0, so this 1 must come from the pass.
    EXPECT_EQ(at(N / 2, N).r, 1.0f);
    EXPECT_NEAR(at(7 * N / 4, N).g, 0.6f, 1e-3f) << "dry paper keeps its mark";
    EXPECT_NEAR(at(N / 2, N).b, 0.3f, 1e-3f) << "the ridges channel is kept";
    // The density clear empties g alone.
    FlowMaskGenerator.ClearDensity();
    const std::vector<glm::vec4> c = ReadTexels(Ping(set.FlowMask, "FlowMaskMap"));
    // This is the dry texel whose 0.6 survived the backrun, at row 64, column 112.
    EXPECT_EQ(c[static_cast<size_t>(N) * 2 * N + 7 * N / 4].g, 0.0f);
    EXPECT_NEAR(c[static_cast<size_t>(N) * 2 * N + 7 * N / 4].b, 0.3f, 1e-3f);
}

class StampTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({96, 96}));
    }
};

TEST_F(StampTest, AdjusterLightensUnderTheStampOnlyAndLeavesTheLattice) {
    ASSERT_NE(EffectorManager, nullptr);
    BrushHead->SetEffectorType(etStamp2D);
    EffectorManager->Stamp2D->SetScale(2.0f);
    EffectorManager->Stamp2D->SetScenePos({0.0f, 0.0f, 0.0f});
    // Pressure and elapsed time are set by hand because the test renders the pass directly,
    // without stepping the simulation.
    BrushHead->SetPressure(1.0f);
    SimStepper.LastDeltaTime = 1.0;
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    // Colour is constant and only alpha varies, from 0.400 to 0.406. The fill has to precede the
    // capture below, which takes the adjuster's source.
    FillTexture(Ping(set.PaintMap, "PaintMap"), 96, 96, tfRGBAFloat32,
                [](int x, int y) { return glm::vec4(0.3f, 0.4f, 0.5f, 0.4f + 0.001f * float((x + y) % 7)); });
    sim->FramePasses()->CaptureAdjusterSource();
    // The pointer is kept to detect a flip, which would put another texture in the ping place; the
    // texel copy detects a write.
    TGLTexture* aggrePing = set.LBM->PingTex(set.LBM->IndexOf("AggreMap"));
    const std::vector<glm::vec4> aggre = ReadTexels(*aggrePing);
    const std::vector<glm::vec4> before = ReadTexels(Ping(set.PaintMap, "PaintMap"));
    sim->FramePasses()->Render(TSimPass::Stamp2D);
    const std::vector<glm::vec4> after = ReadTexels(Ping(set.PaintMap, "PaintMap"));
    EXPECT_EQ(set.LBM->PingTex(set.LBM->IndexOf("AggreMap")), aggrePing) << "the lattice was flipped";
    EXPECT_EQ(ReadTexels(*aggrePing), aggre);
    int changed = 0, outside = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const size_t i = static_cast<size_t>(y) * 96 + x;
            // The box spans texels 19 to 77 both ways, around the stamp's centre at 48.
            const bool near = std::abs(x - 48) < 30 && std::abs(y - 48) < 30;
            if (before[i] != after[i]) {
                ++changed;
                outside += !near;
            }
        }
    EXPECT_EQ(outside, 0) << "the stamp changed paint outside itself";
    EXPECT_GT(changed, 20);
    // The centre starts at alpha 0.405, since 96 % 7 is 5, and so must end below 0.355.
    EXPECT_LT(after[48 * 96 + 48].a, before[48 * 96 + 48].a - 0.05f) << "the centre did not lighten";
    EXPECT_EQ(glm::vec3(after[48 * 96 + 48]), glm::vec3(before[48 * 96 + 48])) << "the colour stays";
}

} // namespace
} // namespace lw
