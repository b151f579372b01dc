/*
 * Builds the meshes that link one brush position to the next, in two independent ways. The stripe
 * joins two points with quads whose widths follow the pressure. The link mesh collects the surface
 * points at or below ground level into a footprint for the last and the current position, reduces
 * each to a convex hull and splits that into a front and a back contour by the motion heading.
 * Matching contours then exchange nodes and are woven into strips. Nodes and their rotated copies
 * RNodes must be brought back in step by UpdateRotateNodes after nodes are inserted or removed.
 */
#include "uBrushFootprint.h"

#include <algorithm>
#include <cmath>

#include "uBrushAssert.h"
#include "uUtils.h"

namespace lw {

namespace {
// A zero vector stays zero instead of dividing by zero, so a stripe between two equal points
// collapses onto them.
TVector2f NormalizeOrZero(const TVector2f& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y);
    return l > 0 ? v / l : TVector2f(0.0f);
}
} // namespace

// ---- ellipse nodes ----

void TEllipseNodes::Clear() {
    Positions.clear();
    Colors.clear();
    Normals.clear();
    TexCoords.clear();
}

// Copies the heading and source position too, which Clear leaves untouched.
void TEllipseNodes::assign(const TEllipseNodes& src) {
    if (&src == this) return;
    Positions = src.Positions;
    Colors = src.Colors;
    Normals = src.Normals;
    TexCoords = src.TexCoords;
    Angle = src.Angle;
    SrcPos = src.SrcPos;
}

// ---- link stripe ----

void TLinkStripeNode::Update(const std::array<float, 2>& W, const TVector2f& D, float Delta) {
    // A positive Delta moves both corners back against D by a fifth of it. With D = (1, 0), W[k] =
    // 10 and Delta = 10, Left is Center + (-2, -10) and Right is Center + (-2, 10).
    const float s = -0.2f * Delta;
    for (int k = 0; k < 2; ++k) {
        const TVector2f o(D.y * W[k], -D.x * W[k]);
        Left[k] = Center + o + s * D;
        Right[k] = Center - o + s * D;
    }
}

void TLinkStripeNodePair::UpdateStart() {
    // The second mesh gets a quarter of the width but not less than FWidthAA: a width of 10 gives
    // 2.5 unless FWidthAA is larger. Passing the width as Delta extends the stripe backwards at
    // its start; UpdateEnd passes 0, so the end stays on its point.
    StartPt.Update({FWidths[0], std::max(FWidthAA, FWidths[0] / 4)}, Direction, FWidths[0]);
}

void TLinkStripeNodePair::UpdateEnd() {
    EndPt.Update({FWidths[1], std::max(FWidthAA, FWidths[1] / 4)}, Direction, 0);
}

void TLinkStripeNodePair::Update(const TVector2f& LastPoint, const TVector2f& CurrPoint) {
    StartPt.Center = LastPoint;
    EndPt.Center = CurrPoint;
    // Both centres must be in place before the direction is taken, and the direction before the
    // corners are laid out, since UpdateStart and UpdateEnd read it.
    Direction = NormalizeOrZero(EndPt.Center - StartPt.Center);
    UpdateStart();
    UpdateEnd();
}

TLinkStripe::TLinkStripe(TBaseTuftSurface* aOwner, TTuftMesh& aGLLinkMesh) : TBaseLink(aOwner) {
    FMesh.Init(aGLLinkMesh, "LinkStripeMesh");
    FWideMesh.Init(aGLLinkMesh, "LinkStripeMeshWide");
}

float TLinkStripe::GetWidths(int Index) const {
    BrushAssert(Index == 0 || Index == 1, "uBrushFootprint", "stripe width index is 0 or 1");
    return StripeNodePair.FWidths[size_t(Index)];
}

// Recomputes the corners of the affected end only. The mesh vertices and the bounding rectangle
// keep the old width until Rebuild runs.
void TLinkStripe::SetWidths(int Index, float Value) {
    BrushAssert(Index == 0 || Index == 1, "uBrushFootprint", "stripe width index is 0 or 1");
    StripeNodePair.FWidths[size_t(Index)] = Value;
    if (Index == 0)
        StripeNodePair.UpdateStart();
    else
        StripeNodePair.UpdateEnd();
}

