/*
 * Reshapes footprint outlines held as whole vertex records, with x and z as the plane coordinates.
 * The hull step reduces a set of points to a closed outline, and a rotated copy can supply the z
 * levels from which apexes and lateral indices are read. To resample one outline at another's
 * levels, FindSourceRange must run first, since FindInsertPoints reads the range it leaves;
 * InterpolateNodes then needs the same target list in which the edges were searched. Both outlines
 * must ascend in z for this.
 */
#include "uConvexHull.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "uBrushAssert.h"

namespace lw {

EListIndexOutOfRange::EListIndexOutOfRange(int Index, int Count)
    : ELumiwash("List index out of range (" + std::to_string(Index) + " of " + std::to_string(Count) + ")") {}

int TCHPointList::Add(const TTuftMeshVertexData& v) {
    FItems.push_back(v);
    return Count() - 1;
}

// Check is not used here because i == Count is allowed and appends.
void TCHPointList::Insert(int i, const TTuftMeshVertexData& v) {
    if (i < 0 || i > Count()) throw EListIndexOutOfRange(i, Count());
    FItems.insert(FItems.begin() + i, v);
}

void TCHPointList::Delete(int i) {
    FItems.erase(FItems.begin() + Check(i));
}

// The comparison covers the bytes of the whole record, so a point at the same position with
// another Attrib does not match. Only the first match is removed.
int TCHPointList::Remove(const TTuftMeshVertexData& v) {
    for (int i = 0; i < Count(); ++i) {
        if (std::memcmp(&FItems[i], &v, sizeof v) == 0) {
            Delete(i);
            return i;
        }
    }
    return -1;
}

namespace {

// Recursive quicksort of the keys, the points swapped with them (middle pivot, Hoare partition).
void SortByKey(std::vector<float>& keys, std::vector<TTuftMeshVertexData>& pts, int L, int R) {
    int I;
    do {
        I = L;
        int J = R;
        const float P = keys[size_t(L + R) / 2];
        do {
            while (keys[I] < P)
                ++I;
            while (keys[J] > P)
                --J;
            if (I <= J) {
                std::swap(keys[I], keys[J]);
                std::swap(pts[I], pts[J]);
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) SortByKey(keys, pts, L, J);
        L = I;
    } while (I < R);
}

} // namespace

bool TCHPointList::ConvertConvexHull() {
    if (Count() == 3) return true;
    if (Count() < 3) return false;

    // Anchor: smallest z, and of those the largest x.
    int anchor = 0;
    float bestZ = 1000, bestX = -1000;
    for (int i = 0; i < Count(); ++i) {
        const float x = FItems[i].Vertex.x, z = FItems[i].Vertex.z;
        if (z < bestZ || (z == bestZ && x > bestX)) {
            anchor = i;
            bestZ = z;
            bestX = x;
        }
    }
    // A copy, because Delete shifts the items; the anchor is still needed for the keys and goes
    // back in at the end.
    const TTuftMeshVertexData p0 = FItems[anchor];
    Delete(anchor);

    // Every point lies at or above the anchor, so this key orders them by angle from +x.
    std::vector<float>& keys = FKeys;
    keys.resize(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i) {
        const float dx = p0.Vertex.x - FItems[i].Vertex.x, dz = p0.Vertex.z - FItems[i].Vertex.z;
        // Minus the cosine of the angle: a point straight along +x gets -1, one straight above 0,
        // one along -x 1. A point lying on the anchor gives 0/0; that NaN would upset the sort's
        // comparisons, so it becomes -1 and sorts to the front.
        const float k = dx / std::hypot(dx, dz);
        keys[i] = std::isnan(k) ? -1.0f : k;
    }
    SortByKey(keys, FItems, 0, Count() - 1);

    // Item 0 has the smallest key and is never dropped, so the scan starts at 1 and resumes there
    // when deletions have led back to 0.
    int i = 1;
    do {
        if (i == 0) {
            i = 1;
        } else {
            const TTuftMeshVertexData& A = FItems[i - 1];
            const TTuftMeshVertexData& C = FItems[i];
            const TTuftMeshVertexData& B = i == Count() - 1 ? p0 : FItems[i + 1];
            // Negative means a left turn at C, seen with x to the right and z up: A (0,0), C
            // (1,0), B (1,1) give -1 and C stays. Zero means the three lie on a line, and C goes.
            const float cross = (A.Vertex.x - C.Vertex.x) * (B.Vertex.z - C.Vertex.z) -
                                (B.Vertex.x - C.Vertex.x) * (A.Vertex.z - C.Vertex.z);
            if (cross < 0) {
                ++i;
            } else {
                Delete(i);
                // The point before now has a new successor, so its turn has to be tested again.
                --i;
            }
        }
    } while (i < Count() - 1);

    FItems.push_back(p0);
    return true;
}

int TCHPointList::DeleteDuplicates() {
    // Keeps the first point of each position (by bit pattern), in order, moving each kept point once.
    const int n = Count();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        // Comparing bits makes 0.0 and -0.0 different positions.
        const uint32_t xi = std::bit_cast<uint32_t>(FItems[i].Vertex.x);
        const uint32_t zi = std::bit_cast<uint32_t>(FItems[i].Vertex.z);
        bool seen = false;
        for (int j = 0; j < kept && !seen; ++j)
            seen = std::bit_cast<uint32_t>(FItems[j].Vertex.x) == xi &&
                   std::bit_cast<uint32_t>(FItems[j].Vertex.z) == zi;
        if (seen) continue;
        // kept never passes i, so no unread item is overwritten. For A B A C only C moves, from 3
        // to 2, and the result is 1.
        if (kept != i) FItems[size_t(kept)] = FItems[size_t(i)];
        ++kept;
    }
    FItems.resize(size_t(kept));
    return n - kept;
}

// Angle is in radians; a quarter turn takes (1, 0) to (0, 1). x and z arrive by value, so xr and
// zr may refer to the variables they came from.
void RotatePoint2D(float Angle, float x, float z, float& xr, float& zr) {
    const float c = std::cos(Angle), s = std::sin(Angle);
    xr = x * c - z * s;
    zr = z * c + x * s;
}

void TCHPointList::RotatePoints(float RotAng, TCHPointList& Result) const {
    const float c = std::cos(RotAng), s = std::sin(RotAng);
    Result.FItems = FItems;
    for (auto& p : Result.FItems) {
        // Both old coordinates are read first, because the new z still needs the old x.
        const float x = p.Vertex.x, z = p.Vertex.z;
        p.Vertex.x = x * c - z * s;
        p.Vertex.z = z * c + x * s;
    }
}

void TCHPointList::FindApexIndices(int& ApexIndex0, int& ApexIndex1) const {
    ApexIndex0 = 0;
    ApexIndex1 = 0;
    float lo = 100000, hi = -100000;
    for (int i = 0; i < Count(); ++i) {
        const float z = FItems[i].Vertex.z;
        if (z < lo) lo = z, ApexIndex0 = i;
        if (z > hi) hi = z, ApexIndex1 = i;
    }
}

void TCHPointList::AssignLateralColorIndices(int ApexIndex0, int ApexIndex1,
                                             TCHPointList& TargetNodes) const {
    const float a = Items(ApexIndex0).Vertex.z;
    const float b = Items(ApexIndex1).Vertex.z;
    for (int k = 0; k < Count(); ++k) {
        // With apexes at 2 and 6, a z of 3 gives 0.25; an outline with no extent in z gets 0
        // instead of a division by zero. The value goes to the same index in TargetNodes, which
        // must hold at least Count nodes or Items throws.
        const float c = b - a > 0 ? (FItems[k].Vertex.z - a) / (b - a) : 0.0f;
        TargetNodes.Items(k).Attrib.x = c;
    }
}

int TCHPointList::Find(float z) const {
    for (int i = 0; i < Count(); ++i)
        if (std::fabs(FItems[i].Vertex.z - z) < 0.0001f) return i;
    return -1;
}

void TCHPointList::InterpolateNodes(const TInsertion& LInsertPts) {
    std::vector<TTuftMeshVertexData>& copy = FScratch;
    copy = FItems;
    // Going backwards keeps the smaller edge indices valid while the copy grows. Two points on
    // edge 0 at t 0.25 and 0.75 are both inserted at position 1, the later one first, so they end
    // up in ascending order. PointOn reads the unchanged list, so t still refers to the original
    // edge.
    for (int k = int(LInsertPts.Points.size()) - 1; k >= 0; --k) {
        const TInsertPoint& p = LInsertPts.Points[size_t(k)];
        if (!p.Used()) continue;
        copy.insert(copy.begin() + (p.Index + 1), p.PointOn(*this));
    }
    FItems.swap(copy);
}

float InverseLerpIfBetween(float a, float b, float c) {
    if (a < c && c < b) return (c - a) / (b - a);
    return -1;
}

void TInsertPoint::SearchEdge(const TCHPointList& aDstRNodes, int initialIndex, float y) {
    Index = -1;
    for (int a = initialIndex; a <= aDstRNodes.Count() - 2; ++a) {
        // A level equal to a node's z matches neither neighbouring edge, so no second node is made
        // at that level.
        t = InverseLerpIfBetween(aDstRNodes[a].Vertex.z, aDstRNodes[a + 1].Vertex.z, y);
        if (t >= 0) {
            Index = a;
            return;
        }
    }
    // After a failed search t is -1 from the last edge tried, or still the 0 of a fresh point if
    // there was no edge; with Index 0, Used() rejects both.
    Index = 0;
}

TTuftMeshVertexData TInsertPoint::PointOn(const TCHPointList& List) const {
    BrushAssert(Index < List.Count() - 1, "uConvexHull", "insertion point past the last edge");
    return List[Index].LerpWith(List[Index + 1], t);
}

void TInsertion::FindSourceRange(const TCHPointList& RNodes, const TCHPointList& SrcRNodes) {
    SourceRange.Init();
    const float targetStart = RNodes[0].Vertex.z;
    const float targetEnd = RNodes[RNodes.Count() - 1].Vertex.z;
    for (int i = 0; i < SrcRNodes.Count(); ++i) {
        if (SrcRNodes[i].Vertex.z > targetStart) {
            SourceRange.StartInd = i;
            break;
        }
    }
    // Normally the last source node at or below the target's start. If the source begins higher,
    // the lead turns zero or negative and counts target nodes instead: target 0, 1, 2, 3 and
    // source 1.5, 2.5 give j = 2 and a lead of -1.
    int lead = SourceRange.StartInd - 1;
    if (lead < 0) {
        for (int j = 0; j < RNodes.Count(); ++j) {
            if (RNodes[j].Vertex.z > SrcRNodes[0].Vertex.z) {
                lead = 1 - j;
                break;
            }
        }
    }
    for (int k = SrcRNodes.Count() - 1; k >= 0; --k) {
        if (targetEnd > SrcRNodes[k].Vertex.z) {
            SourceRange.EndInd = k;
            break;
        }
    }
    SrcLead = SourceRange.IsValid() ? lead : 0;
}

void TInsertion::FindInsertPoints(const TCHPointList& RNodes, const TCHPointList& aRNodes) {
    // Nodes outside the range keep the default point, which Used() rejects, so Points still
    // matches the source index for index.
    Points.assign(size_t(aRNodes.Count()), TInsertPoint{});
    if (!SourceRange.IsValid()) return;
    int b = 0;
    for (int i = SourceRange.StartInd; i <= SourceRange.EndInd && i < aRNodes.Count(); ++i) {
        Points[size_t(i)].SearchEdge(RNodes, b, aRNodes[i].Vertex.z);
        // The levels ascend, so the next search resumes at this edge, which may hold several
        // points.
        b = Points[size_t(i)].Index;
    }
}

// The middle node goes into both parts so that they meet there: five nodes with MidIndex 2 give
// Upper 2, 1, 0 and Lower 2, 3, 4.
void TLinkPartNodes::FillParts(const TCHPointList& SrcNodes, int MidIndex, float t) {
    if (MidIndex < 0) return;
    for (int i = MidIndex; i >= 0; --i) {
        TTuftMeshVertexData v = SrcNodes[i];
        v.TexCoord.z = t;
        Upper.Add(v);
    }
    for (int i = MidIndex; i < SrcNodes.Count(); ++i) {
        TTuftMeshVertexData v = SrcNodes[i];
        v.TexCoord.z = t;
        Lower.Add(v);
    }
}

} // namespace lw
