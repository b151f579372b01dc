// The spine of a tuft: bone lengths, stiffness, frames and positions of the nodes, plasticity and the
// jump guard; and its lateral points, spreads, weakening and normal forces.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "uBrushAssert.h"
#include "uBrushConsoleLines.h"
#include "uBrushSkeleton.h"
#include "uConsole.h"
#include "uUtilsMath.h"

namespace lw {

namespace {
constexpr const char* kModule = "uBrushSkeleton";
}

// ---------------------------------------------------------------------------------------------------
// Lateral records

float TLateralNode::DeltaPosDiff() const {
    // The sum of the three axis distances, not the straight-line one: a move of (1, 1, 1) counts
    // 3.
    return std::fabs(LatPos.x - LastLatPos.x) + std::fabs(LatPos.y - LastLatPos.y) +
           std::fabs(LatPos.z - LastLatPos.z);
}

// Angle 0 gives e2 and a quarter turn gives e0. The left point lies along this vector and the
// right point against it.
TVector3f TLateralNodes::GetLateralVector(float LateralLineAngle, const T3DFrame& Frame) {
    const float s = std::sin(LateralLineAngle), c = std::cos(LateralLineAngle);
    return s * Frame.e0 + c * Frame.e2;
}

// A spread of 0 gives MinDistance, 1 gives MaxDistance and 0.5 the middle, eased at both ends.
float TLateralNodes::GetDistanceFromSpine(float MinDistance, float MaxDistance, float LatSpread) {
    return MinDistance + (MaxDistance - MinDistance) * SmoothStep(0.0f, 1.0f, LatSpread);
}

// ---------------------------------------------------------------------------------------------------
// TSpineNode

void TSpineNode::Init(TSpine* aOwner) {
    // Must be stored first: SetRadiusFactor reads the tuft's radius through the owner. The node
    // keeps this raw pointer, so the spine has to stay at its address while its nodes live.
    FOwner = aOwner;
    SetRadiusFactor(1.0f);
    FWeakenFactor = 1;
    FEffRadFactor = 0.2f;
    Plasticity.SetAll(0.1f);
}

// Zero lengths fall back to 1 in place of a division by zero; the last node's bone has length 0
// and relies on this. A bone of 2 in a tuft of 10 gets ratio 0.2 and inverse 0.5.
void TSpineNode::SetBoneLength(float aBoneLength, float TotalLength) {
    FBoneLength = aBoneLength;
    FBoneRatio = TotalLength <= 0 ? 1.0f : aBoneLength / TotalLength;
    FBoneLengthInv = aBoneLength <= 0 ? 1.0f : 1.0f / aBoneLength;
}

// Puts the side distances and the minor radius back to the undeformed radius. The lateral
// positions are not moved, so they match again only after the next lateral update.
void TSpineNode::UpdateOnRadiusChange() {
    FInitRadius = FOwner->Owner()->Owner()->GetRadius() * FRadiusFactor;
    BrushAssert(FInitRadius >= 0, kModule, "negative node radius");
    EffRadius = FEffRadFactor * FInitRadius;
    MinorRadius = FInitRadius;
    LateralNodes.Left.DistFrSpine = FInitRadius;
    LateralNodes.Right.DistFrSpine = FInitRadius;
}

void TSpineNode::SetRadiusFactor(float value) {
    FRadiusFactor = value;
    UpdateOnRadiusChange();
}

void TSpineNode::SetPlasticity(float value) {
    FPlasticity = value;
    Plasticity.BendAngle = 0.1f * value;
    Plasticity.LatLineAngle = 0.1f * value;
    // The scale is read at this moment; if it changes later, the plasticity has to be set again.
    const float lat = value * FOwner->Owner()->Owner()->GetDimRadiusScale();
    Plasticity.LtLatDelta = lat;
    Plasticity.RtLatDelta = lat;
}

// Heading of the bone axis projected on the ground plane, with y dropped. An exactly vertical bone
// gets the direction (1, 0, 0).
float TSpineNode::UpdateOrientation() {
    // Normalised in double: the floor of 1e-40 for a vertical segment would vanish when squared in float.
    double x = Frame.e1.x, z = Frame.e1.z;
    if (x * x + z * z < 1e-40) x = 1e-40;
    const double len = std::sqrt(x * x + z * z);
    Orientation = TVector3f(static_cast<float>(x / len), 0.0f, static_cast<float>(z / len));
    OriAngle = HeadingOf(Orientation, OriAngle);
    return OriAngle;
}

float TSpineNode::GetWidth() const {
    BrushAssert(FInitRadius >= 0, kModule, "negative node radius");
    return FInitRadius + BuckleSpread;
}

void TSpineNode::UpdateWeakenFactor(float BendWeakening) {
    BrushAssert(FInitRadius >= 0, kModule, "negative node radius");
    BrushAssert(FSqueezeWeight >= 0, kModule, "negative squeeze weight");
    // Mean side distance beyond the rest radius. With distances 2 and 4 and radius 1, s is 2 and
    // the base 1/3, so a BendWeakening of 2 gives about 0.11. A tuft no wider than at rest keeps
    // the factor 1.
    const float s = (LateralNodes.Left.DistFrSpine + LateralNodes.Right.DistFrSpine) / 2 - FInitRadius;
    const double base = 1.0 / (static_cast<double>(std::max(s, 0.0f)) + 1.0);
    FWeakenFactor = static_cast<float>(std::pow(base, static_cast<double>(BendWeakening)));
}

// The bend spring's pull away from its plastic rest angle, weighted by the vertical part of e0 and
// taken without sign: e0.y -0.5, a deviation of 0.2 and a coefficient of 3 give 0.3.
void TSpineNode::UpdateVerticalForce() {
    FVerticalForce = std::fabs(Frame.e0.y * std::fabs(OptData.Current.BendAngle - OptData.Plastic.BendAngle) *
                               SpringCoeff.BendCoef);
}

// Depth below the plane y = 0, positive when something has gone through it. With EffRadius 0.3,
// Pos.y 0.1 and side heights 0.05 and -0.25, the result is max(0.2, -0.05, 0.25) = 0.25.
float TSpineNode::GetEffectiveDistFromGround(float) const {
    return std::max({EffRadius - Pos.y, -LateralNodes.Left.LatPos.y, -LateralNodes.Right.LatPos.y});
}

// ---------------------------------------------------------------------------------------------------
// TSpine

TSpine::TSpine(TTuftSkeleton* aOwner, TLateralMode aLateralMode)
    : FOwner(aOwner), FLateralMode(aLateralMode) {
    SetBendSpreadFactor(1.0f);
}

TTuftBase& TSpine::Tuft() const {
    return *FOwner->Owner();
}

// Index 0 is the tip; the last two nodes are the fixed ones, and FNodeCount - 3 is the movable
// node next to them. Replacing the nodes drops their angles, bone lengths and spring coefficients,
// so UpdateBoneLengths has to follow.
void TSpine::SetNodeCount(int Value) {
    BrushAssert(Value >= 2, kModule, "a spine needs its two fixed nodes");
    FNodeCount = Value;
    Nodes.assign(static_cast<std::size_t>(Value), TSpineNode{});
    for (auto& n : Nodes)
        n.Init(this);
    Nodes[Value - 1].SetRadiusFactor(0.001f);
}

void TSpine::SetBoneLengthRatio(float Value) {
    FBoneLengthRatio = Value;
    UpdateBoneLengths(Tuft().GetTuftLength());
    UpdateSpringCoeff();
}

void TSpine::SetRootStiffnessBoost(float Value) {
    FRootStiffnessBoost = Value;
    UpdateSpringCoeff();
}

void TSpine::SetWeakerTowardsTip(float Value) {
    FWeakerTowardsTip = Value;
    UpdateSpringCoeff();
}

void TSpine::SetBendSpreadFactor(float Value) {
    FBendSpreadFactor = Value;
    NotifyNodesPreCalChanges();
}

// Reads index FNodeCount - 3, so the spine needs at least three nodes.
float TSpine::RootTurn() const {
    return Nodes[FNodeCount - 3].OptData.Current.TurnAngle;
}

// The root and both fixed nodes get the same turn, in the current and the plastic values alike, so
// no offset arises between the two.
void TSpine::SetRootTurn(float Value) {
    for (int i = FNodeCount - 3; i < FNodeCount; ++i) {
        Nodes[i].OptData.Current.TurnAngle = Value;
        Nodes[i].OptData.Plastic.TurnAngle = Value;
    }
}

void TSpine::NotifyNodesPreCalChanges() {
    for (auto& n : Nodes)
        n.UpdateOnRadiusChange();
}

void TSpine::UpdateBoneLengths(float TuftLength) {
    const int S = FNodeCount - 2;
    if (S <= 0) return;
    // Up to 64 bones fit on the stack; a longer spine takes the heap.
    std::array<float, 64> fixedL{};
    std::vector<float> dynL;
    float* L = fixedL.data();
    if (S > static_cast<int>(fixedL.size())) {
        dynL.resize(static_cast<std::size_t>(S));
        L = dynL.data();
    }
    L[0] = 1;
    for (int k = 0; k + 1 < S; ++k)
        L[k + 1] = L[k] * FBoneLengthRatio;
    float sum = 0;
    for (int k = 0; k < S; ++k)
        sum += L[k];
    for (int k = 0; k < S; ++k)
        L[k] = TuftLength * L[k] / sum;
    // The series starts at the root but the nodes count from the tip, hence the reversed index:
    // node 0 gets the last term, the shortest when the ratio is below 1.
    for (int i = 0; i < S; ++i)
        Nodes[i].SetBoneLength(L[S - 1 - i], TuftLength);
    // This fixed bone comes on top of TuftLength, which the movable bones already use up.
    Nodes[FNodeCount - 2].SetBoneLength(0.1f * TuftLength, TuftLength);
    Nodes[FNodeCount - 1].SetBoneLength(0.0f, TuftLength);
    // The coefficients scale with the bone ratios, so they are computed after the lengths.
    UpdateSpringCoeff();

    // Weights fall with the distance from the tip and are then scaled to sum to 1. For bones 1, 2,
    // 4 from the tip and length 7: 1/2.4, 1/4.4 and 1/8.4 become about 0.55, 0.30 and 0.16. The
    // added fifth of the length keeps a very short tip bone from taking nearly all the weight.
    float running = 0, wsum = 0;
    for (int i = 0; i < S; ++i) {
        running += Nodes[i].FBoneLength;
        Nodes[i].FSqueezeWeight = 1.0f / (TuftLength / 5 + running);
        wsum += Nodes[i].FSqueezeWeight;
    }
    for (int i = 0; i < S; ++i) {
        Nodes[i].FSqueezeWeight /= wsum;
        BrushAssert(Nodes[i].FSqueezeWeight >= 0, kModule, "negative squeeze weight");
    }
    // The skin's lengths along the tuft are taken from the bones: from these, not from the lengths the
    // tuft had before (the same in proportion, but not to the last bit).
    Tuft().NotifyTexCoordChange();
}

void TSpine::UpdateSpringCoeff() {
    // RootStiffnessBoost and WeakerTowardsTip are kept for the panel; the profile does not use them yet.
    for (int i = 0; i <= FNodeCount - 3; ++i) {
        TSpineNode& n = Nodes[i];
        n.BendCoefF = 1;
        n.TurnCoefF = 1;
        // Absolute indices from the tip, not counted from the root: index 4 is reached from seven
        // nodes on and index 5 from eight. With a bone ratio of 0.2, node 5 gets BendCoef 6.4 and
        // TurnCoef 1.6.
        if (i == 4) n.BendCoefF = 16, n.TurnCoefF = 6;
        if (i == 5) n.BendCoefF = 32, n.TurnCoefF = 8;
        const float r = n.FBoneRatio;
        n.SpringCoeff.TurnCoef = r * n.TurnCoefF;
        n.SpringCoeff.TurnAbsCoef = n.SpringCoeff.TurnCoef * 100;
        n.SpringCoeff.TurnRootCoef = n.SpringCoeff.TurnCoef * 100;
        n.SpringCoeff.BendCoef = r * n.BendCoefF;
        n.SpringCoeff.DelTurnCoef = r;
    }
}

// Has to run before UpdateNodesFrom, which builds the movable chain on the frame and position of
// node FNodeCount - 2. Nodes above the active root also take the base frame, but positions are set
// here for the two fixed nodes alone.
void TSpine::UpdateFixedNodesFramePos(const T3DFrame& aFrame, const TVector3f& aPos) {
    const int N = FNodeCount;
    for (int i = N - 1; i > FActRootIndex; --i)
        Nodes[i].Frame = aFrame;
    Nodes[N - 2].Pos = aPos;
    Nodes[N - 1].Pos = aPos - Nodes[N - 2].FBoneLength * aFrame.e1;
    const TNodeOptVariables& root = Nodes[N - 3].OptData.Current;
    // The fixed nodes hold the base frame, which the root's turn does not rotate, so that turn is
    // taken off the root's lateral angle.
    const float lat = root.LatLineAngle - root.TurnAngle;
    Nodes[N - 2].OptData.Current.LatLineAngle = lat;
    Nodes[N - 1].OptData.Current.LatLineAngle = lat;
    for (int i = N - 1; i > FActRootIndex; --i) {
        TSpineNode& n = Nodes[i];
        TLateralNodes& ln = n.LateralNodes;
        ln.LateralVector = TLateralNodes::GetLateralVector(n.OptData.Current.LatLineAngle, n.Frame);
        ln.Left.LatPos = n.Pos + n.FInitRadius * ln.LateralVector;
        ln.Right.LatPos = n.Pos - n.FInitRadius * ln.LateralVector;
    }
}

void TSpine::AdjustRootTurnWhenStraight(const T3DFrame& BaseFrame, float ViewRotateAngle) {
    const TVector3f& e1 = BaseFrame.e1;
    // A nearly vertical handle has no usable heading, so the root turn stays as it was. The limit
    // is on the squared length: about 0.0003 horizontally.
    if (e1.x * e1.x + e1.z * e1.z < 1e-7f) return;
    const float a = FastArcTan2(e1.z, -e1.x);
    if (std::isnan(a)) return;
    SetRootTurn(ViewRotateAngle - a);
}

// Walks from the root side to the tip, each node deriving its frame and position from its parent i
// + 1, so the order cannot be reversed. A lower top saves work but requires the nodes above it to
// be up to date.
void TSpine::UpdateNodesFrom(int top) {
    for (int i = std::min(top, FNodeCount - 3); i >= 0; --i) {
        TSpineNode& n = Nodes[i];
        const TSpineNode& parent = Nodes[i + 1];
        float sT, cT, sB, cB;
        n.TurnTrig.Double(n.OptData.Current.TurnAngle, sT, cT);
        n.BendTrig.Double(n.OptData.Current.BendAngle, sB, cB);
        n.Frame = parent.Frame.DeriveNextFrame(sT, cT, sB, cB);
        n.Pos = parent.Pos + n.FBoneLength * n.Frame.e1;
    }
}

// The order matters. The jump test compares with the last saved positions and must come before
// they are overwritten, and before the plastic values creep towards a pose that may be reverted.
// Saving comes last, as the baseline for the next step.
void TSpine::PostPhysicsUpdate() {
    const TBrushSkeletonOptions& options = Tuft().SkeletonOptions();
    if (IsTouching() && options.DetectJumps && DetectJump(options.JumpThreshold)) Revert();
    UpdatePlastic();
    UpdateWeakenFactors(BendWeakening);
    // A copy, so the orientation and angle stored in the tip node itself do not change.
    TSpineNode tip = Tip();
    Tuft().TipAngle = tip.UpdateOrientation();
    for (int i = 0; i <= FNodeCount - 3; ++i) {
        Nodes[i].SaveLastPosition();
        Nodes[i].LateralNodes.Left.SaveLastPos();
        Nodes[i].LateralNodes.Right.SaveLastPos();
    }
    for (auto& n : Nodes)
        n.OptData.CopyCurrentToLast();
}

void TSpine::UpdatePlastic() {
    for (int i = 0; i <= FActRootIndex; ++i)
        Nodes[i].OptData.UpdatePlasticValues(Nodes[i].Plasticity, Nodes[i].FRadiusFactor);
    // The active root's plastic turn follows the current one in full, so no turn offset builds up
    // there.
    if (FActRootIndex >= 0)
        Nodes[FActRootIndex].OptData.Plastic.TurnAngle = Nodes[FActRootIndex].OptData.Current.TurnAngle;
}

// Movement is measured against the tuft radius, so the threshold does not depend on brush size: a
// total of 3 at radius 2 gives 1.5. The search starts at the tip and stops at the first node over
// the limit.
bool TSpine::DetectJump(float JumpThreshold) {
    const float radius = Tuft().GetRadius();
    for (int i = 0; i <= FActRootIndex; ++i) {
        const float ratio = Nodes[i].LateralNodes.TotalDeltaPosDiff() / radius;
        if (ratio > JumpThreshold) {
            if (Console) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "Detected Jump at %d (%f)", i, static_cast<double>(ratio));
                BrushConsoleDisplay(buf, 1);
                TConsoleSpine table;
                FillConsoleSpine(table);
                BrushConsoleOptData(table);
            }
            return true;
        }
    }
    return false;
}

