#pragma once
// The simulation module's ink-drop particles: the sprayer's and the dripper's particle managers
// (set up from the layout's manager settings), their emitters on the brush's turn-and-base node,
// the renderer nodes in the module's scene, and the drop template the renderers draw. The module's
// handlers (uPaintSimParticles.cpp) forward the managers' events to Sprayer and Dripper.
//
// Drops deposit through the deposition passes: during a simulation frame the renderer nodes draw
// each drop that has reached the paper with the passes' brush program ("TuftSim"), in the drop's
// colour, so a landed drop leaves paint where it lies; outside a frame the drops draw with
// "InkDrop" (a plain colour). One frame of the particles (Progress) runs before each simulation
// step. Main thread only.
#include "uGLBuffer.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "uGLMaterial.h"
#include "uGLParticles.h"
#include "uGLScene.h"
#include "uSprayer.h"
#include "uTuftMeshVertex.h"

namespace lw {

class TModPaintSim;

// What the drops ask of the main window. Empty entries give the default beside them.
struct TSimParticleHost {
    // The sprayer shoots / the dripper drips now (the pointer presses a brush in that mode): false.
    std::function<bool()> SprayerShooting;
    std::function<bool()> DripperDripping;
    // The tablet pen is in proximity (the drops' pressure is the brush's then, else 0.5): false.
    std::function<bool()> PenInProximity;
    // The main view renders its shadows: false; their colour: translucent black.
    std::function<bool()> ShadowRendering;
    std::function<glm::vec4()> ShadowColor;
};

// The drop template: the layout's revolution solid in the brush meshes' vertex layout, so that the
// deposition programs draw it like a tuft. Drawn with its own transform (no parent).
class TGLInkDropTemplate : public TGLBaseSceneObject {
public:
    explicit TGLInkDropTemplate(std::string name = {}) : TGLBaseSceneObject(std::move(name)) {}
    ~TGLInkDropTemplate() override;
    // Takes the triangles of a mesh (positions scaled by `shape`).
    void Assign(const TGLMesh& mesh, glm::vec3 shape);
    // The colour the programs deposit or show (set after the material's own handler).
    TVector4f DropColor{0.0f, 0.0f, 0.0f, 1.0f};
    void RenderDrop(const TGLRenderInfo& ri) { RenderSelf(ri); }
    const std::vector<TTuftMeshVertexData>& Vertices() const { return FVertices; }

protected:
    bool HasGeometry() const override { return !FIndices.empty(); }
    void RenderSelf(const TGLRenderInfo& ri) override;
    void DrawGeometry(const TGLRenderInfo& ri) override;

private:
    std::vector<TTuftMeshVertexData> FVertices;
    std::vector<uint32_t> FIndices;
    TGLBuffer FVbo{TGLBufferTarget::btArray};
    TGLBuffer FIbo{TGLBufferTarget::btElementArray};
    bool FChanged = true;
};

class TSimParticles {
public:
    // Builds the managers from the module's layout and puts the renderer nodes into its scene.
    explicit TSimParticles(TModPaintSim& sim);
    ~TSimParticles();
    TSimParticles(const TSimParticles&) = delete;
    TSimParticles& operator=(const TSimParticles&) = delete;

    TSimParticleHost Host;
    TGLParticleManager SprayerManager{"PFXManSprayer"};
    TGLParticleManager DripperManager{"PFXManDripper"};
    TGLSourcePFXEffect& SprayerEffect() { return *FSprayerEffect; }
    TGLSourcePFXEffect& DripperEffect() { return *FDripperEffect; }
    TGLInkDropTemplate& DropTemplate() { return FDropTemplate; }
    // The node the emitters sit on: the host's turn-and-base node, else a stand-in that follows the
    // brush head's base (its Y axis up the brush).
    TGLBaseSceneObject& TurnAndBase();
    TSprayerRing& Ring();
    // Holds "InkDrop", the plain-colour material of drops drawn outside a frame.
    TGLMaterialLibrary& MiscLibrary() { return FOwnMisc; }

    // Both emitters restart their random numbers from the seed (the sprayer's from seed, the
    // dripper's from seed + 1).
    void Seed(uint64_t seed);
    // One frame of dt seconds: the emitters switch with the host's shooting and dripping, the
    // stand-in node follows the brush, the managers move their drops (and aim the emitters), then
    // the emitters emit.
    void Progress(double dt);
    // Drops that lie on the paper (landing state below 0) in both managers.
    int LandedCount() const;
    // The x-z bounds (scene units: min x, min z, max x, max z) of what the drops of both managers
    // draw within a simulation frame (the drops at or under the paper surface, each as wide as its
    // size draws the template); `any` tells whether there is such a drop.
    glm::vec4 DepositBounds(bool& any) const;
    // Draws the drops of both managers (a view's shadow pass).
    void RenderDrops(const TGLRenderInfo& ri);

private:
    void FollowBrush();

    TModPaintSim& FSim;
    std::unique_ptr<TGLSourcePFXEffect> FSprayerEffect, FDripperEffect;
    TGLDummyCube FStandInNode{"DCBrushTurnAndBase"};
    TSprayerRing FStandInRing;
    TGLInkDropTemplate FDropTemplate{"GLInkDropTemplate"};
    TGLMaterialLibrary FOwnMisc{"MLMisc"};
    TGLParticleRenderer* FRendererDrop = nullptr; // owned by the module's scene
    TGLParticleRenderer* FRendererDrip = nullptr;
};

} // namespace lw
