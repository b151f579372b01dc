#pragma once
// A camera that orbits the origin of its parent (its target, e.g. a focus node that panning moves),
// and the projection of world points to viewer pixels.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace lw {

class TGLCamera;

// Orbits the camera around its target: turnDelta degrees about the parent's y axis (counter-clockwise
// seen from above), then pitchDelta degrees about the camera's own right axis. Position, direction
// and up turn together, so the camera keeps aiming at the target.
void MoveAroundTarget(TGLCamera& camera, float pitchDelta, float turnDelta);

// Aims the camera at its target from where it stands, keeping its up vector as close as it can.
void PointAtTarget(TGLCamera& camera);

// The viewer pixel of a world point: x from the left, y from the top row.
glm::vec2 WorldToScreen(const TGLCamera& camera, int viewportWidth, int viewportHeight, const glm::vec3& p);

} // namespace lw
