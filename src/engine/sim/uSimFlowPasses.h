#pragma once
// The fluid passes of the simulation module: wet-mask evolution (FBOWetMaskUpdate), lattice-
// Boltzmann water flow (FBOLBMUpdate), colour advection in one pass (FBOColorUpdate) or two
// (FBOAdvectPass1 into PaintMapBar, FBOAdvectPass2), and the format-conversion renderer. Bind()
// gives the module's renderers their callbacks and the module's shader components their apply
// handlers; the physics is in the programs (docs/simulation.md). Main thread only.
//
// Neighbours that are not built yet (brush, stepper, paper dryer, effects, blur manager, settler,
// colour panel) are reached through TFlowPassHost; an empty entry gives the default noted.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "uSettingDefs.h"
#include "uSimMisc.h"
#include "uRectRegion.h"
#include "uTypes.h"

namespace lw {

class TModPaintSim;
class TGLFBORenderer;
class TGLSLShader;
class TGLTexture;
class TGLMatLibPingPong;
struct TActiveLayerMLPPSet;

struct TFlowPassHost {
    // Brush.
    std::function<bool()> BrushEraserOrAdjuster;  // eraser or pigment-adjuster mode: false
    std::function<bool()> BrushPusherMode;        // false
    std::function<float()> BrushSimWetness;       // wetness or strength as simulation input: 0
    std::function<float()> BrushExpression;       // the expression state's value: 0
    std::function<bool()> BrushTempNoColor;       // the loading carries clear water only: false
    std::function<bool()> BrushRewetting;         // false
    std::function<bool()> ApplyToActivePaint;     // brush panel: true
    // Stepper.
    std::function<int32_t()> FrameCount;          // 0
    std::function<int32_t()> WetAreaLock;         // 0
    std::function<bool()> CtrlPressed;            // false
    std::function<bool()> SlowFrame;              // false
    std::function<void()> ClearSlowFrame;         // nothing
    std::function<uint8_t()> AdvectionScheme;     // 1
    std::function<void(TGLFBORenderer&)> ApplyScissorBox; // no scissor
    // Paper dryer and main window.
    std::function<TDryingState()> DryingState;    // dsNone
    std::function<float()> MoistureDelta;         // 0
    std::function<float()> FramesPerSecond;       // 0 (not known)
    // Effects.
    std::function<bool()> SFXActive;              // false
    std::function<glm::vec4()> SFXSourceSink;     // zero
    std::function<glm::vec4()> SFXBlockChannel;   // zero
    std::function<float()> SFXChannel1Multiplier; // 0
    std::function<bool()> SFXShouldApplySrcColMap; // false
    std::function<float()> FlowVectorMultiplier;  // the effects panel's "Super Flow", else 1
    // Full-mode neighbours.
    std::function<glm::vec4()> BlurParams;        // (0, passes, wetness threshold, enabled): zero
    std::function<glm::vec4()> SettlerVector;     // zero
    std::function<glm::vec2()> BlendParams;       // colour panel's FBlendParams: zero
    std::function<glm::vec3()> MarkMode;          // (1, 1, 1) in alpha mode 0, else zero
};

class TSimFlowPasses {
public:
    explicit TSimFlowPasses(TModPaintSim& sim);
    ~TSimFlowPasses();
    TSimFlowPasses(const TSimFlowPasses&) = delete;
    TSimFlowPasses& operator=(const TSimFlowPasses&) = delete;

    TFlowPassHost Host;

    // Installs the renderer callbacks and the apply handlers on the module.
    void Bind();

    // The renders the stepper makes, in its order (the stepper decides whether they run).
    void RenderWetMaskUpdate();
    void RenderColorAdvection(); // by the advection scheme
    // The settled side of the colour pass's stain term: the same pigment leaves the settled paint.
    void TakeStain();
    void RenderLBMUpdate();
    void RenderFluidPasses();    // the three above

    // The bounding box, in paint-map texels, of the active set's texels that are marked wet (wet
    // mask r > 0) or hold water (Dist0Map r not 0 or surface water b > 0); empty when none do. Only
    // the rectangle within (paint texels) is looked at, or the whole map when it is null. The maps
    // are reduced on the GPU to one texel per 4 x 4 block (and, for a large area, per 32 x 32), and
    // only that is read back.
    TRectRegion MeasureWetArea(const TMyRect* within = nullptr);
    // Maps reduced so far (two per measurement).
    int64_t MeasureRounds() const { return FMeasureRounds; }

