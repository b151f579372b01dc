#pragma once
// The deposition passes: the footprint pass (FBOFootprintUpdate) renders the brush meshes into the
// water distribution, the supplied paint and the wet mask; the dry-mask pass (FBODryMaskUpdate)
// renders them into the dry mask (and, for the eraser and pigment adjuster, the settled paint).
// Bind() installs the renderers' callbacks and the shader apply handlers on the module. The model
// the programs compute is written down in docs/deposition.md. Main thread only.
//
// Every pass keeps ping current: a scissored pass copies the deposit rectangle from ping to pong
// for each texture it writes, renders into pong and copies the rectangle back; an unscissored pass
// copies the whole textures it writes and flips exactly those. The paper plane is not drawn by these
// passes, so no texture is read and written by one draw (SupPaintMap is written in place only).
//
// Two TGLTuftMesh objects of this module carry the brush meshes in the brush's 17-float vertex layout:
// FootprintMesh, the link mesh (footprint links and tip stripes), drawn first, and MainMesh, the tuft
// skins, drawn after it when the host says they take part this frame (the brush's dab). The brush
// head's two TTuftMesh plug into them (Mesh); without the head, FootprintMesh holds a test strip.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "uSettingDefs.h"
#include "uGLBuffer.h"
#include "uGLScene.h"
#include "uTuftMesh.h"
#include "uTuftMeshVertex.h"
#include "uTypes.h"