void TLinkStripe::Update(const TVector3f& newPoint, float NewPressure) {
    const TVector2f p(newPoint.x, newPoint.z);
    StripeNodePair.Update(p);
    if (StartPoint) {
        StripeNodePair.Update(p);
        StartPoint = false;
    }
    // The previous pressure moves to the start of the segment, so consecutive segments have the
    // same width where they meet.
    FPressure[0] = FPressure[1];
    FPressure[1] = NewPressure;
    SetWidths(0, WidthFor(FPressure[0]));
    SetWidths(1, WidthFor(FPressure[1]));
    Rebuild();
}

// Setting both entries makes the next Update with a pressure start from this value, because that
// call shifts entry 1 into entry 0. The mesh itself is not rebuilt here.
void TLinkStripe::HoldPressure(float Pressure) {
    FPressure = {Pressure, Pressure};
    for (int i = 0; i < 2; ++i)
        SetWidths(i, WidthFor(Pressure));
}

void TLinkStripe::Update(const TVector2f& LastPoint, const TVector2f& CurrPoint) {
    StripeNodePair.Update(LastPoint, CurrPoint);
    Rebuild();
}

void TLinkStripe::Update3(const TVector3f& LastPoint, const TVector3f& CurrPoint) {
    Update(TVector2f(LastPoint.x, LastPoint.z), TVector2f(CurrPoint.x, CurrPoint.z));
}

void TLinkStripe::SetStartPoint(const TVector3f& newPoint) {
    StripeNodePair.SetStartPoint(TVector2f(newPoint.x, newPoint.z));
    Rebuild();
}

// Refills both meshes from the current corners and grows one bounding rectangle over the two of
// them. Whatever changes the corners has to end with this call to become visible in the vertices.
void TLinkStripe::Rebuild() {
    FBoundingRect.PrepareForUpdate();
    const TTuftMeshComponent* meshes[2] = {&FMesh, &FWideMesh};
    for (int index = 0; index < 2; ++index) {
        const TTuftMeshComponent& m = *meshes[index];
        m.Clear();
        // The corners run left, right at the start and then left, right at the end. Texture x goes
        // across the stripe and y along it. The normal is not a direction here: its x is 0 at the
        // start and 1 at the end.
        const struct {
            TVector2f p;
            TVector3f tex;
            TVector3f normal;
        } corners[4] = {
            {StripeNodePair.StartPt.Left[size_t(index)], {0, 0, 0}, {0, 0, 0}},
            {StripeNodePair.StartPt.Right[size_t(index)], {1, 0, 0}, {0, 0, 0}},
            {StripeNodePair.EndPt.Left[size_t(index)], {0, 1, 0}, {1, 0, 0}},
            {StripeNodePair.EndPt.Right[size_t(index)], {1, 1, 0}, {1, 0, 0}},
        };
        for (const auto& c : corners) {
            TTuftMeshVertexData v;
            // The 2D point's y is scene z; the stripe lies flat at height 0.
            v.Vertex = TVector3f(c.p.x, 0, c.p.y);
            v.TexCoord = c.tex;
            v.Normal = c.normal;
            m.Add(v);
            FBoundingRect.UpdateBounds(c.p.x, c.p.y);
        }
    }
}

// A mesh shows only when the whole link is visible and its own switch is on, so each switch keeps
// its setting while the link is hidden.
void TLinkStripe::RefreshVisibility() {
    FMesh.SetVisible(FVisible && FMainMeshEnabled);
    FWideMesh.SetVisible(FVisible && FWideMeshEnabled);
}

void TLinkStripe::SetMainMeshEnabled(bool v) {
    FMainMeshEnabled = v;
    RefreshVisibility();
}

void TLinkStripe::SetWideMeshEnabled(bool v) {
    FWideMeshEnabled = v;
    RefreshVisibility();
}

