#pragma once
// CPU particle systems: a manager holds particles and moves them each frame (acceleration, friction,
// life), a source effect on a scene node emits particles into a manager at an interval with
// dispersed positions and velocities, and a renderer node draws a manager's particles through a
// callback inside the scene's render. Everything random comes from one seeded generator per effect,
// so a run with the same seed and the same frame times gives the same particles on any machine.
//
//   TGLParticleManager drops;                      // acceleration (0, -0.2, 0), friction 1, life 3 s
//   TGLSourcePFXEffect spout(drops, brushNode);    // emits at the node, along InitialVelocity
//   spout.ParticleInterval = 0.02; spout.Enabled = true;
//   spout.Progress(dt); drops.Progress(dt);        // once per frame
//
// Main thread only; the renderer draws within a GL render, the rest needs no context.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "uGLScene.h"

namespace lw {

// One particle. Tag and CreationTime are free for the manager's owner (a drop's size code and
// landing state, say); Age counts the seconds since the particle was made.
struct TGLParticle {
    glm::vec3 Position{0.0f};
    glm::vec3 Velocity{0.0f};
    int32_t Tag = 0;
    double CreationTime = 0.0;
    double Age = 0.0;
    uint32_t Id = 0;
};

// A small deterministic generator (PCG32): the same seed gives the same numbers everywhere.
class TGLParticleRandom {
public:
    explicit TGLParticleRandom(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t Next();
    // Uniform in [0, 1).
    float Uniform();
    // Standard normal (mean 0, deviation 1).
    float Gaussian();

private:
    uint64_t FState = 0;
    uint64_t FInc = 1;
    bool FHasSpare = false;
    float FSpare = 0.0f;
};

class TGLParticleManager {
public:
    using TParticleEvent = std::function<void(TGLParticle& p)>;
    // Per particle after its move; setting remove drops it from the manager.
    using TParticleProgressEvent = std::function<void(TGLParticle& p, double dt, bool& remove)>;
    using TProgressEvent = std::function<void(double dt)>;
    using TRenderEvent = std::function<void(TGLParticle& p, const TGLRenderInfo& ri)>;

    explicit TGLParticleManager(std::string name = {}) : Name(std::move(name)) {}
    TGLParticleManager(const TGLParticleManager&) = delete;
    TGLParticleManager& operator=(const TGLParticleManager&) = delete;

    std::string Name;
    glm::vec3 Acceleration{0.0f, -0.2f, 0.0f};
    // The share of its velocity a particle keeps per second (1: no friction).
    float Friction = 1.0f;
    // Seconds a particle lives; 0 or less: until its owner removes it.
    double LifeTime = 3.0;

    TParticleEvent OnCreateParticle;
    TParticleProgressEvent OnParticleProgress;
    // Once per frame, before the particles move.
    TProgressEvent OnProgress;
    TRenderEvent OnRenderParticle;

    // A new particle at the position with the velocity; OnCreateParticle sees it last.
    TGLParticle& CreateParticle(glm::vec3 position, glm::vec3 velocity);
    // One frame of dt seconds: OnProgress, then every particle ages, accelerates, slows by friction,
    // moves, and goes through OnParticleProgress; expired and removed particles leave.
    void Progress(double dt);
    // Draws every particle through OnRenderParticle (nothing without it).
    void Render(const TGLRenderInfo& ri);
    void Clear() { FParticles.clear(); }

    int Count() const { return static_cast<int>(FParticles.size()); }
    TGLParticle& Particle(int i) { return FParticles.at(static_cast<size_t>(i)); }
    const std::vector<TGLParticle>& Particles() const { return FParticles; }
    // Seconds of Progress so far.
    double CurrentTime() const { return FCurrentTime; }

private:
    std::vector<TGLParticle> FParticles;
    double FCurrentTime = 0.0;
    uint32_t FNextId = 1;
};

enum TGLSourceDispersionMode { sdmIsotropic, sdmGaussian };

// An emitter on a scene node: while enabled, one particle every ParticleInterval seconds at the
// node's absolute position plus InitialPosition, with InitialVelocity. Position and velocity are
// dispersed by a random vector: uniform in a ball of the dispersion's radius (isotropic), or normal
// with the dispersion as deviation in each axis (Gaussian).
class TGLSourcePFXEffect {
public:
    TGLSourcePFXEffect(TGLParticleManager& manager, TGLBaseSceneObject* owner, uint64_t seed = 1);

    TGLParticleManager& Manager() { return *FManager; }
    // The node whose absolute position is the source; nullptr: the origin.
    TGLBaseSceneObject* Owner = nullptr;
    bool Enabled = false;
    glm::vec3 InitialPosition{0.0f};
    glm::vec3 InitialVelocity{0.0f};
    float PositionDispersion = 0.0f;
    float VelocityDispersion = 0.0f;
    TGLSourceDispersionMode DispersionMode = sdmIsotropic;
    // Seconds between two particles.
    double ParticleInterval = 0.1;

    // Restarts the random numbers and the emission clock (a run from here repeats exactly).
    void Seed(uint64_t seed) {
        FRandom.Seed(seed);
        FTimeRemainder = 0.0;
    }
    TGLParticleRandom& Random() { return FRandom; }
    // dt seconds of emission: as many particles as whole intervals have passed (none while
    // disabled; the remainder carries over to the next frame).
    void Progress(double dt);
    // One particle now, whatever the state.
    TGLParticle& Burst();

private:
    glm::vec3 Disperse(float radius);

    TGLParticleManager* FManager;
    TGLParticleRandom FRandom;
    double FTimeRemainder = 0.0;
};

// A scene node that draws its managers' particles where it stands in the render order.
class TGLParticleRenderer : public TGLBaseSceneObject {
public:
    explicit TGLParticleRenderer(std::string name = {}) : TGLBaseSceneObject(std::move(name)) {}
    std::vector<TGLParticleManager*> Managers;

protected:
    void RenderSelf(const TGLRenderInfo& ri) override;
};

} // namespace lw