namespace lw {

class TModPaintSim;
class TSimStepper;
class TSimFlowPasses;
class TGLFBORenderer;
class TGLMatLibPingPong;
class TGLSLShader;
class TGLTexture;
struct TActiveLayerMLPPSet;

// Draws a brush mesh (TTuftMesh: named objects, each a triangle strip of TTuftMeshVertexData) with
// the material's shader: the brush head's mesh when Mesh is set, else its own. Attributes: 0 Vertex
// (vec3), 1 TexCoord (vec3), 2 Normal (vec3), 3 Color (vec4), 4 Attrib (vec4). Both faces are drawn.
class TGLTuftMesh : public TGLBaseSceneObject {
public:
    explicit TGLTuftMesh(std::string name = {}) : TGLBaseSceneObject(std::move(name)) {}
    ~TGLTuftMesh() override;
    TTuftMesh* Mesh = nullptr;
    TTuftMesh& Source() { return Mesh ? *Mesh : FOwnMesh; }
    const TTuftMesh& Source() const { return Mesh ? *Mesh : FOwnMesh; }
    // Replaces the own mesh by one object holding the strip.
    void SetStrip(std::vector<TTuftMeshVertexData> strip);
    // x-z bounds of the visible vertices (scene units): min x, min z, max x, max z; all 0 when empty.
    // With belowGround, only the part of the strips below that level (where an edge crosses it, the
    // crossing point); `any` tells whether there was such a part.
    glm::vec4 Bounds() const;
    glm::vec4 Bounds(float belowGround, bool& any) const;
    bool HasVertices() const { return HasGeometry(); }
    // Called before the material is applied for this object's draw.
    std::function<void()> OnBeforeRender;

protected:
    bool HasGeometry() const override;
    void DrawGeometry(const TGLRenderInfo& ri) override;
    void RenderSelf(const TGLRenderInfo& ri) override;

private:
    TTuftMesh FOwnMesh{"GLFootprintMesh"};
    TGLBuffer FVbo;
};

// A flat elliptic footprint (one triangle strip over the rim) centred at (cx, cz) with radii rx, rz, lying
// `depth` below the ground level y = 0; every vertex carries the colour, the depth in Normal.y and
// the lateral colour index 0.5 in Attrib.x.
std::vector<TTuftMeshVertexData> MakeFootprintEllipse(float cx, float cz, float rx, float rz, float depth,
                                                      TVector4f color, int slices = 32);

// The per-frame water amount of the footprint deposit.
struct TFootprintWaterInput {
    float FeibaiModulation = 1.0f; // m
    float Wetness = 0.0f;          // the brush's wetness or strength as simulation input
    float SurfaceCapacity = 1.0f;  // paper panel FrameSlider_Surf_Capacity
    bool EraserOrAdjuster = false;
    bool PigmentAdjusterOn = false;
    bool LiteMode = false;
    bool Override = false;      // CheckBox_ws_override
    float OverrideValue = 0.0f; // FrameSlider_ws_Override
};
float FootprintWater(const TFootprintWaterInput& in);

// The dry-mask deposit's frame-rate factor: 1 while the compensation is off or the rate unknown
// (0); else 1 + (fpsMod x 200 / max(rate, 5) - 1) x smoothstep(0, pressMod, pressure).
float DryMaskFrameRateFactor(bool on, float fpsMod, float pressMod, float pressure, float rate);

// The paper-texture scaling handed to the paper-texture parameter group.
struct TPaperTextureScaling {
    float EffectiveScale = 1.0f;
    float StreakScaleHundredth = 0.01f;
    float Scale = 1.0f;
    float StreakScale = 1.0f;
    float AspectRatio = 1.0f;
    uint8_t TexFlag = 0;
    glm::vec4 Output{1.0f, 1.0f, 0.01f, 0.0f};
    void SetScale(float v, int32_t lbmHeight);
    void SetStreakScale(float v, int32_t lbmHeight);
    void SetAspectRatio(float v, int32_t lbmHeight);
    void Update(int32_t lbmHeight);
};
extern TPaperTextureScaling PaperTextureScaling;

// The brush's state behind the footprint-streak, hair-map, split and side-stroke inputs.
struct TBrushMarkState {
    // This frame's and the last frame's feibai variation: bulk variation, side streakiness, aperture.
    glm::vec3 Now{0.0f, 0.0f, 1.0f};
    glm::vec3 Last{0.0f, 0.0f, 1.0f};
    glm::vec2 RootXZ{0.0f};        // the first tuft's root position (scene x, z)
    float TipSpread = 0.0f;        // the first tuft's tip spread
    float SideStrokeDegree = 0.0f; // 0 upright .. 1 on its side
    float MaxDimScale = 1.0f;      // the brush's maximum dimension scale
    float FineSplitMultiplier = 1.0f; // the loading's fine-split multiplier (10 or more: none)
    float SplitValue = 1.0f;       // the loading's own split count (1: not split)
};

// The brush-mark parameters the footprint and dry-mask programs receive, as the handlers compute
// them from the brush state and the panels (docs/simulation.md, "Brush marks").
struct TBrushMarkParams {
    glm::vec3 Now{0.0f}, Last{0.0f};
    glm::vec4 Range{0.0f};   // (a - b, a + b, scale across, scale along)
    glm::vec4 Root{0.0f};    // (root x, minus root z, footprint mode, footprint scale)
    glm::vec2 TexMul{1.0f};
    glm::vec2 TipSplit{0.0f};
    glm::vec2 SideStroke{0.0f};
    float HairScale = 1.0f;
    float FineSplit = 0.0f;
    float Dryness = 0.0f;
};

// What the passes read of the brush, the main window and the panels. Empty entries give the
// default beside them.
struct TDepositionHost {
    std::function<bool()> LiteMode;               // the module's mode
    std::function<bool()> EraserActive;           // eraser on (erasing or rubbing): false
    std::function<bool()> PigmentAdjusterOn;      // false
    std::function<bool()> QuickStroke;            // the main window's quick-stroke flag: false
    std::function<bool()> NewStrokeMode;          // the view cache's new-stroke mode: false
    std::function<bool()> ApplyToSettledPaint;    // brush panel: true
    std::function<bool()> SprayerMode;            // false
    std::function<float()> Wetness;               // wetness or strength as simulation input: 0.5
    std::function<float()> MasterWetness;         // for the dry-mask accumulation rate: 0.5
    std::function<float()> Pressure;              // 0.5
    std::function<float()> MotionAlpha;           // 1
    std::function<float()> FeibaiModulation;      // 1
    std::function<float()> GroundLevel;           // scene y of the paper surface: 0
    std::function<glm::mat4()> EffectorMatrix;    // the brush effector's model matrix: identity
    std::function<glm::vec2()> MotionVector;      // x and z of the brush's motion: (0, 0)
    std::function<bool()> PusherMode;             // false
    std::function<bool()> StripesInUse;           // false
    std::function<bool()> FirstFrameOfStroke;     // false
    // The main window's link-mesh flag (true while its link mesh renders): false. The passes also know
    // which of their two meshes draws: the main mesh never counts as the link mesh.
    std::function<bool()> RenderingLinkMesh;
    // The tuft skins take part in this frame's passes (the main window's rule: the "Main Mesh" check
    // box, the head's dab and the stepper's main-mesh threshold): false.
    std::function<bool()> MainMeshInUse;
    std::function<float()> LowestPointColorIndex; // 0
    std::function<TVector4f(float t)> ColorAt;    // the brush loading's colour at t: TestColor
    std::function<TVector4f()> DepositColor;      // the loading's deposit colour: ColorAt(0)
    // ColorAt gives premultiplied colour (the loading's premultiplied-alpha mode): false.
    std::function<bool()> LoadingPremultiplied;
    std::function<float()> EraserStrength;        // eraser control value: 1
    std::function<int32_t()> AlphaMode;           // the artwork alpha mode: 3
    std::function<TVector2f()> PaperPlaneSize;    // scene units: (10, 10)
    // The main window's measured non-idle frame rate (frames per second) for the dry-mask frame-rate
    // compensation; empty or 0: unknown, nothing is compensated.
    std::function<float()> NonIdleFrameRate;
    // What the brush-mark inputs read of the brush (empty: a brush that never streaks).
    std::function<TBrushMarkState()> BrushMarkState;
    // The paper's height field (0 valley .. 1 crest in red); empty or nullptr: flat paper.
    std::function<TGLTexture*()> PaperHeight;
    // The stepper (BindStepper fills these).
    std::function<bool()> DryOnDry;    // the deposition state is dsDryOnDry: false
    std::function<double()> FrameTime; // the frame's delta time: 0
};

class TSimDeposition {
public:
    explicit TSimDeposition(TModPaintSim& sim);
    ~TSimDeposition();
    TSimDeposition(const TSimDeposition&) = delete;
    TSimDeposition& operator=(const TSimDeposition&) = delete;
    // The rectangle the last pass wrote (its scissor box, or the whole map) and that map's size.
    const TMyRect& WrittenRect() const { return FRect; }
    TDim2D WrittenDim() const { return FRectDim; }

