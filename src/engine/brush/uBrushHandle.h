#pragma once
// The model of the brush drawn above the canvas: a handle and a metal ferrule, solids of revolution
// whose profile is a list of nodes (x = radius, y = height). TBrushHandle keeps whether the handle is
// shown and fits the ferrule to the brush's radius; TLatheMesh turns a profile into a CPU triangle
// mesh the main window's renderer uploads.
#include <vector>

#include "uTypes.h"

namespace lw {

// A solid of revolution about the y axis.
struct TLatheProfile {
    std::vector<TVector2f> Nodes; // (radius, height), from the inner end outwards
    int Slices = 24;
    // Incremented by each EndUpdate; the renderer rebuilds its mesh when it changes.
    int Revision = 0;
    int UpdateLevel = 0;
    void BeginUpdate() { ++UpdateLevel; }
    void EndUpdate() {
        if (UpdateLevel > 0 && --UpdateLevel == 0) ++Revision;
    }
};

struct TLatheVertex {
    TVector3f Position{};
    TVector3f Normal{};
    TVector2f TexCoord{};
};

// Triangles (three vertices each) of the profile swept through 360 degrees: Slices quads between
// every pair of neighbouring profile nodes. Normals point away from the axis on the side walls.
std::vector<TLatheVertex> BuildLatheMesh(const TLatheProfile& Profile);

struct TBrushHandle {
    bool Visible = true;

    void SetVisible(bool value) { Visible = value; }
    // Nodes 1..3 of the ferrule := r0 + (template node - r0) x s, with r0 the template's node 0 and
    // s = 1 when keepTemplate, else (r - r0) / (0.1 - r0) capped at 1.2 (r = radius, + 0.01 below
    // 0.1). Node 0 and nodes past 3 are left alone.
    static void ScaleFerrule(float radius, TLatheProfile& ferrule, const TLatheProfile& templ,
                             bool keepTemplate);
};

extern TBrushHandle BrushHandle;

} // namespace lw
