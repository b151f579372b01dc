#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "uBrushSurface.h"
#include "uTuftPose.h"

using namespace lw;

namespace {

// A straight tuft lying along +x with its axis 0.04 above the paper, radius 0.1 at the root tapering
// to 0.02 at the tip: every ring dips below the paper around its lowest node.
struct SurfaceFixture {
    TTuftPoseParams pose;
    std::unique_ptr<TFixedPoseTuft> tuft;
    TTuftMesh mainMesh{"TuftMesh"}, linkMesh{"TuftLinkMesh"};
    std::unique_ptr<TTuftSurface> surface;
    TMotionVector3f motion;

    explicit SurfaceFixture(float axisHeight = 0.04f) {
        pose.Root.y = axisHeight;
        tuft = std::make_unique<TFixedPoseTuft>(pose);
        surface = std::make_unique<TTuftSurface>(tuft.get(), 6, mainMesh, linkMesh, nullptr);
        surface->OnGetColorAt = [](float t) { return TVector4f(t, 0, 1 - t, 1); };
        // Moving along -x: the tuft trails behind its root.
        motion.SetSmoothingFactor(0, 1);
        motion.Update(TVector3f(-0.01f, 0, 0));
    }
    void Update(float ground = 0) { surface->UpdateMesh(0, motion, 0.5f, ground); }
    const TTuftMeshComponent& Built() { return surface->LastMesh; } // the skin just written
};

} // namespace

TEST(TuftSurface, StructureCounts) {
    SurfaceFixture f;
    EXPECT_EQ(f.surface->TotalDivisions, 21);
    EXPECT_EQ(int(f.surface->VertexRows.Rows.size()), 22);
    EXPECT_EQ(int(f.surface->VertexRows.Rows[0].VertexRowNodes.size()), 13);
    f.Update();
    EXPECT_EQ(f.Built().Count(), 546);
    EXPECT_TRUE(f.Built().Visible());
    EXPECT_FALSE(f.surface->CurrentMesh.Visible());
    // Ring 0 sits on the root with its cap facing away from the tip.
    const auto& ring0 = f.surface->VertexRows.Rows[0];
    EXPECT_NEAR(ring0.Center.x, 0, 1e-6);
    for (const auto& n : ring0.VertexRowNodes)
        EXPECT_EQ(n.normal, TVector3f(-1, 0, 0));

    const std::pair<int, int> counts[] = {{2, 14 * 26}, {1, 7 * 26}};
    for (auto [div, verts] : counts) {
        f.surface->SetDivision(div);
        f.Update();
        EXPECT_EQ(f.Built().Count(), verts) << div;
    }
    f.surface->SetSlices(4);
    f.Update();
    EXPECT_EQ(f.Built().Count(), 7 * 10);
    EXPECT_THROW(f.surface->SetSlices(0), EAssertionFailed);
    EXPECT_THROW(f.surface->SetDivision(0), EAssertionFailed);
}

