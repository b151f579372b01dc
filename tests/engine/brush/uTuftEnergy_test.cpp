// The tufts' deformation energy: its terms against the formulas, the weight rules, and a tuft of the
// head pressed into the paper through the solver.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "BrushTestHead.h"

namespace lw {
namespace {

using test::HeadFixture;

TEST(TuftEnergy, StraightUntouchedTuftHasNoEnergy) {
    HeadFixture f(1);
    f.Pose(0, 0, -0.5f, 0, 0); // tip half a length above the paper
    TTuft& t = f.Head->MainTuft();
    EXPECT_GT(t.Surface->LowestHeight(), 0);
    // Straight: every angle 0 and equal to its plastic value.
    for (auto& n : t.Skeleton->Spine->Nodes)
        n.OptData.Current = n.OptData.Plastic = TNodeOptVariables{};
    TEnergyEvaluator& e = *t.EnergyEvaluator;
    e.GetTotalEnergy(*t.Skeleton, *t.Surface, 1, 1, 1);
    EXPECT_EQ(e.RawBendEn, 0);
    EXPECT_EQ(e.RawTurnEn, 0);
    EXPECT_EQ(e.LatTwistEn, 0);
    EXPECT_EQ(e.RawFrictEn, 0);
}

TEST(TuftEnergy, HandSetAnglesMatchTheFormulas) {
    HeadFixture f(1);
    f.Pose(0, 0, -0.5f, 0, 0);
    TTuft& t = f.Head->MainTuft();
    TSpine& s = *t.Skeleton->Spine;
    const int R = s.ActRootIndex();
    ASSERT_EQ(R, 5);
    for (int i = 0; i < s.NodeCount(); ++i) {
        auto& o = s.Nodes[size_t(i)].OptData;
        o.Plastic = TNodeOptVariables{};
        o.Current = TNodeOptVariables{0.1f * float(i + 1), 0.05f * float(i), 0.2f, 0.3f, 0.1f};
    }
    TEnergyEvaluator& e = *t.EnergyEvaluator;
    const float w = 1.5f;
    e.GetTotalEnergy(*t.Skeleton, *t.Surface, 1, w, 1);

    double bend = 0, dturn = 0, aturn = 0, twist = 0, stretch = 0, side = 0;
    for (int i = 0; i <= R; ++i) {
        const TSpineNode& n = s.Nodes[size_t(i)];
        const auto& c = n.OptData.Current;
        bend += n.SpringCoeff.BendCoef * n.FWeakenFactor * c.BendAngle * c.BendAngle;
        if (i < R) {
            dturn += n.SpringCoeff.TurnCoef * c.TurnAngle * c.TurnAngle;
            aturn += n.SpringCoeff.TurnAbsCoef * std::pow(c.TurnAngle, 4);
            const TSpineNode& m = s.Nodes[size_t(i) + 1];
            side +=
                n.FBoneRatio * (std::pow(n.LateralNodes.Left.SideSlope - m.LateralNodes.Left.SideSlope, 2) +
                                std::pow(n.LateralNodes.Right.SideSlope - m.LateralNodes.Right.SideSlope, 2));
        }
        twist += std::pow(c.LatLineAngle, 4);
        const double sq = n.FLastSqueezeSpread / w; // the spread the evaluator just used
        stretch += n.FBoneRatio * (std::pow(c.LtLatDelta * c.LtLatDelta / w - sq, 2) +
                                   std::pow(c.RtLatDelta * c.RtLatDelta / w - sq, 2));
    }
    const TSpineNode& root = s.Nodes[size_t(R)];
    const double rturn = root.SpringCoeff.TurnRootCoef * std::pow(root.OptData.Current.TurnAngle, 4);
    const double tol = 1e-5;
    EXPECT_NEAR(e.RawBendEn, bend, tol * (1 + bend));
    EXPECT_NEAR(e.RawDeltaTurnEn, dturn, tol * (1 + dturn));
    EXPECT_NEAR(e.RawAbsTurnEn, aturn, tol * (1 + aturn));
    EXPECT_NEAR(e.RawRootDeltaTurnEn, rturn, tol * (1 + rturn));
    EXPECT_NEAR(e.RawTurnEn, 0.41 * dturn + 250 * rturn + 0.02 * aturn, tol * (1 + rturn * 250));
    EXPECT_NEAR(e.RawLatEn, 0.53 * twist + 6 * stretch + 0.11 * side, tol * (1 + stretch * 6));
    EXPECT_NEAR(e.TotalEnergy, 0.04 * e.RawBendEn + 0.27 * e.RawTurnEn + 0.12 * e.RawLatEn + 8 * e.RawFrictEn,
                1e-4 * (1 + e.TotalEnergy));
}

TEST(TuftEnergy, WeightRules) {
    TMainEnergyWeights w;
    w.InitValues();
    EXPECT_EQ(w.FrictWT, 8);
    const std::pair<float, float> table[] = {{0.5f, 1}, {1, 1}, {3, 0.5f}, {5, 0}, {9, 0}};
    for (auto [scale, mod] : table) {
        w.UpdateFrictWTMod(scale);
        EXPECT_FLOAT_EQ(w.FFrictWTMod, mod) << scale;
        EXPECT_FLOAT_EQ(w.FrictWT, 8 * mod) << scale;
    }
    w.SetFrictWTRaw(4);
    EXPECT_FLOAT_EQ(w.FrictWT, 0);

    // Locking twice and unlocking once restores the weight in force before the first lock.
    TEnergyEvaluator e(lmFull);
    e.TurningEnergyWeights.RootDeltaTurnWT = 77;
    e.SetRootTurnLocked(true);
    EXPECT_EQ(e.TurningEnergyWeights.RootDeltaTurnWT, 1000);
    e.TurningEnergyWeights.RootDeltaTurnWT = 5; // the panel writes while locked
    e.SetRootTurnLocked(true);
    e.SetRootTurnLocked(false);
    EXPECT_EQ(e.TurningEnergyWeights.RootDeltaTurnWT, 77);
}

TEST(TuftEnergy, BaseShiftsAndListRules) {
    HeadFixture f(5);
    f.Pose(0.3f, -0.2f, -0.5f, 0, 0);
    TTuftList& l = *f.Head->Tufts;
    EXPECT_EQ(l[0].GetBaseOrigin(), f.Head->BaseOrigin()); // tuft 0 is not shifted
    // Tufts 1 and 2 sit on opposite sides of the axis along e2, tufts 3 and 4 closer in.
    const TVector3f o = f.Head->BaseOrigin();
    const TVector3f d1 = l[1].GetBaseOrigin() - o, d2 = l[2].GetBaseOrigin() - o,
                    d3 = l[3].GetBaseOrigin() - o;
    EXPECT_GT(d1.z, 0.01f);
    EXPECT_LT(d2.z, -0.01f);
    EXPECT_NEAR(d3.z / d1.z, 0.5f / 0.85f, 1e-4);

    int fired = 0;
    l.OnTuftLengthChange = [&](TTuftList*) { ++fired; };
    l.SetTuftLength(l.TuftLength());
    EXPECT_EQ(fired, 0);
    l.SetTuftLength(0.8f);
    EXPECT_EQ(fired, 1);
    EXPECT_THROW(l.SetActiveCount(6), EAssertionFailed);
    EXPECT_EQ(l.ActiveCount(), 5);
    l[1].SetRadius(0);
    EXPECT_EQ(l[1].TipSpread(), 0);
    EXPECT_LE(l[0].TipSpread(), 1);
    EXPECT_EQ(l[3].DefaultDelta(), TVector2f(0, 1));
}

TEST(TuftEnergy, PressedTuftIsSolvedOutOfThePaper) {
    HeadFixture f(1);
    f.Pose(0, 0, 0.2f, 20, 0); // straight, the tip would be 0.2 below the paper
    TTuft& t = f.Head->MainTuft();
    EXPECT_LE(f.Head->LastAttempts(0), 2);
    EXPECT_LE(t.Skeleton->GetMaxDistFromPaper(), 1e-3f);
    EXPECT_GT(t.Skeleton->GetCurvature(), 0.1f);
    EXPECT_FALSE(t.Straightened());
    EXPECT_TRUE(f.Head->IsTouching());

    // The solved shape has less energy than the same shape bent further (also out of the paper).
    TSQPDataVector x = t.Skeleton->SQPDataArray;
    t.Skeleton->UpdateSQPDataArray();
    x = t.Skeleton->SQPDataArray;
    TSQPDataVector g(2, 0.0f);
    const float solved = t.ObjectiveFunction(g, x, false);
    TSQPDataVector bent = x;
    for (size_t i = 0; i < bent.size(); i += 5)
        bent[i] *= 1.3f;
    const float worse = t.ObjectiveFunction(g, bent, false);
    EXPECT_LE(g[0], 1e-3f);
    EXPECT_LT(solved, worse);
    t.ObjectiveFunction(g, x, false);
}

// The solver's finite differences change one entry at a time and evaluate the partial form: it must
// give the whole objective's energy, constraints and skeleton, bit for bit, for an entry of every
// node and kind, for the unchanged point and for a point that differs everywhere.
TEST(TuftEnergy, PartialObjectiveIsTheWholeOneBitForBit) {
    HeadFixture f(1);
    f.Pose(0, 0, 0.15f, 30, 10); // pressed and tilted: bent, twisted, touching
    TTuft& t = f.Head->MainTuft();
    ASSERT_EQ(t.Skeleton->Spine->LateralMode(), lmFull);
    t.Skeleton->UpdateSQPDataArray();
    const TSQPDataVector x = t.Skeleton->SQPDataArray;
    const int n = 5 * (t.Skeleton->Spine->ActRootIndex() + 1);
    ASSERT_LE(n, int(x.size()));
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    auto nodes = [&t] {
        std::vector<float> v;
        for (const TSpineNode& nd : t.Skeleton->Spine->Nodes)
            for (const TVector3f& p : {nd.Pos, nd.Frame.e0, nd.Frame.e1, nd.LateralNodes.Left.LatPos,
                                       nd.LateralNodes.Right.LatPos, nd.LateralNodes.Left.PlasPos})
                v.insert(v.end(), {p.x, p.y, p.z, nd.LateralNodes.Left.SideSlope, nd.MinorRadius});
        return v;
    };
    TSQPDataVector g(2, 0.0f), gw(2, 0.0f);
    t.ObjectiveFunction(g, x, false);
    TSQPDataVector prev = x;
    // (entry, step): a step of each kind at each node, the last entry of the root node, no change.
    std::vector<std::pair<int, float>> cases;
    for (int j = 0; j < n; ++j)
        cases.push_back({j, j % 2 ? 0.013f : -0.021f});
    cases.push_back({-1, 0.0f});
    for (auto [j, step] : cases) {
        TSQPDataVector xt = x;
        if (j >= 0) xt[size_t(j)] += step;
        int last = int(xt.size()) - 1;
        while (last >= 0 && bits(xt[size_t(last)]) == bits(prev[size_t(last)]))
            --last;
        const float fp = t.PartialObjectiveFunction(g, xt, last);
        const std::vector<float> np = nodes();
        const float fw = t.ObjectiveFunction(gw, xt, false);
        EXPECT_EQ(bits(fp), bits(fw)) << "entry " << j;
        EXPECT_EQ(bits(g[0]), bits(gw[0])) << "entry " << j;
        EXPECT_EQ(bits(g[1]), bits(gw[1])) << "entry " << j;
        const std::vector<float> nw = nodes();
        for (size_t k = 0; k < nw.size(); ++k)
            ASSERT_EQ(bits(np[k]), bits(nw[k])) << "entry " << j << " value " << k;
        prev = xt;
    }
    // Every entry changed at once: the partial form derives the whole skeleton.
    TSQPDataVector all = x;
    for (int j = 0; j < n; ++j)
        all[size_t(j)] *= 0.9f;
    const float fp = t.PartialObjectiveFunction(g, all, n - 1);
    EXPECT_EQ(bits(fp), bits(t.ObjectiveFunction(gw, all, false)));
    t.ObjectiveFunction(g, x, false);
}

} // namespace
} // namespace lw
