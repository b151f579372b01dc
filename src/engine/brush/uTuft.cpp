/*
 * Computes the deformation energy that a solver minimises for one tuft, together with its
 * constraints, and manages the tufts as a list. A trial point goes through the skeleton into the
 * spine nodes; the evaluator turns those nodes into cached per-node terms, sums them and applies
 * the weights. After a solve the tuft derives its nodes once more, rebuilds its skin and refreshes
 * the touch proportions. The term cache links successive evaluations, so inputs other than the
 * changed nodes must hold still between a full evaluation and the partial ones that follow it.
 */
#include "uTuft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "uBrushAssert.h"
#include "uBrushHead.h"
#include "uBrushPaper.h"

namespace lw {

namespace {

constexpr const char* kModule = "uTuft";

// Stored or accumulated values are 32-bit floats; terms are formed in double precision.
inline float Acc(float sum, double term) {
    // Rounds to float once per addition, so the order and grouping of terms affect the result.
    // Adding 1 twice to 16777216 leaves 16777216, while adding 2 at once gives 16777218.
    return static_cast<float>(static_cast<double>(sum) + term);
}
inline double Sq(double v) {
    return v * v;
}
inline double D(float v) {
    return static_cast<double>(v);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Weights

void TMainEnergyWeights::InitValues() {
    BendWT = 0.04f;
    TurnWT = 0.27f;
    LatWT = 0.12f;
    FrictWT = 8;
    // Uses whatever modulation is stored at this point, which is 0 in a fresh struct, so FrictWT
    // is 0 here until the next call sets the modulation to 1 and brings it to 8.
    SetFrictWTRaw(8);
    SetFrictWTMod(1);
}

void TMainEnergyWeights::SetFrictWTRaw(float x) {
    FFrictWTRaw = x;
    FrictWT = static_cast<float>(D(FFrictWTRaw) * D(FFrictWTMod));
}

void TMainEnergyWeights::SetFrictWTMod(float x) {
    FFrictWTMod = x;
    FrictWT = static_cast<float>(D(FFrictWTRaw) * D(FFrictWTMod));
}

void TMainEnergyWeights::UpdateFrictWTMod(float BrushScale) {
    // At scale 3 the modulation is 1 - 2/4 = 0.5, so a raw weight of 8 gives a FrictWT of 4. The
    // raw weight is untouched, so a later smaller scale brings the full friction back.
    SetFrictWTMod(1 - std::clamp((BrushScale - 1) / 4, 0.0f, 1.0f));
}

void TTurningEnergyWeights::InitValues() {
    AbsTurnWT = 0.02f;
    DeltaTurnWT = 0.41f;
    RootDeltaTurnWT = 250;
}

void TLateralEnergyWeights::InitValues() {
    TwistWT = 0.53f;
    StretchWT = 6;
    SideBendWT = 0.11f;
}

// ---------------------------------------------------------------------------------------------------
// Energy

TEnergyEvaluator::TEnergyEvaluator(TLateralMode) {
    MainEnergyWeights.InitValues();
    TurningEnergyWeights.InitValues();
    LateralEnergyWeights.InitValues();
}

void TEnergyEvaluator::SetRootTurnLocked(bool Value) {
    // Without this return a second lock would save the 1000 as the weight to restore. A weight
    // written while locked is lost on unlocking, because the saved one replaces it.
    if (Value == FRootTurnLocked) return;
    FRootTurnLocked = Value;
    if (Value) {
        FSavedRootTurnWeight = TurningEnergyWeights.RootDeltaTurnWT;
        TurningEnergyWeights.RootDeltaTurnWT = 1000;
    } else {
        TurningEnergyWeights.RootDeltaTurnWT = FSavedRootTurnWeight;
    }
}

float TEnergyEvaluator::GetTotalEnergy(TTuftSkeleton& skeleton, const TTuftSurface& Surface, float,
                                       float BrushWidthScale, float FrictModulation, int ChangedTop) {
    TSpine& spine = *skeleton.Spine;
    const int R = spine.ActRootIndex();
    auto& nodes = spine.Nodes;
    // The terms of nodes 0 .. top are formed again, the others read from the previous call. Each
    // sum still adds every node's term in its own order.
    int top = std::min(ChangedTop, R);
    // A grown cache holds zeroed entries for nodes that were never evaluated, so every term up to
    // the root has to be formed. The cache never shrinks, so resizing happens only when the spine
    // has more nodes than before.
    if (FTerms.size() < nodes.size()) {
        FTerms.resize(nodes.size());
        top = R;
    }
    // The turn and side terms exist only below the root. If R moves from 5 to 7, node 5 has no
    // such terms in the cache, so a partial evaluation would add wrong values.
    if (ChangedTop == kAllNodesChanged || FTermsRoot != R) top = R;
    FTermsRoot = R;

    // The terms of the nodes that changed.
    const double w = D(BrushWidthScale);
    for (int i = 0; i <= top; ++i) {
        TNodeTerms& t = FTerms[size_t(i)];
        TSpineNode& n = nodes[size_t(i)];
        const TNodeOptVariables& c = n.OptData.Current;
        const TNodeOptVariables& pl = n.OptData.Plastic;
        const double db = D(c.BendAngle) - D(pl.BendAngle);
        // The plastic angle is the rest position: the energy grows with the squared deviation from
        // it. With both factors 1, a current angle of 0.5 against a plastic 0.2 gives 0.09.
        t.Bend = D(n.SpringCoeff.BendCoef) * D(n.FWeakenFactor) * Sq(db);
        // The root's turn is left out here because it gets its own fourth-power term and weight
        // after the sums.
        if (i < R) {
            const double cur = D(c.TurnAngle);
            const double d = cur - D(pl.TurnAngle);
            t.DeltaTurn = D(n.SpringCoeff.TurnCoef) * Sq(d);
            // Depends on the turn itself, not on its distance from the plastic angle, so a
            // plastically turned node still costs energy.
            t.AbsTurn = D(n.SpringCoeff.TurnAbsCoef) * Sq(Sq(cur));
        }
        // A node whose terms are kept keeps its squeeze and spread as well: they follow from its bend
        // and touch, which have not changed.
        t.Twist = Sq(Sq(D(c.LatLineAngle) - D(pl.LatLineAngle)));
        // Both sides are measured against the same spread, and a side costs nothing when its
        // squared delta equals SqueezeSpread. With w = 2, a delta of 2 and a spread of 1, l is 4/2
        // - 1/2 = 1.5. The width scale must not be 0, since it divides.
        const double s = D(spine.SqueezeSpread(i)) / w;
        const double l = Sq(D(c.LtLatDelta)) / w - s;
        const double r = Sq(D(c.RtLatDelta)) / w - s;
        t.Stretch = D(n.FBoneRatio) * (Sq(l) + Sq(r));
        if (i < R) {
            // This term also reads the next node towards the root. Recomputing from 0 up to top
            // covers that: when node 4 changes, node 3 is formed again as well.
            const TSpineNode& b = nodes[size_t(i) + 1];
            const double dl = D(n.LateralNodes.Left.SideSlope) - D(b.LateralNodes.Left.SideSlope);
            const double dr = D(n.LateralNodes.Right.SideSlope) - D(b.LateralNodes.Right.SideSlope);
            t.Side = D(n.FBoneRatio) * (Sq(dl) + Sq(dr));
        }
    }
    // Friction: only while part of the tuft reaches the paper. The tip's heading (node 0) enters
    // every term; it changes only after a solve.
    const bool rubbing = !(Surface.LowestHeight() > 0);
    // A lowest height of exactly 0 already counts as contact.
    if (rubbing) {
        const TVector3f o = nodes[0].Orientation;
        int ftop = top;
        // A full pass is needed when the previous call skipped friction, since nodes may have
        // moved meanwhile, or when the heading differs in any bit, since it enters the terms of
        // nodes above top too.
        if (!FFrictTermsValid || std::memcmp(&o, &FFrictOrientation, sizeof o) != 0) ftop = R;
        FFrictTermsValid = true;
        FFrictOrientation = o;
        const double q = Sq(D(o.x)) + Sq(D(o.z));
        for (int i = 0; i <= ftop; ++i) {
            TNodeTerms& t = FTerms[size_t(i)];
            const TSpineNode& n = nodes[size_t(i)];
            const double any = D(n.TouchProps.Any);
            t.Rubs = any > 0;
            // Frict keeps its old value for a node that does not touch, so the summing loop must
            // test Rubs before adding it.
            if (!t.Rubs) continue;
            const double dx = D(n.Pos.x) - D(n.FLastPos.x);
            const double dz = D(n.Pos.z) - D(n.FLastPos.z);
            const double d = std::sqrt(dx * dx + dz * dz);
            double s = d;
            // u and v are the slide along and across the heading's horizontal part, divided by its
            // squared length q, so s equals d / sqrt(q). A steeper heading therefore raises
            // friction: heading (0.6, -0.8, 0) has q = 0.36, and a slide of 0.3 gives s = 0.5. A
            // vertical heading has q = 0 and keeps s = d, which avoids the division.
            if (q > 0) {
                const double u = (dx * D(o.x) + dz * D(o.z)) / q;
                const double v = (-dx * D(o.z) + dz * D(o.x)) / q;
                s = std::sqrt(u * u + v * v);
            }
            // With s = 0.5 and d = 0.3 the first factor is 0.62. AdhesionFactor, the normal force
            // and the last position are baked into the cached term, so changing one of them calls
            // for a full evaluation.
            t.Frict = (s + 0.4 * d) * (D(AdhesionFactor) * any + D(n.FNormalForce)) * any;
        }
    } else {
        // Terms are not refreshed while the tuft is clear of the paper, so the next contact must
        // not reuse them.
        FFrictTermsValid = false;
    }

    // The sums, each in its own order (the side bends from the root down), side by side in one loop.
    float bend = 0, dturn = 0, aturn = 0, twist = 0, stretch = 0, side = 0, frict = 0;
    for (int i = 0; i <= R; ++i) {
        const TNodeTerms& t = FTerms[size_t(i)];
        bend = Acc(bend, t.Bend);
        if (i < R) {
            dturn = Acc(dturn, t.DeltaTurn);
            aturn = Acc(aturn, t.AbsTurn);
            // With R = 3 this adds nodes 2, 1, 0. Reversing it would change the rounding and so
            // the low bits of the energy.
            side = Acc(side, FTerms[size_t(R - 1 - i)].Side);
        }
        twist = Acc(twist, t.Twist);
        stretch = Acc(stretch, t.Stretch);
        if (rubbing && t.Rubs) frict = Acc(frict, t.Frict);
    }
    RawBendEn = bend;

    float rturn = 0;
    if (R >= 0) {
        const TSpineNode& n = nodes[size_t(R)];
        const double d = D(n.OptData.Current.TurnAngle) - D(n.OptData.Plastic.TurnAngle);
        rturn = static_cast<float>(D(n.SpringCoeff.TurnRootCoef) * Sq(Sq(d)));
    }
    RawDeltaTurnEn = dturn;
    RawRootDeltaTurnEn = rturn;
    RawAbsTurnEn = aturn;
    // Weights are applied to the sums, not to the cached terms, so a weight change takes effect
    // even in a partial evaluation.
    DeltaTurnEn = static_cast<float>(D(TurningEnergyWeights.DeltaTurnWT) * D(dturn));
    RootDeltaTurnEn = static_cast<float>(D(TurningEnergyWeights.RootDeltaTurnWT) * D(rturn));
    AbsTurnEn = static_cast<float>(D(TurningEnergyWeights.AbsTurnWT) * D(aturn));
    // Raw means before the main weight only: the turning weights are already included, as the
    // lateral weights are in RawLatEn.
    RawTurnEn = Acc(Acc(DeltaTurnEn, D(RootDeltaTurnEn)), D(AbsTurnEn));

    LatTwistEn = static_cast<float>(D(LateralEnergyWeights.TwistWT) * D(twist));
    StretchEn = static_cast<float>(D(LateralEnergyWeights.StretchWT) * D(stretch));
    SideBendEn = static_cast<float>(D(LateralEnergyWeights.SideBendWT) * D(side));
    RawLatEn = Acc(Acc(LatTwistEn, D(StretchEn)), D(SideBendEn));

    // This factor comes on top of the modulation already contained in FrictWT; either one at 0
    // removes friction from the total.
    RawFrictEn = static_cast<float>(D(frict) * D(FrictModulation));

    BendEn = static_cast<float>(D(MainEnergyWeights.BendWT) * D(RawBendEn));
    TurnEn = static_cast<float>(D(MainEnergyWeights.TurnWT) * D(RawTurnEn));
    LatEn = static_cast<float>(D(MainEnergyWeights.LatWT) * D(RawLatEn));
    FrictEn = static_cast<float>(D(MainEnergyWeights.FrictWT) * D(RawFrictEn));
    TotalEnergy = Acc(Acc(Acc(BendEn, D(TurnEn)), D(LatEn)), D(FrictEn));
    return TotalEnergy;
}

// ---------------------------------------------------------------------------------------------------
// Base shift

TVector3f TBaseShift::GetBaseShiftVector(const T3DFrame& ParentFrame, float MinorRadius, float LeftRadius,
                                         float RightRadius, float RootTurn) const {
    // Subtracting the root turn places the angle relative to the turned root. The shift is then a
    // point on an ellipse, with the minor radius along e0 and a side radius along e2: a = 0 with a
    // right radius of 2 and RadiusFactor 0.5 gives a shift of 1 along e2.
    const float a = static_cast<float>(D(Angle) - D(RootTurn));
    const float r = std::fabs(D(a)) > std::numbers::pi ? LeftRadius : RightRadius;
    const double sa = std::sin(D(a)), ca = std::cos(D(a));
    TVector3f v;
    for (int k = 0; k < 3; ++k) {
        const double c = sa * D(MinorRadius) * D(ParentFrame.e0[k]) + ca * D(r) * D(ParentFrame.e2[k]);
        v[k] = static_cast<float>(static_cast<double>(static_cast<float>(c)) * D(RadiusFactor));
    }
    return v;
}

// ---------------------------------------------------------------------------------------------------
// Tuft

TTuft::TTuft(TTuftList* AOwner, int aTuftIndex, int AMaxSegCount, TTuftMesh& aGLMainMesh,
             TTuftMesh& aGLLinkMesh, TEllipseNodes* aEllipseNodes, TLateralMode aLateralMode, int TuftIndex)
    : FOwner(AOwner), FRadius(aTuftIndex == 0 ? 1.0f : 0.25f), FTuftIndex(aTuftIndex) {
    // The skeleton receives this tuft while Surface is still null, a state NotifyTexCoordChange
    // tests for. FRadius is set without SetRadius, so the spine's WidthScale is not derived from
    // it here.
    Skeleton = std::make_unique<TTuftSkeleton>(this, AMaxSegCount, aLateralMode, TuftIndex);
    Surface = std::make_unique<TTuftSurface>(this, AMaxSegCount, aGLMainMesh, aGLLinkMesh, aEllipseNodes);
    EnergyEvaluator = std::make_unique<TEnergyEvaluator>(aLateralMode);
}

TTuft::~TTuft() = default;

TBrushHead* TTuft::BrushHead() const {
    return FOwner ? FOwner->Owner() : nullptr;
}

const TBrushSkeletonOptions& TTuft::SkeletonOptions() const {
    const TBrushHead* h = BrushHead();
    return h ? h->BrushSkeletonOptions : TTuftBase::SkeletonOptions();
}

const TFootprintOptions& TTuft::FootprintOptions() const {
    const TBrushHead* h = BrushHead();
    return h ? h->FootprintOptions : TTuftBase::FootprintOptions();
}

float TTuft::GetTuftLength() {
    return FOwner ? FOwner->TuftLength() : 1.0f;
}

float TTuft::GetDimRadiusScale() {
    const TBrushHead* h = BrushHead();
    return h ? h->DimRadiusScale() : 1.0f;
}

TVector3f TTuft::GetBaseOrigin() {
    TBrushHead* h = BrushHead();
    if (!h) return TVector3f(0.0f);
    // The shift is measured on the main tuft's cross-section, but at this tuft's own fix node
    // index, so that index must be valid in the main skeleton too. The list must already hold tuft
    // 0.
    const TTuft& main = (*FOwner)[0];
    float minor = 0, left = 0, right = 0;
    main.Skeleton->GetRadii(Skeleton->Spine->FixNodeIndex(), minor, left, right);
    const TVector3f v =
        FBaseShift.GetBaseShiftVector(h->BaseFrame(), minor, left, right, main.Skeleton->Spine->RootTurn());
    return h->BaseOrigin() + v;
}

float TTuft::ObjectiveFunction(TSQPDataVector& g, const TSQPDataVector& x, bool IsFirstFrame) {
    Skeleton->Update(x, IsFirstFrame);
    return EnergyAndConstraints(g, TEnergyEvaluator::kAllNodesChanged);
}

// The node index returned by UpdateFrom limits which terms are formed again. It must cover each
// node that moved, or stale terms would enter the sum.
float TTuft::PartialObjectiveFunction(TSQPDataVector& g, const TSQPDataVector& x, int LastChanged) {
    // Within a run the head's scales, the surface and the touch state stay as they are, so the
    // nodes the skeleton did not derive again keep their energy terms.
    return EnergyAndConstraints(g, Skeleton->UpdateFrom(x, LastChanged));
}

float TTuft::EnergyAndConstraints(TSQPDataVector& g, int ChangedTop) {
    // Requires a tuft that belongs to a head; unlike the option getters, there is no fallback.
    TBrushHead& h = *BrushHead();
    const float s = h.DimLengthScale();
    const float E = EnergyEvaluator->GetTotalEnergy(*Skeleton, *Surface, s, s, h.FrictModulation(), ChangedTop);
    g[0] = Skeleton->GetMaxDistFromPaper();
    // g needs a second entry only with the tip constraint on; otherwise g[1] is left as it was.
    // Without paper the constraint is still evaluated, using default pore parameters.
    if (h.UseTipConstraint()) {
        const TPoreParameters pore = h.Paper ? h.Paper->PoreParameters() : TPoreParameters{};
        g[1] = Skeleton->GetTipConstraintLead(pore);
    }
    return E;
}

void TTuft::PostPhysicsUpdate(bool ConstraintActive) {
    TBrushHead& h = *BrushHead();
    // An unset SettingsInitialized callback counts as initialised, so the mesh is built.
    PostPhysicsUpdateOwn(ConstraintActive, !h.Host.SettingsInitialized || h.Host.SettingsInitialized());
    if (ConstraintActive) h.SetStraightened(false);
}

void TTuft::PostPhysicsUpdateOwn(bool ConstraintActive, bool BuildMesh) {
    // The last objective call may have left the nodes at another trial point, so they are derived
    // again from SQPDataArray before anything reads them.
    Skeleton->Update(Skeleton->SQPDataArray, false);
    Skeleton->PostPhysicsUpdate();
    if (BuildMesh) UpdateSurfaceMesh();
    // Runs after the mesh update so that it works with the new surface; with BuildMesh false it
    // uses the surface as it stands.
    Surface->UpdateTouchProportions(*Skeleton->Spine);
    if (ConstraintActive) FStraightened = false;
}

void TTuft::UpdateSurfaceMesh() {
    TBrushHead* h = BrushHead();
    if (!h) return;
    const float soaked = h->BrushLoading->MasterWetness().GetSoakedness();
    Surface->UpdateMesh(soaked, h->MotionVector, h->Pressure(), h->GroundLevel.GetCollision());
}

void TTuft::Straighten(bool DoUpdateMesh) {
    // Without DoUpdateMesh the skin keeps its previous shape until a later mesh update, although
    // the skeleton is already straight.
    Skeleton->Straighten(true);
    if (DoUpdateMesh) UpdateSurfaceMesh();
    FStraightened = true;
}

void TTuft::SetEnabled(bool Value) {
    FEnabled = Value;
    Surface->SetEnabled(Value);
}

void TTuft::SetRadius(float x) {
    FRadius = x;
    // A radius of 0.25 gives a width scale of 10. The notification follows the write so that it
    // finds the new scale.
    Skeleton->Spine->WidthScale = x / 0.025f;
    Skeleton->Spine->NotifyNodesPreCalChanges();
}

void TTuft::SetRootTurnLocked(bool Value) {
    FRootTurnLocked = Value;
    // The evaluator keeps its own flag and swaps the weight; locking it directly would leave the
    // tuft's flag out of step.
    EnergyEvaluator->SetRootTurnLocked(Value);
}

TVector2f TTuft::DefaultDelta() const {
    switch (FTuftIndex) {
    case 1:
        return TVector2f(1, 0);
    case 2:
        return TVector2f(-1, 0);
    case 3:
        return TVector2f(0, 1);
    case 4:
        return TVector2f(0, -1);
    default:
        return TVector2f(0, 0);
    }
}

float TTuft::TipSpread() const {
    if (FRadius == 0) return 0;
    return std::min(Skeleton->Spine->TipSpread() / FRadius, 1.0f);
}

TMyRect TTuft::GetBoundingRect(const TDim2D& MapDim, float W, float H) const {
    const TSceneSpaceRect& r = FloatBoundingRect();
    TMyRect t;
    // Scene coordinates have their origin at the paper's centre. With W = 2 and a map 512 wide,
    // Left = -0.5 becomes 0.5 * 512 / 2 = 128. The vertical axis is flipped, and nothing is
    // clamped, so a tuft beyond the paper's edge gives texels outside the map.
    t.Left = RoundHalfEven((D(r.Left) + D(W) / 2) * MapDim.Width / W);
    t.Right = RoundHalfEven((D(r.Right) + D(W) / 2) * MapDim.Width / W);
    t.Top = RoundHalfEven((D(H) / 2 - D(r.Top)) * MapDim.Height / H);
    t.Bottom = RoundHalfEven((D(H) / 2 - D(r.Bottom)) * MapDim.Height / H);
    return t;
}

// ---------------------------------------------------------------------------------------------------
// Tuft list

void TTuftList::SetTuftLength(float x) {
    if (x == FTuftLength) return;
    // Stored before the spines are updated, so TuftLength() already returns the new value during
    // the updates and in the callback. Setting the same length again does not reach tufts added
    // since.
    FTuftLength = x;
    for (auto& t : FItems)
        t->Skeleton->Spine->UpdateBoneLengths(x);
    if (OnTuftLengthChange) OnTuftLengthChange(this);
}

void TTuftList::SetActiveCount(int Value) {
    BrushAssert(Value <= Count(), kModule, "ActiveCount <= Count");
    FActiveCount = Value;
    // With five tufts and Value 3, tufts 0 to 2 are enabled. Add and Delete leave FActiveCount
    // alone and a new tuft starts enabled, so call this again after changing the list.
    for (int i = 0; i < Count(); ++i)
        (*this)[i].SetEnabled(i < Value);
}

void TTuftList::UpdateTuftSurfaces() {
    for (auto& t : FItems)
        if (t->Enabled()) t->UpdateSurfaceMesh();
}

} // namespace lw
