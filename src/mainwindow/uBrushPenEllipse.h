#pragma once
// The brush-pen device's footprint in the scene: the first contact's ellipse as a ring of scene
// nodes (the main tuft surface's current ellipse nodes, which the direct-ellipse fan draws), their
// point object under the hidden group DGLBrushPenEllipse, the ring's bounding rectangle that the
// frame loop hands to the brush head, and the group's line from the first node to the last.
#include <functional>
#include <memory>

#include "uBrushBase.h"
#include "uBrushFootprint.h"
#include "uTypes.h"

namespace lw {

class TBrushPenManager;
class TGLPoints;
class TGLDirectOpenGL;
class TGLDummyCube;
class TGLLines;

struct TBrushPenEllipseHost {
    // Screen pixels to the canvas's client pixels: the same point.
    std::function<TVector2f(float x, float y)> ScreenToClient;
    // Moves the main scene cursor to client pixel (x, y); its point on the paper.
    std::function<TVector3f(int x, int y)> CursorPoint;
    std::function<float(float)> ScreenLengthToSceneLength; // the same length
    std::function<TVector4f()> LoadingColor;               // the brush loading's colour at 0: white
    std::function<float()> CameraSceneScale;               // 1
    // The main tuft surface's current ellipse nodes: the own set.
    std::function<TEllipseNodes*()> TargetNodes;
};

class TBrushPenEllipse {
public:
    explicit TBrushPenEllipse(TBrushPenManager& manager);
    ~TBrushPenEllipse();
    TBrushPenEllipse(const TBrushPenEllipse&) = delete;
    TBrushPenEllipse& operator=(const TBrushPenEllipse&) = delete;

    TBrushPenEllipseHost Host;
    // The nodes the ring fills: the main tuft surface's current ones once the brush exists (it is
    // made with Nodes()), else the own set.
    TEllipseNodes& Nodes() {
        TEllipseNodes* t = Host.TargetNodes ? Host.TargetNodes() : nullptr;
        return t ? *t : FNodes;
    }
    TEllipseNodes& OwnNodes() { return FNodes; }
    TGLPoints& Points() { return *FPoints; }
    // Places the point object and the line under a hidden group DGLBrushPenEllipse of parent.
    void PlaceInScene(TGLDummyCube& parent);
    TGLDirectOpenGL* Group() const { return FGroup; }

    // Steps 1 to 6 of the scene-space ellipse (the manager's OnSceneEllipse).
    void Update(float Screen_x, float Screen_y, float Screen_l, float Screen_s, float Screen_angle,
                float Scale);
    // The ring of N + 1 nodes (the last repeats the first) and the centre, P the source's client
    // point, S its scene point; the rectangle takes the ring, not the centre.
    void CalculateSceneSpaceEllipsePoints(TEllipseNodes& aEllipseNodes, TVector2f P, TVector3f S, float L,
                                          float W, float angle, float scale, TVector4f color, int N);
    const TSceneSpaceRect& GetFloatBoundingRect() const { return BoundingRect; }
    TSceneSpaceRect BoundingRect;

private:
    // The group's render: a width-4 line from the first node to the last while the device is enabled
    // and has contacts.
    void RenderLine();

    TBrushPenManager& FManager;
    TEllipseNodes FNodes;
    TGLPoints* FPoints = nullptr; // owned by the group once placed, else by FOwnPoints
    std::unique_ptr<TGLPoints> FOwnPoints;
    TGLDirectOpenGL* FGroup = nullptr;
    TGLLines* FLine = nullptr;
};

} // namespace lw
