#pragma once
// The bristle tufts of the brush head: each tuft owns its skeleton (the optimiser's unknowns), its skin
// (TTuftSurface) and the evaluator of its deformation energy, which the solver minimises with the
// tuft kept out of the paper. Tuft 0 sits on the brush axis; the others are shifted around it.
//
// Arithmetic rule of the energy: every product is formed in double precision, every stored or
// accumulated value is a 32-bit float (the same rule as the solver, so a frame's result does not
// depend on the build). The objective allocates nothing.
#include <functional>
#include <memory>
#include <vector>

#include "SQP.h"
#include "uBrushBase.h"
#include "uBrushSkeleton.h"
#include "uBrushSurface.h"

namespace lw {

class TBrushHead;
class TTuftList;

struct TMainEnergyWeights {
    float FFrictWTRaw = 0;
    float FFrictWTMod = 0;
    float BendWT = 0;
    float TurnWT = 0;
    float LatWT = 0;
    float FrictWT = 0; // always FFrictWTRaw x FFrictWTMod

    void InitValues();
    void SetFrictWTRaw(float x);
    void SetFrictWTMod(float x);
    // Modulation 1 - clamp((BrushScale - 1) / 4, 0, 1): 1 up to scale 1, 0 from scale 5.
    void UpdateFrictWTMod(float BrushScale);
};

struct TTurningEnergyWeights {
    float AbsTurnWT = 0;
    float DeltaTurnWT = 0;
    float RootDeltaTurnWT = 0;
    void InitValues();
};

struct TLateralEnergyWeights {
    float TwistWT = 0;
    float StretchWT = 0;
    float SideBendWT = 0;
    void InitValues();
};

class TEnergyEvaluator {
public:
    explicit TEnergyEvaluator(TLateralMode aLateralMode);

    // Computes and stores every term and returns TotalEnergy. BrushScale is not used.
    // ChangedTop: the spine nodes above it (towards the root) are as they were at the previous call
    // on this skeleton, with the same surface and scales, so their terms are taken from that call;
    // the sums still run over every node in their order, so the result is the same bits.
    float GetTotalEnergy(TTuftSkeleton& skeleton, const TTuftSurface& Surface, float BrushScale,
                         float BrushWidthScale, float FrictModulation, int ChangedTop = kAllNodesChanged);
    static constexpr int kAllNodesChanged = 1 << 30;

    bool UseSpreading() const { return FUseSpreading; }
    void SetUseSpreading(bool v) { FUseSpreading = v; }
    bool RootTurnLocked() const { return FRootTurnLocked; }
    // Locking puts RootDeltaTurnWT aside and uses 1000; unlocking restores it. The same state again
    // does nothing.
    void SetRootTurnLocked(bool Value);
    float SavedRootTurnWeight() const { return FSavedRootTurnWeight; }

    float TotalEnergy = 0;
    float BendEn = 0, TurnEn = 0, LatEn = 0, FrictEn = 0;
    float RawBendEn = 0, RawTurnEn = 0, RawLatEn = 0, RawFrictEn = 0;
    float DeltaTurnEn = 0, RootDeltaTurnEn = 0, AbsTurnEn = 0;
    float RawDeltaTurnEn = 0, RawRootDeltaTurnEn = 0, RawAbsTurnEn = 0;
    float LatTwistEn = 0, StretchEn = 0, SideBendEn = 0;
    TMainEnergyWeights MainEnergyWeights;
    TTurningEnergyWeights TurningEnergyWeights;
    TLateralEnergyWeights LateralEnergyWeights;
    float AdhesionFactor = 0;

private:
    // One node's terms of the previous call, before their sums.
    struct TNodeTerms {
        double Bend = 0, DeltaTurn = 0, AbsTurn = 0, Twist = 0, Stretch = 0, Side = 0, Frict = 0;
        bool Rubs = false; // the node touches and adds a friction term
    };
    std::vector<TNodeTerms> FTerms;
    int FTermsRoot = -1;
    bool FFrictTermsValid = false;
    TVector3f FFrictOrientation{};
    bool FUseSpreading = false;
    bool FRootTurnLocked = false;
    float FSavedRootTurnWeight = 0;
};

struct TBaseShift {
    float Angle = 0; // radians
    float RadiusFactor = 0;

    void Assign(float aAngle, float aRadiusFactor) { Angle = aAngle, RadiusFactor = aRadiusFactor; }
    TVector3f GetBaseShiftVector(const T3DFrame& ParentFrame, float MinorRadius, float LeftRadius,
                                 float RightRadius, float RootTurn) const;
};

class TTuft : public TTuftBase {
public:
    // The skeleton, the surface and the evaluator are created in that order. TuftIndex is the index
    // handed to the skeleton (the head passes aTuftIndex again).
    TTuft(TTuftList* AOwner, int aTuftIndex, int AMaxSegCount, TTuftMesh& aGLMainMesh, TTuftMesh& aGLLinkMesh,
          TEllipseNodes* aEllipseNodes, TLateralMode aLateralMode, int TuftIndex);
    ~TTuft() override;
    TTuft(const TTuft&) = delete;
    TTuft& operator=(const TTuft&) = delete;