// ---- footprint vertices ----

void TFootprintVertex::UpdateFromEdge(const TTuftMeshComponent& Mesh, int i0, int i1, float GroundLevel) {
    FType = vtCrossingEdge;
    FCrossing.Indices = {i0, i1};
    const TTuftMeshVertexData& a = Mesh.Vertex(i0);
    const TTuftMeshVertexData& b = Mesh.Vertex(i1);
    // The ratio runs from i0 to i1: heights -1 and 3 with the ground at 0 give 0.25, and the other
    // vertex data is blended by the same ratio.
    FCrossing.Ratio = InverseLerp(a.Vertex.y, b.Vertex.y, GroundLevel);
    Data = a.LerpWith(b, FCrossing.Ratio);
    // Overwrites the blended value with -1, where vertices below the ground get 0, so the two
    // kinds differ in their data as well as in FType.
    Data.TexCoord.z = -1;
    FNotTooCloseToEndPoint = FCrossing.Ratio < 0.85f;
}

void TFootprintVertex::UpdateFromVertex(const TTuftMeshComponent& Mesh, int VertexIndex) {
    FType = vtBelowGround;
    FVertexIndex = VertexIndex;
    Data = Mesh.Vertex(VertexIndex);
    Data.TexCoord.z = 0;
}

// Positions decides how many nodes there are; colours, texture coordinates and normals may be
// shorter, and a node without an entry keeps the default. An index outside Positions throws.
void TFootprintVertex::UpdateFromVertex(const TEllipseNodes& n, int VertexIndex) {
    if (VertexIndex < 0 || VertexIndex >= n.Count()) throw EListIndexOutOfRange(VertexIndex, n.Count());
    const size_t i = size_t(VertexIndex);
    FType = vtBelowGround;
    FVertexIndex = VertexIndex;
    Data = TTuftMeshVertexData{};
    Data.Vertex = n.Positions[i];
    if (i < n.Colors.size()) Data.Color = n.Colors[i];
    if (i < n.TexCoords.size()) Data.TexCoord = n.TexCoords[i];
    // Has to follow the copy above, which would otherwise bring in the source's z.
    Data.TexCoord.z = 0;
    if (i < n.Normals.size()) Data.Normal = n.Normals[i];
}

// ---- hulls ----

void TFootprintHull::Clear() {
    Nodes.Clear();
    RNodes.Clear();
    FBoundingRect.PrepareForUpdate();
}

// Node and RNode are the same point before and after rotation and must go in together, since later
// code uses one index for both lists. The bounds use the unrotated point.
void TFootprintHull::AddNode(const TTuftMeshVertexData& Node, const TTuftMeshVertexData& RNode) {
    Nodes.Add(Node);
    RNodes.Add(RNode);
    FBoundingRect.UpdateBounds(Node.Vertex.x, Node.Vertex.z);
}

void TFootprintHull::ConvertConvexHull(float aRotateAngle) {
    Nodes.DeleteDuplicates();
    Nodes.ConvertConvexHull();
    // The copy is taken after the hull is formed, so ReloadOriginalNodes returns to the hull's
    // corners and drops whatever was inserted into Nodes later.
    ONodes.Assign(Nodes);
    UpdateRotateNodes(aRotateAngle);
}

void TFootprintHull::UpdateRotateNodes(float aRotateAngle) {
    FRotateAngle = aRotateAngle;
    Nodes.RotatePoints(aRotateAngle, RNodes);
}

void TFootprintHull::ReloadOriginalNodes() {
    Nodes.Assign(ONodes);
    UpdateRotateNodes(FRotateAngle);
}

void TFootprintHull::Update(const TCHPointList& InPoints, float aRotateAngle) {
    Nodes.Assign(InPoints);
    ConvertConvexHull(aRotateAngle);
}

