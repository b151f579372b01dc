// Camera orbit and world-to-screen projection.
#include "uGLCameraOrbit.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "uGLScene.h"

namespace lw {

void MoveAroundTarget(TGLCamera& camera, float pitchDelta, float turnDelta) {
    if (turnDelta != 0.0f) {
        const glm::mat4 r = glm::rotate(glm::mat4(1.0f), glm::radians(turnDelta), glm::vec3(0, 1, 0));
        camera.Position = glm::vec3(r * glm::vec4(camera.Position, 1.0f));
        camera.Direction = glm::vec3(r * glm::vec4(camera.Direction, 0.0f));
        camera.Up = glm::vec3(r * glm::vec4(camera.Up, 0.0f));
    }
    if (pitchDelta != 0.0f) {
        const glm::vec3 right = glm::cross(camera.Direction, camera.Up);
        if (glm::length(right) > 0.0f) {
            const glm::mat4 r = glm::rotate(glm::mat4(1.0f), glm::radians(pitchDelta), glm::normalize(right));
            camera.Position = glm::vec3(r * glm::vec4(camera.Position, 1.0f));
            camera.Direction = glm::vec3(r * glm::vec4(camera.Direction, 0.0f));
            camera.Up = glm::vec3(r * glm::vec4(camera.Up, 0.0f));
        }
    }
    PointAtTarget(camera);
}

void PointAtTarget(TGLCamera& camera) {
    if (glm::length(camera.Position) <= 0.0f) return;
    const glm::vec3 dir = glm::normalize(-camera.Position);
    glm::vec3 up = camera.Up - dir * glm::dot(camera.Up, dir);
    if (glm::length(up) < 1e-6f) return; // up along the line of sight: keep the old frame
    camera.Direction = dir;
    camera.Up = glm::normalize(up);
}

glm::vec2 WorldToScreen(const TGLCamera& camera, int w, int h, const glm::vec3& p) {
    const glm::vec4 c = camera.ProjectionMatrix(w, h) * camera.ViewMatrix() * glm::vec4(p, 1.0f);
    const glm::vec3 ndc = glm::vec3(c) / (c.w != 0.0f ? c.w : 1.0f);
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(w), (1.0f - ndc.y) * 0.5f * static_cast<float>(h)};
}

} // namespace lw
