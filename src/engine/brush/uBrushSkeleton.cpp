// The tuft skeleton: bridge between the solver's flat vector and the spine's node angles, and the two
// constraints of the tuft's problem.
#include "uBrushSkeleton.h"

#include <algorithm>
#include <cmath>

#include "uBrushAssert.h"
#include "uUtilsMath.h"

namespace lw {

TTuftBase::~TTuftBase() = default;

// The defaults are one static object shared by all tufts that don't override this, so the returned
// reference stays valid for the whole run.
const TBrushSkeletonOptions& TTuftBase::SkeletonOptions() const {
    static const TBrushSkeletonOptions defaults;
    return defaults;
}

const TFootprintOptions& TTuftBase::FootprintOptions() const {
    static const TFootprintOptions defaults;
    return defaults;
}

float NormalizeAngle(float a) {
    // The wrap is done in double to limit rounding on large angles. Trunc rounds towards zero, so
    // the remainder keeps the sign of a and lies within one turn, and a single step of 2pi is
    // enough: 4.0 becomes about -2.283, and -4.0 becomes 2.283.
    constexpr double kTwoPi = 6.283185307179586476925;
    const double ad = a;
    float r = static_cast<float>(ad - std::trunc(ad / kTwoPi) * kTwoPi);
    if (r > 3.1415927f)
        r -= 6.2831855f;
    else if (r < -3.1415927f)
        r += 6.2831855f;
    return r;
}

void TNodeOptVariables::NormalizeAngles() {
    BendAngle = NormalizeAngle(BendAngle);
    TurnAngle = NormalizeAngle(TurnAngle);
    LatLineAngle = NormalizeAngle(LatLineAngle);
}

namespace {
inline float ClampSym(float v, float b) {
    return std::min(std::max(v, -b), b);
}
} // namespace

// The rest shape follows the current one only up to a limit on either side. RadiusFactor scales
// the bend and lateral-line limits alone: a bend of 0.5 with limit 0.3 and factor 0.5 is kept as
// 0.15. The twist is taken over whole, without a limit.
void TManagedNodeOptVariables::UpdatePlasticValues(const TNodeOptVariables& Plasticity, float RadiusFactor) {
    Plastic.BendAngle = ClampSym(Current.BendAngle, Plasticity.BendAngle * RadiusFactor);
    Plastic.TurnAngle = Current.TurnAngle;
    Plastic.LtLatDelta = ClampSym(Current.LtLatDelta, Plasticity.LtLatDelta);
    Plastic.RtLatDelta = ClampSym(Current.RtLatDelta, Plasticity.RtLatDelta);
    Plastic.LatLineAngle = ClampSym(Current.LatLineAngle, Plasticity.LatLineAngle * RadiusFactor);
}

void TManagedNodeOptVariables::LimitCurrentValueToPlasticValue() {
    Current.BendAngle = std::min(Current.BendAngle, Plastic.BendAngle);
    Current.TurnAngle = std::min(Current.TurnAngle, Plastic.TurnAngle);
    Current.LatLineAngle = std::min(Current.LatLineAngle, Plastic.LatLineAngle);
    Current.LtLatDelta = std::min(Current.LtLatDelta, Plastic.LtLatDelta);
    Current.RtLatDelta = std::min(Current.RtLatDelta, Plastic.RtLatDelta);
}

float TManagedNodeOptVariables::MaxDiff() const {
    return std::max(
        {std::fabs(Current.BendAngle - Last.BendAngle), std::fabs(Current.TurnAngle - Last.TurnAngle),
         std::fabs(Current.LatLineAngle - Last.LatLineAngle), std::fabs(Current.LtLatDelta - Last.LtLatDelta),
         std::fabs(Current.RtLatDelta - Last.RtLatDelta)});
}

// Only ever raises the plastic spreads, with the manual spread as a floor, so repeated calls keep
// the largest squeeze until UpdatePlastic overwrites both sides.
void TLatSpread::ApplyTouchSqueeze(float aTouchSqueeze) {
    const float m = std::max(FManualSpread, aTouchSqueeze);
    PlasticLeft = std::max(PlasticLeft, m);
    PlasticRight = std::max(PlasticRight, m);
}

// The simple mode shares one left and one right spread among all its segments, hence the extra 2.
// Six segments need 30 variables in full mode, 20 in simple mode and 18 without lateral points.
int GetOptVariableCount(int SegCount, TLateralMode Mode) {
    switch (Mode) {
    case lmFull:
        return 5 * SegCount;
    case lmSimple:
        return 3 * SegCount + 2;
    default:
        return 3 * SegCount;
    }
}

// ---------------------------------------------------------------------------------------------------
// TTuftSkeleton

TTuftSkeleton::TTuftSkeleton(TTuftBase* aOwner, int aMaxSegCount, TLateralMode aLateralMode, int TuftIndex)
    : FOwner(aOwner), FTuftIndex(TuftIndex), FLateralMode(aLateralMode) {
    FEnabled = true;
    // The order matters: the setters below work on the spine, the active count is clamped to the
    // maximum, the flatness reads the bone ratios, and Straighten fills the solver array last. The
    // owner must already answer for its length, radius and straightened state.
    Spine = std::make_unique<TSpine>(this, aLateralMode);
    SetMaxSegCount(aMaxSegCount);
    SetActSegCount(aMaxSegCount);
    SetFlatness(0);
    Straighten(true);
}

void TTuftSkeleton::SetMaxSegCount(int Value) {
    BrushAssert(Value >= 1, "uBrushSkeleton", "a tuft needs at least one segment");
    FMaxSegCount = Value;
    // The array is zeroed here, not filled from the nodes; it holds their variables again only
    // after UpdateSQPDataArray.
    SQPDataArray.assign(static_cast<std::size_t>(GetOptVariableCount(Value, FLateralMode)), 0.0f);
    Spine->SetNodeCount(Value + 2);
    Spine->UpdateBoneLengths(TuftLength());
    if (FActSegCount > Value) SetActSegCount(Value);
}

void TTuftSkeleton::SetActSegCount(int Value) {
    Value = std::clamp(Value, 0, FMaxSegCount);
    FActSegCount = Value;
    // With no active segment the index becomes -1, so the loops over active nodes run zero times.
    Spine->SetActRootIndex(Value - 1);
    if (FOnSetActNodeCount) FOnSetActNodeCount(FTuftIndex, Value);
}

// Walks from the root segment to the tip, so the shift grows with the distance from the root. With
// x 0.5, radius 2 and bone ratios 0.6 then 0.4, the root segment gets 0.6 and the tip 1.0.
void TTuftSkeleton::SetFlatness(float x) {
    FFlatness = x;
    const float radius = FOwner->GetRadius();
    float running = 0;
    for (int i = FMaxSegCount - 1; i >= 0; --i) {
        TSpineNode& n = Spine->Nodes[i];
        running += n.FBoneRatio;
        n.LatManShift = x * running * radius;
    }
}

void TTuftSkeleton::UpdateFixedNodes() {
    if (!FIsRigid) {
        if (FOwner->GetStraightened())
            Spine->AdjustRootTurnWhenStraight(FBaseFrame, FOwner->SkeletonOptions().ViewRotateAngle);
    }
    Spine->UpdateFixedNodesFramePos(FBaseFrame, FBaseOrigin);
}

void TTuftSkeleton::SetBaseFrame(const T3DFrame& frame) {
    FBaseFrame = frame;
    FBaseOrigin = FOwner->GetBaseOrigin();
    UpdateFixedNodes();
}

// The lateral points are built on the node frames and positions, so the nodes come first; in
// simple mode the spreads must be current before the points use them.
void TTuftSkeleton::Update(bool EvaluateNormalForce) {
    Spine->UpdateNodes();
    if (Spine->LateralMode() == lmFull) {
        Spine->UpdateFullLateralNodes();
    } else if (Spine->LateralMode() == lmSimple) {
        Spine->UpdateSpreads(Spine->BendSpreadFactor(), LatSpread);
        Spine->UpdateLateralNodes(LatSpread);
    }
    if (EvaluateNormalForce) Spine->UpdateNormalForces();
}

void TTuftSkeleton::UpdateSQPDataArray() {
    // While the deformation is locked, the array keeps the values it held before.
    if (DeformationLocked()) return;
    const int A = Spine->ActRootIndex();
    const bool full = FLateralMode == lmFull;
    const int stride = full ? 5 : 3;
    for (int a = 0; a <= A; ++a) {
        const TNodeOptVariables& c = Spine->Nodes[a].OptData.Current;
        const int b = stride * a;
        SQPDataArray[b] = c.BendAngle;
        SQPDataArray[b + 1] = c.TurnAngle;
        SQPDataArray[b + 2] = c.LatLineAngle;
        if (full) {
            SQPDataArray[b + 3] = c.LtLatDelta;
            SQPDataArray[b + 4] = c.RtLatDelta;
        }
    }
    if (FLateralMode == lmSimple) {
        // The two spreads follow the last active node, not the end of the array: with 4 active
        // segments they sit at 12 and 13.
        SQPDataArray[3 * A + 3] = LatSpread.Left;
        SQPDataArray[3 * A + 4] = LatSpread.Right;
    }
}

void TTuftSkeleton::Update(const TSQPDataVector& aSQPDataArray, bool IsFirstFrame) {
    const int A = Spine->ActRootIndex();
    const bool full = FLateralMode == lmFull;
    const int stride = full ? 5 : 3;
    for (int a = 0; a <= A; ++a) {
        TNodeOptVariables& c = Spine->Nodes[a].OptData.Current;
        const int b = stride * a;
        c.BendAngle = aSQPDataArray[b];
        c.TurnAngle = aSQPDataArray[b + 1];
        c.LatLineAngle = aSQPDataArray[b + 2];
        if (full) {
            c.LtLatDelta = aSQPDataArray[b + 3];
            c.RtLatDelta = aSQPDataArray[b + 4];
        }
    }
    if (FLateralMode == lmSimple) {
        LatSpread.Left = aSQPDataArray[3 * A + 3];
        LatSpread.Right = aSQPDataArray[3 * A + 4];
    }
    // The flag is passed on as EvaluateNormalForce, so later evaluations in a frame skip the force
    // update.
    Update(IsFirstFrame);
}

int TTuftSkeleton::UpdateFrom(const TSQPDataVector& aSQPDataArray, int LastChanged) {
    const int A = Spine->ActRootIndex();
    if (FLateralMode != lmFull || Spine->LateralMode() != lmFull || LastChanged >= 5 * (A + 1)) {
        Update(aSQPDataArray, false);
        return 1 << 30;
    }
    if (LastChanged < 0) return -1;
    // Five entries belong to each node, so a last change at entry 12 is node 2, and nodes 2, 1 and
    // 0 are derived again.
    const int top = LastChanged / 5;
    for (int a = 0; a <= top; ++a) {
        TNodeOptVariables& c = Spine->Nodes[a].OptData.Current;
        const int b = 5 * a;
        c.BendAngle = aSQPDataArray[b];
        c.TurnAngle = aSQPDataArray[b + 1];
        c.LatLineAngle = aSQPDataArray[b + 2];
        c.LtLatDelta = aSQPDataArray[b + 3];
        c.RtLatDelta = aSQPDataArray[b + 4];
    }
    Spine->UpdateNodesFrom(top);
    Spine->UpdateFullLateralNodesFrom(top);
    return top;
}

float TTuftSkeleton::GetMaxDistFromPaper() const {
    // This start value is also the result when no node is active.
    float d = -1000.0f;
    for (int i = 0; i <= Spine->ActRootIndex(); ++i)
        d = std::max(d, Spine->Nodes[i].GetEffectiveDistFromGround(0));
    return d;
}

float TTuftSkeleton::GetTipConstraintLead(TPoreParameters Pore) {
    TipCons.Status = 0;
    const TSpineNode tip = Spine->Tip();
    TVector3f e2 = tip.Frame.e1;
    float a = std::acos(-e2.y);
    // Rounding can push the cosine just past 1, where acos gives NaN; the tip then counts as
    // pointing straight down.
    if (std::isnan(a)) a = 0;
    e2.y = 0;
    // A nearly vertical tip has almost no horizontal direction; the tiny x keeps the length below
    // from being zero.
    if (e2.x * e2.x + e2.z * e2.z < 1e-8f) e2.x = -1e-8f;
    const float len = std::sqrt(e2.x * e2.x + e2.z * e2.z);
    e2 = TVector3f(e2.x / len, 0.0f, e2.z / len);
    TipCons.e2 = e2;
    TipCons.e0 = TVector3f(e2.z, 0.0f, -e2.x);
    TipCons.Pos = tip.FLastPos;

    float lead = 0;
    if (a > Pore.EffIncidAngleUpLimit) {
        // The lead grows with the square of the excess, so it starts smoothly from zero at the
        // limit: 0.2 rad beyond it gives 0.04.
        const float d = a - Pore.EffIncidAngleUpLimit;
        lead = d * d;
        TipCons.Status |= TipConsBit(tcOffAngle);
    }
    if (a < Pore.EffIncidAngleLowLimit) {
        const float d = Pore.EffIncidAngleLowLimit - a;
        lead = d * d;
        TipCons.Status |= TipConsBit(tcOffAngle);
    }
    lead += Pore.StaticLead;
    if (Pore.KineticMargin > 0) {
        const TVector3f m = tip.Pos - tip.FLastPos;
        lead += Pore.KineticMargin * std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
    }
    if (Pore.StaticLead > 0) lead += Pore.StaticLead;
    if (Pore.NegPresure > 0) {
        const float d = tip.FNormalForce - Pore.NegPresure;
        if (d > 0) lead += Pore.LiftLead * d * d;
    }
    lead += Pore.Inclination * tip.Pos.y;
    // The constraint point lies ahead of the tip's previous position, along the tip's horizontal
    // heading.
    TipCons.Pos = TipCons.Pos + lead * e2;

    const TVector3f local = WorldToLocalXZ(tip.Pos, TipCons.Pos, TipCons.e0);
    float result = local.z;
    // The sideways offset enters squared, so both sides count alike: curvature 0.01 and an offset
    // of 0.5 add 0.25.
    if (Pore.Curvature > 0) result += Pore.Curvature * 100 * local.x * local.x;
    if (result < 0) TipCons.Status = TipConsBit(tcInactive);
    // A tip that was clearly above the paper after the last step gets a slightly negative value
    // whatever the geometry gave, which keeps the constraint inactive.
    if (tip.FLastPos.y > 0.005f) {
        TipCons.Status |= TipConsBit(tcOffHeight);
        result = -0.0001f;
    }
    return result;
}

void TTuftSkeleton::PostPhysicsUpdate() {
    LatSpread.PostPhysicsUpdate();
    Spine->PostPhysicsUpdate();
}

void TTuftSkeleton::Straighten(bool useInitialSmallDelta) {
    Spine->Straighten(useInitialSmallDelta);
    if (FLateralMode == lmSimple)
        LatSpread.Left = LatSpread.PlasticLeft = LatSpread.Right = LatSpread.PlasticRight = 0;
    // The solver's array must match the straightened nodes, or the next solve would start from the
    // old bend.
    UpdateSQPDataArray();
    UpdateFixedNodes();
}

void TTuftSkeleton::SetPlasticity(float value) {
    FPlasticity = value;
    for (auto& n : Spine->Nodes)
        n.SetPlasticity(value);
    LatSpread.SetPlasticity(value);
    UpdatePlastic();
}

void TTuftSkeleton::UpdatePlastic() {
    Spine->UpdatePlastic();
    LatSpread.UpdatePlastic();
}

void TTuftSkeleton::GetRadii(int i, float& Minor, float& LeftMajor, float& RightMajor) const {
    const TSpineNode& n = Spine->Nodes[i];
    LeftMajor = n.LateralNodes.Left.DistFrSpine;
    RightMajor = n.LateralNodes.Right.DistFrSpine;
    const float sum = LeftMajor + RightMajor;
    // Keeps the minor radius times the mean major radius equal to FInitRadius squared, so a tuft
    // that spreads gets thinner: radius 2 with sides 3 and 5 gives 1. A zero width gives 0 instead
    // of a division by zero.
    Minor = sum == 0 ? 0.0f : n.FInitRadius * n.FInitRadius / (sum / 2);
}

// Sums absolute bends, so opposite bends of an S shape add up instead of cancelling.
float TTuftSkeleton::GetCurvature() const {
    float c = 0;
    for (const auto& n : Spine->Nodes)
        c += std::fabs(n.OptData.Current.BendAngle);
    return c;
}

} // namespace lw
