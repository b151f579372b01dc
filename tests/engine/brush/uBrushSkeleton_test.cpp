// Spine, lateral points and forces, and the tuft skeleton, against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "BrushTestTuft.h"
#include "uConsole.h"
#include "uErrors.h"

namespace lw {
namespace {

using test::TTestTuft;
using test::VerticalFrame;
constexpr float kPi = std::numbers::pi_v<float>;

void ExpectVec(const TVector3f& a, const TVector3f& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(BrushSkeleton, NormalizeAngleTable) {
    struct {
        float in, out;
    } cases[] = {{0, 0},           {3 * kPi / 2, -kPi / 2}, {-7, -7 + 2 * std::numbers::pi_v<float>},
                 {7, 7 - 2 * kPi}, {4 * kPi + 0.1f, 0.1f},  {-kPi / 2, -kPi / 2},
                 {kPi, kPi},       {-3 * kPi / 2, kPi / 2}};
    for (auto c : cases)
        EXPECT_NEAR(NormalizeAngle(c.in), c.out, 2e-6f) << c.in;
    EXPECT_NEAR(NormalizeAngle(-7), -0.717f, 1e-3f);

    TNodeOptVariables v{3 * kPi / 2, -7, 7, 10, -10};
    v.NormalizeAngles();
    EXPECT_NEAR(v.BendAngle, -kPi / 2, 2e-6f);
    EXPECT_EQ(v.LtLatDelta, 10); // deltas are not wrapped
    EXPECT_EQ(v.RtLatDelta, -10);
}

TEST(BrushSkeleton, OptVariableCountsAndLayout) {
    EXPECT_EQ(GetOptVariableCount(6, lmFull), 30);
    EXPECT_EQ(GetOptVariableCount(6, lmSimple), 20);
    EXPECT_EQ(GetOptVariableCount(6, lmNone), 18);

    TTestTuft full;
    EXPECT_EQ(full.Spine().NodeCount(), 8);
    EXPECT_EQ(full.Skeleton->SQPDataArray.size(), 30u);

    // lmSimple with 3 active segments: 9 node values, then the two spreads.
    TTestTuft simple(6, lmSimple);
    auto& sk = *simple.Skeleton;
    int fired = -1;
    sk.SetOnSetActNodeCount([&](int, int n) { fired = n; });
    sk.SetActSegCount(3);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(simple.Spine().ActRootIndex(), 2);
    TSQPDataVector x(20, 0.0f);
    for (int i = 0; i < 11; ++i)
        x[i] = 0.01f * (i + 1);
    x[15] = 99; // past the active part: ignored
    sk.Update(x, false);
    EXPECT_FLOAT_EQ(simple.Spine().Nodes[2].OptData.Current.LatLineAngle, 0.09f);
    EXPECT_FLOAT_EQ(sk.LatSpread.Left, 0.10f);
    EXPECT_FLOAT_EQ(sk.LatSpread.Right, 0.11f);
    EXPECT_EQ(simple.Spine().Nodes[3].OptData.Current.BendAngle, 0.0f);
    TSQPDataVector y(20, 0.0f);
    sk.SQPDataArray = y;
    sk.UpdateSQPDataArray();
    for (int i = 0; i < 11; ++i)
        EXPECT_FLOAT_EQ(sk.SQPDataArray[i], x[i]) << i;
    EXPECT_EQ(sk.SQPDataArray[15], 0.0f);

    // The active count cannot reach past the segment nodes.
    sk.SetActSegCount(9);
    EXPECT_EQ(sk.ActSegCount(), 6);
    EXPECT_EQ(simple.Spine().ActRootIndex(), 5);
}

TEST(Spine, BoneLengthTable) {
    TTestTuft t;
    TSpine& s = t.Spine();
    // A spine nobody configured still shortens towards the tip (6.5 made the tip segment the longest).
    EXPECT_EQ(s.BoneLengthRatio(), 0.65f);
    // New bone lengths tell the tuft once (its skin's lengths along it follow them).
    const int told = t.TexCoordChanges;
    s.SetBoneLengthRatio(0.65f);
    EXPECT_EQ(t.TexCoordChanges, told + 1);
    const float sum = (1 - std::pow(0.65f, 6.0f)) / (1 - 0.65f);
    float total = 0;
    for (int i = 0; i < 6; ++i) {
        const float want = std::pow(0.65f, float(5 - i)) / sum; // root segment (node 5) longest
        EXPECT_NEAR(s.Nodes[i].FBoneLength, want, 1e-6f) << i;
        EXPECT_NEAR(s.Nodes[i].FBoneRatio, want, 1e-6f);
        EXPECT_NEAR(s.Nodes[i].FBoneLengthInv, 1 / want, 1e-3f);
        total += s.Nodes[i].FBoneLength;
    }
    EXPECT_NEAR(total, 1, 1e-6f);
    EXPECT_FLOAT_EQ(s.Nodes[6].FBoneLength, 0.1f);
    EXPECT_EQ(s.Nodes[7].FBoneLength, 0.0f);
    EXPECT_EQ(s.Nodes[7].FBoneLengthInv, 1.0f);

    // Squeeze weights: positive, largest at the tip, summing to 1.
    float wsum = 0;
    for (int i = 0; i < 6; ++i) {
        wsum += s.Nodes[i].FSqueezeWeight;
        if (i > 0) {
            EXPECT_LT(s.Nodes[i].FSqueezeWeight, s.Nodes[i - 1].FSqueezeWeight);
        }
    }
    EXPECT_NEAR(wsum, 1, 1e-6f);
    EXPECT_NEAR(s.Nodes[0].FSqueezeWeight / s.Nodes[5].FSqueezeWeight,
                (0.2f + 1) / (0.2f + s.Nodes[0].FBoneLength), 1e-5f);

    // Stiffer nodes next to the root.
    EXPECT_FLOAT_EQ(s.Nodes[4].SpringCoeff.BendCoef, 16 * s.Nodes[4].FBoneRatio);
    EXPECT_FLOAT_EQ(s.Nodes[5].SpringCoeff.TurnCoef, 8 * s.Nodes[5].FBoneRatio);
    EXPECT_FLOAT_EQ(s.Nodes[2].SpringCoeff.TurnAbsCoef, 100 * s.Nodes[2].FBoneRatio);
    EXPECT_FLOAT_EQ(s.Nodes[2].SpringCoeff.DelTurnCoef, s.Nodes[2].FBoneRatio);

    s.SetBoneLengthRatio(1);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(s.Nodes[i].FBoneLength, 1.0f / 6, 1e-6f);
}

TEST(Spine, StraightUnderVerticalFrame) {
    TTestTuft t;
    auto& sk = *t.Skeleton;
    TSpine& s = t.Spine();
    s.SetBoneLengthRatio(0.65f);
    sk.Straighten(false);
    sk.SetBaseFrame(VerticalFrame());
    sk.Update(false);
    const float r = 0.1f;
    ExpectVec(s.Nodes[6].Pos, {0, 1, 0});
    ExpectVec(s.Nodes[7].Pos, {0, 1.1f, 0});
    float y = 1;
    for (int i = 5; i >= 0; --i) {
        y -= s.Nodes[i].FBoneLength;
        ExpectVec(s.Nodes[i].Pos, {0, y, 0});
        EXPECT_EQ(s.Nodes[i].Frame, VerticalFrame());
        const auto& ln = s.Nodes[i].LateralNodes;
        ExpectVec(ln.LateralVector, {0, 0, 1});
        ExpectVec(ln.Left.LatPos, {0, y, r});
        ExpectVec(ln.Right.LatPos, {0, y, -r});
        EXPECT_EQ(ln.Left.RestPos, ln.Left.LatPos);
        EXPECT_EQ(ln.Left.PlasPos, ln.Left.LatPos);
        EXPECT_FLOAT_EQ(s.Nodes[i].MinorRadius, r);
        EXPECT_NEAR(ln.Left.SideSlope, 0, 1e-6f);
    }
    EXPECT_NEAR(s.Nodes[0].Pos.y, 0, 1e-6f);
    // The tip's effective radius reaches just below the paper: 0.2 r.
    EXPECT_NEAR(sk.GetMaxDistFromPaper(), 0.2f * r, 1e-6f);
    // A tiny second fixed node.
    EXPECT_NEAR(s.Nodes[7].EffRadius, 0.0002f * r, 1e-9f);
    EXPECT_NEAR(sk.GetCurvature(), 0, 0);

    // A quarter bend at the root segment lays every bone along e0.
    s.Nodes[5].OptData.Current.BendAngle = kPi / 2;
    sk.Update(false);
    ExpectVec(s.Nodes[0].Pos, {1, 1, 0});
    ExpectVec(s.Nodes[5].Frame.e1, {1, 0, 0});
}

TEST(Spine, RootTurnAndStraightening) {
    TTestTuft t;
    TSpine& s = t.Spine();
    s.SetRootTurn(0.3f);
    for (int i = 5; i < 8; ++i) {
        EXPECT_EQ(s.Nodes[i].OptData.Current.TurnAngle, 0.3f);
        EXPECT_EQ(s.Nodes[i].OptData.Plastic.TurnAngle, 0.3f);
    }
    EXPECT_EQ(s.Nodes[4].OptData.Current.TurnAngle, 0.0f);
    EXPECT_EQ(s.RootTurn(), 0.3f);

    // A straightened tuft under a slanted frame takes the view angle minus the frame's heading.
    T3DFrame slanted{{0, 0, 1}, {-0.6f, -0.8f, 0}, {0.8f, -0.6f, 0}};
    t.Options.ViewRotateAngle = 0.5f;
    t.Skeleton->SetBaseFrame(slanted);
    EXPECT_NEAR(s.RootTurn(), 0.5f - FastArcTan2(0, 0.6f), 1e-6f);
    // A vertical frame leaves it alone.
    s.SetRootTurn(0.3f);
    t.Skeleton->SetBaseFrame(VerticalFrame());
    EXPECT_EQ(s.RootTurn(), 0.3f);

    // Straighten: everything zero except the small initial bends.
    s.Nodes[2].OptData.Current.BendAngle = 1;
    s.Nodes[2].OptData.Plastic.LtLatDelta = 1;
    s.Nodes[2].OptData.Last.BendAngle = 2;
    t.Skeleton->Straighten(true);
    EXPECT_EQ(s.Nodes[2].OptData.Current.BendAngle, 0);
    EXPECT_EQ(s.Nodes[2].OptData.Plastic.LtLatDelta, 0);
    EXPECT_EQ(s.Nodes[2].OptData.Last.BendAngle, 2); // Last is kept
    EXPECT_EQ(s.Nodes[0].OptData.Current.BendAngle, 0.01f);
    EXPECT_EQ(s.Nodes[5].OptData.Current.BendAngle, 0.01f);
    EXPECT_EQ(t.Skeleton->SQPDataArray[25], 0.01f);

    t.Skeleton->SetActSegCount(1);
    t.Skeleton->Straighten(true);
    EXPECT_EQ(s.Nodes[0].OptData.Current.BendAngle, 0.01f);
    EXPECT_EQ(s.Nodes[5].OptData.Current.BendAngle, 0.0f);
}

TEST(Spine, ConfigurationRoundTrip) {
    TTestTuft t;
    TSpine& s = t.Spine();
    TSpineConfig c;
    for (int i = 0; i < 6; ++i)
        c.Data[i] = TNodeOptVariables{0.1f * i, 0.2f, 0.3f, 0.4f, 0.5f};
    s.Nodes[6].OptData.Current.TurnAngle = 0.7f;
    s.SetConfiguration(c);
    EXPECT_EQ(s.Nodes[3].OptData.Plastic, c.Data[3]);
    EXPECT_EQ(s.Nodes[3].OptData.Last, c.Data[3]);
    EXPECT_EQ(s.GetConfiguration().Data[5], c.Data[5]);
    EXPECT_EQ(s.Nodes[6].OptData.Current.TurnAngle, 0.7f); // fixed nodes untouched

    s.SetConfiguration(TSpineConfig{});
    t.Skeleton->SetBaseFrame(VerticalFrame());
    t.Skeleton->Update(false);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(s.Nodes[i].Pos.x, 0, 1e-6f);
}

TEST(SpineLateral, SqueezeSpreadIsCapped) {
    TTestTuft t;
    TSpine& s = t.Spine();
    s.SetSqueezeFactor(5);
    auto& n = s.Nodes[2];
    n.OptData.Current.BendAngle = 0.5f;
    n.TouchProps.Any = 0;
    EXPECT_FLOAT_EQ(s.SqueezeSpread(2), 0.1f * 0.25f);
    n.OptData.Current.BendAngle = 10;
    n.TouchProps.Any = 1;
    EXPECT_FLOAT_EQ(s.SqueezeSpread(2), 0.1f); // FInitRadius x MaxBendSpreadRatio
    EXPECT_FLOAT_EQ(n.FLastSqueezeSpread, 0.1f);
    EXPECT_FLOAT_EQ(n.FSpread, 0.5f);
}

TEST(SpineLateral, FullModeStretchIsOneSided) {
    TTestTuft t;
    auto& sk = *t.Skeleton;
    TSpine& s = t.Spine();
    sk.Straighten(false);
    sk.SetBaseFrame(VerticalFrame());
    s.Nodes[1].OptData.Current.LtLatDelta = -0.2f; // squared: widens all the same
    s.Nodes[1].OptData.Plastic.RtLatDelta = 0.1f;
    s.Nodes[1].LatManShift = 0.01f;
    sk.Update(false);
    const auto& ln = s.Nodes[1].LateralNodes;
    EXPECT_FLOAT_EQ(ln.Left.DistFrSpine, 0.1f + 0.01f + 0.04f);
    EXPECT_FLOAT_EQ(ln.Right.DistFrSpine, 0.11f);
    EXPECT_NEAR(ln.Right.PlasPos.z, -(0.11f + 0.01f), 1e-6f);
    EXPECT_NEAR(ln.Left.RestPos.z, 0.11f, 1e-6f);
    EXPECT_FLOAT_EQ(s.Nodes[1].MinorRadius, 0.01f / ((0.15f + 0.11f) / 2));
    // Slopes against the neighbour towards the root.
    EXPECT_NEAR(ln.Left.SideSlope, 0.05f * s.Nodes[1].FBoneLengthInv, 1e-4f);
    EXPECT_NEAR(s.Nodes[0].LateralNodes.Left.SideSlope, -0.05f * s.Nodes[0].FBoneLengthInv, 1e-4f);

    float minor, l, r;
    sk.GetRadii(1, minor, l, r);
    EXPECT_FLOAT_EQ(l, 0.15f);
    EXPECT_FLOAT_EQ(minor, 0.01f / 0.13f);
    s.Nodes[2].LateralNodes.Left.DistFrSpine = s.Nodes[2].LateralNodes.Right.DistFrSpine = 0;
    sk.GetRadii(2, minor, l, r);
    EXPECT_EQ(minor, 0);
}

TEST(SpineLateral, SimpleModeSpreadBlend) {
    struct {
        float spread;
        float expect; // fraction of the way from the node's width to the widest
    } cases[] = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {2, 1}};
    for (auto c : cases) {
        TTestTuft t(6, lmSimple);
        auto& sk = *t.Skeleton;
        TSpine& s = t.Spine();
        sk.Straighten(false);
        sk.SetBaseFrame(VerticalFrame());
        s.Nodes[2].SetRadiusFactor(3); // the widest node
        sk.LatSpread.Left = c.spread;
        sk.LatSpread.Right = 0;
        sk.Update(false);
        EXPECT_EQ(s.WidestNodeIndex(), 2);
        const float w = 0.1f, W = 0.3f;
        EXPECT_NEAR(s.Nodes[4].LateralNodes.Left.DistFrSpine, w + (W - w) * c.expect, 1e-6f) << c.spread;
        EXPECT_NEAR(s.Nodes[4].LateralNodes.Right.DistFrSpine, w, 1e-6f);
    }
}

TEST(SpineLateral, SimpleModeBuckling) {
    TTestTuft t(6, lmSimple);
    auto& sk = *t.Skeleton;
    TSpine& s = t.Spine();
    sk.Straighten(false);
    sk.SetBaseFrame(VerticalFrame());
    s.SetSqueezeFactor(1);
    s.Nodes[2].OptData.Current.BendAngle = 0.4f; // spreads node 3 (and, smoothed, its neighbours)
    s.Nodes[0].TouchProps.Any = 1;
    sk.LatSpread.FManualSpread = 0.01f;
    sk.Update(false);
    // Raw: node 3 = r 0.4; smoothing from the root down: node 4 = 0.04 / 4, node 3 = (0 + 0.08 + 0.01) / 4.
    EXPECT_NEAR(s.Nodes[4].BuckleSpread, 0.01f, 1e-6f);
    EXPECT_NEAR(s.Nodes[3].BuckleSpread, 0.0225f, 1e-6f);
    EXPECT_EQ(s.WidestNodeIndex(), 3);
    EXPECT_NEAR(s.TouchSpread, s.Nodes[0].FSqueezeWeight, 1e-6f);
    EXPECT_NEAR(sk.LatSpread.PlasticLeft, s.TouchSpread, 1e-6f);
}

TEST(SpineForces, NormalForces) {
    TTestTuft t;
    auto& sk = *t.Skeleton;
    TSpine& s = t.Spine();
    for (int i = 0; i < 6; ++i) {
        s.Nodes[i].OptData.Current.BendAngle = 0.1f * (i + 1);
        s.Nodes[i].OptData.Plastic.BendAngle = 0.05f;
    }
    auto vf = [&](int i) {
        // UpdateNodes runs in Update; read the frames it produced.
        return std::fabs(s.Nodes[i].Frame.e0.y * std::fabs(0.1f * (i + 1) - 0.05f) *
                         s.Nodes[i].SpringCoeff.BendCoef);
    };
    sk.SetBaseFrame(VerticalFrame());

    sk.Update(true); // nothing touches
    EXPECT_FALSE(s.IsTouching());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.Nodes[i].FNormalForce, 0);