void TSpine::Revert() {
    for (auto& n : Nodes)
        n.OptData.Revert();
    // The frames and positions still belong to the rejected angles until the skeleton updates.
    FOwner->Update(true);
}

void TSpine::Straighten(bool useInitialSmallDelta) {
    for (auto& n : Nodes)
        n.OptData.Clear();
    // Leaves a slight bend of 0.01 at the tip and at the active root; when the active root is node
    // 0, both writes hit the same node.
    if (useInitialSmallDelta && FActRootIndex >= 0) {
        Nodes[FActRootIndex].OptData.Current.BendAngle = 0.01f;
        Nodes[0].OptData.Current.BendAngle = 0.01f;
    }
}

void TSpine::NormalizeAngles() {
    for (int i = 0; i <= FActRootIndex; ++i) {
        auto& d = Nodes[i].OptData;
        d.Current.NormalizeAngles();
        d.Plastic.NormalizeAngles();
        d.Last.NormalizeAngles();
    }
}

// Covers at most the first six nodes from the tip; further nodes keep their values. Frames and
// positions are not recomputed here.
void TSpine::SetConfiguration(const TSpineConfig& aConfiguration) {
    const int count = std::min(FNodeCount, 6);
    for (int i = 0; i < count; ++i)
        Nodes[i].OptData.Assign(aConfiguration.Data[i]);
}

