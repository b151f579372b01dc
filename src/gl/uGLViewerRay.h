#pragma once
// Picking through a viewer: the ray under a viewer pixel (the points at depth 0 and 1 under it,
// unprojected through the camera) and its first hit with a plane or a box of the scene.
#include <glm/vec3.hpp>

namespace lw {

class TGLCamera;
class TGLBaseSceneObject;
class TGLPlane;

struct TGLRay {
    glm::vec3 Origin{0.0f};
    glm::vec3 Direction{0.0f, 0.0f, -1.0f}; // normalised
};

// What picking needs of a viewer: its camera and its size in pixels. The canvas implements it.
class TGLSceneViewerBase {
public:
    virtual ~TGLSceneViewerBase() = default;
    virtual const TGLCamera* ViewerCamera() const = 0;
    virtual int ViewerWidth() const = 0;
    virtual int ViewerHeight() const = 0;
};

// A viewer of fixed size (headless views, tests).
class TGLFixedViewer : public TGLSceneViewerBase {
public:
    TGLFixedViewer(const TGLCamera* camera, int width, int height)
        : Camera(camera), Width(width), Height(height) {}
    const TGLCamera* ViewerCamera() const override { return Camera; }
    int ViewerWidth() const override { return Width; }
    int ViewerHeight() const override { return Height; }
    const TGLCamera* Camera;
    int Width, Height;
};

// The ray through viewport point (x, y), y counted up from the bottom row.
TGLRay ScreenToRay(const TGLCamera& camera, int viewportWidth, int viewportHeight, float x, float y);
TGLRay ScreenToRay(const TGLSceneViewerBase& viewer, float x, float y);

// The hit of a ray with a plane (its local x-y rectangle, Width x Height, both faces); false when
// it misses or runs parallel.
bool RayHitsPlane(const TGLRay& ray, const TGLPlane& plane, glm::vec3& hit);
// The first hit of a ray with an object taken as a box: its local cube from -Size/2 to +Size/2
// (scaled, turned and placed by its absolute matrix). A ray that starts inside hits where it leaves.
bool RayHitsBox(const TGLRay& ray, const TGLBaseSceneObject& obj, const glm::vec3& size, glm::vec3& hit);
// A plane as a plane, any other object as a unit box.
bool RayCastIntersect(const TGLRay& ray, const TGLBaseSceneObject& obj, glm::vec3& hit);

} // namespace lw