    TDepositionHost Host;
    // The colour of the test footprint and of an empty ColorAt.
    TVector4f TestColor{0.1f, 0.2f, 0.6f, 1.0f};
    // Depth below the ground level (scene units) at which the brush touches fully.
    float FullContactDepth = 0.02f;

    // Installs the renderer callbacks and the apply handlers on the module, adds the footprint mesh
    // to the module's effectors, and gives the module the deposit rectangle of that mesh when it has
    // none of its own.
    void Bind();
    // Fills the stepper's host entries that these passes answer (footprint water).
    void BindStepper(TSimStepper& stepper);

    TGLTuftMesh& FootprintMesh() { return *FMesh; }
    TGLTuftMesh& MainMesh() { return *FMainMesh; }
    // The deposit rectangle in texels of a map of mapDim, widened by margin, clamped to it: the
    // footprint mesh, and the tuft skins below the ground level while they take part.
    TMyRect DepositRect(TDim2D mapDim, int margin) const;
    // The rectangle (texels of a map of mapDim) of the ink drops (sprayer and dripper) that deposit
    // in this frame; empty when there are none.
    TMyRect DropsRect(TDim2D mapDim) const;
    // The current footprint water (FootprintWater with the host's and the settings' values).
    float CurrentFootprintWater() const;
    // The brush-mark parameters of this frame (settings, the brush state, sprayer mode).
    TBrushMarkParams CurrentBrushMarks() const;
    // Marks the start of a stroke: the smoothed colour restarts at its next use.
    void RestartSmoothedColor() { FRestartSmoothedColor = true; }

private:
    struct TTarget {
        TGLMatLibPingPong* Set = nullptr; // nullptr: written in place
        int Index = -1;
        TGLTexture* InPlace = nullptr;
    };
    enum TFootprintProgram {
        fpFootprint,
        fpFootprintS,
        fpFootprintExS,
        fpFootprintEx,
        fpFootprintErase,
        fpFootprintEx2,
        fpFootprintDry,
        fpFootprintOil
    };

