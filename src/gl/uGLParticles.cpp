/*
 * Emits, moves and draws particles on the CPU. An effect's Progress turns frame time into whole
 * intervals, and Burst adds one particle to the manager for each. The manager then ages, moves and
 * compacts its vector in a single pass. Drawing goes from the renderer node through the manager to
 * a handler.
 */
#include "uGLParticles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

namespace lw {

// ---------------------------------------------------------------------------------------------------
// Random numbers

void TGLParticleRandom::Seed(uint64_t seed) {
    FState = 0;
    // The increment must be odd for the generator to run through all 2^64 states.
    FInc = (seed << 1u) | 1u;
    Next();
    FState += 0x853c49e6748fea9bULL ^ seed;
    Next();
    FHasSpare = false;
}

uint32_t TGLParticleRandom::Next() {
    const uint64_t old = FState;
    FState = old * 6364136223846793005ULL + FInc;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a shift by 32, which C++ leaves undefined, into a shift by 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float TGLParticleRandom::Uniform() {
    // 24 bits fit a float exactly, so the largest result is 16777215/16777216 and rounding cannot
    // reach 1.
    return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f);
}

float TGLParticleRandom::Gaussian() {
    if (FHasSpare) {
        FHasSpare = false;
        return FSpare;
    }
    // Box-Muller on two uniforms; u1 is kept away from 0.
    const double u1 = (static_cast<double>(Next() >> 8) + 1.0) / 16777217.0;
    const double u2 = static_cast<double>(Next() >> 8) / 16777216.0;
    const double r = std::sqrt(-2.0 * std::log(u1));
    const double a = 2.0 * std::numbers::pi * u2;
    FSpare = static_cast<float>(r * std::sin(a));
    FHasSpare = true;
    return static_cast<float>(r * std::cos(a));
}

// ---------------------------------------------------------------------------------------------------
// Manager

TGLParticle& TGLParticleManager::CreateParticle(glm::vec3 position, glm::vec3 velocity) {
    // The returned reference points into the vector, so it holds only until the next creation,
    // Progress or Clear.
    TGLParticle p;
    p.Position = position;
    p.Velocity = velocity;
    p.Id = FNextId++;
    FParticles.push_back(p);
    TGLParticle& ref = FParticles.back();
    if (OnCreateParticle) OnCreateParticle(ref);
    return ref;
}

void TGLParticleManager::Progress(double dt) {
    // Particles made in this handler are already aged and moved by the loop below, and CurrentTime
    // still shows the time before this step.
    if (OnProgress) OnProgress(dt);
    FCurrentTime += dt;
    const float t = static_cast<float>(dt);
    // A power of dt makes friction independent of the frame rate: with 0.5, two steps of half a
    // second keep 0.707 each, together 0.5, as one step of a second does.
    const float keep = Friction == 1.0f ? 1.0f : std::pow(std::max(Friction, 0.0f), t);
    size_t out = 0;
    for (size_t i = 0; i < FParticles.size(); ++i) {
        TGLParticle& p = FParticles[i];
        p.Age += dt;
        bool remove = LifeTime > 0.0 && p.Age > LifeTime;
        if (!remove) {
            // Velocity first, then position with the new velocity: from rest, -0.2 over 0.5 s
            // gives -0.1 and a move of -0.05.
            p.Velocity = (p.Velocity + Acceleration * t) * keep;
            p.Position += p.Velocity * t;
            if (OnParticleProgress) OnParticleProgress(p, dt, remove);
        }
        if (!remove) {
            // Survivors slide down over the gaps in their order: when 1 of 0, 1, 2 leaves, 2 moves
            // to slot 1.
            if (out != i) FParticles[out] = p;
            ++out;
        }
    }
    FParticles.resize(out);
}

void TGLParticleManager::Render(const TGLRenderInfo& ri) {
    if (!OnRenderParticle) return;
    // A render handler never adds or removes particles; index access keeps it safe if one did.
    for (size_t i = 0; i < FParticles.size(); ++i)
        OnRenderParticle(FParticles[i], ri);
}

// ---------------------------------------------------------------------------------------------------
// Source effect

TGLSourcePFXEffect::TGLSourcePFXEffect(TGLParticleManager& manager, TGLBaseSceneObject* owner, uint64_t seed)
    : Owner(owner), FManager(&manager), FRandom(seed) {}

glm::vec3 TGLSourcePFXEffect::Disperse(float radius) {
    // No random numbers are used up here, so switching a dispersion on or off shifts the later
    // sequence.
    if (radius <= 0.0f) return glm::vec3(0.0f);
    if (DispersionMode == sdmGaussian)
        return glm::vec3(FRandom.Gaussian(), FRandom.Gaussian(), FRandom.Gaussian()) * radius;
    // Uniform in the ball: a point of the cube, tried again while outside the ball.
    for (;;) {
        const glm::vec3 v(FRandom.Uniform() * 2.0f - 1.0f, FRandom.Uniform() * 2.0f - 1.0f,
                          FRandom.Uniform() * 2.0f - 1.0f);
        if (glm::dot(v, v) <= 1.0f) return v * radius;
    }
}

TGLParticle& TGLSourcePFXEffect::Burst() {
    glm::vec3 origin(0.0f);
    if (Owner) origin = glm::vec3(Owner->AbsoluteMatrix()[3]);
    const glm::vec3 pos = origin + InitialPosition + Disperse(PositionDispersion);
    const glm::vec3 vel = InitialVelocity + Disperse(VelocityDispersion);
    return FManager->CreateParticle(pos, vel);
}

void TGLSourcePFXEffect::Progress(double dt) {
    // The negated test also catches NaN, and an interval of 0 would keep the loop below from
    // ending. Clearing the remainder makes a re-enabled effect wait a full interval.
    if (!Enabled || !(ParticleInterval > 0.0)) {
        FTimeRemainder = 0.0;
        return;
    }
    FTimeRemainder += dt;
    // With an interval of 0.02, a frame of 0.05 emits two particles and carries 0.01 over.
    while (FTimeRemainder >= ParticleInterval) {
        FTimeRemainder -= ParticleInterval;
        Burst();
    }
}

// ---------------------------------------------------------------------------------------------------
// Renderer

void TGLParticleRenderer::RenderSelf(const TGLRenderInfo& ri) {
    for (TGLParticleManager* m : Managers)
        if (m) m->Render(ri);
}

} // namespace lw
