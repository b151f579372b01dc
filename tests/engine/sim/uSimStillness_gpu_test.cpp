// Wet paint that has stopped moving counts as still, dry or not: the verdict from a look's figures,
// then a stroke on llvmpipe followed frame by frame until its paint comes to rest with water still
// on the paper; a drop written behind the stepper's back and a new stroke make it moving again.
#include <gtest/gtest.h>

#include <cstdio>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uFlowProbe.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uSimStillness.h"
#include "uSimWetArea.h"

namespace lw {
namespace {

TEST(PaintStillness, TwoQuietLooksInARowMakeThePaintStill) {
    constexpr float P = TPaintStillness::PigmentPerSecond, W = TPaintStillness::WaterPerSecond;
    struct TCase {
        const char* Name;
        double Dt;           // seconds between two looks
        TPaintChange Change; // pigment, water, valid: each look finds this
        bool Still;
    };
    const TCase cases[] = {
        {"nothing moved", 0.5, {0.0f, 0.0f, true}, true},
        {"slow settling and evaporation", 0.5, {P * 0.4f, W * 0.4f, true}, true},
        {"pigment spreading", 0.5, {P * 0.6f, 0.0f, true}, false},
        {"water flowing", 0.5, {0.0f, W * 0.6f, true}, false},
        {"the same change over longer looks", 2.0, {P * 0.6f, W * 0.6f, true}, true},
        {"nothing to compare with", 0.5, {0.0f, 0.0f, false}, false},
        {"a changed texel read as NaN", 0.5, {1.0f, 0.0f, true}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaintStillness s;
        EXPECT_TRUE(s.LookDue(0.0));
        s.Looked(10.0, {0.0f, 0.0f, true}); // the first look only keeps the maps
        EXPECT_FALSE(s.Still());
        EXPECT_FALSE(s.LookDue(10.0 + TPaintStillness::LookInterval / 2));
        EXPECT_TRUE(s.LookDue(10.0 + TPaintStillness::LookInterval));
        s.Looked(10.0 + c.Dt, c.Change);
        EXPECT_FALSE(s.Still()) << "one quiet look is not enough";
        s.Looked(10.0 + 2 * c.Dt, c.Change);
        EXPECT_EQ(s.Still(), c.Still);
        // A burst between quiet looks starts the count again.
        s.Looked(10.0 + 3 * c.Dt, {P * 10.0f, 0.0f, true});
        EXPECT_FALSE(s.Still());
        s.Moved();
        EXPECT_FALSE(s.Still()) << "paint put down moves";
        EXPECT_FALSE(s.LookDue(10.0 + 3 * c.Dt)) << "no extra look for it";
        s.Looked(10.0 + 4 * c.Dt, {0.0f, 0.0f, true});
        s.Looked(10.0 + 5 * c.Dt, {0.0f, 0.0f, true});
        EXPECT_FALSE(s.Still()) << "the look after it only keeps the maps";
    }
}

// A new module starts its frame time from 0 again: the looks of an earlier one, at a later time,
// must not hold the new module's looks back (the loop would not park until the old time came).
TEST(PaintStillness, AResetLooksAgainFromTimeZero) {
    TPaintStillness s;
    for (int i = 0; i <= 20; ++i)
        s.Looked(100.0 + 0.5 * i, {0.0f, 0.0f, true});
    s.Reset();
    EXPECT_FALSE(s.Still());
    for (const double t : {0.0, 0.5, 1.0}) {
        ASSERT_TRUE(s.LookDue(t)) << t;
        s.Looked(t, {0.0f, 0.0f, true});
    }
    EXPECT_TRUE(s.Still());
}

constexpr int N = 192;

class StillnessTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({N, N}));
    }
    TWetAreaBox& Box() { return SimStepper.WetArea.For(Paper->LayerManager->ActiveMLPPSet().LBM, {N, N}); }
    void Stroke(float z) {
        bool down = false;
        for (int i = 0; i <= 30; ++i)
            test::PoseBrush(*sim, down, -2.0f + 0.1f * i, z, 25, 10, 0.6f);
        for (int i = 0; i < 6; ++i)
            test::PoseBrush(*sim, down, 1.0f, z, 25, 10, 0.0f);
        ASSERT_FALSE(down);
    }
    // Frames until the paint is still (at most the given seconds of frame time); the seconds it took.
    double UntilStill(double limit) {
        const double t0 = SimStepper.ElapsedTime;
        while (!SimStepper.Stillness.Still() && SimStepper.ElapsedTime - t0 < limit)
            SimStepper.Step(0.0, true);
        return SimStepper.ElapsedTime - t0;
    }
};

TEST_F(StillnessTest, AStrokeComesToRestWetAndNewPaintMovesItAgain) {
    Stroke(0.0f);
    // Right after the stroke its water and pigment spread: moving at every look of the first second.
    const int64_t looks = SimStepper.Stillness.Looks();
    for (int f = 0; f < 60; ++f) {
        SimStepper.Step(0.0, true);
        EXPECT_FALSE(SimStepper.Stillness.Still()) << "frame " << f;
    }
    EXPECT_GE(SimStepper.Stillness.Looks() - looks, 2) << "looked at the moving paint";
    const double took = UntilStill(120.0);
    std::printf("still after %.1f s (pigment %.5f/s, water %.5f/s)\n", took,
                SimStepper.Stillness.PigmentRate(), SimStepper.Stillness.WaterRate());
    RecordProperty("still_after_ms", static_cast<int>(took * 1000));
    ASSERT_TRUE(SimStepper.Stillness.Still()) << "still moving after " << took << " s";
    EXPECT_FALSE(Box().Empty()) << "the paint came to rest wet: not dry yet";

    // Still paint stays at rest while nothing happens; the automatic settle that follows a stroke
    // moves its pigment into the settled map once, and the paint comes to rest again after it.
    for (int f = 0; f < 90; ++f)
        SimStepper.Step(0.0, true);
    EXPECT_LT(UntilStill(30.0), 30.0) << "the settled paint kept moving";
    ASSERT_TRUE(SimStepper.Stillness.Still());

    // A drop written behind the stepper's back: moving again, then still again.
    TFlowDeposit d;
    d.CenterX = N * 0.7f;
    d.CenterY = N * 0.7f;
    d.RadiusX = d.RadiusY = 8.0f;
    FlowDeposit(Paper->LayerManager->ActiveMLPPSet(), sim->Tex("MLPaintMap2", "SupPaintMap"), d);
    sim->SkipEarlyExit = true;
    SimStepper.Step(0.0, true);
    EXPECT_FALSE(SimStepper.Stillness.Still()) << "a write from outside";
    EXPECT_LT(UntilStill(120.0), 120.0);

    // A new stroke moves it at its first frame.
    bool down = false;
    test::PoseBrush(*sim, down, -2.0f, -1.0f, 25, 10, 0.6f);
    EXPECT_FALSE(SimStepper.Stillness.Still()) << "a deposit";
}

} // namespace
} // namespace lw