TEST(TuftSurface, RingsFollowTheTaper) {
    SurfaceFixture f;
    f.Update();
    // Straight spine and linear radii: ring r lies at x = r / 3 * 0.1 with radius 0.1 - 0.08 r / 21.
    for (int r : {3, 9, 15}) {
        const auto& row = f.surface->VertexRows.Rows[size_t(r)];
        const float x = float(r) / 3 * 0.1f;
        const float rad = 0.1f - 0.08f * float(r) / 21;
        EXPECT_NEAR(row.Center.x, x, 1e-5) << r;
        EXPECT_NEAR(row.VertexRowNodes[0].pos.y, 0.04f + rad, 1e-5) << r; // top
        EXPECT_NEAR(row.VertexRowNodes[3].pos.z, rad, 1e-5) << r;         // left side
        EXPECT_NEAR(row.VertexRowNodes[6].pos.y, 0.04f - rad, 1e-5) << r; // bottom
        EXPECT_LT(row.VertexRowNodes[6].normal.y, -0.99f) << r;           // tilted by the taper
    }
    // The lowest point is on the widest ring that enters the bands: ring 1, band 0.
    EXPECT_NEAR(f.surface->LowestHeight(), 0.04f - (0.1f - 0.08f / 21), 1e-5);
    EXPECT_EQ(f.surface->LowestHeightRowIndex(), 0);
    // Only the tip ring (radius 0.02, above the paper) is in the touch record; band 0 touches.
    EXPECT_FALSE(f.surface->TouchRecord.Touching);
    EXPECT_TRUE(f.surface->Bands[0].any().Touching);
    // With 12 slices nodes 1-2 feed "left", 5-6 "right".
    EXPECT_EQ(TSurfaceBand::TargetNode(1, 12), tnLeft);
    EXPECT_EQ(TSurfaceBand::TargetNode(6, 12), tnRight);
    EXPECT_EQ(TSurfaceBand::TargetNode(3, 12), tnSpine);
    EXPECT_EQ(TSurfaceBand::TargetNode(2, 7), tnSpine);
    // Normal lengths run from 0 to 1 over rings 0 .. 20.
    const auto& nl = f.surface->NormalLengthBySpineIndex();
    ASSERT_EQ(nl.size(), 21u);
    EXPECT_EQ(nl[0], 0);
    EXPECT_NEAR(nl[10], 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(nl[20], 1);
}

TEST(TuftSurface, FootprintHullAndLinks) {
    SurfaceFixture f;
    f.surface->SetMeshInUse(uhBackAndFront);
    f.Update();
    f.Update(); // last and current skin now equal: a brush at rest
    const TFootprint& fp = f.surface->LinkMesh->FCurrFootprint;
    ASSERT_GT(fp.Count(), 0);
    const TCHPointList& hull = fp.FFullHull.Nodes;
    ASSERT_GE(hull.Count(), 4);
    // The apexes across the motion are the 120 / 240 degree nodes of ring 1: z = +-0.866 r(1).
    const float r1 = 0.1f - 0.08f / 21;
    float zmin = 1, zmax = -1, xmin = 1, xmax = -1;
    for (int i = 0; i < hull.Count(); ++i) {
        zmin = std::min(zmin, hull[i].Vertex.z), zmax = std::max(zmax, hull[i].Vertex.z);
        xmin = std::min(xmin, hull[i].Vertex.x), xmax = std::max(xmax, hull[i].Vertex.x);
        EXPECT_LE(hull[i].Vertex.y, 0.0f);
    }
    EXPECT_NEAR(zmax, 0.8660254f * r1, 1e-5);
    EXPECT_NEAR(zmin, -0.8660254f * r1, 1e-5);
    EXPECT_NEAR(xmin, 0.1f / 3, 1e-5);
    // The lowest node is below ground while r > 0.04: up to x = 0.525, where the crossing lies.
    EXPECT_NEAR(xmax, 0.525f, 1e-4);

    // Both halves run from the smallest to the largest z with depth 0 at the ends. (The taper puts
    // nodes on the line through the anchor and the first hull point; those stay in the hull.)
    for (const TFootprintHalfHull* h : {&fp.FHalfHullFront, &fp.FHalfHullBack}) {
        ASSERT_GE(h->Count(), 2);
        EXPECT_NEAR(h->Nodes[0].Vertex.z, zmin, 1e-5);
        EXPECT_NEAR(h->Nodes[h->Count() - 1].Vertex.z, zmax, 1e-5);
        EXPECT_NEAR(h->Nodes[0].Depth(), 0, 1e-5);
        EXPECT_NEAR(h->Nodes[h->Count() - 1].Depth(), 0, 1e-5);
    }
    for (int i = 0; i < hull.Count(); ++i) {
        EXPECT_GE(hull[i].Attrib.x, 0.0f);
        EXPECT_LE(hull[i].Attrib.x, 1.0f);
    }
    // The leading contour (motion along -x) is the one nearer the root.
    float frontX = 0, backX = 0;
    for (int i = 0; i < fp.FHalfHullFront.Count(); ++i)
        frontX += fp.FHalfHullFront.Nodes[i].Vertex.x;
    for (int i = 0; i < fp.FHalfHullBack.Count(); ++i)
        backX += fp.FHalfHullBack.Nodes[i].Vertex.x;
    EXPECT_LT(frontX / fp.FHalfHullFront.Count(), backX / fp.FHalfHullBack.Count());

    // At rest the front strips join each contour to itself: markers 0 (last) and 1 (current) alternate.
    const TLinkMesh& lm = *f.surface->LinkMesh;
    const int n = fp.FHalfHullFront.Count();
    const int upper = n / 2 + 1, lower = n - n / 2;
    EXPECT_EQ(lm.FMeshFront[0].Count(), 2 * upper);
    EXPECT_EQ(lm.FMeshFront[1].Count(), 2 * lower);
    for (int i = 0; i < lm.FMeshFront[0].Count(); ++i)
        EXPECT_EQ(lm.FMeshFront[0].Vertex(i).TexCoord.z, float(i % 2));
    EXPECT_TRUE(lm.FMeshFront[0].Visible());
    EXPECT_FALSE(lm.FMeshSelf.Visible());
    EXPECT_FALSE(f.surface->BoundingRect().IsEmpty());
}

TEST(TuftSurface, NoFootprintGivesNoGeometry) {
    SurfaceFixture f(0.5f); // wholly above the paper
    f.Update();
    f.Update();
    const TLinkMesh& lm = *f.surface->LinkMesh;
    EXPECT_EQ(lm.FCurrFootprint.Count(), 0);
    EXPECT_EQ(lm.FCurrFootprint.FHalfHullFront.Count(), 0);
    for (const auto* m :
         {&lm.FMeshFront[0], &lm.FMeshFront[1], &lm.FMeshBack[0], &lm.FMeshBack[1], &lm.FMeshSelf})
        EXPECT_EQ(m->Count(), 0);
    EXPECT_TRUE(lm.BoundingRect().IsEmpty());
    EXPECT_TRUE(f.surface->TuftFootprintBoundingRect().IsEmpty());
    EXPECT_FALSE(f.surface->TouchRecord.Touching);
    // The lowest point is still found.
    EXPECT_NEAR(f.surface->LowestHeight(), 0.5f - (0.1f - 0.08f / 21), 1e-5);
}

TEST(TuftSurface, UpdatesWithoutColourSourceDoNothing) {
    SurfaceFixture f;
    f.surface->OnGetColorAt = nullptr;
    f.Update();
    EXPECT_EQ(f.surface->CurrentMesh.Count(), 0);
    EXPECT_EQ(f.surface->LastMesh.Count(), 0);
}

// Lengths along the tuft that change reach the skin's texture coordinates: a skin updated in place
// afterwards matches one built afresh on the same bones.
TEST(TuftSurface, ChangedBoneLengthsReachTheTextureCoordinatesOfASkinUpdatedInPlace) {
    SurfaceFixture f, fresh;
    f.Update();
    f.Update();
    ASSERT_EQ(f.surface->MeshUpdate(), muAttrib);
    std::vector<TVector3f> before;
    for (int i = 0; i < f.Built().Count(); ++i)
        before.push_back(f.Built().Vertex(i).TexCoord);
    for (SurfaceFixture* s : {&f, &fresh}) {
        s->tuft->Spine().Nodes[1].FBoneLength *= 3;
        s->surface->NotifyTexCoordChange();
    }
    f.Update();
    fresh.Update();
    ASSERT_EQ(f.Built().Count(), fresh.Built().Count());
    int moved = 0;
    for (int i = 0; i < f.Built().Count(); ++i) {
        ASSERT_EQ(f.Built().Vertex(i).TexCoord, fresh.Built().Vertex(i).TexCoord) << i;
        moved += f.Built().Vertex(i).TexCoord != before[size_t(i)];
    }
    EXPECT_GT(moved, 10);
}

TEST(TuftSurface, InPlaceUpdateRewritesColoursOnlyWhenAsked) {
    SurfaceFixture f;
    f.Update();
    f.Update();
    EXPECT_EQ(f.surface->MeshUpdate(), muAttrib);
    f.surface->OnGetColorAt = [](float) { return TVector4f(0, 1, 0, 1); };
    f.Update();
    EXPECT_NE(f.Built().Vertex(10).Color, TVector4f(0, 1, 0, 1));
    f.surface->NotifyColorChange();
    f.Update();
    EXPECT_EQ(f.Built().Vertex(10).Color, TVector4f(0, 1, 0, 1));
    EXPECT_EQ(f.surface->CurrentMesh.Vertex(10).Color, TVector4f(0, 1, 0, 1));
    EXPECT_EQ(f.Built().Vertex(10).Attrib, TVector4f(0.1f, 0, 0, 0));
}

TEST(TuftSurface, TouchProportionsAndDirectEllipse) {
    SurfaceFixture f;
    f.Update();
    f.surface->UpdateTouchProportions(f.tuft->Spine());
    // Every band touches: each segment node gathers full weight from the bands above it.
    EXPECT_NEAR(f.tuft->Spine().Nodes[3].TouchProps.Any, 1.0f, 1e-5);

    // Brush-pen ellipse: 12 ring nodes, a closing copy and the centre give a 29-vertex fan.
    TEllipseNodes* e = f.surface->EllipseNodes();
    for (int i = 0; i <= 12; ++i) {
        const float a = 2 * 3.14159265f * float(i % 12) / 12;
        e->Positions.emplace_back(0.05f * std::cos(a), 0, 0.05f * std::sin(a));
        e->Colors.emplace_back(1, 0, 0, 1);
        e->Normals.emplace_back(0, -1, 0);
        e->TexCoords.emplace_back(0, 0, 0);
    }
    e->Positions.emplace_back(0, 0, 0);
    e->Colors.emplace_back(1, 0, 0, 1);
    e->Normals.emplace_back(0, -1, 0);
    e->TexCoords.emplace_back(0, 0, 0);
    f.surface->DirectEllipseMode = true;
    f.surface->FlagOnStrokeDown = true;
    f.Update();
    ASSERT_EQ(f.Built().Count(), 29);
    for (int i = 0; i < 29; ++i) {
        EXPECT_FLOAT_EQ(f.Built().Vertex(i).Vertex.y, -0.01f);
        EXPECT_EQ(f.Built().Vertex(i).Normal, TVector3f(0, 1, 0));
    }
    EXPECT_FALSE(f.surface->FlagOnStrokeDown);
    EXPECT_GT(f.surface->LinkMesh->FCurrFootprint.FFullHull.Count(), 2);
    // Back to the skin: the fan is replaced by a full rebuild.
    f.surface->DirectEllipseMode = false;
    f.Update();
    EXPECT_EQ(f.Built().Count(), 546);
}

TEST(TuftSurface, StripePosition) {
    SurfaceFixture f;
    f.Update();
    const TVector3f cursor(1, 0, 1);
    f.surface->UpdateStripePosDeformable(cursor, 0.2f, false, 1, false);
    const TVector3f low = f.surface->TouchRecord.LowestVertex;
    EXPECT_NEAR(f.surface->FCurrPos.x, cursor.x + (low.x - cursor.x) * 0.5f, 1e-6);
    f.surface->UpdateStripePosDeformable(cursor, 0.2f, true, 1, false);
    EXPECT_NEAR(f.surface->FCurrPos.x, low.x, 1e-6);
}

TEST(TuftSurface, DegenerateShapesBuildFiniteSkins) {
    // A simple tuft at pressure 0.5 swells its radii by 1 + length along the tuft (0 .. 1).
    struct Case {
        const char* name;
        int division, slices;
        bool flat;        // base radius 0 with the sides kept: cross-section depth 0
        float boneLength; // 0: every node on the root
        float tipTop;     // height of the tip ring's top node; 0 to skip
    };
    const Case cases[] = {
        // The tip node reads one past the length table and takes its last entry: full swell, 0.02 x 2.
        {"one division", 1, 12, false, 0.1f, 0.04f + 0.04f},
        {"flat cross-section", 3, 12, true, 0.1f, 0.04f},
        {"three slices", 3, 3, false, 0.1f, 0},
        {"two slices", 2, 2, false, 0.1f, 0},
        {"one slice", 3, 1, false, 0.1f, 0},
        // Lengths stay 0: no swell.
        {"zero-length bones", 3, 12, false, 0.0f, 0.04f + 0.02f},
        {"all at once", 1, 3, true, 0.0f, 0.04f},
    };
    auto finite = [](const TVector3f& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    auto length = [](const TVector3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceFixture f;
        f.pose.BoneLength = c.boneLength;
        f.tuft->ApplyPose(f.pose);
        if (c.flat)
            for (auto& node : f.tuft->Spine().Nodes)
                node.FInitRadius = 0;
        f.surface->SimpleTuft = true;
        f.surface->SetSlices(c.slices);
        f.surface->SetDivision(c.division); // also rereads the bone lengths
        f.Update();
        f.Update();
        const int rings = c.division * 7;
        EXPECT_EQ(f.Built().Count(), rings * (2 * c.slices + 2));
        for (float l : f.surface->NormalLengthBySpineIndex())
            EXPECT_TRUE(std::isfinite(l));
        for (int i = 0; i < f.Built().Count(); ++i) {
            const TTuftMeshVertexData& v = f.Built().Vertex(i);
            if (!finite(v.Vertex) || !finite(v.Normal) || !finite(v.TexCoord)) {
                ADD_FAILURE() << "vertex " << i << " not finite";
                break;
            }
            if (v.Normal != TVector3f(0.0f)) {
                EXPECT_NEAR(length(v.Normal), 1, 1e-4) << "vertex " << i;
            }
        }
        // A ring node off the centre line has a normal (across the tuft for a flat section); only
        // nodes on the centre line may have none.
        for (int r = 1; r <= rings; ++r) {
            const TVertexRow& row = f.surface->VertexRows.Rows[size_t(r)];
            for (const TNodeData& n : row.VertexRowNodes) {
                if (length(n.pos - row.Center) > 1e-6f) {
                    EXPECT_NEAR(length(n.normal), 1, 1e-4) << "ring " << r;
                }
            }
        }
        if (c.tipTop != 0) {
            EXPECT_NEAR(f.surface->VertexRows.Rows[size_t(rings)].VertexRowNodes[0].pos.y, c.tipTop, 1e-5);
        }
    }
}
