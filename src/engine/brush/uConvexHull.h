#pragma once
// Planar geometry of footprint outlines on the paper (the x-z plane of the vertices): convex hull,
// duplicate removal, rotation into the motion frame, apexes across the motion, the lateral colour
// index, and resampling of one outline at the levels of another. Whole vertex records move, so every
// channel travels with the position and interpolated points interpolate all of them.
#include <string>
#include <vector>

#include "uErrors.h"
#include "uTuftMeshVertex.h"

namespace lw {

// An index outside a point list.
class EListIndexOutOfRange : public ELumiwash {
public:
    EListIndexOutOfRange(int Index, int Count);
};

class TCHPointList {
public:
    int MidIndex = 0; // kept for the list's users; not used here

    int Count() const { return int(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    const TTuftMeshVertexData& Items(int i) const { return FItems[Check(i)]; }
    TTuftMeshVertexData& Items(int i) { return FItems[Check(i)]; }
    const TTuftMeshVertexData& operator[](int i) const { return Items(i); }
    TTuftMeshVertexData& operator[](int i) { return Items(i); }
    int Add(const TTuftMeshVertexData& v);
    void Insert(int i, const TTuftMeshVertexData& v); // 0 .. Count
    void Delete(int i);
    int Remove(const TTuftMeshVertexData& v); // the index removed, -1 when none matches bit for bit
    void Clear() { FItems.clear(); }
    void SetCount(int n) { FItems.resize(n < 0 ? 0 : size_t(n)); }
    const std::vector<TTuftMeshVertexData>& Data() const { return FItems; }

    // Replaces the list by its convex hull, counter-clockwise, ending with the anchor; collinear
    // points are dropped. Three points stay as given; fewer give false and no change.
    bool ConvertConvexHull();
    // Removes later points with bit-identical x and z; returns how many.
    int DeleteDuplicates();
    // Result := the points turned by RotAng in the x-z plane (other channels copied).
    void RotatePoints(float RotAng, TCHPointList& Result) const;
    void Assign(const TCHPointList& src) { FItems = src.FItems; }
    int NextIndexWrap(int i) const { return i >= Count() - 1 ? 0 : i + 1; }
    int PrevIndexWrap(int i) const { return i <= 0 ? Count() - 1 : i - 1; }
    // The first indices of the smallest and the largest z; both 0 for an empty list.
    void FindApexIndices(int& ApexIndex0, int& ApexIndex1) const;
    // TargetNodes[k].Attrib.x := the position of z_k between the two apexes (0 .. 1).
    void AssignLateralColorIndices(int ApexIndex0, int ApexIndex1, TCHPointList& TargetNodes) const;
    // The first index whose z lies within 0.0001 of z; -1 when none.
    int Find(float z) const;
    void InterpolateNodes(const struct TInsertion& LInsertPts);

private:
    int Check(int i) const {
        if (i < 0 || i >= Count()) throw EListIndexOutOfRange(i, Count());
        return i;
    }
    std::vector<TTuftMeshVertexData> FItems;
    // Scratch of the hull's sort keys and of the interpolation, kept so that the footprints, rebuilt
    // every frame, allocate nothing once their lists have grown.
    std::vector<float> FKeys;
    std::vector<TTuftMeshVertexData> FScratch;
};

// A point on the edge Index .. Index + 1 of a target list.
struct TInsertPoint {
    int Index = 0;
    float t = 0;

    bool Used() const { return !(t == -1.0f || (Index == 0 && t == 0.0f)); }
    // The first edge from initialIndex on whose z span holds y strictly; the list ascends in z.
    void SearchEdge(const TCHPointList& aDstRNodes, int initialIndex, float y);
    // The interpolated record of this point on List.
    TTuftMeshVertexData PointOn(const TCHPointList& List) const;
};

// First and last source node strictly inside the target's z span.
struct TSourceRange {
    int StartInd = 10000;
    int EndInd = -1;
    void Init() { StartInd = 10000, EndInd = -1; }
    bool IsValid() const { return StartInd < EndInd; }
};

struct TInsertion {
    std::vector<TInsertPoint> Points; // one per source node
    int SrcLead = 0;
    TSourceRange SourceRange;

    void FindSourceRange(const TCHPointList& RNodes, const TCHPointList& SrcRNodes);
    void FindInsertPoints(const TCHPointList& RNodes, const TCHPointList& aRNodes);
};

// An outline cut at a middle node: Upper runs from it to node 0, Lower to the last node.
class TLinkPartNodes {
public:
    TCHPointList Upper;
    TCHPointList Lower;
    void Clear() { Upper.Clear(), Lower.Clear(); }
    // Appends (without clearing) the two parts, each copy with TexCoord.z := t; MidIndex < 0 adds nothing.
    void FillParts(const TCHPointList& SrcNodes, int MidIndex, float t);
};

void RotatePoint2D(float Angle, float x, float z, float& xr, float& zr);
// (c - a) / (b - a) when a < c < b strictly, else -1.
float InverseLerpIfBetween(float a, float b, float c);

} // namespace lw
