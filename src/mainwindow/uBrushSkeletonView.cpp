/*
 * Draws debug lines and points for the brush's tufts from their skeletons. The constructor hangs a
 * small tree of groups under the given parent, and each drawing node calls back into a render
 * method here. Every render method picks the brush through BrushNow, turns the depth test off for
 * its own scope, gathers pairs of end points in the shared FLines list and hands it to Draw.
 * Because FLines is shared, a method must clear it before each batch and draw that batch before
 * starting the next.
 */
#include "uBrushSkeletonView.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "uBrushHead.h"
#include "uBrushSkeleton.h"
#include "uBrushSurface.h"
#include "uTuft.h"

namespace lw {

namespace {

// The tufts drawn: the enabled ones with a skeleton.
template <class F> void ForEachTuft(const TBrushHead& head, F&& f) {
    if (!head.Tufts) return;
    for (int i = 0; i < head.Tufts->Count(); ++i) {
        TTuft& t = (*head.Tufts)[i];
        if (!t.Enabled() || !t.Skeleton || !t.Skeleton->Spine) continue;
        // The index passed on is the tuft's place in the full list, not a count of the tufts
        // visited. SpineLinesRender relies on this to recognise tuft 0 even when other tufts are
        // skipped.
        f(i, t);
    }
}

void AddRect(std::vector<glm::vec3>& nodes, const TSceneSpaceRect& r, float y) {
    if (r.Left > r.Right) return; // never updated
    const glm::vec3 c[4] = {{r.Left, y, r.Top}, {r.Right, y, r.Top}, {r.Right, y, r.Bottom}, {r.Left, y, r.Bottom}};
    // Each corner is paired with the next, and the modulo closes the loop: 0-1, 1-2, 2-3, 3-0, so
    // eight nodes per rectangle. Separate pairs let many rectangles share one list without lines
    // joining them.
    for (int k = 0; k < 4; ++k) {
        nodes.push_back(c[k]);
        nodes.push_back(c[(k + 1) % 4]);
    }
}

// The depth test off for the debug drawings (they show through the tuft meshes), restored after.
struct TNoDepth {
    // The member initialiser runs before the constructor body, so this holds the state from before
    // the test is turned off.
    GLboolean Was = glIsEnabled(GL_DEPTH_TEST);
    TNoDepth() { glDisable(GL_DEPTH_TEST); }
    ~TNoDepth() {
        if (Was) glEnable(GL_DEPTH_TEST);
    }
};

} // namespace

// The nodes are created through the parent and kept here as plain pointers. The callbacks capture
// this object, so it must stay at its address for as long as the scene can still draw them.
TBrushSkeletonView::TBrushSkeletonView(TGLBaseSceneObject& parent) {
    DCSkeleton = &parent.AddChild<TGLDummyCube>("DCSkeleton");
    DCSkeleton->Visible = false;
    DCSkeletonMain = &DCSkeleton->AddChild<TGLDummyCube>("DCSkeletonMain");
    DCSkeletonMain->Visible = false;
    GLSpineLines = &DCSkeletonMain->AddChild<TGLDirectOpenGL>("GLSpineLines");
    GLSpineLines->OnRender = [this](const TGLRenderInfo& ri) { SpineLinesRender(ri); };
    GLTuftAxes = &DCSkeletonMain->AddChild<TGLDirectOpenGL>("GLTuftAxes");
    GLTuftAxes->OnRender = [this](const TGLRenderInfo& ri) { TuftAxesRender(ri); };
    DCSkeletonDetails = &DCSkeleton->AddChild<TGLDummyCube>("DCSkeletonDetails");
    DCSkeletonDetails->Visible = false;
    GLRenderLateral = &DCSkeletonDetails->AddChild<TGLDirectOpenGL>("GLRenderLateral");
    GLRenderLateral->OnRender = [this](const TGLRenderInfo& ri) { LateralRender(ri); };
    GLLinkMeshRims = &DCSkeletonDetails->AddChild<TGLDirectOpenGL>("GLLinkMeshRims");
    GLLinkMeshRims->OnRender = [this](const TGLRenderInfo& ri) { LinkMeshRimsRender(ri); };
    GLGhostBrush = &parent.AddChild<TGLDummyCube>("GLGhostBrush");
    GLGhostBrush->Visible = false;
}

// An explicitly set Head wins over the program's own brush head; the result can still be null, so
// each render method checks it.
TBrushHead* TBrushSkeletonView::BrushNow() const {
    return Head ? Head : BrushHead;
}

void TBrushSkeletonView::SetMainVisible(bool v) {
    DCSkeletonMain->Visible = v;
    DCSkeleton->Visible = DCSkeletonMain->Visible || DCSkeletonDetails->Visible;
}

void TBrushSkeletonView::SetDetailsVisible(bool v) {
    DCSkeletonDetails->Visible = v;
    DCSkeleton->Visible = DCSkeletonMain->Visible || DCSkeletonDetails->Visible;
}

void TBrushSkeletonView::FillSpineNodes(TGLPoints& points, const TBrushHead& head, float sceneScale) {
    points.Clear();
    // A scale of 0.3 gives points of size 1, and a scale of 25 gives size 10.
    points.PointSize = std::clamp(sceneScale, 1.0f, 10.0f);
    ForEachTuft(head, [&](int, TTuft& t) {
        const TSpine& s = *t.Skeleton->Spine;
        // Both the spine's count and the vector's real size bound the loop, so a count ahead of
        // the stored nodes cannot index past the end.
        for (int n = 0; n < s.NodeCount() && n < static_cast<int>(s.Nodes.size()); ++n) {
            const TSpineNode& node = s.Nodes[static_cast<size_t>(n)];
            points.Add(node.Pos, node.TouchProps.Spine > 0 ? TouchColor : FreeColor);
        }
    });
}

void TBrushSkeletonView::Draw(const TGLRenderInfo& ri, const glm::vec4& colour, float width, uint16_t pattern) {
    if (FLines.Nodes.empty()) return;
    FLines.LineColor = colour;
    FLines.LineWidth = width;
    FLines.StipplePattern = pattern;
    FLines.StippleFactor = 1;
    FLines.Render(ri);
}

void TBrushSkeletonView::SpineLinesRender(const TGLRenderInfo& ri) {
    TBrushHead* head = BrushNow();
    if (!head) return;
    const TNoDepth noDepth;
    // The points are collected first but rendered at the end of the method: with the depth test
    // off, whatever is drawn later lies on top, so the nodes stay visible over the lines.
    FillSpineNodes(GLSpineNodes, *head, SceneScale ? SceneScale() : 1.0f);
    // The spines as strips through their nodes, the main tuft's in a colour of its own.
    for (int pass = 0; pass < 2; ++pass) {
        FLines.Nodes.clear();
        ForEachTuft(*head, [&](int i, TTuft& t) {
            // Pass 0 takes tuft 0 alone and pass 1 takes all the others, since one Draw call has a
            // single colour.
            if ((i == 0) != (pass == 0)) return;
            const TSpine& s = *t.Skeleton->Spine;
            const int n = std::min(s.NodeCount(), static_cast<int>(s.Nodes.size()));
            // Five nodes give four segments, so eight entries; a spine with one node or none adds
            // nothing.
            for (int k = 0; k + 1 < n; ++k) {
                FLines.Nodes.push_back(s.Nodes[static_cast<size_t>(k)].Pos);
                FLines.Nodes.push_back(s.Nodes[static_cast<size_t>(k + 1)].Pos);
            }
        });
        Draw(ri, pass == 0 ? glm::vec4(1.0f, 0.85f, 0.1f, 1.0f) : glm::vec4(0.95f, 0.95f, 0.95f, 1.0f), 4.0f);
    }
    // The segment at the active root node, along its frame's axis.
    FLines.Nodes.clear();
    ForEachTuft(*head, [&](int, TTuft& t) {
        const TSpine& s = *t.Skeleton->Spine;
        const int k = s.ActRootIndex();
        if (k < 0 || k >= static_cast<int>(s.Nodes.size())) return;
        const TSpineNode& node = s.Nodes[static_cast<size_t>(k)];
        // The mark is centred on the node and reaches 0.05 to each side.
        FLines.Nodes.push_back(node.Pos - node.Frame.e0 * 0.05f);
        FLines.Nodes.push_back(node.Pos + node.Frame.e0 * 0.05f);
    });
    Draw(ri, {0.1f, 1.0f, 0.3f, 1.0f}, 4.0f);
    GLSpineNodes.Render(ri);
}

void TBrushSkeletonView::TuftAxesRender(const TGLRenderInfo& ri) {
    TBrushHead* head = BrushNow();
    if (!head) return;
    const TNoDepth noDepth;
    const glm::vec4 colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0.4f, 1, 1}};
    // One batch per axis, because the colour applies to the whole list.
    for (int axis = 0; axis < 3; ++axis) {
        FLines.Nodes.clear();
        ForEachTuft(*head, [&](int, TTuft& t) {
            const TSpine& s = *t.Skeleton->Spine;
            const int n = std::min(s.NodeCount(), static_cast<int>(s.Nodes.size()));
            for (int k = 0; k < n; ++k) {
                const TSpineNode& node = s.Nodes[static_cast<size_t>(k)];
                const glm::vec3 e = axis == 0 ? node.Frame.e0 : axis == 1 ? node.Frame.e1 : node.Frame.e2;
                FLines.Nodes.push_back(node.Pos);
                FLines.Nodes.push_back(node.Pos + e * 0.05f);
            }
        });
        Draw(ri, colours[axis], 4.0f, 0xCCCC);
    }
    // The brush's bounding rectangles on the paper: footprint, deposit and stroke.
    FLines.Nodes.clear();
    AddRect(FLines.Nodes, head->BoundingRect.FFootprintRect, 0.001f);
    AddRect(FLines.Nodes, head->BoundingRect.FDepositRect, 0.001f);
    AddRect(FLines.Nodes, head->BoundingRect.FStrokeRect, 0.001f);
    Draw(ri, {1.0f, 0.5f, 0.0f, 0.9f}, 4.0f, 0xCCCC);
}

