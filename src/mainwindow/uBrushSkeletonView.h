#pragma once
// The developer's drawings of the brush's inner workings over the paper: the spine of every visible
// tuft (its node points, coloured by whether the node touches the paper, a line through the nodes
// and a mark at the active root node) and the node frames' axes with the brush's bounding rectangles
// (DCSkeletonMain); the lateral lines of each tuft and the rims of its link mesh (DCSkeletonDetails).
// DCSkeleton holds both and shows while either does. GLGhostBrush is the ghost brush's group: it is
// shown or hidden by its switch and holds no drawing. Main thread only; the draws need the
// program's context current.
#include <functional>

#include <glm/vec4.hpp>

#include "uGLLines.h"
#include "uGLPoints.h"
#include "uGLScene.h"

namespace lw {

class TBrushHead;

class TBrushSkeletonView {
public:
    // Builds the groups under parent (hidden).
    explicit TBrushSkeletonView(TGLBaseSceneObject& parent);

    TGLDummyCube* DCSkeleton = nullptr;
    TGLDummyCube* DCSkeletonMain = nullptr;
    TGLDummyCube* DCSkeletonDetails = nullptr;
    TGLDummyCube* GLGhostBrush = nullptr;
    TGLDirectOpenGL *GLSpineLines = nullptr, *GLTuftAxes = nullptr;
    TGLDirectOpenGL *GLRenderLateral = nullptr, *GLLinkMeshRims = nullptr;
    // The spine nodes' points (filled by the spine lines' render).
    TGLPoints GLSpineNodes{"GLSpineNodes"};

    // The brush drawn (the program's one brush head when null) and the view's scene scale.
    TBrushHead* Head = nullptr;
    std::function<float()> SceneScale; // 1

    void SetMainVisible(bool v);
    void SetDetailsVisible(bool v);
    bool Shown() const { return DCSkeleton->Visible; }

    // The spine nodes of every tuft with a skeleton: one point per node, PointSize the scene scale
    // (at most 10), touching nodes in TouchColor, the others in FreeColor.
    static void FillSpineNodes(TGLPoints& points, const TBrushHead& head, float sceneScale);
    static constexpr glm::vec4 TouchColor{1.0f, 0.2f, 0.2f, 1.0f};
    static constexpr glm::vec4 FreeColor{0.2f, 0.6f, 1.0f, 1.0f};

    void SpineLinesRender(const TGLRenderInfo& ri);
    void TuftAxesRender(const TGLRenderInfo& ri);
    void LateralRender(const TGLRenderInfo& ri);
    void LinkMeshRimsRender(const TGLRenderInfo& ri);

private:
    TBrushHead* BrushNow() const;
    void Draw(const TGLRenderInfo& ri, const glm::vec4& colour, float width, uint16_t pattern = 0xFFFF);
    TGLLines FLines{"GLSkeletonLines"};
};

} // namespace lw
