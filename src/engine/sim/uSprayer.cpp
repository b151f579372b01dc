/*
 * Turns brush state into ink particles and follows each one until it has landed. The setters here
 * write straight to the particle effect handed over by Init and skip that write when there is
 * none. A new drop gets its size code in PFXManCreateParticle; PFXManParticleProgress then moves
 * it through the landing states, while PFXManProgress aims the emitter and eases the ring towards
 * the colour chosen by GlowSprayerRing.
 */
#include "uSprayer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

namespace lw {

TSprayer* Sprayer = nullptr;

TSprayer::TSprayer() = default;
TSprayer::~TSprayer() = default;

void TSprayer::Init(TGLSourcePFXEffect* effect, TGLBaseSceneObject* turnAndBase, TSprayerRing* ring) {
    FPFXEffect = effect;
    FDCBrushTurnAndBase = turnAndBase;
    FGLSprayerRing = ring;
    if (FPFXEffect) FPFXEffect->DispersionMode = sdmIsotropic;
    FSizeVariation = 0.5f;
}

void TSprayer::SetEmitting(bool shooting, float brushRadius) {
    if (FPFXEffect) {
        FPFXEffect->Enabled = shooting;
        if (shooting) FPFXEffect->PositionDispersion = brushRadius;
    }
    // The flag goes to the global Sprayer, not to this object, so a second instance that shoots
    // also lights that ring.
    if (Sprayer) Sprayer->GlowSprayerRing = shooting;
}

bool TSprayer::GetIsEmitting() const {
    return FPFXEffect && FPFXEffect->Enabled;
}

void TSprayer::SetDispersion(float x) {
    if (FPFXEffect) FPFXEffect->VelocityDispersion = x * 4.0f;
}

float TSprayer::GetDispersion() const {
    return FPFXEffect ? FPFXEffect->VelocityDispersion : 0.0f;
}

void TSprayer::SetEmission(float x) {
    FEmission = x;
    if (FPFXEffect) FPFXEffect->ParticleInterval = 1.0 / (static_cast<double>(x) * 500.0 + 50.0);
}

void TSprayer::SetGaussian(bool on) {
    if (FPFXEffect) FPFXEffect->DispersionMode = on ? sdmGaussian : sdmIsotropic;
}

bool TSprayer::GetGaussian() const {
    return FPFXEffect && FPFXEffect->DispersionMode == sdmGaussian;
}

float TSprayer::InkDropSize(int32_t code) {
    const float f = static_cast<float>(code) / 255.0f * 2.0f;
    return f * f * 0.05f;
}

void TSprayer::PFXManCreateParticle(TGLParticle& p, float pressure, float brushScale, float wetness) {
    const float r = FPFXEffect ? FPFXEffect->Random().Uniform() : FRandom.Uniform();
    // With variation 0.5 the random factor equals r. For r = 0.5 and pressure, scale and wetness
    // of 1, f = 0.5 x 6 = 3 and the code is 765, so codes can exceed 255.
    const float f = ((2.0f * (r - 0.5f) - 1.0f) * FSizeVariation + 1.0f) *
                    (pressure * brushScale * wetness * 5.0f + 1.0f);
    p.Tag = static_cast<int32_t>(std::nearbyint(f * 255.0f));
    p.CreationTime = kDropInFlight;
}

void TSprayer::PFXManParticleProgress(TGLParticle& p, bool& remove) {
    if (p.CreationTime == kDropRemoved) {
        remove = true;
        return;
    }
    const float s = InkDropSize(p) / 4.0f;
    if (p.Position.y > -s) return;
    // On the paper: it stays just under the surface, nearly still, at a tenth of its size.
    p.Position.y = -s;
    const float len = glm::length(p.Velocity);
    p.Velocity = len > 0.0f ? p.Velocity / len * 1e-5f : glm::vec3(0.0f);
    // The size goes with the square of the code: 255 (size 0.2) becomes 25 (about 0.0019).
    p.Tag /= 10;
    p.CreationTime = p.CreationTime > 0.0 ? -1.0 : p.CreationTime - 1.0;
}

void TSprayer::PFXManProgress(double dt) {
    if (FPFXEffect && FDCBrushTurnAndBase) {
        const glm::vec3 y(FDCBrushTurnAndBase->AbsoluteMatrix()[1]);
        const float len = glm::length(y);
        if (len > 0.0f) FPFXEffect->InitialVelocity = y / len * -15.0f;
    }
    if (FGLSprayerRing) {
        const glm::vec4 target = GlowSprayerRing ? FGLSprayerRing->GlowColor : FGLSprayerRing->DefaultColor;
        // Clamped so that a frame of 0.5 s or longer lands on the target colour instead of
        // overshooting it.
        const float k = std::clamp(static_cast<float>(2.0 * dt), 0.0f, 1.0f);
        FGLSprayerRing->Color += (target - FGLSprayerRing->Color) * k;
    }
}

} // namespace lw
