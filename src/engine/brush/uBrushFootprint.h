#pragma once
// What the paint simulation deposits from, taken from a tuft's skin: the footprint (the skin below
// the paper's ground level) reduced to a convex outline, split into the contour that leads the
// motion and the one that trails it, and joined to the previous frame's footprint by link strips so
// a fast stroke leaves no gaps. Also the tip stripe joining the brush tip's last and current
// positions, and the ellipse node set of the brush-pen device. All of it is CPU geometry written
// into mesh objects of the brush's link mesh (triangle strips of TTuftMeshVertexData).
#include <array>
#include <string>
#include <vector>

#include "uBrushBase.h"
#include "uConvexHull.h"
#include "uTuftMesh.h"

namespace lw {

// ---- ellipse nodes ----

// The brush-pen device's contact ellipse: a ring of nodes followed by the centre node.
class TEllipseNodes {
public:
    TEllipseNodes() { Clear(); }
    std::vector<TVector3f> Positions; // the points object's positions
    std::vector<TVector4f> Colors;
    std::vector<TVector3f> Normals;
    std::vector<TVector3f> TexCoords;
    float Angle = 0;
    TVector2f SrcPos{};
    std::string Name;
    std::string PointsName = "EllipseNodes"; // the points object's name

    void Clear();
    int Count() const { return int(Positions.size()); }
    // Copies the nodes, Angle and SrcPos; keeps Name.
    void assign(const TEllipseNodes& src);
};

// ---- links ----

class TBaseLink {
public:
    TBaseLink(TBaseTuftSurface* aOwner) : FOwner(aOwner) { FBoundingRect.PrepareForUpdate(); }
    virtual ~TBaseLink() = default;
    virtual void SetVisible(bool v) { FVisible = v; }
    bool Visible() const { return FVisible; }
    virtual TVector2f Center2D() const { return FBoundingRect.Center(); }
    const TSceneSpaceRect& BoundingRect() const { return FBoundingRect; }

protected:
    TBaseTuftSurface* FOwner;
    bool FVisible = true;
    TSceneSpaceRect FBoundingRect;
    float FMotionAngle = 0;
};

struct TLinkStripeNode {
    TVector2f Center{};
    std::array<TVector2f, 2> Left{}; // index 0 at the main width, 1 at the anti-aliasing width
    std::array<TVector2f, 2> Right{};

    void Update(const std::array<float, 2>& Widths, const TVector2f& Direction, float Delta);
};

struct TLinkStripeNodePair {
    std::array<float, 2> FWidths{}; // side distance at the start and at the end
    float FWidthAA = 0.02f;
    TLinkStripeNode StartPt, EndPt;
    TVector2f Direction{};

    void Update(const TVector2f& LastPoint, const TVector2f& CurrPoint);
    // The old end becomes the start.
    void Update(const TVector2f& newPoint) { Update(EndPt.Center, newPoint); }
    // A stripe of almost zero length at newPoint.
    void SetStartPoint(const TVector2f& newPoint) { Update(newPoint + TVector2f(1e-7f, 1e-7f), newPoint); }
    void UpdateStart();
    void UpdateEnd();
};

// The flat quad on the paper from the tip's previous to its current position, as wide at each end
// as the pressure then asked for; a main quad and a wider one for anti-aliasing.
class TLinkStripe : public TBaseLink {
public:
    TLinkStripe(TBaseTuftSurface* aOwner, TTuftMesh& aGLLinkMesh);

    TLinkStripeNodePair StripeNodePair;
    TTuftMeshComponent FMesh, FWideMesh;
    std::array<float, 2> FPressure{};
    bool StartPoint = false;

    void Update(const TVector3f& newPoint, float NewPressure);
    void Update(const TVector2f& LastPoint, const TVector2f& CurrPoint);
    void Update3(const TVector3f& LastPoint, const TVector3f& CurrPoint);
    void SetStartPoint(const TVector3f& newPoint);
    // No change of pressure behind the stripe: both ends as wide as this pressure asks for.
    void HoldPressure(float Pressure);
    float GetWidths(int Index) const;
    void SetWidths(int Index, float Value);
    // A side's width for a pressure, between MinWidth and MaxWidth.
    float WidthFor(float Pressure) const { return MinWidth + (MaxWidth - MinWidth) * Pressure; }
    float WidthAA() const { return StripeNodePair.FWidthAA; }
    void SetWidthAA(float v) { StripeNodePair.FWidthAA = v; }
    float MaxWidth = 0.01f;
    float MinWidth = 0.005f;
    bool MainMeshEnabled() const { return FMainMeshEnabled; }
    bool WideMeshEnabled() const { return FWideMeshEnabled; }
    void SetMainMeshEnabled(bool v);
    void SetWideMeshEnabled(bool v);

private:
    void Rebuild();
    void RefreshVisibility();
    bool FMainMeshEnabled = true;
    bool FWideMeshEnabled = false;
};

// ---- footprints ----

struct TEdgeCrossing {
    float Ratio = 0;
    std::array<int, 2> Indices{};
};

enum TFootprintVertexType { vtCrossingEdge, vtBelowGround };

struct TFootprintVertex {
    TEdgeCrossing FCrossing;
    TFootprintVertexType FType = vtBelowGround;
    int FVertexIndex = 0;
    bool FNotTooCloseToEndPoint = false;
    TTuftMeshVertexData Data;

