/*
 * Builds the skin of a brush tuft from its spine and works out where that skin dips below the
 * ground. An update turns the spine nodes into splines, samples these into elliptical rings from
 * root to tip, and writes neighbouring rings out as bands of vertices. The same pass records the
 * lowest points and touch flags, which the touch proportions and the stripe position read
 * afterwards, so those calls belong after UpdateMesh. The finished mesh then goes to the link mesh
 * together with the previous one. Changing slices or divisions resizes the tables and flags a
 * rebuild that the next update carries out. In direct ellipse mode a flat fan of ellipse points
 * replaces the skin.
 */
#include "uBrushSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "uBrushAssert.h"
#include "uBrushConsoleLines.h"
#include "uConsole.h"
#include "uUtils.h"

namespace lw {

namespace {
// Largest finite float, the starting value for lowest-height searches, so that the first real
// vertex replaces it.
constexpr float kMaxSingle = 3.4028235e38f;
constexpr float kPi = 3.14159265358979f;

TVector3f NormalizeOrZero(const TVector3f& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The comparison is also false for a NaN length, so degenerate input gives the zero vector
    // instead of a division by zero.
    return l > 0 ? v / l : TVector3f(0.0f);
}

TVector3f Cross(const TVector3f& a, const TVector3f& b) {
    return TVector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const TVector3f& a, const TVector3f& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Maps 0..1 to a ramp up to 1 at the middle and back to 0, so 0.25 and 0.75 both give 0.5. A value
// that runs around a ring therefore meets itself at the seam without a jump.
float Tent(float x) {
    return x <= 0.5f ? x / 0.5f : (1 - x) / 0.5f;
}
} // namespace

// ---- interpolator ----

void TInterpolator::CreateSplines(const TSpine& Spine, const TTuftSurface& Surface, float RadiusScaleFactor,
                                  float aPressure) {
    // Refills the four splines that GetInterpolants samples. Spine nodes beyond FNodeCount are
    // ignored.
    const int n = std::min(FNodeCount, Spine.NodeCount());
    std::vector<TVector3f>&radii = FRadii, &pos = FPos, &e1 = FE1, &e2 = FE2;
    radii.clear();
    pos.clear();
    e1.clear();
    e2.clear();
    // The swell is absent up to a pressure of 0.25 and complete from 0.75 on.
    const float swell = SmoothStep(0.25f, 0.75f, aPressure);
    for (int i = 0; i < n; ++i) {
        // The order is reversed: spline parameter 0 is node n - 1 at the root, and parameter n - 1
        // is node 0 at the tip.
        const TSpineNode& node = Spine.Nodes[size_t(n - 1 - i)];
        const float f =
            Surface.SimpleTuft ? 1 + 2 * Surface.NormalLength(i) * RadiusScaleFactor * swell : 1.0f;
        // x and y hold the left and right half widths and z the thickness radius. CalculateRow
        // relies on this order.
        radii.emplace_back(node.LateralNodes.Left.DistFrSpine * f, node.LateralNodes.Right.DistFrSpine * f,
                           node.FInitRadius * f);
        pos.push_back(node.Pos);
        e1.push_back(node.Frame.e1);
        e2.push_back(node.LateralNodes.LateralVector);
    }
    RadiiSpline.Assign(radii);
    PosSpline.Assign(pos);
    e1Spline.Assign(e1);
    e2Spline.Assign(e2);
    FHasSplines = true;
}

// The parameter t counts nodes, not a 0..1 fraction: with three divisions per segment, t = 1/3
// lies a third of the way from the root node to the next one.
TInterpolant TInterpolator::GetInterpolants(float t) const {
    BrushAssert(FHasSplines, "uBrushSurface", "splines exist only within a mesh update");
    return TInterpolant{PosSpline.Value(t), RadiiSpline.Value(t), e1Spline.Value(t), e2Spline.Value(t)};
}

// ---- rings ----

void TVertexRows::SetSliceCount(int n) {
    // Tabulates one turn of sines and cosines and sizes the rings to match. n must be above 0
    // because it divides the angle.
    FSliceCount = n;
    // One extra node repeats the first at 360 degrees, so the seam can be written with its own
    // texture coordinate.
    FSinCache.resize(size_t(n) + 1);
    FCosCache.resize(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float a = 2 * kPi * float(i) / float(n);
        FSinCache[size_t(i)] = std::sin(a);
        FCosCache[size_t(i)] = std::cos(a);
    }
    if (FRowCount < 2) SetRowCount(2);
    for (auto& r : Rows)
        r.VertexRowNodes.resize(size_t(n) + 1);
    // Quarter, half and full turn as node indices, rounded down: 12 slices give 3, 6 and 12, while
    // 3 slices give a quarter turn of 0.
    const int len = n + 1;
    Deg90 = (len - 1) / 4;
    Deg180 = (len - 1) / 2;
    Deg360 = len - 1;
}

void TVertexRows::SetRowCount(int n) {
    FRowCount = n;
    Rows.resize(size_t(n));
    for (auto& r : Rows)
        r.VertexRowNodes.resize(size_t(FSliceCount) + 1);
}

// Half depth of a ring across its flat side, from left and right widths L and R, thickness M,
// expansion E and swell S. With L = R = 2 and E = 0, M = 1.6 has a ratio of 0.8 and gives 1.6 *
// 1.6 / 2 = 1.28.
float CrossSectionDepth(float L, float R, float M, float E, float S, bool AvoidSpreadFluctuate) {
    // Without width there is no ratio to form, so only the expansion remains.
    if (L + R <= 0) return E;
    const float h = (L + R) * 0.5f;
    const float k = M / h;
    if (AvoidSpreadFluctuate && k < 0.95f) return M;
    // A strongly flattened ring blends from E to M by S. At S = 1 the result is exactly M,
    // whatever the expansion.
    if (k < 0.66f) return E + (M - E) * S;
    return E + M * M / h;
}

void TVertexRows::CalculateRow(int r, const TVector3f& center, const TVector3f& e1, const TVector3f& e2,
                               const TVector3f& Radii, float Expansion, float BendSwell,
                               bool AvoidSpreadFluctuate) {
    // n points across the flat side. m is e2 with its part along e1 removed, so the ring lies
    // square to the axis even when the lateral vector is tilted. If e1 and e2 are parallel, both
    // become zero and the ring collapses onto its center.
    const TVector3f n = NormalizeOrZero(Cross(e2, e1));
    const TVector3f m = NormalizeOrZero(Cross(e1, n));
    const float d = CrossSectionDepth(Radii.x, Radii.y, Radii.z, Expansion, BendSwell, AvoidSpreadFluctuate);
    TVertexRow& row = Rows[size_t(r)];
    row.Center = center;
    for (int i = 0; i <= Deg360; ++i) {
        // The two halves use different widths. They join smoothly because the sine is about zero
        // at the half turn, where the width has no effect.
        const float R = i <= Deg180 ? Radii.x : Radii.y;
        const float c = FCosCache[size_t(i)] * d;
        const float s = FSinCache[size_t(i)] * (R + Expansion);
        TNodeData& node = row.VertexRowNodes[size_t(i)];
        node.pos = center + c * n + s * m;
        // A flat cross-section (depth 0) has its normals across the tuft.
        const float k = d != 0 ? (R / d) * (R / d) : 0.0f;
        // An ellipse normal is not the radial direction: the depth part is scaled by (R / d)
        // squared. With R = 2 and d = 1 it counts four times as much, which turns the normals
        // toward the flat side.
        node.normal = NormalizeOrZero(c * k * n + s * m);
    }
}

// Rounds the tip by drawing the two side edges of ring r back toward ring r - 1. Both rings must
// already be calculated.
void TVertexRows::CurveTipEnd(int r, float Curveness) {
    // Fewer than four slices have no 90-degree node to pull.
    if (Deg90 <= 0 || r < 1) return;
    auto& cur = Rows[size_t(r)].VertexRowNodes;
    const auto& prev = Rows[size_t(r) - 1].VertexRowNodes;
    for (int i = 0; i <= Deg360; ++i) {
        // Distance from the nearer side edge in quarter turns: with 12 slices it is 0 at nodes 3
        // and 9, and 1 at nodes 0, 6 and 12.
        const float a = i < Deg180 ? std::fabs(float(i - Deg90)) / float(Deg90)
                                   : std::fabs(float(i - 3 * Deg90)) / float(Deg90);
        // The fourth root makes the pull fall off quickly. With 12 slices and a Curveness of 0.5,
        // node 3 moves half way to the previous ring, node 2 only about 12 percent, and node 0
        // stays put.
        const float w = (1 - std::pow(a, 0.25f)) * Curveness;
        cur[size_t(i)].pos += (prev[size_t(i)].pos - cur[size_t(i)].pos) * w;
    }
}

// ---- touch records ----

void TTouchRecord::Init(float aGroundLevel) {
    GroundLevel = aGroundLevel;
    Touching = false;
    LowestVertex = TVector3f(0, kMaxSingle, 0);
}

// Keeps the lowest vertex seen since Init and returns its height above the ground, negative when
// below.
float TTouchRecord::UpdateWithVertex(const TVector3f& vert) {
    if (LowestVertex.y > vert.y) LowestVertex = vert;
    Proximity = LowestVertex.y - GroundLevel;
    // Touching is set but not cleared here, so it holds until the next Init. A vertex exactly at
    // ground level does not count.
    if (Proximity < 0) Touching = true;
    return Proximity;
}

void TSurfaceBand::Init(float aGroundLevel) {
    for (auto& n : Nodes)
        n.Init(aGroundLevel);
}

// Every vertex counts toward tnAny as well as its own zone. The result is the proximity of the
// band's lowest vertex so far, not of the one passed in.
float TSurfaceBand::UpdateWithVertex(TTouchNode node, const TVector3f& vert) {
    const float r = Nodes[tnAny].UpdateWithVertex(vert);
    if (node != tnAny) Nodes[node].UpdateWithVertex(vert);
    return r;
}

// Assigns a slice to a touch zone by eighths of the ring. With 16 slices q is 2, so 2..5 are left,
// 10..13 are right and the rest belong to the spine.
TTouchNode TSurfaceBand::TargetNode(int r, int Slices) {
    if (Slices < 8) return tnSpine;
    const int q = Slices / 8;
    if (q <= r && r <= 3 * q - 1) return tnLeft;
    if (5 * q <= r && r <= 7 * q - 1) return tnRight;
    return tnSpine;
}

// ---- surface ----

TTuftSurface::TTuftSurface(TTuftBase* aOwner, int aSegCount, TTuftMesh& aGLMainMesh, TTuftMesh& aGLLinkMesh,
                           TEllipseNodes* aEllipseNodes)
    : FOwner(aOwner), GLMainMesh(&aGLMainMesh), GLLinkMesh(&aGLLinkMesh) {
    FEnabled = true;
    BrushAssert(aSegCount >= 1, "uBrushSurface", "segment count at least 1");
    FSegCount = aSegCount;
    // One more than the number of intervals between nodes, which is aSegCount + 1.
    FTotalNodeCount = aSegCount + 2;
    Interpolator = std::make_unique<TInterpolator>(FTotalNodeCount);
    // Both link objects must exist before SetUseStripe below, which dereferences LinkStripe.
    LinkMesh = std::make_unique<TLinkMesh>(this, aGLLinkMesh);
    LinkStripe = std::make_unique<TLinkStripe>(this, aGLLinkMesh);
    CurrentMesh.Init(aGLMainMesh, "CurrentMesh");
    LastMesh.Init(aGLMainMesh, "LastMesh");
    // A buffer passed in is only borrowed and must outlive its use here. Without one, the surface
    // creates and owns its own.
    if (!aEllipseNodes) {
        FOwnEllipseNodes = std::make_unique<TEllipseNodes>();
        aEllipseNodes = FOwnEllipseNodes.get();
    }
    FCurrEllipseNodes = aEllipseNodes;
    FCurrEllipseNodes->Name = "EllipseNodes1";
    FEllipseNodes2 = std::make_unique<TEllipseNodes>();
    FEllipseNodes2->PointsName = "FEllipseNodes2";
    FEllipseNodes2->Name = "EllipseNodes2";
    FLastEllipseNodes = FEllipseNodes2.get();
    SetUseStripe(usNone);
    // Slices and divisions are set after the segment and node counts, since SetDivision computes
    // its table sizes from them.
    SetSlices(12);
    SetDivision(3);
    FMeshUpdate = muReCreate;
    BendSwell = 1;
    RadiusScaleFactor = 1;
    SetPaintAttrib(TVector4f(1, 0, 0, 0));
}

// Null while there is no owner or skeleton, so callers must check. The skeleton keeps ownership.
TSpine* TTuftSurface::Spine() const {
    if (!FOwner || !FOwner->Skeleton) return nullptr;
    return FOwner->Skeleton->Spine.get();
}

void TTuftSurface::SetSlices(int Value) {
    BrushAssert(Value > 0, "uBrushSurface", "Slices > 0");
    FSlices = Value;
    FMeshUpdate = muReCreate;
    VertexRows.SetSliceCount(Value);
}

// Sizes everything that depends on the number of bands. Four segments with three divisions give 15
// bands, 16 rings and 15 length entries.
void TTuftSurface::SetDivision(int Value) {
    BrushAssert(Value > 0, "uBrushSurface", "Division > 0");
    FDivision = Value;
    DivInv = 1.0f / float(Value);
    TotalDivisions = Value * (FSegCount + 1);
    VertexRows.SetRowCount(TotalDivisions + 1);
    TotalDivInv = 1.0f / float(TotalDivisions);
    Bands.assign(size_t(TotalDivisions), TSurfaceBand{});
    FNormalLengthBySpineIndex.assign(size_t(TotalDivisions), 0.0f);
    // The table has just been reset to zeros, so it is refilled from the spine, if there is one
    // already.
    UpdateNormalLengths();
    FMeshUpdate = muReCreate;
}

void TTuftSurface::SetEnabled(bool Value) {
    FEnabled = Value;
    CurrentMesh.SetVisible(Value);
    LastMesh.SetVisible(Value);
    LinkMesh->SetVisible(Value);
}

void TTuftSurface::SetPaintAttrib(const TVector4f& Value) {
    FPaintAttrib = Value;
    NotifyColorChange();
}

void TTuftSurface::SetMeshInUse(TMeshInUse Value) {
    FMeshInUse = Value;
    // All hulls go off first, so a value without a case below leaves none enabled.
    LinkMesh->SetBackHullEnabled(false);
    LinkMesh->SetFrontHullEnabled(false);
    LinkMesh->SetSelfHullEnabled(false);
    switch (Value) {
    case uhFront:
        LinkMesh->SetFrontHullEnabled(true);
        break;
    case uhBack:
        LinkMesh->SetBackHullEnabled(true);
        break;
    case uhBackAndFront:
        LinkMesh->SetBackHullEnabled(true);
        LinkMesh->SetFrontHullEnabled(true);
        break;
    case uhSelf:
        LinkMesh->SetSelfHullEnabled(true);
        break;
    }
}

void TTuftSurface::SetUseStripe(TStripeMode Value) {
    FUseStripe = Value;
    // Both stripes are switched off first, so at most one is on afterwards.
    LinkStripe->SetMainMeshEnabled(false);
    LinkStripe->SetWideMeshEnabled(false);
    if (Value == usNormal) LinkStripe->SetMainMeshEnabled(true);
    if (Value == usAA) LinkStripe->SetWideMeshEnabled(true);
}

TSceneSpaceRect TTuftSurface::LinkBoundingRect() const {
    TSceneSpaceRect r = LinkMesh->BoundingRect();
    r.Union(LinkStripe->BoundingRect());
    return r;
}

float TTuftSurface::NormalLength(int i) const {
    // The radius swell reads the table at node indices; with one division per segment the tip node
    // lies one past its end and takes the last entry.
    if (FNormalLengthBySpineIndex.empty()) return 0;
    i = std::clamp(i, 0, int(FNormalLengthBySpineIndex.size()) - 1);
    return FNormalLengthBySpineIndex[size_t(i)];
}

// Fills the table with the length travelled from the root, scaled so that the last entry is 1.
// Entry 0 stays 0. Without a long enough spine, all entries remain 0.
void TTuftSurface::UpdateNormalLengths() {
    std::fill(FNormalLengthBySpineIndex.begin(), FNormalLengthBySpineIndex.end(), 0.0f);
    const TSpine* spine = Spine();
    if (!spine || spine->NodeCount() < FTotalNodeCount || TotalDivisions < 1) return;
    std::vector<float> L(size_t(FTotalNodeCount), 0.0f);
    // Sums bone lengths from the root toward node 0, in the same reversed order as CreateSplines.
    for (int k = 1; k < FTotalNodeCount; ++k)
        L[size_t(k)] = L[size_t(k) - 1] + spine->Nodes[size_t(FTotalNodeCount - 1 - k)].FBoneLength;
    const TCubicSpline spline(L);
    for (int j = 0; j <= FTotalNodeCount - 2; ++j)
        for (int d = 1; d <= FDivision; ++d) {
            const int m = j * FDivision + d;
            // The last step of the last interval would be index TotalDivisions, one past the
            // table, so it is dropped.
            if (m < TotalDivisions)
                FNormalLengthBySpineIndex[size_t(m)] = spline.Value(float(m) / float(FDivision));
        }
    // A tuft of zero-length bones keeps all lengths at 0.
    const float last = FNormalLengthBySpineIndex[size_t(TotalDivisions) - 1];
    if (last == 0 || !std::isfinite(last)) {
        std::fill(FNormalLengthBySpineIndex.begin(), FNormalLengthBySpineIndex.end(), 0.0f);
        return;
    }
    for (auto& v : FNormalLengthBySpineIndex)
        v /= last;
}

// Appends a vertex during a rebuild, otherwise overwrites the one at the cursor. In place,
// position and normal are always written, the rest only when flagged. The caller must have checked
// that the mesh already has its full vertex count.
void TTuftSurface::WriteVertex(size_t& cursor, bool append, const TTuftMeshVertexData& v) {
    auto& data = CurrentMesh.Data();
    if (append) {
        data.push_back(v);
    } else {
        TTuftMeshVertexData& d = data[cursor];
        d.Vertex = v.Vertex;
        d.Normal = v.Normal;
        if (FMeshUpdate & muTexCoord) d.TexCoord = v.TexCoord;
        if (FMeshUpdate & muLoading) d.Color = v.Color;
        if (FMeshUpdate & muAttrib) d.Attrib = v.Attrib;
    }
    ++cursor;
}

// Writes the band between rings b and b + 1 as a zigzag of 2 * FSlices + 2 vertices, and gathers
// its touch data on the way. Three slices give p0 c0 p1 c1 p2 c2 p3 c0.
void TTuftSurface::EmitBand(int b, float GroundLevel, bool append, size_t& cursor) {
    const auto& p = VertexRows.Rows[size_t(b)].VertexRowNodes;
    const auto& c = VertexRows.Rows[size_t(b) + 1].VertexRowNodes;
    Bands[size_t(b)].Init(GroundLevel);
    TouchRecord.Init(GroundLevel);
    // Ring b + 1 takes entry b, so a ring shared by two bands gets the same coordinate in both.
    // The first two rings share entry 0, and the last ring reaches 0 once the lengths are known.
    const float uP = 1 - FNormalLengthBySpineIndex[size_t(std::max(b - 1, 0))];
    const float uC = 1 - FNormalLengthBySpineIndex[size_t(b)];
    const TVector4f colP = OnGetColorAt(1 - FNormalLengthBySpineIndex[size_t(b)]);
    // Colors are looked up one entry further along than the texture coordinate. The tip ring has
    // no entry of its own and uses the last one.
    const TVector4f colC =
        OnGetColorAt(1 - FNormalLengthBySpineIndex[size_t(std::min(b + 1, TotalDivisions - 1))]);
    FPaintAttrib = TVector4f(0.1f, 0, 0, 0);
    auto make = [&](const TNodeData& n, float u, int i, const TVector4f& col) {
        TTuftMeshVertexData v;
        v.Vertex = n.pos;
        v.Normal = n.normal;
        v.TexCoord = TVector3f(u, Tent(float(i) / float(FSlices)), 0);
        v.Color = col;
        v.Attrib = FPaintAttrib;
        return v;
    };
    WriteVertex(cursor, append, make(p[0], uP, 0, colP));
    for (int i = 0; i < FSlices; ++i) {
        // Only the far ring is tested for ground contact, since the near ring was the far ring of
        // the band before. The root ring is not tested at all.
        const TVector3f& pos = c[size_t(i)].pos;
        WriteVertex(cursor, append, make(c[size_t(i)], uC, i, colC));
        if (FLowestHeight > pos.y) {
            FLowestHeightRowIndex = b;
            FLowestHeight = pos.y;
        }
        // Only vertices below the ground widen the tuft's bounding rectangle.
        if (GroundLevel > pos.y) FTuftBoundingRect.UpdateBounds(pos.x, pos.z);
        Bands[size_t(b)].UpdateWithVertex(TSurfaceBand::TargetNode(i, FSlices), pos);
        TouchRecord.UpdateWithVertex(pos);
        WriteVertex(cursor, append, make(p[size_t(i) + 1], uP, i + 1, colP));
    }
    // Closes the band on the first node, with the texture coordinate of a full turn.
    WriteVertex(cursor, append, make(c[0], uC, FSlices, colC));
}

// Lays the ellipse flat just below height zero, with its last point as hub. Three points give 2 0
// 2 1 2 2 2, that is 2n + 1 vertices. Without points the mesh stays empty.
void TTuftSurface::BuildEllipseFan() {
    CurrentMesh.Clear();
    const TEllipseNodes& e = *FCurrEllipseNodes;
    const int n = e.Count();
    if (n == 0) return;
    auto vertexOf = [&](int i) {
        TTuftMeshVertexData v;
        v.Vertex = TVector3f(e.Positions[size_t(i)].x, -0.01f, e.Positions[size_t(i)].z);
        v.Normal = TVector3f(0, 1, 0);
        // Colors and texture coordinates may be shorter than the positions; points without them
        // keep the vertex defaults.
        if (size_t(i) < e.Colors.size()) v.Color = e.Colors[size_t(i)];
        if (size_t(i) < e.TexCoords.size()) v.TexCoord = e.TexCoords[size_t(i)];
        return v;
    };
    CurrentMesh.Add(vertexOf(n - 1));
    for (int i = 0; i < n; ++i) {
        CurrentMesh.Add(vertexOf(i));
        CurrentMesh.Add(vertexOf(n - 1));
    }
}

void TTuftSurface::UpdateMesh(float Soakedness, const TMotionVector3f& aMotionVector, float Pressure,
                              float GroundLevel) {
    // Leaving early keeps FMeshUpdate as it is, so a requested rebuild waits for the first update
    // that can run.
    if (!OnGetColorAt) return;
    TSpine* spine = Spine();
    if (!DirectEllipseMode && (!spine || spine->NodeCount() < FTotalNodeCount)) return;

    FLowestHeight = kMaxSingle;
    FTuftBoundingRect.PrepareForUpdate();
    // The brush's options; a surface without a tuft reads the defaults.
    const bool avoidSpread = FOwner ? FOwner->SkeletonOptions().AvoidSpreadFluctuate
                                    : TBrushSkeletonOptions{}.AvoidSpreadFluctuate;
    const TFootprintOptions footprint = FOwner ? FOwner->FootprintOptions() : TFootprintOptions{};
    // Writing in place needs both objects to hold the full structure of the current counts.
    const size_t expected = size_t(TotalDivisions) * size_t(2 * FSlices + 2);
    // A count left over from ellipse mode or from other slice settings would send in-place writes
    // to the wrong vertices, so a mismatch forces a rebuild.
    if (!DirectEllipseMode &&
        (size_t(CurrentMesh.Count()) != expected || size_t(LastMesh.Count()) != expected))
        FMeshUpdate = muReCreate;
    const bool append = (FMeshUpdate & muReCreate) != 0;
    if (append) CurrentMesh.Clear();

    if (DirectEllipseMode) {
        BuildEllipseFan();
    } else {
        Interpolator->CreateSplines(*spine, *this, RadiusScaleFactor, Pressure);
        const TInterpolant root = Interpolator->GetInterpolants(0);
        VertexRows.CalculateRow(0, root.Pos, root.e1, root.e2, root.Radii, 0, BendSwell, avoidSpread);
        // The root ring is a cap facing back along the axis, so all its nodes share one normal.
        const TVector3f capNormal = NormalizeOrZero(-root.e1);
        for (auto& n : VertexRows.Rows[0].VertexRowNodes)
            n.normal = capNormal;
        size_t cursor = 0;
        for (int r = 1; r <= TotalDivisions; ++r) {
            const float t = float(r) * DivInv;
            const TInterpolant ip = Interpolator->GetInterpolants(t);
            const float x = float(r) * TotalDivInv;
            // Wetness thickens the skin with the square root of the distance from the root, then
            // closes it at the tip. Both branches give 0.9797959 at x = 0.96, and at x = 1 the
            // cosine of a quarter turn brings the expansion to zero.
            const float g = x <= 0.96f ? std::sqrt(x) : std::cos((x - 0.96f) * kPi / 0.08f) * 0.9797959f;
            VertexRows.CalculateRow(r, ip.Pos, ip.e1, ip.e2, ip.Radii, Soakedness * 0.005f * g, BendSwell,
                                    avoidSpread);
            // Normals along the skin: square to the edge from the previous ring.
            auto& cur = VertexRows.Rows[size_t(r)].VertexRowNodes;
            const auto& prev = VertexRows.Rows[size_t(r) - 1].VertexRowNodes;
            for (int i = 0; i <= FSlices; ++i) {
                const TVector3f tt = NormalizeOrZero(cur[size_t(i)].pos - prev[size_t(i)].pos);
                TVector3f nrm = cur[size_t(i)].normal;
                const float q = Dot(tt, nrm);
                // The skin runs straight along the ring normal here, so their cross product would
                // vanish. The axis decides instead: skin spreading outward faces back toward the
                // root, skin closing inward faces the tip.
                if (q > 0.99999f) {
                    nrm = Cross(tt, Cross(tt, ip.e1));
                } else if (q < -0.99999f) {
                    nrm = Cross(Cross(tt, ip.e1), tt);
                } else {
                    // Removes the part of the ring normal that runs along the edge. The sign flips
                    // where the edge runs backward along the axis.
                    const TVector3f b = NormalizeOrZero(Cross(nrm, tt));
                    nrm = Dot(ip.e1, tt) < 0 ? Cross(b, tt) : Cross(tt, b);
                }
                cur[size_t(i)].normal = nrm;
            }
            // Done after the normals, which therefore still describe the unrounded tip, and before
            // the band is written.
            if (r == TotalDivisions) VertexRows.CurveTipEnd(r, 0.5f);
            EmitBand(r - 1, GroundLevel, append, cursor);
        }
        Interpolator->FreeSplines();
    }
    GLMainMesh->StructureChanged();

    if (append) {
        LastMesh.AssignData(CurrentMesh);
    } else if (FMeshUpdate & (muTexCoord | muLoading)) {
        // The flags are reset below, so coordinates or colors changed in place must reach the
        // other mesh now or it would keep the old ones.
        auto& dst = LastMesh.Data();
        const auto& src = CurrentMesh.Data();
        for (size_t i = 0; i < std::min(dst.size(), src.size()); ++i) {
            if (FMeshUpdate & muTexCoord) dst[i].TexCoord = src[i].TexCoord;
            if (FMeshUpdate & muLoading) dst[i].Color = src[i].Color;
        }
    }
    CurrentMesh.CopyToLastVertices();

    if (!DirectEllipseMode) {
        LinkMesh->Update(LastMesh, CurrentMesh, aMotionVector, GroundLevel, footprint);
    } else if (FlagOnStrokeDown) {
        // At the start of a stroke there is no earlier ellipse to link from, so the current one
        // serves as both ends.
        BrushConsoleDebugMsg("LinkUpdate with both current ellipse", 8);
        FLastEllipseNodes->assign(*FCurrEllipseNodes);
        LinkMesh->Update(*FCurrEllipseNodes, *FCurrEllipseNodes, aMotionVector, GroundLevel, footprint);
        FlagOnStrokeDown = false;
    } else {
        LinkMesh->Update(*FLastEllipseNodes, *FCurrEllipseNodes, aMotionVector, GroundLevel, footprint);
    }
    LinkStripe->Update(FCurrPos, Pressure);
    FBoundingRect = FTuftBoundingRect;
    // The link rectangles are read only after both link objects have been updated for this call.
    FBoundingRect.Union(LinkBoundingRect());
    // Positions and normals are written regardless, so later updates refresh just the attributes
    // until a flag asks for more.
    FMeshUpdate = muAttrib;
    if (DirectEllipseMode) SwapEllipseNodesBuffers();
    if (FEnabled) CurrentMesh.SetVisible(true);
    LastMesh.SetVisible(false);
    GLMainMesh->SwapObjects(CurrentMesh.FMeshObjectIndex, LastMesh.FMeshObjectIndex);
}

// Tells each spine node what share of its stretch of skin touches the ground, per zone, from the
// bands of the last skin update.
void TTuftSurface::UpdateTouchProportions(TSpine& Spine) {
    for (TTouchNode tn : {tnSpine, tnLeft, tnRight, tnAny}) {
        for (auto& node : Spine.Nodes)
            node.TouchProps[tn] = 0;
        for (int i = TotalDivisions - 1; i >= 1; --i) {
            const bool a = Bands[size_t(i)].Nodes[tn].Touching;
            const bool b = Bands[size_t(i) - 1].Nodes[tn].Touching;
            // A pair of neighbouring bands counts fully when both touch and half when only one
            // does.
            const float w = a && b ? 1.0f : (a || b) ? 0.5f : 0.0f;
            // With four segments and three divisions, pairs 12..14 go to node 0 at the tip and can
            // add up to 1. Node 4 receives just pairs 1 and 2, so at most 2/3.
            const int idx = FSegCount - i / FDivision;
            if (idx >= 0 && idx < int(Spine.Nodes.size()))
                Spine.Nodes[size_t(idx)].TouchProps[tn] += w * DivInv;
        }
    }
}

// Places the stripe between the cursor and the contact point.
void TTuftSurface::UpdateStripePosDeformable(const TVector3f& CursorPos, float TuftCurvature,
                                             bool PlasticTuft, float Lerp, bool FootprintCenter) {
    TVector3f target;
    // A footprint no wider than 0.1 is not used for centering; the lowest vertex takes over.
    if (FootprintCenter && LinkMesh->FootprintBoundingRect().Width() > 0.1f) {
        const TVector2f c = LinkMesh->FootprintCenter();
        target = TVector3f(c.x, 0, c.y);
    } else {
        // EmitBand restarts this record for each band, so after a skin update it holds the lowest
        // vertex of the band at the tip.
        target = TouchRecord.LowestVertex;
    }
    // A non-plastic tuft goes at least half way to the target: a curvature of 0.2 is raised to
    // 0.5, which gives the midpoint.
    const float c = PlasticTuft ? 1.0f : std::clamp(TuftCurvature, 0.5f, 1.0f);
    const TVector3f P = CursorPos + (target - CursorPos) * c;
    if (Lerp == 1) {
        UpdateStripePos(P);
    } else {
        // Covers a fixed share of the remaining distance per call, so a Lerp of 0.25 closes a
        // quarter of the gap each time.
        FLerpStripePos += (P - FLerpStripePos) * Lerp;
        UpdateStripePos(FLerpStripePos);
    }
}

void TTuftSurface::DebugVertices() const {
    if (!Console) return;
    Console->DebugMsg("Printing out all vertices of " + CurrentMesh.Object().Name, 3);
    const auto& d = CurrentMesh.Data();
    for (size_t i = 0; i < d.size(); ++i) {
        char buf[128];
        // Bounded by the buffer size, so extremely large coordinates are cut off rather than
        // written past the end.
        std::snprintf(buf, sizeof buf, "%d %.4f, %.4f, %.4f", int(i), double(d[i].Vertex.x),
                      double(d[i].Vertex.y), double(d[i].Vertex.z));
        Console->DebugMsg(buf, 3);
    }
}

} // namespace lw
