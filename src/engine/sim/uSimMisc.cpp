#include "uSimMisc.h"

#include <cmath>
#include <numbers>

namespace lw {

TFlowGravity FlowGravity;

float PaperDryerEvaporationValue(TDryingState state, float surfaceEvaporation, float fps) {
    float e = state == dsDryGradually ? 0.001f : surfaceEvaporation;
    if (fps != 0.0f) e = e * 200.0f / fps;
    if (state == dsDryCompletely) return 0.05f;
    if (state == dsWetWholePaper) return -0.05f;
    return e;
}

void TFlowGravity::Rotate() {
    if (std::fabs(FViewAngleRad) <= 0.01f) {
        FVector = FRawVector;
    } else {
        const float c = std::cos(FViewAngleRad), s = std::sin(FViewAngleRad);
        FVector = {FRawVector.x * c - FRawVector.y * s, FRawVector.x * s + FRawVector.y * c};
    }
}

void TFlowGravity::SetViewRotateAngle(float a) {
    FViewAngle = std::fabs(a) < 1e-4f ? 0.0f : a;
    FViewAngleRad = -FViewAngle * std::numbers::pi_v<float> / 180.0f;
    Rotate();
    if (OnChange) OnChange(FViewAngle);
}

void TFlowGravity::SetVector(glm::vec2 v) {
    FRawVector = v;
    Rotate();
    FIsZero = FVector.x == 0.0f && FVector.y == 0.0f;
}

} // namespace lw