    // Only the tip touches: it carries the whole spine, a quarter of it moves to node 1.
    s.Nodes[0].TouchProps.Any = 0.25f;
    sk.Update(true);
    EXPECT_EQ(s.FirstTouching(), 0);
    float sum = 0;
    for (int i = 0; i < 6; ++i)
        sum += vf(i);
    EXPECT_GT(sum, 0);
    EXPECT_NEAR(s.Nodes[0].FNormalForce, 0.75f * sum, 1e-5f);
    EXPECT_NEAR(s.Nodes[1].FNormalForce, 0.25f * sum, 1e-5f);
    EXPECT_EQ(s.Nodes[2].FNormalForce, 0);

    // Nodes 0 and 2 touch: node 2 takes itself and the root side; nodes below keep their own.
    s.Nodes[2].TouchProps.Any = 1;
    sk.Update(true);
    EXPECT_EQ(s.FirstTouching(), 2);
    EXPECT_NEAR(s.Nodes[0].FNormalForce, vf(0), 1e-6f);
    EXPECT_NEAR(s.Nodes[1].FNormalForce, vf(1), 1e-6f);
    EXPECT_NEAR(s.Nodes[2].FNormalForce, 0, 1e-6f); // all of it moved on (Any = 1)
    EXPECT_NEAR(s.Nodes[3].FNormalForce, vf(2) + vf(3) + vf(4) + vf(5), 1e-5f);
    EXPECT_EQ(s.Nodes[4].FNormalForce, 0);

