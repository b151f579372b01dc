// Tufts pressed into the paper through the solver: the result stays out of the paper, and a frame's
// solves allocate nothing once the arrays are sized.
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "BrushTestEnergy.h"

namespace lw {
namespace {

using namespace test;

struct Head {
    std::vector<std::unique_ptr<TTestTuft>> Tufts;
    TSQPSolver Solver;
    TPoreParameters Pore;
    explicit Head(int p) : Solver(GetOptVariableCount(6, lmFull), 0, p, 5) {
        Pore.EffIncidAngleUpLimit = 1.2f;
        Pore.EffIncidAngleLowLimit = -1;
        for (int i = 0; i < 5; ++i) {
            Tufts.push_back(std::make_unique<TTestTuft>(6, lmFull, i == 0 ? 0.1f : 0.05f, 1.0f));
            auto& t = *Tufts.back();
            t.Spine().SetBoneLengthRatio(0.65f);
            t.Origin = TVector3f(0.03f * i, 0.8f, 0);
            BindTestObjective(*Solver.Problem(i), *t.Skeleton, p > 1 ? &Pore : nullptr);
        }
    }
    int Frame(float lean, bool first) {
        int worst = 0;
        for (int i = 0; i < 5; ++i)
            worst = std::max(
                worst, SolveTuftFrame(*Solver.Problem(i), *Tufts[i]->Skeleton, LeaningFrame(lean), first));
        return worst;
    }
};

TEST(BrushSolve, PressedTuftBendsOutOfThePaper) {
    Head h(1);
    const int attempts = h.Frame(0.3f, true);
    EXPECT_LE(attempts, 2);
    for (auto& t : h.Tufts) {
        auto& sk = *t->Skeleton;
        // Straight, the tip would be 0.2 below the paper; bent, it stays (nearly) on it.
        EXPECT_LT(sk.GetMaxDistFromPaper(), 0.01f);
        EXPECT_GT(sk.GetCurvature(), 0.1f);
        EXPECT_GT(sk.Spine->Nodes[0].Pos.y, -0.01f);
    }
    EXPECT_GT(h.Solver.Problem(0)->ActConstCount, 0);
}

TEST(BrushSolve, FramesDoNotAllocate) {
    for (int p : {1, 2}) {
        Head h(p);
        h.Solver.SetContUpdate(true);
        h.Frame(0.3f, true); // warm-up
        test::alloc::Count = 0;
        test::alloc::Counting = true;
        for (int f = 0; f < 4; ++f)
            h.Frame(0.3f + 0.02f * f, f == 0);
        test::alloc::Counting = false;
        EXPECT_EQ(test::alloc::Count.load(), 0) << "constraints: " << p;
        // The counter does see allocations: resizing the solver makes some.
        test::alloc::Counting = true;
        h.Solver.SetVariableCounts(30, 0, p);
        test::alloc::Counting = false;
        EXPECT_GT(test::alloc::Count.load(), 0);
    }
}

} // namespace
} // namespace lw