// Takes the current values alone, without the plastic and last ones. Entries beyond a shorter
// spine stay at their defaults.
TSpineConfig TSpine::GetConfiguration() const {
    TSpineConfig c;
    const int count = std::min(FNodeCount, 6);
    for (int i = 0; i < count; ++i)
        c.Data[i] = Nodes[i].OptData.Current;
    return c;
}

void TSpine::FillConsoleSpine(TConsoleSpine& Out) const {
    Out.Nodes.resize(Nodes.size());
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
        const TSpineNode& n = Nodes[i];
        auto& o = Out.Nodes[i];
        o.BendAngle = n.OptData.Current.BendAngle;
        o.TurnAngle = n.OptData.Current.TurnAngle;
        o.LatLineAngle = n.OptData.Current.LatLineAngle;
        o.LtLatDelta = n.OptData.Current.LtLatDelta;
        o.RtLatDelta = n.OptData.Current.RtLatDelta;
        o.VerticalForce = n.FVerticalForce;
        o.NormalForce = n.FNormalForce;
        o.TouchSpine = n.TouchProps.Spine;
        o.TouchLeft = n.TouchProps.Left;
    }
    Out.TouchSpread = TouchSpread;
}

// ---------------------------------------------------------------------------------------------------
// Lateral points, spreads and forces