void TBrushSkeletonView::LateralRender(const TGLRenderInfo& ri) {
    TBrushHead* head = BrushNow();
    if (!head) return;
    const TNoDepth noDepth;
    FLines.Nodes.clear();
    ForEachTuft(*head, [&](int, TTuft& t) {
        const TSpine& s = *t.Skeleton->Spine;
        const int n = std::min(s.NodeCount(), static_cast<int>(s.Nodes.size()));
        for (int k = 0; k < n; ++k) {
            const TLateralNodes& l = s.Nodes[static_cast<size_t>(k)].LateralNodes;
            // One line per spine node, running from its left lateral position to its right one.
            FLines.Nodes.push_back(l.Left.LatPos);
            FLines.Nodes.push_back(l.Right.LatPos);
        }
    });
    Draw(ri, {0.9f, 0.3f, 0.9f, 0.9f}, 2.0f);
}

void TBrushSkeletonView::LinkMeshRimsRender(const TGLRenderInfo& ri) {
    TBrushHead* head = BrushNow();
    if (!head) return;
    const TNoDepth noDepth;
    FLines.Nodes.clear();
    ForEachTuft(*head, [&](int, TTuft& t) {
        // Drawn at 0.002, just above the 0.001 that TuftAxesRender uses for the brush's own
        // rectangles.
        if (t.Surface) AddRect(FLines.Nodes, t.Surface->LinkBoundingRect(), 0.002f);
    });
    Draw(ri, {0.2f, 0.9f, 0.9f, 0.9f}, 2.0f);
}

} // namespace lw
