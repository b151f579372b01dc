#pragma once
// Small engines around the simulation. For now: the paper dryer's state and evaporation value and
// the flow gravity, which the fluid passes read each frame. The dryer's timer and commands, the
// sprayer, the dripper and the effects frame counter join this module with their own work.
#include <functional>

#include <glm/vec2.hpp>

namespace lw {

enum TDryingState { dsNone, dsDryGradually, dsDryCompletely, dsWetWholePaper };

// Water the flow loses per frame over open paper: the paper's surface evaporation (or 0.001 while
// drying gradually), scaled to the frame rate (200 / fps, unscaled while fps is 0); 0.05 while
// drying completely and -0.05 (the paper gains water) while the whole paper is wetted.
float PaperDryerEvaporationValue(TDryingState state, float surfaceEvaporation, float fps);

// A gravity vector for the flow passes that turns with the view.
struct TFlowGravity {
    glm::vec2 FVector{0.0f, 0.0f};    // rotated
    glm::vec2 FRawVector{0.0f, 0.0f};
    bool FIsZero = true;
    float FViewAngle = 0.0f;          // degrees
    float FViewAngleRad = 0.0f;       // minus the angle, radians
    std::function<void(float angleDegrees)> OnChange;

    void SetViewRotateAngle(float a);
    void SetVector(glm::vec2 v);
    glm::vec2 GetVector() const { return FVector; }
    bool IsZero() const { return FIsZero; }
    static float GetStrength() { return 0.15f; }

private:
    void Rotate();
};

extern TFlowGravity FlowGravity;

} // namespace lw
