/*
 * Checks the 2D geometry helpers that work on lists of skin vertices in the x-z plane: hull
 * building, duplicate removal, rotation, apex search, edge search, resampling and splitting. Small
 * helpers turn coordinate pairs into a point list and back, so expected results can be written as
 * plain tables. The comparisons are order-sensitive, because a hull's starting point and direction
 * count as part of the result. The resampling test passes one insertion object through three steps
 * in turn: find the source range, find the insert points, then interpolate the target list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "uBrushAssert.h"
#include "uConvexHull.h"

using namespace lw;

namespace {

// Places the point at height 0 and puts the marker in TexCoord.z, the channel the interpolation
// and splitting tests read back.
TTuftMeshVertexData P(float x, float z, float marker = 0) {
    TTuftMeshVertexData v;
    v.Vertex = TVector3f(x, 0, z);
    v.TexCoord.z = marker;
    return v;
}

TCHPointList List(const std::vector<std::pair<float, float>>& pts) {
    TCHPointList l;
    for (auto [x, z] : pts)
        l.Add(P(x, z));
    return l;
}

// Keeps list order, so a comparison fails on a rotated or reversed hull even when it holds the
// same points.
std::vector<std::pair<float, float>> XZ(const TCHPointList& l) {
    std::vector<std::pair<float, float>> r;
    for (int i = 0; i < l.Count(); ++i)
        r.emplace_back(l[i].Vertex.x, l[i].Vertex.z);
    return r;
}

using Pts = std::vector<std::pair<float, float>>;

} // namespace

TEST(ConvexHull, HullTable) {
    // Expected order for the square cases: it starts at (1, 1) and turns from +x towards +z,
    // whatever order the input had.
    const Pts square = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    struct Case {
        const char* name;
        Pts in;
        Pts out;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, square},
        {"square shuffled", {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, square},
        {"square with interior point", {{0.5f, 0.5f}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}, square},
        // (0.5, 1) lies on the edge between two later hull points and is dropped.
        {"mid-edge point", {{0, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0, 1}}, square},
        // Three points stay as given, even collinear or clockwise.
        {"three collinear", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}},
        {"three clockwise", {{0, 0}, {0, 1}, {1, 0}}, {{0, 0}, {0, 1}, {1, 0}}},
        // All on one line above the anchor: equal keys, which the partition swaps end for end; the
        // scan then drops the middle point.
        {"four collinear", {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, {{0, 3}, {0, 1}, {0, 0}}},
    };
    for (const auto& c : cases) {
        TCHPointList l = List(c.in);
        // The result is true for three points too, although the list is left unchanged; false
        // means fewer than three.
        EXPECT_TRUE(l.ConvertConvexHull()) << c.name;
        EXPECT_EQ(XZ(l), c.out) << c.name;
    }
}

TEST(ConvexHull, FewerThanThreePointsAreLeftAlone) {
    TCHPointList l = List({{0, 0}, {1, 1}});
    EXPECT_FALSE(l.ConvertConvexHull());
    EXPECT_EQ(l.Count(), 2);
    TCHPointList e;
    EXPECT_FALSE(e.ConvertConvexHull());
}

TEST(ConvexHull, HullCarriesEveryChannel) {
    TCHPointList l = List({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}});
    // Index 2 is the corner (1, 1), which the hull moves to index 0. Colour and Attrib must travel
    // with it, so they are checked there.
    l[2].Color = TVector4f(0.1f, 0.2f, 0.3f, 0.4f);
    l[2].Attrib.w = 7;
    ASSERT_TRUE(l.ConvertConvexHull());
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l[0].Vertex, TVector3f(1, 0, 1));
    EXPECT_EQ(l[0].Color, TVector4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(l[0].Attrib.w, 7);
}

TEST(ConvexHull, DeleteDuplicates) {
    TCHPointList l = List({{1, 2}, {3, 4}, {1, 2}});
    l[2].Vertex.y = 5; // height does not count
    // Returns the number removed and keeps the first of each x-z pair in its original order.
    EXPECT_EQ(l.DeleteDuplicates(), 1);
    EXPECT_EQ(XZ(l), (Pts{{1, 2}, {3, 4}}));
    TCHPointList m = List({{0, 0}, {0, 0}, {0, 0}, {1, 1}, {1, 1}});
    EXPECT_EQ(m.DeleteDuplicates(), 3);
    EXPECT_EQ(m.Count(), 2);
}

TEST(ConvexHull, IndexErrorsAndWraps) {
    TCHPointList l = List({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_THROW(l[3], EListIndexOutOfRange);
    EXPECT_THROW(l.Delete(-1), EListIndexOutOfRange);
    EXPECT_EQ(l.NextIndexWrap(2), 0);
    EXPECT_EQ(l.PrevIndexWrap(0), 2);
    TCHPointList target;
    // Both indices are valid in l; it is the empty target that puts them out of range.
    EXPECT_THROW(l.AssignLateralColorIndices(0, 2, target), EListIndexOutOfRange);
}

TEST(ConvexHull, RotationApexesAndLateralIndex) {
    TCHPointList l = List({{1, 0}, {0, 2}, {-1, 0}, {0, -2}, {0, 2}});
    TCHPointList r;
    // The rotated points go to r and l keeps its coordinates, which the apex search below relies
    // on.
    l.RotatePoints(0.5f * 3.14159265f, r);
    ASSERT_EQ(r.Count(), 5);
    EXPECT_NEAR(r[0].Vertex.x, 0, 1e-6);
    EXPECT_NEAR(r[0].Vertex.z, 1, 1e-6);
    float xr, zr;
    RotatePoint2D(0.5f * 3.14159265f, 1, 0, xr, zr);
    EXPECT_NEAR(xr, 0, 1e-6);
    EXPECT_NEAR(zr, 1, 1e-6);

    int a0 = -1, a1 = -1;
    l.FindApexIndices(a0, a1);
    EXPECT_EQ(a0, 3);
    EXPECT_EQ(a1, 1); // the first of the equal largest z
    TCHPointList target = l;
    l.AssignLateralColorIndices(a0, a1, target);
    // Attrib.x is the node's z as a fraction of the span between the apexes: (0 - -2) / (2 - -2) =
    // 0.5.
    EXPECT_FLOAT_EQ(target[0].Attrib.x, 0.5f);
    EXPECT_FLOAT_EQ(target[3].Attrib.x, 0.0f);
    EXPECT_FLOAT_EQ(target[1].Attrib.x, 1.0f);
    // Apexes at the same z give 0 everywhere.
    TCHPointList flat = List({{0, 1}, {1, 1}});
    TCHPointList ft = flat;
    // Starting from 9 shows that the zeros are written, not just left over.
    ft[0].Attrib.x = ft[1].Attrib.x = 9;
    flat.AssignLateralColorIndices(0, 1, ft);
    EXPECT_EQ(ft[0].Attrib.x, 0);
    EXPECT_EQ(ft[1].Attrib.x, 0);

    TCHPointList empty;
    // a0 and a1 still hold 3 and 1 here, so an empty list does overwrite both. The resulting 0 is
    // not a usable index.
    empty.FindApexIndices(a0, a1);
    EXPECT_EQ(a0, 0);
    EXPECT_EQ(a1, 0);
}

TEST(ConvexHull, FindAndSearchEdge) {
    TCHPointList l = List({{0, 0}, {0, 1}, {0, 2}, {0, 1.00005f}});
    // Nodes 1 and 3 are both within tolerance. The first match wins, though node 3 is nearer.
    EXPECT_EQ(l.Find(1.00009f), 1);
    EXPECT_EQ(l.Find(5), -1);
    EXPECT_FLOAT_EQ(InverseLerpIfBetween(0, 2, 0.5f), 0.25f);
    // The upper end does not count as between, and neither does a descending pair; -1 marks both.
    EXPECT_EQ(InverseLerpIfBetween(0, 2, 2), -1);
    EXPECT_EQ(InverseLerpIfBetween(2, 0, 1), -1);

    TCHPointList asc = List({{0, 0}, {0, 1}, {0, 2}});
    TInsertPoint p;
    // 1.5 lies between nodes 1 and 2, so the edge is 1 and t = (1.5 - 1) / (2 - 1) = 0.5.
    p.SearchEdge(asc, 0, 1.5f);
    EXPECT_EQ(p.Index, 1);
    EXPECT_FLOAT_EQ(p.t, 0.5f);
    EXPECT_TRUE(p.Used());
    // On a node's z no edge matches.
    TInsertPoint q;
    q.SearchEdge(asc, 0, 1.0f);
    // Index 0 could also name a real edge, so Used() is what tells a match from none.
    EXPECT_EQ(q.Index, 0);
    EXPECT_FALSE(q.Used());
    EXPECT_FALSE(TInsertPoint{}.Used());
}

TEST(ConvexHull, ResampleAtSourceLevels) {
    // Target z 0, 1, 2 (marker 0); source z -1, 0.5, 1.5, 3: the two inside the span are inserted.
    TCHPointList target = List({{0, 0}, {2, 1}, {0, 2}});
    TCHPointList source = List({{9, -1}, {9, 0.5f}, {9, 1.5f}, {9, 3}});
    TInsertion ins;
    ins.FindSourceRange(target, source);
    EXPECT_EQ(ins.SourceRange.StartInd, 1);
    EXPECT_EQ(ins.SourceRange.EndInd, 2);
    EXPECT_EQ(ins.SrcLead, 0);
    ins.FindInsertPoints(target, source);
    target.InterpolateNodes(ins);
    // The new x values come from the target's own edges: z = 0.5 is halfway from (0, 0) to (2, 1),
    // giving x = 1. The source's x of 9 plays no part.
    EXPECT_EQ(XZ(target), (Pts{{0, 0}, {1, 0.5f}, {2, 1}, {1, 1.5f}, {0, 2}}));

    // A source starting above the target: lead 1 - j of the first target node above it.
    TCHPointList src2 = List({{0, 0.5f}, {0, 0.7f}, {0, 1.2f}});
    TCHPointList tgt2 = List({{0, 0}, {0, 1}, {0, 2}});
    TInsertion ins2;
    ins2.FindSourceRange(tgt2, src2);
    EXPECT_EQ(ins2.SourceRange.StartInd, 0);
    EXPECT_EQ(ins2.SourceRange.EndInd, 2);
    EXPECT_EQ(ins2.SrcLead, 0); // 1 - 1
    // No source node inside the span: invalid range, lead 0.
    TInsertion ins3;
    ins3.FindSourceRange(tgt2, List({{0, 5}, {0, 6}}));
    EXPECT_FALSE(ins3.SourceRange.IsValid());
    EXPECT_EQ(ins3.SrcLead, 0);
}

TEST(ConvexHull, LerpWithChecksItsParameter) {
    TTuftMeshVertexData a = P(0, 0), b = P(2, 4, 1);
    b.Normal = TVector3f(0, 2, 0);
    const TTuftMeshVertexData m = a.LerpWith(b, 0.5f);
    EXPECT_EQ(m.Vertex, TVector3f(1, 0, 2));
    EXPECT_FLOAT_EQ(m.TexCoord.z, 0.5f);
    // The depth follows the interpolated Normal: b's 2 is halved to 1, while Vertex.y stays 0.
    EXPECT_FLOAT_EQ(m.Depth(), 1);
    EXPECT_THROW(a.LerpWith(b, 1.5f), EAssertionFailed);
    EXPECT_THROW(a.LerpWith(b, -0.1f), EAssertionFailed);
}

TEST(ConvexHull, FillParts) {
    TCHPointList src = List({{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    TLinkPartNodes parts;
    // A split index of -1 yields two empty parts.
    parts.FillParts(src, -1, 1);
    EXPECT_EQ(parts.Upper.Count(), 0);
    EXPECT_EQ(parts.Lower.Count(), 0);
    parts.FillParts(src, 0, 1);
    // The split node belongs to both parts, so four nodes give 1 + 4 entries.
    EXPECT_EQ(parts.Upper.Count(), 1);
    EXPECT_EQ(parts.Lower.Count(), 4);
    parts.Clear();
    parts.FillParts(src, 2, 0.25f);
    // Upper runs backwards from the split node to the start and Lower runs forwards to the end, so
    // both begin at the split.
    EXPECT_EQ(XZ(parts.Upper), (Pts{{0, 2}, {0, 1}, {0, 0}}));
    EXPECT_EQ(XZ(parts.Lower), (Pts{{0, 2}, {0, 3}}));
    EXPECT_FLOAT_EQ(parts.Lower[1].TexCoord.z, 0.25f);
}
