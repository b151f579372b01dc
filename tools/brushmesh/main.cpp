// lw_brushmesh [output folder] [axis height]: builds the skin of a straight, tapered tuft lying along
// +x over the paper (moving along -x), runs two mesh updates (a brush at rest) and writes
//   tuft_surface.obj  the skin as triangles (from its triangle strip), with normals
//   tuft_links.obj    the link strips and the tip stripe
//   tuft_footprint.svg  the x-z plane from above: skin vertices below the paper, the full hull, the
//                       front (blue) and back (red) half hulls and the link strips
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "uBrushSurface.h"
#include "uTuftPose.h"

#include "../ToolArgs.h"

using namespace lw;

namespace {

// Writes one triangle strip as a named OBJ object. OBJ numbers vertices through the whole file, so
// base carries the count of vertices already written: start it at 0 for a new file and pass the
// same variable for each strip of that file.
void WriteStripObj(std::ostream& o, const std::string& name, const std::vector<TTuftMeshVertexData>& d,
                   size_t& base) {
    o << "o " << name << "\n";
    for (const auto& v : d)
        o << "v " << v.Vertex.x << ' ' << v.Vertex.y << ' ' << v.Vertex.z << "\n";
    for (const auto& v : d)
        o << "vn " << v.Normal.x << ' ' << v.Normal.y << ' ' << v.Normal.z << "\n";
    // A strip of n vertices gives n - 2 triangles; one with fewer than three vertices writes no
    // face. With base 0, i = 2 gives the corners 0, 1, 2 and i = 3 gives 2, 1, 3 after the swap.
    for (size_t i = 2; i < d.size(); ++i) {
        size_t a = base + i - 2, b = base + i - 1, c = base + i;
        if (i % 2) std::swap(a, b); // keep the strip's winding
        // The corners a, b and c count through the file while d starts at 0, so base is taken off
        // again for the lookup.
        const auto& A = d[a - base].Vertex;
        const auto& B = d[b - base].Vertex;
        const auto& C = d[c - base].Vertex;
        if (A == B || B == C || A == C) continue; // the strip's joins are degenerate
        // OBJ indices start at 1. Position and normal share one number because one vn line was
        // written per v line, in the same order.
        o << "f " << a + 1 << "//" << a + 1 << ' ' << b + 1 << "//" << b + 1 << ' ' << c + 1 << "//" << c + 1
          << "\n";
    }
    base += d.size();
}

// An SVG page in scene units times scale. The constructor writes the header and the destructor the
// closing tag, so the file is complete only once the object has gone out of scope.
struct Svg {
    std::ofstream o;
    float scale = 1000;
    Svg(const std::filesystem::path& p, const TSceneSpaceRect& r) : o(p) {
        // The page keeps a margin of 0.05 units on each side, hence 0.1 in width and height. SVG's
        // y grows downwards and z is negated, so the upper edge is -Top: a Top of 0.2 puts it at
        // -250.
        const float w = (r.Width() + 0.1f) * scale, h = (r.Height() + 0.1f) * scale;
        o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
          << "\" viewBox=\"" << (r.Left - 0.05f) * scale << ' ' << (-r.Top - 0.05f) * scale << ' ' << w << ' '
          << h << "\">\n";
        o << "<rect x=\"" << (r.Left - 0.05f) * scale << "\" y=\"" << (-r.Top - 0.05f) * scale
          << "\" width=\"" << w << "\" height=\"" << h << "\" fill=\"white\"/>\n";
    }
    // z up on the page.
    std::string P(const TTuftMeshVertexData& v) const {
        return std::to_string(v.Vertex.x * scale) + "," + std::to_string(-v.Vertex.z * scale);
    }
    // The width is in page units, thousandths of a scene unit at the default scale. An empty list
    // draws nothing.
    void Poly(const TCHPointList& l, const char* color, bool closed, float width) {
        if (l.Empty()) return;
        o << "<" << (closed ? "polygon" : "polyline") << " fill=\"none\" stroke=\"" << color
          << "\" stroke-width=\"" << width << "\" points=\"";
        for (int i = 0; i < l.Count(); ++i)
            o << P(l[i]) << ' ';
        o << "\"/>\n";
    }
    // Draws each triangle on its own at low opacity, so places where the strip overlaps itself
    // show darker. Winding does not matter for a fill, so the corners are not swapped as in the
    // OBJ.
    void Strip(const TTuftMeshComponent& m, const char* color) {
        const auto& d = m.Data();
        for (size_t i = 2; i < d.size(); ++i)
            o << "<polygon fill=\"" << color << "\" fill-opacity=\"0.15\" stroke=\"" << color
              << "\" stroke-width=\"0.5\" points=\"" << P(d[i - 2]) << ' ' << P(d[i - 1]) << ' ' << P(d[i])
              << "\"/>\n";
    }
    void Dot(const TTuftMeshVertexData& v, const char* color, float r) {
        o << "<circle cx=\"" << v.Vertex.x * scale << "\" cy=\"" << -v.Vertex.z * scale << "\" r=\"" << r
          << "\" fill=\"" << color << "\"/>\n";
    }
    ~Svg() { o << "</svg>\n"; }
};

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : ".";
    TTuftPoseParams pose;
    if (argc > 2) pose.Root.y = std::stof(argv[2]);
    if (!lw::tools::PrepareOutputFolder(out, "lw_brushmesh [output folder] [axis height]")) return 2;