void TFootprintHalfHull::UpdateFromFullHull(TFootprintHull& aFullHull, TContourSide ContourSide,
                                            const TVector3f& aMotionVector,
                                            const TFootprintOptions& aOptions) {
    Clear();
    // An empty hull leaves the half empty; going on would make UpdateDepth read a first and a last
    // node that do not exist.
    if (aFullHull.Count() == 0) return;
    int apex0 = 0, apex1 = 0;
    aFullHull.RNodes.FindApexIndices(apex0, apex1);
    aFullHull.RNodes.AssignLateralColorIndices(apex0, apex1, aFullHull.Nodes);
    AddNode(aFullHull.Nodes[apex0], aFullHull.RNodes[apex0]);
    if (ThinMode) {
        AddNode(aFullHull.Nodes[apex1], aFullHull.RNodes[apex1]);
    } else {
        // The two sides walk the hull in opposite directions from apex0 to apex1, so both contain
        // both apexes. With six nodes and apexes 1 and 4, the front takes 1, 0, 5, 4 and the back
        // 1, 2, 3, 4. The test comes last, so a hull of one node is added twice.
        int i = apex0;
        do {
            i = ContourSide == csFrontfacing ? aFullHull.Nodes.PrevIndexWrap(i)
                                             : aFullHull.Nodes.NextIndexWrap(i);
            AddNode(aFullHull.Nodes[i], aFullHull.RNodes[i]);
        } while (i != apex1);
    }
    if (aOptions.FootprintFixCrossChain) FixCrossChain();
    UpdateDepth(aMotionVector, aOptions.FootprintDepthMaxDelta);
}

// Gives all ground-crossing nodes of the contour the TexCoord.y of one node below ground, the
// neighbour at the first change between the two kinds. For below, below, crossing, crossing,
// below, FSwitchIndex becomes {2, 4} and nodes 2 and 3 take the value of node 1. Changes after the
// second are not recorded. Without a change x stays -1.
void TFootprintHalfHull::FixCrossChain() {
    FSwitchIndex = {-1, -1};
    if (Nodes.Empty()) return;
    bool o = Nodes[0].IsCrossEdge();
    float x = -1;
    int recorded = 0;
    for (int j = 0; j < Nodes.Count(); ++j) {
        const bool m = Nodes[j].IsCrossEdge();
        if (m == o) continue;
        if (recorded < 2) FSwitchIndex[size_t(recorded++)] = j;
        o = m;
        if (x == -1) {
            // After a change to crossing the node below ground is the one before j, otherwise it
            // is j itself.
            const int below = m ? j - 1 : j;
            if (below >= 0) x = Nodes[below].TexCoord.y;
        }
    }
    for (int j = 0; j < Nodes.Count(); ++j)
        if (Nodes[j].IsCrossEdge()) Nodes[j].TexCoord.y = x;
}

void TFootprintHalfHull::UpdateDepth(const TVector3f& aMotionVector, float aDepthMaxDelta) {
    const int n = Nodes.Count();
    const TVector3f axis(aMotionVector.x, 0, aMotionVector.z);
    const TVector3f origin = Nodes[0].Vertex;
    const float last = WorldToLocalXZ(Nodes[n - 1].Vertex, origin, axis).z;
    const float divisor = aDepthMaxDelta > 0 ? aDepthMaxDelta : 1.0f;
    for (int i = 0; i < n; ++i) {
        float depth = 0;
        // A contour without lateral extent (a single point, or a brush at rest) has no depth.
        if (last != 0 && std::isfinite(last)) {
            const float beta = WorldToLocalXZ(Nodes[i].Vertex, origin, axis).z;
            // A node that lies outside the span of the two end nodes is clamped to an end and so
            // gets depth 0 rather than a negative one.
            const float w = std::clamp(beta / last, 0.0f, 1.0f);
            depth = 1 - 4 * (w - 0.5f) * (w - 0.5f);
        }
        depth /= divisor;
        Nodes[i].SetDepth(depth);
        RNodes[i].SetDepth(depth);
    }
}

