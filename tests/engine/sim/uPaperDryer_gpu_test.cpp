// The paper dryer through the started module on llvmpipe: wetting the whole paper and drying it
// completely during playback change the water the flow passes hold.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uFlowProbe.h"
#include "uSimLayers.h"
#include "uPaper.h"
#include "uSimMisc.h"
#include "uSimStartup.h"
#include "uSimStepper.h"

namespace lw {
namespace {

constexpr int W = 128, H = 96;

class PaperDryerGpu : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({W, H}));
        ASSERT_NE(PaperDryer, nullptr);
        SimStepper.StepEnabled = true; // the program is not idle
        Paper->Evaporation = {0.0f, 0.0f};
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    std::vector<glm::vec4> Water() {
        TGLMatLibPingPong* lbm = Set().LBM;
        return FlowReadTexels(*lbm->PingTex(lbm->IndexOf("Dist0Map")));
    }
};

TEST_F(PaperDryerGpu, WetWholePaperWetsEveryTexelInOneStep) {
    const double before = FlowTotals(Set()).Water();
    EXPECT_EQ(before, 0.0);
    PaperDryer->WetWholePaper();
    EXPECT_EQ(PaperDryer->DryingState(), dsNone);
    const std::vector<glm::vec4> w = Water();
    int dry = 0;
    for (const glm::vec4& t : w)
        if (t.r + t.b <= 0.0f) ++dry;
    EXPECT_EQ(dry, 0) << "of " << w.size() << " texels";
}

TEST_F(PaperDryerGpu, DryCompletelyDuringPlaybackEmptiesTheWater) {
    TFlowDeposit d;
    d.CenterX = W / 2.0f;
    d.CenterY = H / 2.0f;
    d.RadiusX = d.RadiusY = 20.0f;
    d.Water = 0.3f;
    FlowDeposit(Set(), sim->Tex("MLPaintMap2", "SupPaintMap"), d);
    // The surface water soaks into the paper (a quarter a frame) before the drying.
    for (int i = 0; i < 40; ++i)
        SimStepper.Step(0.0, false);
    const double start = FlowTotals(Set()).Water();
    ASSERT_GT(start, 1.0);

    PaperDryer->Host.Playing = [] { return true; };
    const int32_t framesBefore = SimStepper.FrameCount;
    PaperDryer->DryCompletely();
    EXPECT_EQ(SimStepper.FrameCount - framesBefore, 10);
    EXPECT_EQ(PaperDryer->DryingState(), dsNone);
    EXPECT_FALSE(PaperDryer->DryingTimerRunning());
    const TFlowTotals t = FlowTotals(Set());
    EXPECT_LT(t.Water(), 1e-3 * start) << "flow " << t.FlowWater << " surface " << t.SurfaceWater;
}

// The compact form of an inactive layer keeps the wetness only where water stands: paper dried with
// Ctrl+D (its wetness still fading) comes back dry and its paint stays where it was; a wet layer comes
// back wet.
TEST_F(PaperDryerGpu, DriedPaintStaysPutWhenItsLayerBecomesActiveAgain) {
    sim->UserSetLayerCount(2);
    TLayerManager& lm = *Paper->LayerManager;
    lm.SetActiveLayerIndex(0);
    TFlowDeposit d;
    d.CenterX = W / 2.0f;
    d.CenterY = H / 2.0f;
    d.RadiusX = d.RadiusY = 14.0f;
    FlowDeposit(Set(), sim->Tex("MLPaintMap2", "SupPaintMap"), d);
    auto steps = [](int n) {
        for (int i = 0; i < n; ++i)
            SimStepper.Step(0.0, false);
    };
    auto painted = [&] {
        TGLMatLibPingPong* pm = Set().PaintMap;
        int n = 0;
        for (const glm::vec4& t : test::ReadTexels(*pm->PingTex(pm->IndexOf("PaintMap"))))
            n += t.a > 0.004f;
        return n;
    };
    auto switchAway = [&] {
        lm.SetActiveLayerIndex(1);
        lm.SetActiveLayerIndex(0);
    };
    steps(40);
    PaperDryer->Host.Playing = [] { return true; };
    PaperDryer->DryCompletely();
    const int dried = painted();
    ASSERT_GT(dried, 100);
    switchAway();
    EXPECT_LT(FlowTotals(Set()).Water(), 1e-3);
    steps(60);
    EXPECT_EQ(painted(), dried) << "the dried paint spread";

    // Fresh water on the same layer stays wet through the round trip.
    FlowDeposit(Set(), sim->Tex("MLPaintMap2", "SupPaintMap"), d);
    steps(40);
    ASSERT_GT(FlowTotals(Set()).Water(), 1.0);
    switchAway();
    EXPECT_GT(FlowTotals(Set()).Water(), 1.0);
}

} // namespace
} // namespace lw