float TSpine::SqueezeSpread(int i) {
    TSpineNode& n = Nodes[i];
    const float bend = n.OptData.Current.BendAngle;
    // The bend is squared, so its sign does not matter. With node radius 2, bend 0.5 and factor 1
    // the squeeze is 0.5. The cap below applies to the sum; FSqueeze and FSpread keep their
    // uncapped values.
    n.FSqueeze = n.FInitRadius * (bend * bend) * FBendSpreadFactor;
    n.FSpread = Tuft().GetRadius() * n.TouchProps.Any * FSqueezeFactor;
    const float v = std::min(n.FSqueeze + n.FSpread, n.FInitRadius * MaxBendSpreadRatio);
    n.FLastSqueezeSpread = v;
    return v;
}

void TSpine::UpdateSpreads(float aBendSpreadFactor, TLatSpread& LatSpread) {
    const int top = FNodeCount - 3;
    for (int n = top; n >= 0; --n) {
        // A node widens with the bend of its neighbour towards the tip, and node 0 with its own.
        // The cap of 3 limits the extra width to three rest radii.
        const float b = std::min(
            std::fabs(Nodes[std::max(n - 1, 0)].OptData.Current.BendAngle) * aBendSpreadFactor, 3.0f);
        Nodes[n].BuckleSpread = Nodes[n].FInitRadius * b;
    }
    // Smooths with weights 1, 2, 1 in place, so the neighbour towards the root is already smoothed
    // and the one towards the tip is not. From the tip, 0, 4, 0 beside a fixed node at 0 becomes
    // 0.5625, 2.25, 1; another loop direction would give other values.
    for (int n = top; n >= 0; --n)
        Nodes[n].BuckleSpread =
            (Nodes[std::max(n - 1, 0)].BuckleSpread + 2 * Nodes[n].BuckleSpread + Nodes[n + 1].BuckleSpread) /
            4;
    // Needs the smoothed widths, and UpdateLateralNodes later reads the index it finds.
    UpdateWidestNodeIndex();
    // The squeeze weights sum to 1, so a touch value of 1 on every movable node would give exactly
    // FSqueezeFactor.
    float spread = 0;
    for (int n = 0; n <= top; ++n)
        spread += Nodes[n].TouchProps.Any * Nodes[n].FSqueezeWeight * FSqueezeFactor;
    TouchSpread = spread;
    LatSpread.ApplyTouchSqueeze(TouchSpread);
}

