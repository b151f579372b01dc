#pragma once
// The skin of one bristle tuft: elliptic rings of vertices placed along cubic splines through the
// spine nodes, joined into one triangle strip in the brush's main mesh. Each vertex carries the
// paint colour from the brush loading, texture coordinates along and around the tuft and an
// attribute vector. While the skin is written the surface finds the part below the paper (touch
// bands, lowest point, bounds); afterwards it hands the last and the current skin to its link mesh
// (footprints and links) and moves its link stripe. In direct ellipse mode a flat fan from the
// brush-pen device's ellipse nodes replaces the skin.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "uBrushBase.h"
#include "uBrushFootprint.h"
#include "uBrushSkeleton.h"
#include "uCubicSpline.h"
#include "uTuftMesh.h"

namespace lw {

class TBrushLoading;

struct TInterpolant {
    TVector3f Pos{}, Radii{}, e1{}, e2{};
};

class TTuftSurface;

// Splines over the spine nodes from the root (parameter 0) to the tip (parameter NodeCount - 1).
class TInterpolator {
public:
    explicit TInterpolator(int aNodeCount) : FNodeCount(aNodeCount) {}
    int NodeCount() const { return FNodeCount; }
    void CreateSplines(const TSpine& Spine, const TTuftSurface& Surface, float RadiusScaleFactor,
                       float aPressure);
    TInterpolant GetInterpolants(float t) const;
    void FreeSplines() { FHasSplines = false; }

private:
    int FNodeCount;
    bool FHasSplines = false;
    TCubicSpline3 PosSpline, RadiiSpline, e1Spline, e2Spline;
    // The node values, refilled at every update into the same storage.
    std::vector<TVector3f> FRadii, FPos, FE1, FE2;
};

struct TNodeData {
    TVector3f pos{};
    TVector3f normal{};
};

struct TVertexRow {
    std::vector<TNodeData> VertexRowNodes; // Slices + 1; the last repeats the angle of the first
    TVector3f Center{};
};

struct TVertexRows {
    int FSliceCount = 0;
    int FRowCount = 0;
    int Deg90 = 0, Deg180 = 0, Deg360 = 0;
    std::vector<float> FSinCache, FCosCache;
    std::vector<TVertexRow> Rows;

    void SetSliceCount(int n);
    void SetRowCount(int n);
    void CalculateRow(int aTargetRowIndex, const TVector3f& center, const TVector3f& e1, const TVector3f& e2,
                      const TVector3f& Radii, float Expansion, float BendSwell, bool AvoidSpreadFluctuate);
    // Pulls the nodes at 90 and 270 degrees of the ring towards the previous ring.
    void CurveTipEnd(int aTargetRowIndex, float Curveness);
};

// Depth of the cross-section across the tuft (left and right distance L, R, base radius M, swell E,
// bend swell S); with AvoidSpreadFluctuate a section narrower than 0.95 of its spread keeps M.
float CrossSectionDepth(float L, float R, float M, float E, float S, bool AvoidSpreadFluctuate);

struct TTouchRecord {
    bool Touching = false;
    float Proximity = 0;
    TVector3f LowestVertex{0.0f, 3.4028235e38f, 0.0f};
    float GroundLevel = 0;

    void Init(float aGroundLevel);
    float UpdateWithVertex(const TVector3f& vert);
    void Update(const TTouchRecord& aTouchRecord) { UpdateWithVertex(aTouchRecord.LowestVertex); }
    bool NotYetAssigned() const { return LowestVertex.y == 3.4028235e38f; }
};

struct TSurfaceBand {
    std::array<TTouchRecord, 4> Nodes; // by TTouchNode
    TTouchRecord& spine() { return Nodes[tnSpine]; }
    TTouchRecord& left() { return Nodes[tnLeft]; }
    TTouchRecord& right() { return Nodes[tnRight]; }
    TTouchRecord& any() { return Nodes[tnAny]; }

    void Init(float aGroundLevel);
    float UpdateWithVertex(TTouchNode node, const TVector3f& vert);
    static TTouchNode TargetNode(int r, int Slices);
};

enum TMeshUpdateFlag : uint8_t { muReCreate = 1, muVertex = 2, muLoading = 4, muTexCoord = 8, muAttrib = 16 };
using TMeshUpdate = uint8_t;
enum TMeshInUse { uhFront, uhBack, uhBackAndFront, uhSelf };
enum TStripeMode { usNone, usNormal, usAA };
enum TStripeEnableMode { seDisabled, seEnabled, seAuto };
using TOnGetColorAtEvent = std::function<TVector4f(float t)>;

class TTuftSurface : public TBaseTuftSurface {
public:
    // aOwner's skeleton (and its spine) must exist. aEllipseNodes is not owned (may be null: the
    // surface then keeps a set of its own).
    TTuftSurface(TTuftBase* aOwner, int aSegCount, TTuftMesh& aGLMainMesh, TTuftMesh& aGLLinkMesh,
                 TEllipseNodes* aEllipseNodes);
    TTuftSurface(const TTuftSurface&) = delete;
    TTuftSurface& operator=(const TTuftSurface&) = delete;