    // The surface keeps working through the address of this tuft, so the tuft is declared first
    // and destroyed last.
    TFixedPoseTuft tuft(pose);
    TTuftMesh mainMesh("TuftMesh"), linkMesh("TuftLinkMesh");
    TTuftSurface surface(&tuft, pose.SegCount, mainMesh, linkMesh, nullptr);
    // Runs from blue at t = 0 to red at t = 1. The colours do not reach the output: the OBJ files
    // hold positions and normals only, and the SVG uses fixed colours.
    surface.OnGetColorAt = [](float t) { return TVector4f(t, 0.2f, 1 - t, 1); };
    surface.SetMeshInUse(uhBackAndFront);
    surface.SetUseStripe(usNormal);
    TMotionVector3f motion;
    motion.SetSmoothingFactor(0, 1);
    motion.Update(TVector3f(-0.01f, 0, 0));
    // The stripe position is set before each update and differs between the two, while the motion
    // stays as it is. The files below show the state after the second update.
    surface.UpdateStripePos(TVector3f(0.5f, 0, 0));
    surface.UpdateMesh(0, motion, 0.5f, 0);
    surface.UpdateStripePos(TVector3f(0.45f, 0, 0.02f));
    surface.UpdateMesh(0, motion, 0.5f, 0);

    {
        std::ofstream o(out / "tuft_surface.obj");
        o << "# tuft skin: " << surface.LastMesh.Count() << " strip vertices, " << surface.TotalDivisions + 1
          << " rings of " << surface.Slices() + 1 << "\n";
        size_t base = 0;
        WriteStripObj(o, "Skin", surface.LastMesh.Data(), base);
    }
    const TLinkMesh& lm = *surface.LinkMesh;
    {
        std::ofstream o(out / "tuft_links.obj");
        // One running base for all five strips; resetting it between them would point later faces
        // at the vertices of the first strip.
        size_t base = 0;
        WriteStripObj(o, "LinkMeshFront0", lm.FMeshFront[0].Data(), base);
        WriteStripObj(o, "LinkMeshFront1", lm.FMeshFront[1].Data(), base);
        WriteStripObj(o, "LinkMeshBack0", lm.FMeshBack[0].Data(), base);
        WriteStripObj(o, "LinkMeshBack1", lm.FMeshBack[1].Data(), base);
        WriteStripObj(o, "LinkStripeMesh", surface.LinkStripe->FMesh.Data(), base);
    }
    {
        TSceneSpaceRect r;
        r.PrepareForUpdate();
        // The skin alone sets the page size; strips and hulls do not widen it.
        for (const auto& v : surface.LastMesh.Data())
            r.UpdateBounds(v.Vertex.x, v.Vertex.z);
        Svg svg(out / "tuft_footprint.svg", r);
        for (const auto& v : surface.LastMesh.Data())
            if (v.Vertex.y < 0) svg.Dot(v, "#999999", 1.5f);
        // SVG paints in document order, so the strips go down before the hull lines and the node
        // dots that must stay visible above them.
        svg.Strip(lm.FMeshFront[0], "#3060ff");
        svg.Strip(lm.FMeshFront[1], "#3060ff");
        svg.Strip(lm.FMeshBack[0], "#ff4030");
        svg.Strip(lm.FMeshBack[1], "#ff4030");
        svg.Strip(surface.LinkStripe->FMesh, "#20a040");
        const TFootprint& fp = lm.FCurrFootprint;
        svg.Poly(fp.FFullHull.Nodes, "black", true, 1.5f);
        svg.Poly(fp.FHalfHullFront.Nodes, "#3060ff", false, 3);
        svg.Poly(fp.FHalfHullBack.Nodes, "#ff4030", false, 3);
        for (int i = 0; i < fp.FFullHull.Count(); ++i)
            svg.Dot(fp.FFullHull.Nodes[i], "black", 3);
    }
    std::printf("skin %d vertices, footprint %d points, hull %d nodes, front %d, back %d -> %s\n",
                surface.LastMesh.Count(), lm.FCurrFootprint.Count(), lm.FCurrFootprint.FFullHull.Count(),
                lm.FCurrFootprint.FHalfHullFront.Count(), lm.FCurrFootprint.FHalfHullBack.Count(),
                out.string().c_str());
    return 0;
}
