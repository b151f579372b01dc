#pragma once
// The skeleton of one bristle tuft: its spine (a chain of nodes from the tip to two fixed nodes at the
// root), the lateral points that give the tuft its width, the optimisation variables the solver varies
// and the two inequality constraints of the tuft's problem (depth below the paper, tip lead).
//
// Node indices of a spine with N nodes (N = segments + 2): 0 the tip, 1 .. N-4 segment nodes, N-3 the
// root segment node, N-2 the first fixed node at the tuft's base origin, N-1 the second fixed node one
// short bone behind it along the base frame's e1.
//
// Everything the solver's objective touches (Update, the lateral updates, the constraints) works in
// place on preallocated nodes and allocates nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "SQPBase.h"
#include "uBrushBase.h"
#include "uPoreParameters.h"

namespace lw {

class TSpine;
class TTuftSkeleton;
struct TConsoleSpine;

enum TLateralMode : uint8_t { lmNone, lmSimple, lmFull };

// a - Int(a / 2pi) * 2pi, then one more 2pi step into [-pi, pi].
float NormalizeAngle(float a);

// Optimisation variables of one spine node.
struct TNodeOptVariables {
    float BendAngle = 0;    // bend relative to the parent, radians
    float TurnAngle = 0;    // twist about the segment axis relative to the parent, radians
    float LatLineAngle = 0; // angle of the lateral line about the segment axis, radians
    float LtLatDelta = 0;   // left stretch: the left point lies at base width + LtLatDelta^2
    float RtLatDelta = 0;   // right stretch, likewise

    void SetAll(float value) { BendAngle = TurnAngle = LatLineAngle = LtLatDelta = RtLatDelta = value; }
    void Assign(const TNodeOptVariables& Values) { *this = Values; }
    // Wraps the three angles into [-pi, pi]; the deltas stay.
    void NormalizeAngles();
    friend bool operator==(const TNodeOptVariables&, const TNodeOptVariables&) = default;
};
static_assert(sizeof(TNodeOptVariables) == 20);

struct TManagedNodeOptVariables {
    TNodeOptVariables Current; // what the solver works on
    TNodeOptVariables Plastic; // the rest shape the tuft has been bent into
    TNodeOptVariables Last;    // the values at the end of the previous frame

    void Assign(const TNodeOptVariables& Value) { Current = Plastic = Last = Value; }
    void Clear() { Current = Plastic = TNodeOptVariables{}; }
    void CopyCurrentToLast() { Last = Current; }
    void Revert() { Current = Last; }
    void UpdatePlasticValues(const TNodeOptVariables& Plasticity, float RadiusFactor);
    void LimitCurrentValueToPlasticValue();
    float MaxDiff() const;
    float TurnDelta() const { return Current.TurnAngle - Last.TurnAngle; }
};

// The Current variables of a six-segment spine, tip first: 30 floats, node i's at 5i .. 5i+4.
struct TSpineConfig {
    std::array<TNodeOptVariables, 6> Data{};
};
static_assert(sizeof(TSpineConfig) == 120);

// Lateral spread of the simple lateral mode.
struct TLatSpread {
    float FManualSpread = 0;
    float Left = 0;
    float Right = 0;
    float PlasticLeft = 0;
    float PlasticRight = 0;

    float GetTotalSpread() const { return Left + Right; }
    void UpdatePlastic() { PlasticLeft = Left, PlasticRight = Right; }
    void PostPhysicsUpdate() { UpdatePlastic(); }
    void ApplyTouchSqueeze(float aTouchSqueeze);
    void SetPlasticity(float) {}
};

enum TTipConsStatus : uint8_t { tcInactive, tcOffAngle, tcOffHeight, tcOffPressure };
// A set of TTipConsStatus: bit n for value n.
using TTTipConsStatusSet = uint8_t;
inline constexpr TTTipConsStatusSet TipConsBit(TTipConsStatus s) {
    return TTTipConsStatusSet(1u << s);
}

struct TTipConsRecord {
    TVector3f Pos{}; // the constraint point
    TVector3f e0{};  // horizontal unit vector across the tip direction
    TVector3f e2{};  // horizontal unit direction of the tip segment
    TTTipConsStatusSet Status = 0;
    bool Has(TTipConsStatus s) const { return (Status & TipConsBit(s)) != 0; }
};

struct TTipResistance {
    int32_t MaxTipNodeIndex = 0;
};

// The skeleton options the settings window and the main window write; the brush head holds them
// (TBrushHead::BrushSkeletonOptions) and its tufts read them.
struct TBrushSkeletonOptions {
    bool NormalizeAnglesOnStrokeUp = false;
    bool DetectJumps = false;
    float JumpThreshold = 5.0f;
    bool AvoidSpreadFluctuate = true;
    float ViewRotateAngle = 0; // radians
};

// What a tuft offers its skeleton. The tuft owns the skeleton.
class TTuftBase {
public:
    virtual ~TTuftBase();
    // The options of the brush the tuft belongs to; a tuft without a brush reads the defaults.
    virtual const TBrushSkeletonOptions& SkeletonOptions() const;
    virtual const TFootprintOptions& FootprintOptions() const;
    virtual TVector3f GetBaseOrigin() = 0;
    virtual float GetRadius() = 0;
    virtual float GetTuftLength() = 0;
    virtual bool GetStraightened() = 0;
    virtual float GetDimRadiusScale() = 0;
    virtual void NotifyTexCoordChange() = 0;