void TSpine::UpdateWidestNodeIndex() {
    FWidestNodeIndex = FNodeCount - 2;
    float widest = Nodes[FWidestNodeIndex].FInitRadius;
    for (int n = FNodeCount - 3; n >= 0; --n) {
        const float w = Nodes[n].GetWidth();
        // Strictly wider, so among equal widths the node nearest the root is kept.
        if (w > widest) {
            widest = w;
            FWidestNodeIndex = n;
        }
    }
}

void TSpine::UpdateLateralNodes(const TLatSpread& LatSpread) {
    // The widest node sets the upper limit: a side spread of 0 leaves a node at its own width, and
    // 1 brings it out to W. FWidestNodeIndex must be current.
    const float W = Nodes[FWidestNodeIndex].GetWidth();
    for (int i = FNodeCount - 2; i >= 0; --i) {
        TSpineNode& n = Nodes[i];
        TLateralNodes& ln = n.LateralNodes;
        ln.LateralVector = TLateralNodes::GetLateralVector(n.OptData.Current.LatLineAngle, n.Frame);
        const float w = n.GetWidth();
        ln.Left.DistFrSpine = TLateralNodes::GetDistanceFromSpine(w, W, LatSpread.Left);
        ln.Left.LatPos = n.Pos + ln.Left.DistFrSpine * ln.LateralVector;
        ln.Right.DistFrSpine = TLateralNodes::GetDistanceFromSpine(w, W, LatSpread.Right);
        ln.Right.LatPos = n.Pos - ln.Right.DistFrSpine * ln.LateralVector;
    }
}