// Adds interpolated nodes to Nodes to match another contour's rotated nodes. RNodes is left as it
// was, which Pair and JoinFootprints rely on, so UpdateRotateNodes must follow. If either list is
// empty or the source range is invalid, nothing is inserted, but SCount is still refreshed.
void TFootprintHalfHull::InsertNodes(const TCHPointList& aSrcRNodes) {
    if (!RNodes.Empty() && !aSrcRNodes.Empty()) {
        TInsertion& ins = FInsertion;
        ins.FindSourceRange(RNodes, aSrcRNodes);
        if (ins.SourceRange.IsValid()) {
            ins.FindInsertPoints(RNodes, aSrcRNodes);
            Nodes.InterpolateNodes(ins);
            SrcLead = ins.SrcLead;
        }
    }
    SCount = Nodes.Count();
}

void TFootprintHalfHull::RemoveExtraNodes(const TCHPointList& ONodes0, const TCHPointList& ONodes1) {
    TCHPointList r0, r1;
    // Both lists are turned by this half's own angle, so that their z values can be compared with
    // those in RNodes.
    ONodes0.RotatePoints(FRotateAngle, r0);
    ONodes1.RotatePoints(FRotateAngle, r1);
    RemoveExtraNodesViaRNodes(r0, r1);
}

int TFootprintHalfHull::RemoveExtraNodesViaRNodes(const TCHPointList& RNodes0, const TCHPointList& RNodes1) {
    int removed = 0;
    // Going from the end keeps the remaining indices valid: a deletion shifts only nodes already
    // visited, so Nodes[i] and RNodes[i] still match. RNodes is not shortened. A node stays if its
    // z is found in either list.
    for (int i = std::min(Nodes.Count(), RNodes.Count()) - 1; i >= 0; --i) {
        const float z = RNodes[i].Vertex.z;
        if (RNodes0.Find(z) < 0 && RNodes1.Find(z) < 0) {
            Nodes.Delete(i);
            ++removed;
        }
    }
    return removed;
}

// ---- footprint ----

TFootprint::TFootprint(TLinkMesh* aOwner)
    : FOwner(aOwner), FFullHull(this), FHalfHullFront(this), FHalfHullBack(this) {}

void TFootprint::Update(const TTuftMeshComponent& aSourceMesh, const TMotionVector3f& aMotionVector,
                        float aGroundLevel, const TFootprintOptions& aOptions) {
    FSourceMesh = aSourceMesh;
    FGroundLevel = aGroundLevel;
    Vertices.clear();
    const auto& d = aSourceMesh.Data();
    const int count = int(d.size());
    // The loop ends one short because each step also reads vertex c + 1. Only even c start an edge
    // along the tuft. When such an edge crosses the ground, c itself is not added even if it is
    // below, and the crossing stands in for it. A vertex exactly at ground level does not count as
    // below.
    for (int c = 0; c + 1 < count; ++c) {
        const bool below0 = aGroundLevel > d[size_t(c)].Vertex.y;
        const bool below1 = aGroundLevel > d[size_t(c) + 1].Vertex.y;
        if (c % 2 == 0 && below0 != below1) {
            // An edge along the tuft crossing the ground: only where the surface faces down.
            if (d[size_t(c)].Normal.y < 0 && d[size_t(c) + 1].Normal.y < 0) {
                TFootprintVertex v;
                v.UpdateFromEdge(aSourceMesh, c, c + 1, aGroundLevel);
                // A crossing in the last 15 percent of the edge is dropped, being close to the
                // edge's second vertex.
                if (v.FCrossing.Ratio < 0.85f) Vertices.push_back(v);
            }
        } else if (below0 && d[size_t(c)].Normal.y < 0) {
            TFootprintVertex v;
            v.UpdateFromVertex(aSourceMesh, c);
            Vertices.push_back(v);
        }
    }
    UpdateHulls(aMotionVector, aOptions);
}

// Takes every ellipse node as a footprint vertex without comparing its height with the ground
// level.
void TFootprint::Update(const TEllipseNodes& aSourceNodes, const TMotionVector3f& aMotionVector,
                        float aGroundLevel, const TFootprintOptions& aOptions) {
    FGroundLevel = aGroundLevel;
    Vertices.clear();
    for (int i = 0; i < aSourceNodes.Count(); ++i) {
        TFootprintVertex v;
        v.UpdateFromVertex(aSourceNodes, i);
        Vertices.push_back(v);
    }
    UpdateHulls(aMotionVector, aOptions);
}