    void Init(TBrushLoading* BrushLoading) { FBrushLoading = BrushLoading; }
    void UpdateMesh(float Soakedness, const TMotionVector3f& aMotionVector, float Pressure,
                    float GroundLevel);
    void UpdateTouchProportions(TSpine& Spine);
    void UpdateStripePos(const TVector3f& NewPos) { FLastPos = FCurrPos, FCurrPos = NewPos; }
    // The stripe stands still where it is: no step from an earlier place, nothing left to ease in.
    void HoldStripePos() { FLastPos = FLerpStripePos = FCurrPos; }
    void UpdateStripePosDeformable(const TVector3f& CursorPos, float TuftCurvature, bool PlasticTuft,
                                   float Lerp, bool FootprintCenter);
    void SwapEllipseNodesBuffers() { std::swap(FCurrEllipseNodes, FLastEllipseNodes); }
    void NotifyColorChange() { FMeshUpdate |= muLoading; }
    // The lengths along the tuft changed: the table, and the mesh's texture coordinates at its next
    // build.
    void NotifyTexCoordChange() {
        UpdateNormalLengths();
        FMeshUpdate |= muTexCoord;
    }
    void SetRecreateFlag() { FMeshUpdate = muReCreate; }
    bool IsUsingStripe() const { return FUseStripe == usNormal || FUseStripe == usAA; }
    void SetStartPoint(const TVector3f& newPoint) { LinkStripe->SetStartPoint(newPoint); }
    void MarkStartPoint() { LinkStripe->StartPoint = true; }
    // "Printing out all vertices of <name>" and one line per vertex, to the debug console.
    void DebugVertices() const;
    float GetStripeWidth() const { return LinkStripe->GetWidths(0); }

    int Slices() const { return FSlices; }
    void SetSlices(int Value);
    int Division() const { return FDivision; }
    void SetDivision(int Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const TVector4f& PaintAttrib() const { return FPaintAttrib; }
    void SetPaintAttrib(const TVector4f& Value);
    TMeshInUse MeshInUse() const { return FMeshInUse; }
    void SetMeshInUse(TMeshInUse Value);
    TStripeMode UseStripe() const { return FUseStripe; }
    void SetUseStripe(TStripeMode Value);
    float StripeMin() const { return LinkStripe->MinWidth; }
    void SetStripeMin(float v) { LinkStripe->MinWidth = v; }
    float StripeMax() const { return LinkStripe->MaxWidth; }
    void SetStripeMax(float v) { LinkStripe->MaxWidth = v; }
    float StripeAA() const { return LinkStripe->WidthAA(); }
    void SetStripeAA(float v) { LinkStripe->SetWidthAA(v); }
    bool StripeEnabled() const { return LinkStripe->Visible(); }
    void SetStripeEnabled(bool v) { LinkStripe->SetVisible(v); }
    const TSceneSpaceRect& BoundingRect() const { return FBoundingRect; }
    TSceneSpaceRect LinkBoundingRect() const;
    const TSceneSpaceRect& TuftFootprintBoundingRect() const { return FTuftBoundingRect; }
    TVector2f FootprintCenter() const { return LinkMesh->Center2D(); }
    float LowestPtColorIndex() const { return float(FLowestHeightRowIndex) / float(TotalDivisions); }
    TEllipseNodes* EllipseNodes() const { return FCurrEllipseNodes; }
    TMeshUpdate MeshUpdate() const { return FMeshUpdate; }
    int SegCount() const { return FSegCount; }
    int TotalNodeCount() const { return FTotalNodeCount; }
    const std::vector<float>& NormalLengthBySpineIndex() const { return FNormalLengthBySpineIndex; }
    float NormalLength(int i) const;

    float BendSwell = 1;
    float RadiusScaleFactor = 1;
    bool DirectEllipseMode = false;
    // The brush head's effector is a simple tuft: the radii swell with the pressure towards the tip.
    bool SimpleTuft = false;
    TOnGetColorAtEvent OnGetColorAt;
    bool FlagOnStrokeDown = false;

    int TotalDivisions = 0;
    float TotalDivInv = 0;
    float DivInv = 0;
    TTuftMeshComponent CurrentMesh, LastMesh;
    std::unique_ptr<TLinkMesh> LinkMesh;
    std::unique_ptr<TLinkStripe> LinkStripe;
    TVertexRows VertexRows;
    std::vector<TSurfaceBand> Bands;
    TTouchRecord TouchRecord;
    TVector3f FLastPos{}, FCurrPos{};
    TVector3f FLerpStripePos{};

private:
    void UpdateNormalLengths();
    void EmitBand(int b, float GroundLevel, bool append, size_t& cursor);
    void BuildEllipseFan();
    void WriteVertex(size_t& cursor, bool append, const TTuftMeshVertexData& v);
    TSpine* Spine() const;

    TTuftBase* FOwner;
    TBrushLoading* FBrushLoading = nullptr;
    bool FEnabled = true;
    int FSlices = 0;
    int FDivision = 0;
    int FSegCount = 0;
    int FTotalNodeCount = 0;
    TSceneSpaceRect FBoundingRect, FTuftBoundingRect;
    std::vector<float> FNormalLengthBySpineIndex;
    TEllipseNodes* FCurrEllipseNodes = nullptr;
    TEllipseNodes* FLastEllipseNodes = nullptr;
    std::unique_ptr<TEllipseNodes> FEllipseNodes2;
    std::unique_ptr<TEllipseNodes> FOwnEllipseNodes;
    TTuftMesh* GLMainMesh;
    TTuftMesh* GLLinkMesh;
    TMeshUpdate FMeshUpdate = muReCreate;
    std::unique_ptr<TInterpolator> Interpolator;
    TVector4f FPaintAttrib{1, 0, 0, 0};
    TMeshInUse FMeshInUse = uhFront;
    TStripeMode FUseStripe = usNone;
};

} // namespace lw