// Needs the node's frame and position to be current, so UpdateNodesFrom comes first.
void TSpine::FullLateralStep(int i) {
    TSpineNode& n = Nodes[i];
    TLateralNodes& ln = n.LateralNodes;
    const TNodeOptVariables& cur = n.OptData.Current;
    const TNodeOptVariables& pl = n.OptData.Plastic;
    float sL, cL;
    n.LatLineTrig.Float(cur.LatLineAngle, sL, cL);
    ln.LateralVector = sL * n.Frame.e0 + cL * n.Frame.e2; // TLateralNodes::GetLateralVector
    const TVector3f& lv = ln.LateralVector;

    const float squeezeSpread = SqueezeSpread(i);
    const float base = n.FInitRadius + squeezeSpread + n.LatManShift;
    // The delta is squared, so it pushes the side outwards whatever its sign: base 1.2 and delta
    // 0.5 give 1.45. RestPos leaves the delta out, and PlasPos uses the plastic one.
    ln.Left.DistFrSpine = base + cur.LtLatDelta * cur.LtLatDelta;
    ln.Left.LatPos = n.Pos + ln.Left.DistFrSpine * lv;
    ln.Left.RestPos = n.Pos + base * lv;
    ln.Left.PlasPos = n.Pos + (base + pl.LtLatDelta * pl.LtLatDelta) * lv;

    ln.Right.DistFrSpine = base + cur.RtLatDelta * cur.RtLatDelta;
    ln.Right.LatPos = n.Pos - ln.Right.DistFrSpine * lv;
    ln.Right.RestPos = n.Pos - base * lv;
    ln.Right.PlasPos = n.Pos - (base + pl.RtLatDelta * pl.RtLatDelta) * lv;

    // Keeps the product of the two half-widths at the squared rest radius, so a tuft that spreads
    // gets thinner: radius 2 and mean distance 4 give a minor radius of 1.
    const float m = (ln.Left.DistFrSpine + ln.Right.DistFrSpine) / 2;
    n.MinorRadius = m == 0 ? n.FInitRadius : n.FInitRadius * n.FInitRadius / m;
}