    std::unique_ptr<TTuftSkeleton> Skeleton;
    float TipAngle = 0; // heading of the tip segment, written after every physics step
};

// ---- lateral points and touch ----

enum TTouchNode : uint8_t { tnSpine, tnLeft, tnRight, tnAny };

// How much of a node touches the paper (> 0 means touching); written by the tuft surface.
struct TTouchProp {
    float Spine = 0;
    float Left = 0;
    float Right = 0;
    float Any = 0;
    float& operator[](TTouchNode n) { return (&Spine)[n]; }
    float operator[](TTouchNode n) const { return (&Spine)[n]; }
};

struct TLateralNode {
    float SideSlope = 0;    // change of this side's distance per unit of bone length (full mode)
    TVector3f LatPos{};     // the lateral point
    TVector3f LastLatPos{}; // LatPos at the end of the previous physics step
    float DistFrSpine = 0;  // distance of the lateral point from the spine
    TVector3f RestPos{};    // the point without stretch (full mode)
    TVector3f PlasPos{};    // the point with the plastic stretch (full mode)
    TVector3f LastDir{};    // not written by the spine

    void SaveLastPos() { LastLatPos = LatPos; }
    float DeltaPosDiff() const;
};

struct TLateralNodes {
    TLateralNode Left;
    TLateralNode Right;
    TVector3f LateralVector{}; // unit vector from the spine towards the left point

    // sin(angle) e0 + cos(angle) e2 of the frame.
    static TVector3f GetLateralVector(float LateralLineAngle, const T3DFrame& Frame);
    // MinDistance + (MaxDistance - MinDistance) SmoothStep(0, 1, LatSpread).
    static float GetDistanceFromSpine(float MinDistance, float MaxDistance, float LatSpread);
    float TotalDeltaPosDiff() const { return Left.DistFrSpine + Right.DistFrSpine; }
};

// ---- spine ----

struct TSpineNodeSpringCoefficient {
    float BendCoef = 0;
    float TurnCoef = 0;
    float TurnAbsCoef = 0;
    float TurnRootCoef = 0;
    float DelTurnCoef = 0;
};

struct TSpineNode {
    TSpine* FOwner = nullptr;
    float FBoneLength = 0;    // bone from node index + 1 to this node
    float FBoneLengthInv = 1; // 1 / FBoneLength, 1 when FBoneLength <= 0
    float FBoneRatio = 1;     // FBoneLength / tuft length, 1 when the tuft length <= 0
    TVector3f FLastPos{};
    float EffRadius = 0;
    float FRadiusFactor = 1;
    float FEffRadFactor = 0.2f;
    float FWeakenFactor = 1;
    float BuckleSpread = 0;
    float FInitRadius = 0;
    float FNormalForce = 0;
    float FVerticalForce = 0;
    float FSqueezeWeight = 0;
    float FPlasticity = 0;
    float FSpread = 0;
    float FSqueeze = 0;
    float FLastSqueezeSpread = 0;
    TVector3f Pos{};
    T3DFrame Frame;
    TSinCos TurnTrig, BendTrig, LatLineTrig; // the last angles UpdateNodes and the lateral points used
    TVector3f Orientation{};
    float OriAngle = 0;
    TManagedNodeOptVariables OptData;
    TLateralNodes LateralNodes;
    TSpineNodeSpringCoefficient SpringCoeff;
    float BendCoefF = 1;
    float TurnCoefF = 1;
    float DelTurnCoefF = 0; // not written by the spine
    float LatLineCoefF = 0; // not written by the spine
    TNodeOptVariables Plasticity;
    TTouchProp TouchProps;
    float MinorRadius = 0;
    float LatManShift = 0;

