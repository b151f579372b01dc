// The pitch, turn and roll angles of scene nodes.
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "uGLScene.h"

namespace lw {

namespace {

glm::vec3 RotateAbout(glm::vec3 v, glm::vec3 axis, float degrees) {
    const glm::mat4 r = glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::normalize(axis));
    return glm::vec3(r * glm::vec4(v, 0.0f));
}

} // namespace

// FAngles is only a record: each setter turns the axes by the difference, so going from 30 to 50
// rotates by 20 degrees about the current axis. Up and Direction must not be parallel.
void TGLBaseSceneObject::SetPitchAngle(float degrees) {
    const float d = degrees - FAngles.x;
    FAngles.x = degrees;
    if (d == 0.0f) return;
    // Taken before Direction changes, so both vectors turn about the same line and keep the angle
    // between them.
    const glm::vec3 right = glm::cross(Up, Direction);
    Direction = glm::normalize(RotateAbout(Direction, right, d));
    Up = glm::normalize(RotateAbout(Up, right, d));
}

void TGLBaseSceneObject::SetTurnAngle(float degrees) {
    const float d = degrees - FAngles.y;
    FAngles.y = degrees;
    if (d == 0.0f) return;
    Direction = glm::normalize(RotateAbout(Direction, Up, d));
}

void TGLBaseSceneObject::SetRollAngle(float degrees) {
    const float d = degrees - FAngles.z;
    FAngles.z = degrees;
    if (d == 0.0f) return;
    Up = glm::normalize(RotateAbout(Up, Direction, d));
}

// The angles go back to zero with the axes, so the next setter's difference starts from this pose.
void TGLBaseSceneObject::ResetRotations() {
    Direction = {0.0f, 0.0f, 1.0f};
    Up = {0.0f, 1.0f, 0.0f};
    FAngles = glm::vec3(0.0f);
}

} // namespace lw