    // The six slots of TTuftBase.
    TVector3f GetBaseOrigin() override;
    float GetRadius() override { return FRadius; }
    float GetTuftLength() override;
    bool GetStraightened() override { return FStraightened; }
    float GetDimRadiusScale() override;
    void NotifyTexCoordChange() override {
        if (Surface) Surface->NotifyTexCoordChange();
    }
    // The head's options (the defaults outside a head).
    const TBrushSkeletonOptions& SkeletonOptions() const override;
    const TFootprintOptions& FootprintOptions() const override;

    // The function the tuft's SQP problem minimises.
    float ObjectiveFunction(TSQPDataVector& g, const TSQPDataVector& x, bool IsFirstFrame);
    // The same for a point that differs from the previous evaluation's only up to entry LastChanged
    // (the skeleton derives again only the nodes that entry reaches).
    float PartialObjectiveFunction(TSQPDataVector& g, const TSQPDataVector& x, int LastChanged);
    void PostPhysicsUpdate(bool ConstraintActive);
    // The part of PostPhysicsUpdate that touches only this tuft (its skeleton, skin, footprint and
    // link meshes), so it may run beside other tufts' work; the head is told of an active
    // constraint (SetStraightened) by the caller. BuildMesh: the head's settings are in place.
    void PostPhysicsUpdateOwn(bool ConstraintActive, bool BuildMesh);
    void UpdateSurfaceMesh();
    void Straighten(bool DoUpdateMesh);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    float Radius() const { return FRadius; }
    void SetRadius(float x);
    bool RootTurnLocked() const { return FRootTurnLocked; }
    void SetRootTurnLocked(bool Value);
    bool Straightened() const { return FStraightened; }
    void SetStraightened(bool v) { FStraightened = v; }
    int TuftIndex() const { return FTuftIndex; }
    bool IsMainTuft() const { return FTuftIndex == 0; }
    TVector2f DefaultDelta() const;
    TVector3f TipPos() const { return Skeleton->Spine->Nodes[0].Pos; }
    TVector3f RootPos() const { return Skeleton->Spine->Nodes[size_t(Skeleton->Spine->FixNodeIndex())].Pos; }
    const TSceneSpaceRect& FloatBoundingRect() const { return Surface->BoundingRect(); }
    float TuftLength() { return GetTuftLength(); }
    // 0 for radius 0; else min(spine tip spread / radius, 1).
    float TipSpread() const;
    // The float bounding rectangle in texels of a MapDim map over a paper of W x H scene units.
    TMyRect GetBoundingRect(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight) const;
    TTuftList* Owner() const { return FOwner; }
    TBrushHead* BrushHead() const;

    TBaseShift FBaseShift;
    std::unique_ptr<TTuftSurface> Surface;
    std::unique_ptr<TEnergyEvaluator> EnergyEvaluator;

private:
    // The energy of the skeleton as it stands, and the constraints into g.
    float EnergyAndConstraints(TSQPDataVector& g, int ChangedTop);
    TTuftList* FOwner;
    bool FEnabled = true;
    float FRadius;
    bool FStraightened = true;
    int FTuftIndex;
    bool FRootTurnLocked = false;
};

// The head's tufts; the list owns them.
class TTuftList {
public:
    using TNotifyEvent = std::function<void(TTuftList* Sender)>;

    explicit TTuftList(TBrushHead* aOwner) : FOwner(aOwner) {}
    TTuftList(const TTuftList&) = delete;
    TTuftList& operator=(const TTuftList&) = delete;

    TBrushHead* Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    // A list index error (std::out_of_range) for an index outside the list.
    TTuft& operator[](int i) const { return *FItems.at(size_t(i)); }
    void Add(std::unique_ptr<TTuft> t) { FItems.push_back(std::move(t)); }
    // Frees the tuft.
    void Delete(int i) { FItems.erase(FItems.begin() + i); }

    float TuftLength() const { return FTuftLength; }
    // When it differs: every spine's bone lengths, then OnTuftLengthChange.
    void SetTuftLength(float x);
    int ActiveCount() const { return FActiveCount; }
    // Asserts Value <= Count; tufts below Value enabled, the rest disabled.
    void SetActiveCount(int Value);
    void UpdateTuftSurfaces();

    TNotifyEvent OnTuftLengthChange;

private:
    TBrushHead* FOwner;
    std::vector<std::unique_ptr<TTuft>> FItems;
    float FTuftLength = 1.0f;
    int FActiveCount = 0;
};

} // namespace lw