// The rotation angle and the vector for the depth both come from smoothing stage 0, so the split
// into sides and the depth across them refer to the same motion. The full hull must be finished
// first, as both halves are cut from it.
void TFootprint::UpdateHulls(const TMotionVector3f& aMotionVector, const TFootprintOptions& aOptions) {
    FMotionAngle = aMotionVector.SmoothedAngle(0);
    FFullHull.SetCount(Count());
    for (int i = 0; i < Count(); ++i)
        FFullHull.Nodes[i] = Vertices[size_t(i)].Data;
    FFullHull.ConvertConvexHull(FMotionAngle);
    const TVector3f v = aMotionVector.FSmoothed[0].Vector;
    FHalfHullFront.UpdateFromFullHull(FFullHull, csFrontfacing, v, aOptions);
    FHalfHullBack.UpdateFromFullHull(FFullHull, csBackfacing, v, aOptions);
}

// ---- link mesh ----

TLinkMesh::TLinkMesh(TBaseTuftSurface* aOwner, TTuftMesh& aGLLinkMesh)
    : TBaseLink(aOwner), FLastFootprint(this), FCurrFootprint(this) {
    FMeshFront[0].Init(aGLLinkMesh, "LinkMeshFront");
    FMeshFront[1].Init(aGLLinkMesh, "LinkMeshFront");
    FMeshBack[0].Init(aGLLinkMesh, "LinkMeshBack");
    FMeshBack[1].Init(aGLLinkMesh, "LinkMeshBack");
    FMeshSelf.Init(aGLLinkMesh, "LinkMeshSelf");
}

void TLinkMesh::Update(const TTuftMeshComponent& LastMesh, const TTuftMeshComponent& CurrMesh,
                       const TMotionVector3f& aMotionVector, float aGroundLevel,
                       const TFootprintOptions& aOptions) {
    FMotionAngle = aMotionVector.SmoothedAngle(0);
    // Strip only ever grows the rectangle, so it has to be reset before the footprints are joined.
    FBoundingRect.PrepareForUpdate();
    // Both footprints use the same motion and ground level; Pair matches their nodes by rotated z,
    // which needs one common angle.
    FLastFootprint.Update(LastMesh, aMotionVector, aGroundLevel, aOptions);
    FCurrFootprint.Update(CurrMesh, aMotionVector, aGroundLevel, aOptions);
    JoinFootprints();
}

void TLinkMesh::Update(const TEllipseNodes& aLastEllipseNodes, const TEllipseNodes& aCurrEllipseNodes,
                       const TMotionVector3f& aMotionVector, float aGroundLevel,
                       const TFootprintOptions& aOptions) {
    FMotionAngle = aMotionVector.SmoothedAngle(0);
    FBoundingRect.PrepareForUpdate();
    FLastFootprint.Update(aLastEllipseNodes, aMotionVector, aGroundLevel, aOptions);
    FCurrFootprint.Update(aCurrEllipseNodes, aMotionVector, aGroundLevel, aOptions);
    JoinFootprints();
}

void TLinkMesh::JoinFootprints() {
    Pair(FLastFootprint.FHalfHullFront, FCurrFootprint.FHalfHullFront, FMeshFront);
    Pair(FLastFootprint.FHalfHullBack, FCurrFootprint.FHalfHullBack, FMeshBack);
    // Runs after the pairing, so the current halves already carry the nodes taken from the last
    // footprint. Front and back are then matched with each other and woven into a strip across the
    // current footprint. While the mesh is hidden this is skipped and it keeps its old vertices.
    if (FMeshSelf.Visible()) {
        TFootprintHalfHull& front = FCurrFootprint.FHalfHullFront;
        TFootprintHalfHull& back = FCurrFootprint.FHalfHullBack;
        front.InsertNodes(back.RNodes);
        back.InsertNodes(front.RNodes);
        front.UpdateRotateNodes(FMotionAngle);
        back.UpdateRotateNodes(FMotionAngle);
        FMeshSelf.Clear();
        Strip(FMeshSelf, front.Nodes, back.Nodes);
        FMeshSelf.FOwner->StructureChanged();
    }
}