    void UpdateFromEdge(const TTuftMeshComponent& Mesh, int aEdgeEndpointInd0, int aEdgeEndpointInd1,
                        float GroundLevel);
    void UpdateFromVertex(const TTuftMeshComponent& Mesh, int VertexIndex);
    void UpdateFromVertex(const TEllipseNodes& aEllipseNodes, int VertexIndex);
};

enum TContourSide { csBackfacing, csFrontfacing };

class TFootprint;

class TFootprintHull {
public:
    explicit TFootprintHull(TFootprint* aOwner = nullptr) : FOwner(aOwner) {
        FBoundingRect.PrepareForUpdate();
    }
    virtual ~TFootprintHull() = default;

    TCHPointList Nodes, RNodes, ONodes;

    int Count() const { return Nodes.Count(); }
    void SetCount(int n) { Nodes.SetCount(n), RNodes.SetCount(n); }
    virtual void Clear();
    void AddNode(const TTuftMeshVertexData& Node, const TTuftMeshVertexData& RNode);
    // DeleteDuplicates, the hull, ONodes := Nodes, then the rotated twin.
    void ConvertConvexHull(float aRotateAngle);
    void UpdateRotateNodes(float aRotateAngle);
    void ReloadOriginalNodes();
    void Update(const TCHPointList& InPoints, float aRotateAngle);
    const TSceneSpaceRect& BoundingRect() const { return FBoundingRect; }
    bool ThinMode = false;

protected:
    TFootprint* FOwner;
    TSceneSpaceRect FBoundingRect;
    float FRotateAngle = 0;
};

class TFootprintHalfHull : public TFootprintHull {
public:
    using TFootprintHull::TFootprintHull;
    int SrcLead = 0;
    std::array<int, 2> FSwitchIndex{-1, -1};
    int SCount = 0;
    float LowestHeight = 0;

    void UpdateFromFullHull(TFootprintHull& aFullHull, TContourSide ContourSide,
                            const TVector3f& aMotionVector, const TFootprintOptions& aOptions);
    // Resamples this contour at the rotated z of every source node inside its span.
    void InsertNodes(const TCHPointList& aSrcRNodes);
    void RemoveExtraNodes(const TCHPointList& ONodes0, const TCHPointList& ONodes1);
    int RemoveExtraNodesViaRNodes(const TCHPointList& RNodes0, const TCHPointList& RNodes1);

private:
    void FixCrossChain();
    void UpdateDepth(const TVector3f& aMotionVector, float aDepthMaxDelta);
    TInsertion FInsertion; // refilled by every InsertNodes
};

class TLinkMesh;

class TFootprint {
public:
    explicit TFootprint(TLinkMesh* aOwner = nullptr);
    std::vector<TFootprintVertex> Vertices;
    TLinkMesh* FOwner;
    float FMotionAngle = 0;
    float FGroundLevel = 0;
    TTuftMeshComponent FSourceMesh;
    TFootprintHull FFullHull;
    TFootprintHalfHull FHalfHullFront, FHalfHullBack;

    int Count() const { return int(Vertices.size()); }
    void Update(const TTuftMeshComponent& aSourceMesh, const TMotionVector3f& aMotionVector,
                float aGroundLevel, const TFootprintOptions& aOptions);
    void Update(const TEllipseNodes& aSourceNodes, const TMotionVector3f& aMotionVector, float aGroundLevel,
                const TFootprintOptions& aOptions);

private:
    void UpdateHulls(const TMotionVector3f& aMotionVector, const TFootprintOptions& aOptions);
};

using TLinkMeshComp = std::array<TTuftMeshComponent, 2>;

// The footprints of the last and the current skin and the five strips between them.
class TLinkMesh : public TBaseLink {
public:
    TLinkMesh(TBaseTuftSurface* aOwner, TTuftMesh& aGLLinkMesh);

    TFootprint FLastFootprint, FCurrFootprint;
    TLinkMeshComp FMeshFront, FMeshBack; // element 0 the upper part, 1 the lower part of the contour
    TTuftMeshComponent FMeshSelf;

    void Update(const TTuftMeshComponent& LastMesh, const TTuftMeshComponent& CurrMesh,
                const TMotionVector3f& aMotionVector, float aGroundLevel, const TFootprintOptions& aOptions);
    void Update(const TEllipseNodes& aLastEllipseNodes, const TEllipseNodes& aCurrEllipseNodes,
                const TMotionVector3f& aMotionVector, float aGroundLevel, const TFootprintOptions& aOptions);
    bool BackHullEnabled() const { return FBackHullEnabled; }
    bool FrontHullEnabled() const { return FFrontHullEnabled; }
    bool SelfHullEnabled() const { return FSelfHullEnabled; }
    void SetBackHullEnabled(bool v);
    void SetFrontHullEnabled(bool v);
    void SetSelfHullEnabled(bool v);
    const TSceneSpaceRect& FootprintBoundingRect() const {
        return FCurrFootprint.FHalfHullFront.BoundingRect();
    }
    TVector2f FootprintCenter() const { return Center2D(); }

private:
    void JoinFootprints();
    void Pair(TFootprintHalfHull& L, TFootprintHalfHull& C, TLinkMeshComp& M);
    void Strip(const TTuftMeshComponent& M, const TCHPointList& P, const TCHPointList& Q);
    void RefreshVisibility();
    bool FBackHullEnabled = false;
    bool FFrontHullEnabled = false;
    bool FSelfHullEnabled = false;
    TLinkPartNodes FPartsL, FPartsC; // the two parts of a pair, emptied before each use
};

} // namespace lw
