#pragma once
// A plane that takes the shadows of other objects. It draws no picture of its own; its casters draw
// a second time flattened onto it along the light, in one translucent colour. With a stencil buffer
// the shadows stay on the plane's rectangle and each pixel darkens once, however many faces of the
// casters cover it; without one they overlap where the faces do.
#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "uGLScene.h"

namespace lw {

// Moves every scene point along lightDir onto the plane through planePoint with planeNormal. A light
// parallel to the plane casts no shadow on it: the identity.
glm::mat4 PlanarShadowMatrix(const glm::vec3& planePoint, const glm::vec3& planeNormal, const glm::vec3& lightDir);

class TGLShadowPlane : public TGLPlane {
public:
    using TGLPlane::TGLPlane;
    // Drawn where they hang in their own trees (not owned); one hidden, or under a hidden parent,
    // casts nothing.
    std::vector<TGLBaseSceneObject*> Casters;
    // From the light toward the scene.
    glm::vec3 LightDirection{0.4f, -1.0f, 0.4f};
    glm::vec4 ShadowColor{0.0f, 0.0f, 0.0f, 0.3f};
    // The flat program the casters' shapes draw with (lwModelViewProj, lwFrontDiffuse).
    TGLSLShader* ShadowShader = nullptr;
    // Around the casters' draws: objects that draw themselves ask whether they draw a shadow.
    std::function<void()> OnBeginRenderingShadows;
    std::function<void()> OnEndRenderingShadows;

protected:
    void RenderSelf(const TGLRenderInfo& ri) override;
};

} // namespace lw