    void FootprintBeforeRender(TGLFBORenderer& fbo);
    void DryMaskBeforeRender(TGLFBORenderer& fbo);
    void SetTargets(TGLFBORenderer& fbo, std::vector<TGLTexture*>& targets);
    void AfterRender(TGLFBORenderer& fbo);
    // The brush scissor (TModPaintSim::ApplyBrushScissor), widened to take in the drops that
    // deposit this frame, so sprayer mode keeps to what it draws too.
    void ApplyScissor(TGLFBORenderer& fbo, TDim2D mapDim);
    TMyRect BoundsToRect(const glm::vec4& b, TDim2D mapDim, int margin) const;
    // Copies ping to pong for every target (the scissor rectangle, or the whole texture).
    void PreparePong(TGLFBORenderer& fbo, TDim2D mapDim);

    void ShFootprintApply(TGLSLShader& s);
    void ShFootprintSApply(TGLSLShader& s);
    void ShFootprintEraseApply(TGLSLShader& s);
    void ShFootprintEx2Apply(TGLSLShader& s);
    void ShDryMaskApply(TGLSLShader& s);
    void BrushCommon(TGLSLShader& s);
    void BrushMarks(TGLSLShader& s);
    void FootprintCommon(TGLSLShader& s);
    TVector4f SmoothedColor();

    TActiveLayerMLPPSet Set() const;
    bool Lite() const;
    bool EraserActive() const { return Host.EraserActive && Host.EraserActive(); }
    bool AdjusterOn() const { return Host.PigmentAdjusterOn && Host.PigmentAdjusterOn(); }
    bool EraserOrAdjuster() const { return EraserActive() || AdjusterOn(); }
    float Val(const std::function<float()>& f, float def) const { return f ? f() : def; }
    bool On(const std::function<bool()>& f, bool def = false) const { return f ? f() : def; }
    float Setting(TSettingId id) const;
    bool SettingOn(TSettingId id) const;

    TModPaintSim& FSim;
    TGLTuftMesh* FMesh = nullptr;     // owned by the module's scene
    TGLTuftMesh* FMainMesh = nullptr; // likewise
    bool FDrawingLinkMesh = false;    // which of the two meshes is drawing
    bool RenderingLinkMesh() const;
    void UpdateMainMeshVisibility();
    std::vector<TTarget> FTargets;
    bool FScissored = false;
    TMyRect FRect;
    TDim2D FRectDim;
    TFootprintProgram FProgram = fpFootprint;
    TDim2D FTargetDim{1, 1};          // the size the footprint draws over
    bool FPaintPassPending = false;   // drawn over the lattice, the paint map's size to follow
    std::unique_ptr<TGLTexture> FLatticeStandIn; // the lattice's target in the paint-map pass
    float FSmoothT = 0.0f;
    TVector4f FSmoothColor{0.0f};
    bool FRestartSmoothedColor = true;
    int32_t FDabCounter = 0;
};

// Wires the stepper to the module, the deposition passes and the fluid passes (when given): the
// module's frame-body hook, the footprint water, and the stepper values the fluid passes read.
void ConnectSimStepper(TSimStepper& stepper, TModPaintSim& sim, TSimDeposition& deposition,
                       TSimFlowPasses* flow);

} // namespace lw
