/*
 * Turns a viewer pixel into a world-space ray and intersects it with scene objects. The hit tests
 * move the ray into the object's local frame through ToLocal, solve for the parameter t there and
 * apply that t to the world ray. On a miss, hit is left unwritten.
 */
#include "uGLViewerRay.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "uGLScene.h"

namespace lw {

TGLRay ScreenToRay(const TGLCamera& camera, int viewportWidth, int viewportHeight, float x, float y) {
    const glm::mat4 view = camera.ViewMatrix();
    const glm::mat4 proj = camera.ProjectionMatrix(viewportWidth, viewportHeight);
    const glm::vec4 vp(0.0f, 0.0f, static_cast<float>(viewportWidth), static_cast<float>(viewportHeight));
    const glm::vec3 p0 = glm::unProject(glm::vec3(x, y, 0.0f), view, proj, vp);
    const glm::vec3 p1 = glm::unProject(glm::vec3(x, y, 1.0f), view, proj, vp);
    TGLRay r;
    r.Origin = p0;
    glm::vec3 d = p1 - p0;
    float len = glm::length(d);
    // If both points coincide, the default direction stays, avoiding a division by zero.
    if (len > 0.0f) r.Direction = d / len;
    return r;
}

TGLRay ScreenToRay(const TGLSceneViewerBase& viewer, float x, float y) {
    const TGLCamera* cam = viewer.ViewerCamera();
    if (!cam) return {};
    return ScreenToRay(*cam, viewer.ViewerWidth(), viewer.ViewerHeight(), x, y);
}

namespace {
// The ray in the object's local frame (direction not normalised, so t stays the world parameter).
void ToLocal(const TGLRay& ray, const glm::mat4& m, glm::vec3& o, glm::vec3& d) {
    const glm::mat4 inv = glm::inverse(m);
    o = glm::vec3(inv * glm::vec4(ray.Origin, 1.0f));
    // w = 0 keeps the object's translation out of the direction.
    d = glm::vec3(inv * glm::vec4(ray.Direction, 0.0f));
}
} // namespace

bool RayHitsPlane(const TGLRay& ray, const TGLPlane& plane, glm::vec3& hit) {
    glm::vec3 o, d;
    ToLocal(ray, plane.AbsoluteMatrix(), o, d);
    if (std::abs(d.z) < 1e-12f) return false;
    // The plane lies at local z = 0; a negative t would be behind the origin.
    const float t = -o.z / d.z;
    if (t < 0.0f) return false;
    const glm::vec3 p = o + d * t;
    if (std::abs(p.x) > plane.Width * 0.5f || std::abs(p.y) > plane.Height * 0.5f) return false;
    hit = ray.Origin + ray.Direction * t;
    return true;
}

bool RayHitsBox(const TGLRay& ray, const TGLBaseSceneObject& obj, const glm::vec3& size, glm::vec3& hit) {
    glm::vec3 o, d;
    ToLocal(ray, obj.AbsoluteMatrix(), o, d);
    const glm::vec3 half = size * 0.5f;
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-12f) {
            // Parallel to this pair of faces: the ray can hit only if it starts between them.
            if (o[a] < -half[a] || o[a] > half[a]) return false;
            continue;
        }
        float t1 = (-half[a] - o[a]) / d[a], t2 = (half[a] - o[a]) / d[a];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (tmax < 0.0f) return false;
    // For a unit box, origin z = 5 and direction z = -1 give tmin 4.5 and tmax 5.5, so t is 4.5;
    // from the centre they are -0.5 and 0.5, so t is 0.5.
    const float t = tmin >= 0.0f ? tmin : tmax;
    hit = ray.Origin + ray.Direction * t;
    return true;
}

bool RayCastIntersect(const TGLRay& ray, const TGLBaseSceneObject& obj, glm::vec3& hit) {
    if (auto* plane = dynamic_cast<const TGLPlane*>(&obj)) return RayHitsPlane(ray, *plane, hit);
    // The object's size comes from the scale in its matrix.
    return RayHitsBox(ray, obj, glm::vec3(1.0f), hit);
}

} // namespace lw