void TSpine::UpdateFullLateralNodesFrom(int top) {
    const int root = FNodeCount - 3;
    top = std::min(top, root);
    if (top < 0) return;
    for (int i = top; i >= 0; --i)
        FullLateralStep(i);
    // Side slope is the change of side distance per unit of bone length, measured from the parent:
    // 1.5 after 1 on a bone of 2 gives 0.25. The root has a fixed parent and compares with its
    // rest radius. When top lies below the root, the node above it must already be up to date.
    const float fixedRadius = Nodes[FNodeCount - 2].FInitRadius;
    for (int i = top; i >= 0; --i) {
        TSpineNode& n = Nodes[i];
        const float prevL = i == root ? fixedRadius : Nodes[i + 1].LateralNodes.Left.DistFrSpine;
        const float prevR = i == root ? fixedRadius : Nodes[i + 1].LateralNodes.Right.DistFrSpine;
        n.LateralNodes.Left.SideSlope = (n.LateralNodes.Left.DistFrSpine - prevL) * n.FBoneLengthInv;
        n.LateralNodes.Right.SideSlope = (n.LateralNodes.Right.DistFrSpine - prevR) * n.FBoneLengthInv;
    }
}

void TSpine::UpdateNormalForces() {
    const int root = FNodeCount - 3;
    for (int i = 0; i <= root; ++i)
        Nodes[i].FNormalForce = 0;
    FFirstTouching = -1;
    // Searches from the root, so this is the touching node nearest the handle.
    for (int i = root; i >= 0; --i) {
        if (Nodes[i].NodeTouching(tnAny)) {
            FFirstTouching = i;
            break;
        }
    }
    // Without contact the normal forces stay at zero, while FVerticalForce keeps its earlier
    // values.
    if (FFirstTouching == -1) return;
    for (int i = 0; i <= root; ++i)
        Nodes[i].UpdateVerticalForce();
    // The first touching node carries the vertical forces of all nodes from itself up to the root;
    // those nearer the tip carry their own.
    float sum = 0;
    for (int i = FFirstTouching; i <= root; ++i)
        sum += Nodes[i].FVerticalForce;
    Nodes[FFirstTouching].FNormalForce = sum;
    for (int i = 0; i < FFirstTouching; ++i)
        Nodes[i].FNormalForce = Nodes[i].FVerticalForce;
    if (FFirstTouching + 1 < FOwner->MaxSegCount()) {
        TSpineNode& first = Nodes[FFirstTouching];
        // Moves part of the load one node towards the root without changing the total: a force of
        // 10 with a touch value of 0.3 leaves 7 here and passes 3 on.
        const float f = first.FNormalForce * first.TouchProps.Any;
        first.FNormalForce -= f;
        Nodes[FFirstTouching + 1].FNormalForce += f;
    }
}

// Reads the side distances, so a lateral update has to come first; the two fixed nodes are left
// out.
void TSpine::UpdateWeakenFactors(float aBendWeakening) {
    for (int i = FNodeCount - 3; i >= 0; --i)
        Nodes[i].UpdateWeakenFactor(aBendWeakening);
}

} // namespace lw