    // ---- value groups handed to the programs
    glm::vec2 PixelPitch() const;
    glm::vec4 LatticePitch() const;
    glm::vec2 Evaporation(float addend) const;
    glm::vec3 Gravity() const;
    // 0 unlocked; 1 locked and Ctrl held; 2 locked.
    float LockState() const;
    float SeepDegreeDryStroke() const; // -1 while the wet area is locked (Ctrl or not)
    glm::vec2 SlowFramePair(bool slow) const;
    glm::vec4 Hindrance() const;
    glm::vec3 StainVector() const;
    // (patch edge colour 0/1, patch index x 0.001); the index cycles 1..8 every second frame.
    glm::vec2 PatchVector() const;
    int AggregateUpdateFlag() const;
    // Pigment drift towards the wet area's edge per face and unit of the distance field (SDFMap00 r),
    // driven by the paper's rim evaporation.
    float EdgeDrift() const;

    // ---- program choices
    bool UseMaskEvolveEx() const;
    bool UseLBMFlowEx() const;
    bool UseColorFlow1Ex() const;
    bool UseColorFlow2Ex() const;

private:
    void BindRenderers();
    void BindHandlers();
    TActiveLayerMLPPSet Set() const;
    float Setting(TSettingId id) const;
    bool SettingOn(TSettingId id) const;
    bool EraserOrAdjuster() const { return Host.BrushEraserOrAdjuster && Host.BrushEraserOrAdjuster(); }
    bool SFXActive() const { return Host.SFXActive && Host.SFXActive(); }
    float FlowMultiplier() const;
    int32_t FrameCount() const { return Host.FrameCount ? Host.FrameCount() : 0; }
    int32_t WetAreaLock() const { return Host.WetAreaLock ? Host.WetAreaLock() : 0; }
    uint8_t Scheme() const { return Host.AdvectionScheme ? Host.AdvectionScheme() : 1; }
    TDryingState DryingState() const { return Host.DryingState ? Host.DryingState() : dsNone; }
    // Sets the pass's scissor from the stepper's box (in paint-map texels) scaled to the pass's
    // target size, and remembers it for Commit.
    void ApplyScissor(TGLFBORenderer& r, TDim2D target);
    // A scissored pass writes pong inside its box only and then flips: outside the box pong must
    // already equal ping. Each written texture remembers where its pong lags behind ping (the box of
    // the pass that last flipped it); PreparePong copies that rectangle (or the whole map, when
    // someone else flipped since) from ping to pong when it is not inside this pass's box.
    struct TPongState {
        const TGLTexture* Ping = nullptr; // ping after the last flip made here
        uint64_t Flips = 0;               // the texture's flip count then
        TRectRegion Stale;                // where pong then differed from ping
    };
    TPongState& PongState(TGLMatLibPingPong& set, int i);
    void PreparePong(TGLFBORenderer& r, TGLMatLibPingPong& set, const char* name);
    // Makes what the pass wrote into pong current: a flip of the named texture (nullptr: the whole set).
    void Commit(TGLMatLibPingPong& set, const char* name);
    bool FScissored = false;
    TRectRegion FScissorRegion; // the pass's scissor, in its target's texels
    std::map<std::pair<const TGLMatLibPingPong*, int>, TPongState> FPongStates;