    // Root segment touching: nowhere to move the share.
    for (auto& n : s.Nodes)
        n.TouchProps.Any = 0;
    s.Nodes[5].TouchProps.Any = 0.5f;
    sk.Update(true);
    EXPECT_NEAR(s.Nodes[5].FNormalForce, vf(5), 1e-6f);
}

TEST(SpineForces, Weakening) {
    TTestTuft t;
    TSpine& s = t.Spine();
    auto& n = s.Nodes[1];
    n.LateralNodes.Left.DistFrSpine = 0.1f + 0.05f;
    n.LateralNodes.Right.DistFrSpine = 0.1f + 0.15f; // mean spread s = 0.1
    s.UpdateWeakenFactors(8.6f);
    EXPECT_NEAR(n.FWeakenFactor, std::pow(1 / 1.1, 8.6), 1e-6);
    EXPECT_NEAR(n.FWeakenFactor, 0.44f, 0.005f);
    EXPECT_EQ(s.Nodes[2].FWeakenFactor, 1.0f);                              // unspread
    n.LateralNodes.Left.DistFrSpine = n.LateralNodes.Right.DistFrSpine = 0; // narrower: no boost
    s.UpdateWeakenFactors(8.6f);
    EXPECT_EQ(n.FWeakenFactor, 1.0f);

    t.Radius = -1;
    EXPECT_THROW(s.NotifyNodesPreCalChanges(), EAssertionFailed);
}

TEST(SpinePlasticity, PlasticValuesFollowLimits) {
    TTestTuft t;
    t.DimRadiusScale = 2;
    auto& sk = *t.Skeleton;
    TSpine& s = t.Spine();
    s.Nodes[3].SetRadiusFactor(0.5f);
    for (int i = 0; i < 6; ++i) {
        auto& c = s.Nodes[i].OptData.Current;
        c = TNodeOptVariables{1.0f, 0.7f, -1.0f, 5.0f, -5.0f};
    }
    sk.SetPlasticity(0.4f); // bend/lat-line limit 0.04 x radius factor, deltas 0.8
    const auto& p3 = s.Nodes[3].OptData.Plastic;
    EXPECT_FLOAT_EQ(p3.BendAngle, 0.02f);
    EXPECT_FLOAT_EQ(p3.LatLineAngle, -0.02f);
    EXPECT_FLOAT_EQ(p3.TurnAngle, 0.7f);
    EXPECT_FLOAT_EQ(p3.LtLatDelta, 0.8f);
    EXPECT_FLOAT_EQ(p3.RtLatDelta, -0.8f);
    EXPECT_FLOAT_EQ(s.Nodes[0].OptData.Plastic.BendAngle, 0.04f);
    EXPECT_EQ(sk.Plasticity(), 0.4f);
}

TEST(SpinePostPhysics, SavesLastAndDetectsJumps) {
    TConsole console;
    Console = &console;
    TTestTuft t;
    auto& sk = *t.Skeleton;
    TSpine& s = t.Spine();
    sk.SetBaseFrame(VerticalFrame());
    sk.Update(true);
    sk.PostPhysicsUpdate();
    const TNodeOptVariables before = s.Nodes[1].OptData.Current;
    EXPECT_EQ(s.Nodes[1].OptData.Last, before);
    EXPECT_EQ(s.Nodes[1].FLastPos, s.Nodes[1].Pos);
    // A vertical tip takes its heading from the floor direction (1, 0, 0).
    EXPECT_NEAR(t.TipAngle, FastArcTan2(0, -1), 1e-6f);
    TSpineNode tip = s.Tip();
    tip.UpdateOrientation();
    ExpectVec(tip.Orientation, {1, 0, 0});
    EXPECT_EQ(s.Nodes[0].OriAngle, 0.0f); // the stored tip keeps its own

    // A wild frame: huge stretch while touching, with the guard on.
    t.Options.DetectJumps = true;
    t.Options.JumpThreshold = 5;
    s.Nodes[0].TouchProps.Any = 1;
    s.Nodes[1].OptData.Current.LtLatDelta = 1; // left distance 1.1 + right 0.1 over radius 0.1 = 12
    sk.Update(true);
    ASSERT_TRUE(s.IsTouching());
    sk.PostPhysicsUpdate();
    EXPECT_EQ(s.Nodes[1].OptData.Current, before);                      // reverted
    EXPECT_NEAR(s.Nodes[1].LateralNodes.Left.DistFrSpine, 0.1f, 1e-6f); // and recomputed
    ASSERT_FALSE(console.Lines().empty());
    EXPECT_EQ(console.Lines().back().Text, "Detected Jump at 1 (12.000000)");
    EXPECT_EQ(console.Lines().back().Color, ConsoleColor(1));
    EXPECT_FALSE(console.OptDataLines().empty());

    // Below the threshold nothing happens.
    s.Nodes[1].OptData.Current.LtLatDelta = 0.1f;
    sk.Update(true);
    sk.PostPhysicsUpdate();
    EXPECT_FLOAT_EQ(s.Nodes[1].OptData.Last.LtLatDelta, 0.1f);
    Console = nullptr;
}

TEST(TipConstraint, LeadAndStatus) {
    TTestTuft t;
    auto& sk = *t.Skeleton;
    TSpine& s = t.Spine();
    sk.Straighten(false);
    sk.SetBaseFrame(VerticalFrame());
    sk.Update(false);
    TPoreParameters pore;
    pore.EffIncidAngleUpLimit = 1;
    pore.EffIncidAngleLowLimit = -1;

    // Tip pointing straight down: incidence 0, direction from the floor: e2 = (-1, 0, 0).
    s.Nodes[0].FLastPos = s.Nodes[0].Pos + TVector3f(0.3f, 0, 0);
    float g = sk.GetTipConstraintLead(pore);
    ExpectVec(sk.TipCons.e2, {-1, 0, 0});
    ExpectVec(sk.TipCons.e0, {0, 0, 1});
    EXPECT_NEAR(g, 0.3f, 1e-6f); // the tip lies 0.3 along e2 ... from the last position
    EXPECT_EQ(sk.TipCons.Status, 0);

    // Static lead counts twice when positive; the result is the signed distance along e2.
    pore.StaticLead = 0.1f;
    g = sk.GetTipConstraintLead(pore);
    EXPECT_NEAR(g, 0.1f, 1e-6f);
    ExpectVec(sk.TipCons.Pos, s.Nodes[0].FLastPos + TVector3f(-0.2f, 0, 0));
    pore.StaticLead = 0.5f;
    g = sk.GetTipConstraintLead(pore);
    EXPECT_NEAR(g, -0.7f, 1e-6f);
    EXPECT_TRUE(sk.TipCons.Has(tcInactive));

    // Off angle: incidence below the low limit adds the squared excess.
    pore.StaticLead = 0;
    pore.EffIncidAngleLowLimit = 0.5f;
    g = sk.GetTipConstraintLead(pore);
    EXPECT_NEAR(g, 0.3f - 0.25f, 1e-6f);
    EXPECT_TRUE(sk.TipCons.Has(tcOffAngle));

    // A tip that was high above the paper switches the constraint off.
    s.Nodes[0].FLastPos.y = 0.01f;
    EXPECT_EQ(sk.GetTipConstraintLead(pore), -0.0001f);
    EXPECT_TRUE(sk.TipCons.Has(tcOffHeight));
}

TEST(BrushSkeleton, FlatnessShiftsTowardsTheTip) {
    TTestTuft t;
    t.Spine().SetBoneLengthRatio(1);
    t.Skeleton->SetFlatness(0.5f);
    EXPECT_NEAR(t.Spine().Nodes[5].LatManShift, 0.5f * (1.0f / 6) * 0.1f, 1e-7f);
    EXPECT_NEAR(t.Spine().Nodes[0].LatManShift, 0.5f * 1.0f * 0.1f, 1e-6f);
}

} // namespace
} // namespace lw