// Makes two contours agree in their nodes and weaves them into two strips, M[0] from the upper
// parts and M[1] from the lower ones.
void TLinkMesh::Pair(TFootprintHalfHull& L, TFootprintHalfHull& C, TLinkMeshComp& M) {
    L.InsertNodes(C.RNodes);
    // L.RNodes still holds the nodes from before the insertion above, so C receives L's own nodes
    // and not the ones L has just taken from C. Rotating L between the two calls would break that.
    C.InsertNodes(L.RNodes);
    L.UpdateRotateNodes(FMotionAngle);
    C.UpdateRotateNodes(FMotionAngle);
    // Cleared before the count test, so an empty contour leaves empty meshes instead of the
    // previous link.
    M[0].Clear();
    M[1].Clear();
    if (L.Count() > 0 && C.Count() > 0) {
        const int midL = L.Count() / 2;
        // The contours are split at the same rotated z, not at the same index. With 5 nodes in L,
        // midL is 2, and C is searched for that node's z; this depends on both insertions and both
        // rotations being done.
        const int midC = C.RNodes.Find(L.RNodes[midL].Vertex.z);
        TLinkPartNodes &partsL = FPartsL, &partsC = FPartsC;
        partsL.Clear();
        partsC.Clear();
        partsL.FillParts(L.Nodes, midL, 0);
        partsC.FillParts(C.Nodes, midC, 1);
        Strip(M[0], partsL.Upper, partsC.Upper);
        Strip(M[1], partsL.Lower, partsC.Lower);
    }
    // Both meshes of a pair are initialised on the same tuft mesh, so one notification serves the
    // two.
    M[0].FOwner->StructureChanged();
}

// Alternates nodes of P and Q, and the shorter list repeats its last node until the longer one
// ends. Three nodes in P and two in Q give P0 Q0 P1 Q1 P2 Q1. If either list is empty nothing is
// added.
void TLinkMesh::Strip(const TTuftMeshComponent& M, const TCHPointList& P, const TCHPointList& Q) {
    if (P.Empty() || Q.Empty()) return;
    int i = 0, j = 0;
    const int n = std::max(P.Count(), Q.Count());
    for (int k = 0; k < n; ++k) {
        M.Add(P[i]);
        FBoundingRect.UpdateBounds(P[i].Vertex.x, P[i].Vertex.z);
        M.Add(Q[j]);
        FBoundingRect.UpdateBounds(Q[j].Vertex.x, Q[j].Vertex.z);
        if (i < P.Count() - 1) ++i;
        if (j < Q.Count() - 1) ++j;
    }
}

void TLinkMesh::RefreshVisibility() {
    for (auto& m : FMeshFront)
        m.SetVisible(FVisible && FFrontHullEnabled);
    for (auto& m : FMeshBack)
        m.SetVisible(FVisible && FBackHullEnabled);
    // This visibility also decides whether JoinFootprints rebuilds the mesh, so after switching it
    // on it holds its earlier vertices until the next Update.
    FMeshSelf.SetVisible(FVisible && FSelfHullEnabled);
}

void TLinkMesh::SetBackHullEnabled(bool v) {
    if (v == FBackHullEnabled) return;
    FBackHullEnabled = v;
    RefreshVisibility();
}

void TLinkMesh::SetFrontHullEnabled(bool v) {
    if (v == FFrontHullEnabled) return;
    FFrontHullEnabled = v;
    RefreshVisibility();
}

void TLinkMesh::SetSelfHullEnabled(bool v) {
    if (v == FSelfHullEnabled) return;
    FSelfHullEnabled = v;
    RefreshVisibility();
}

} // namespace lw