    void ShMaskPinningApply(TGLSLShader& s);
    // The wet mask's boundary: the block value of the paper's unwettable outer ring (1), or 0 on a
    // paper that wraps around, which has no edge.
    void ShBCMaskApply(TGLSLShader& s);
    void ShMaskEvolveApply(TGLSLShader& s);
    void ShMaskEvolveSApply(TGLSLShader& s);
    void ShMaskDepositApply(TGLSLShader& s);
    void ShLBMCommonApply(TGLSLShader& s);
    void ShLBMFlowApply(TGLSLShader& s);
    void ShLBMDepositApply(TGLSLShader& s);
    void ShColorFlowApplyCommon(TGLSLShader& s);
    void ShColorFlowApply(TGLSLShader& s);
    void ShColorFlow1Apply(TGLSLShader& s);
    void ShColorFlow1ExApply(TGLSLShader& s);
    void ShColorFlow2Apply(TGLSLShader& s);
    void ShColorFlow2ExApply(TGLSLShader& s);
    void ShStainTakeApply(TGLSLShader& s);
    void ShWetAreaReduceApply(TGLSLShader& s);
    // The wet texels of map (any size; mode 0 wet mask, 1 water) within the paint rectangle (null:
    // anywhere): StartReduction draws the rounds into the targets of `slot` (one a map, so that both
    // maps are drawn before either is read back and a measurement waits for the rasteriser once);
    // FinishReduction reads the last round back and adds the wet texels' bounds in each of its blocks
    // to blocks, in paint texels.
    struct TReduction {
        TGLTexture* Last = nullptr; // nothing to read: the rectangle misses the map
        TMyRect Area;               // in the map's texels
        int Block = 1;              // map texels a texel of Last covers, each way
        double ScaleX = 1.0, ScaleY = 1.0;
    };
    TReduction StartReduction(TGLTexture& map, int mode, TDim2D paint, const TMyRect* within, int slot);
    void FinishReduction(const TReduction& red, std::vector<TMyRect>& blocks);
    std::unique_ptr<TGLTexture> FReduceTarget[4]; // per map, the two rounds' targets
    // The first colour pass's second target: per paint texel the distance field, the paper's height,
    // the wet area's rim and the wet flag, which the second pass reads at every neighbour
    // (ColorFlow1Main.glsl). RGBA8 like the maps it copies, so it holds their values exactly (32-bit
    // floats while one of them has another format).
    std::unique_ptr<TGLTexture> FFlowAux;
    TGLTexture& FlowAux();
    // The paper's fixed inputs to the wet-mask evolution (FlowGrain.fp: relief and the disorder at its
    // two scales), RGBA 32-bit float so that the evolution reads exactly what it worked out before.
    // Rendered again only when what they come from changes (FFlowGrainKey).
    std::unique_ptr<TGLTexture> FFlowGrain;
    std::vector<double> FFlowGrainKey;
    // Brings FlowGrain up to date; true when it rendered.
    bool RefreshFlowGrain();
    // What the water flow reads of each neighbour (depth, wetness, pinning threshold), written by the
    // wet-mask pass as a third target (MaskEvolveMain.glsl) when the lattice is the mask's size and
    // the pass covers the whole map; the flow pass then reads one texel of it per neighbour in place
    // of a depth and a mask texel (LBMFlowN.fp, LBMFlowExN.fp). The flow pass uses it only when the
    // mask and the depth it was gathered from are still the maps it reads (FFlowNbrFrom): else (the
    // wet-mask pass did not run this frame, was scissored, or someone wrote either map since) the
    // flow pass reads them itself (LBMFlowS.fp, LBMFlowExS.fp; LBMFlow.fp and LBMFlowEx.fp when the
    // sizes differ).
    std::unique_ptr<TGLTexture> FFlowNbr;
    struct TFlowNbrSource {
        const TGLTexture* Mask = nullptr;
        uint64_t MaskWrites = 0;
        const TGLTexture* Depth = nullptr;
        uint64_t DepthWrites = 0;
    };
    TFlowNbrSource FFlowNbrFrom{};
    bool FFlowNbrWrite = false; // the wet-mask pass being rendered writes it
    bool FFlowNbrRead = false;  // the flow pass being rendered reads it
    // FlowNbr sized and formatted for this wet-mask pass; nullptr when the pass cannot write it.
    TGLTexture* PrepareFlowNbr();
    bool FlowNbrCurrent() const;
    // The active layer's lattice and wet mask are of one size (LBMRatio 1).
    bool LatticeIsMaskSize() const;
    void ShFlowGrainApply(TGLSLShader& s);
    glm::vec2 DisorderTexelAt(TSettingId scale) const;
    TGLTexture* FReduceMap = nullptr;
    int FReduceMode = 0;
    TMyRect FReduceRect{}; // the source texels the round covers
    int64_t FMeasureRounds = 0;
    void ShColorDepositApply(TGLSLShader& s);

    TModPaintSim& FSim;
};

} // namespace lw
