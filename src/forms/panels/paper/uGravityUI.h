#pragma once
// The tilt-gravity state: turns the paper-tilt thumbnail's two scene angles into the 2-D gravity
// vector of the paint flow. The vector is rotated with the view, optionally smoothed, and zeroed
// inside a dead zone, so that a thumbnail that is almost level counts as level.
//
//   TGravityNodes n{turnDeg, pitchDeg};
//   glm::vec2 g = GravityUI.GetGravity(n, viewAngleDeg);
//
// Main thread only.
#include <glm/vec2.hpp>

namespace lw {

// The two scene angles (degrees) of the thumbnail's turn and pitch nodes.
struct TGravityNodes {
    float Turn = 0.0f;
    float Pitch = 0.0f;
};

struct TGravityUI {
    // Scene degrees per unit of gravity vector: the thumbnail writes and reads at the same scale.
    static constexpr float DegreesPerUnit = 1500.0f;

    glm::vec2 Stored{0.0f, 0.0f};
    bool InDeadZone = true;
    // The vector counts as zero while shorter than 5% of this.
    float DeadZoneRefSize = 0.01f;
    bool Smoothing = false;

    // The gravity vector of the nodes' angles, rotated by ViewRotateAngle (degrees); the angle goes
    // to the debug console as "RotateAngle".
    glm::vec2 GetGravity(const TGravityNodes& Nodes, float ViewRotateAngle);
    // Both angles 0 and the stored vector (0, 0).
    void Reset(TGravityNodes& Nodes);
};

extern TGravityUI GravityUI;

} // namespace lw
