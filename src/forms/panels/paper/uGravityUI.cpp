/*
 * Turns the thumbnail's node angles into a flow-gravity vector in one pass: scale, rotation by the
 * view angle, optional smoothing through Stored, then the dead-zone cut.
 */
#include "uGravityUI.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

#include "uConsole.h"

namespace lw {

TGravityUI GravityUI;

glm::vec2 TGravityUI::GetGravity(const TGravityNodes& Nodes, float ViewRotateAngle) {
    glm::vec2 v{Nodes.Turn / DegreesPerUnit, -Nodes.Pitch / DegreesPerUnit};
    if (!std::isfinite(v.x)) v.x = 0.0f;
    if (!std::isfinite(v.y)) v.y = 0.0f;
    const float a = std::isfinite(ViewRotateAngle) ? ViewRotateAngle * std::numbers::pi_v<float> / 180.0f : 0.0f;
    const float c = std::cos(a), s = std::sin(a);
    v = {v.x * c - v.y * s, v.x * s + v.y * c};
    if (Console) Console->DisplayValue("RotateAngle", ViewRotateAngle, 0, true);
    if (Smoothing) {
        Stored += (v - Stored) * 0.2f;
        v = Stored;
    }
    // With the default DeadZoneRefSize of 0.01 the cut lies at a length of 0.0005, which is 0.75
    // scene degrees.
    InDeadZone = glm::length(v) < DeadZoneRefSize * 0.05f;
    if (InDeadZone) v = {0.0f, 0.0f};
    return v;
}

void TGravityUI::Reset(TGravityNodes& Nodes) {
    Nodes.Turn = 0.0f;
    Nodes.Pitch = 0.0f;
    Stored = {0.0f, 0.0f};
}

} // namespace lw