    void Init(TSpine* aOwner);
    void SetBoneLength(float aBoneLength, float TotalLength);
    void UpdateOnRadiusChange();
    void SetRadiusFactor(float value);
    void SetPlasticity(float value);
    // Horizontal unit direction of e1 and its heading; returns OriAngle.
    float UpdateOrientation();
    void SaveLastPosition() { FLastPos = Pos; }
    // FInitRadius + BuckleSpread.
    float GetWidth() const;
    void UpdateWeakenFactor(float BendWeakening);
    void UpdateVerticalForce();
    // max(EffRadius - Pos.y, -Left.y, -Right.y): positive means below the paper (y = 0).
    float GetEffectiveDistFromGround(float GroundLevel) const;
    bool NodeTouching(TTouchNode node) const { return TouchProps[node] > 0; }
    bool IsTouching() const { return TouchProps.Any > 0; }
};
static_assert(std::is_trivially_copyable_v<TSpineNode>, "node copies must stay plain copies");

using TSpineNodes = std::vector<TSpineNode>;

class TSpine {
public:
    TSpine(TTuftSkeleton* aOwner, TLateralMode aLateralMode);

    TTuftSkeleton* Owner() const { return FOwner; }
    int NodeCount() const { return FNodeCount; }
    void SetNodeCount(int Value);
    int ActRootIndex() const { return FActRootIndex; }
    void SetActRootIndex(int Value) { FActRootIndex = Value; }
    int WidestNodeIndex() const { return FWidestNodeIndex; }
    int FirstTouching() const { return FFirstTouching; }
    float BoneLengthRatio() const { return FBoneLengthRatio; }
    void SetBoneLengthRatio(float Value);
    float RootStiffnessBoost() const { return FRootStiffnessBoost; }
    void SetRootStiffnessBoost(float Value);
    float WeakerTowardsTip() const { return FWeakerTowardsTip; }
    void SetWeakerTowardsTip(float Value);
    float BendSpreadFactor() const { return FBendSpreadFactor; }
    void SetBendSpreadFactor(float Value);
    float SqueezeFactor() const { return FSqueezeFactor; }
    void SetSqueezeFactor(float Value) { FSqueezeFactor = Value; }
    TLateralMode LateralMode() const { return FLateralMode; }
    void SetLateralMode(TLateralMode Value) { FLateralMode = Value; }
    bool DeformationLocked() const { return FDeformationLocked; }
    void SetDeformationLocked(bool Value) { FDeformationLocked = Value; }
    float RootTurn() const;
    void SetRootTurn(float Value);
    bool IsTouching() const { return FFirstTouching != -1; }

    TSpineNode Tip() const { return Nodes[0]; }
    TSpineNode FixNode() const { return Nodes[FixNodeIndex()]; }
    TSpineNode FixNode2() const { return Nodes[FNodeCount - 1]; }
    int FixNodeIndex() const { return FNodeCount - 2; }
    TVector3f TipPosDelta() const { return Nodes[0].Pos - Nodes[0].FLastPos; }
    float TipSpread() const { return Nodes[0].LateralNodes.TotalDeltaPosDiff(); }

    void UpdateBoneLengths(float TuftLength);
    void UpdateSpringCoeff();
    void UpdateFixedNodesFramePos(const T3DFrame& aFrame, const TVector3f& aPos);
    void AdjustRootTurnWhenStraight(const T3DFrame& BaseFrame, float ViewRotateAngle);
    // Frames and positions from the root segment down to the tip.
    void UpdateNodes() { UpdateNodesFrom(FNodeCount - 3); }
    // The same from node `top` down to the tip; the nodes above it keep what they hold.
    void UpdateNodesFrom(int top);
    void PostPhysicsUpdate();
    void UpdatePlastic();
    bool DetectJump(float JumpThreshold);
    void Revert();
    void Straighten(bool useInitialSmallDelta);
    void NormalizeAngles();
    void SetConfiguration(const TSpineConfig& aConfiguration);
    // The Current variables of the first six nodes.
    TSpineConfig GetConfiguration() const;
    void NotifyNodesPreCalChanges();

    // Lateral points and forces.
    float SqueezeSpread(int i);
    void UpdateSpreads(float aBendSpreadFactor, TLatSpread& LatSpread);
    void UpdateLateralNodes(const TLatSpread& LatSpread);
    void UpdateWidestNodeIndex();
    void UpdateFullLateralNodes() { UpdateFullLateralNodesFrom(FNodeCount - 3); }
    // The full lateral points of node `top` down to the tip (a node's points and slope read only the
    // node itself and the one above it).
    void UpdateFullLateralNodesFrom(int top);
    void UpdateNormalForces();
    void UpdateWeakenFactors(float aBendWeakening);

    // The node table the debug console shows.
    void FillConsoleSpine(TConsoleSpine& Out) const;

    TSpineNodes Nodes;
    float TouchSpread = 0;
    float WidthScale = 1;
    float MaxBendSpreadRatio = 1;
    float BendWeakening = 8.6f;

private:
    TTuftBase& Tuft() const;
    void FullLateralStep(int i);

