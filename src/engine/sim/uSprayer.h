#pragma once
// The sprayer: throws ink drops as particles from the brush onto the paper. Its emitter sits on the
// brush's turn-and-base node, whose Y axis aims the drops; each drop carries a size code in its tag
// and its landing state in its creation-time field, and a landed drop lies just under the paper
// surface, where the footprint pass deposits it like a tuft (uPaintSimParticles.cpp).
//
//   Sprayer->Init(&effect, turnAndBase, &ring);
//   Sprayer->SetEmission(0.5f);           // one drop every 1 / 300 s
//   Sprayer->SetEmitting(true, radius);   // drops leave the brush from now on
//
// The dripper (uDripper.h) is the same object on the second particle manager. Main thread only.
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "uGLParticles.h"

namespace lw {

// The ring shown around the brush while the sprayer is on: its colour eases toward the glow colour
// while the sprayer shoots and back to its default otherwise.
struct TSprayerRing {
    glm::vec4 DefaultColor{1.0f, 1.0f, 1.0f, 0.35f};
    glm::vec4 GlowColor{1.0f, 0.75f, 0.25f, 0.9f};
    glm::vec4 Color{1.0f, 1.0f, 1.0f, 0.35f};
};

// A particle's landing state (its creation-time field): 1 in flight, -1 after the first landing
// check that finds it on the paper, one less at each later one; at -2 it is removed.
inline constexpr double kDropInFlight = 1.0;
inline constexpr double kDropRemoved = -2.0;

class TSprayer {
public:
    TSprayer();
    virtual ~TSprayer();
    TSprayer(const TSprayer&) = delete;
    TSprayer& operator=(const TSprayer&) = delete;

    // The emitter, the node that carries it (its Y axis aims the drops) and the ring; the dispersion
    // isotropic and the size variation 0.5.
    void Init(TGLSourcePFXEffect* effect, TGLBaseSceneObject* turnAndBase, TSprayerRing* ring);

    // While shooting the emitter runs and scatters the drops' start over the brush radius; the
    // program-wide sprayer's ring glows while it shoots.
    void SetEmitting(bool shooting, float brushRadius);
    bool GetIsEmitting() const;
    // Velocity dispersion: four times x.
    void SetDispersion(float x);
    float GetDispersion() const;
    // One drop every 1 / (x x 500 + 50) seconds.
    void SetEmission(float x);
    float GetEmission() const { return FEmission; }
    void SetGaussian(bool on);
    bool GetGaussian() const;
    void SetWetness(float x) { FWetness = x; }
    float GetWetness() const { return FWetness; }
    void SetSizeVariation(float x) { FSizeVariation = x; }
    float GetSizeVariation() const { return FSizeVariation; }
    // The spray source's height above the paper for a brush of that scale.
    static float GetSourceHeight(float brushScale) { return brushScale * 1.5f + 4.0f; }
    // (code / 255 x 2)^2 x 0.05 scene units.
    static float InkDropSize(int32_t code);
    static float InkDropSize(const TGLParticle& p) { return InkDropSize(p.Tag); }

    // A new drop: its size code from the pressure, the brush scale and the wetness, varied at random.
    void PFXManCreateParticle(TGLParticle& p, float pressure, float brushScale, float wetness);
    // A drop's landing check; remove is set for a drop whose state reached -2 before.
    void PFXManParticleProgress(TGLParticle& p, bool& remove);
    // Once a frame: the drops leave along the node's Y axis; the ring's colour follows.
    void PFXManProgress(double dt);

    TGLSourcePFXEffect* Effect() const { return FPFXEffect; }
    TGLBaseSceneObject* TurnAndBase() const { return FDCBrushTurnAndBase; }
    TSprayerRing* Ring() const { return FGLSprayerRing; }

    glm::vec2 SprayerAimTarget{0.0f, 0.0f};
    bool GlowSprayerRing = false;
    bool RenderingSprayerParticle = false;

private:
    TGLSourcePFXEffect* FPFXEffect = nullptr;
    TGLBaseSceneObject* FDCBrushTurnAndBase = nullptr;
    TSprayerRing* FGLSprayerRing = nullptr;
    float FSizeVariation = 0.5f;
    float FEmission = 0.0f;
    float FWetness = 0.0f;
    // The size variation's numbers when there is no emitter to take them from.
    TGLParticleRandom FRandom{7};
};

// Made by the simulation module's CreateSimulationObjects, freed by DestroyPaintObjects.
extern TSprayer* Sprayer;

} // namespace lw