    TTuftSkeleton* FOwner;
    int FNodeCount = 0;
    int FActRootIndex = 0;
    int FWidestNodeIndex = 0;
    float FRootStiffnessBoost = 0;
    float FWeakerTowardsTip = 0;
    float FBoneLengthRatio = 0.65f; // each segment 0.65 of the one nearer the root
    int FFirstTouching = -1;
    float FBendSpreadFactor = 1;
    float FSqueezeFactor = 0;
    TLateralMode FLateralMode;
    bool FDeformationLocked = false;
};

// ---- skeleton ----

// Optimisation variables of S segments: 5S (lmFull), 3S + 2 (lmSimple), 3S (lmNone).
int GetOptVariableCount(int SegCount, TLateralMode Mode);

using TSetActNodeCountEvent = std::function<void(int TuftIndex, int NewActNodeCount)>;

class TTuftSkeleton {
public:
    TTuftSkeleton(TTuftBase* aOwner, int aMaxSegCount, TLateralMode aLateralMode, int TuftIndex);
    TTuftSkeleton(const TTuftSkeleton&) = delete;
    TTuftSkeleton& operator=(const TTuftSkeleton&) = delete;

    TTuftBase* Owner() const { return FOwner; }
    int TuftIndex() const { return FTuftIndex; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    const T3DFrame& BaseFrame() const { return FBaseFrame; }
    const TVector3f& BaseOrigin() const { return FBaseOrigin; }
    int MaxSegCount() const { return FMaxSegCount; }
    void SetMaxSegCount(int Value);
    int ActSegCount() const { return FActSegCount; }
    // Clamped to 0 .. MaxSegCount: the active nodes must be segment nodes.
    void SetActSegCount(int Value);
    TLateralMode LateralMode() const { return FLateralMode; }
    void SetLateralMode(TLateralMode Value) { FLateralMode = Value; }
    void SetOnSetActNodeCount(TSetActNodeCountEvent E) { FOnSetActNodeCount = std::move(E); }
    float Flatness() const { return FFlatness; }
    void SetFlatness(float x);
    bool IsRigid() const { return FIsRigid; }
    void SetIsRigid(bool Value) { FIsRigid = Value; }
    float PitchAngle() const { return FPitchAngle; }
    void SetPitchAngle(float Value) { FPitchAngle = Value; }
    float Plasticity() const { return FPlasticity; }
    float TuftLength() const { return FOwner->GetTuftLength(); }
    bool DeformationLocked() const { return Spine->DeformationLocked(); }

    void SetBaseFrame(const T3DFrame& frame);
    void Update(bool EvaluateNormalForce);
    void UpdateSQPDataArray();
    void Update(const TSQPDataVector& aSQPDataArray, bool IsFirstFrame);
    // Update(aSQPDataArray, false) for a point that equals the one this skeleton was last updated
    // with in every entry past `LastChanged`: in full lateral mode a node depends only on its own
    // variables and the nodes above it, so only the nodes from the one holding that entry down to the
    // tip are derived again (the same operations on the same values, so the same bits). In the other
    // modes the spreads tie every node together, and the whole skeleton is updated.
    // Returns the highest spine node index it derived again (nodes above it are unchanged): -1 when
    // nothing changed, TEnergyEvaluator::kAllNodesChanged's value (1 << 30) when it updated them all.
    int UpdateFrom(const TSQPDataVector& aSQPDataArray, int LastChanged);
    float GetMaxDistFromPaper() const;
    float GetTipConstraintLead(TPoreParameters Pore);
    void PostPhysicsUpdate();
    void Straighten(bool useInitialSmallDelta);
    void SetPlasticity(float value);
    void UpdatePlastic();
    void GetRadii(int i, float& Minor, float& LeftMajor, float& RightMajor) const;
    float GetCurvature() const;

    std::unique_ptr<TSpine> Spine;
    TLatSpread LatSpread;
    TSQPDataVector SQPDataArray;
    TTipConsRecord TipCons;

private:
    void UpdateFixedNodes();

    TTuftBase* FOwner;
    int FTuftIndex;
    bool FEnabled = true;
    T3DFrame FBaseFrame;
    TVector3f FBaseOrigin{};
    int FMaxSegCount = 0;
    int FActSegCount = 0;
    TVector3f FOriginShift{}; // never set: the base origin is the tuft's own root position
    TLateralMode FLateralMode;
    TSetActNodeCountEvent FOnSetActNodeCount;
    float FFlatness = 0;
    bool FIsRigid = false;
    float FPitchAngle = 0;
    float FPlasticity = 0;
};

} // namespace lw
