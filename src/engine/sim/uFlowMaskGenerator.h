#pragma once
// The flow masks of full mode: every few frames the generator rebuilds, from the water's flow, a
// backrun mask (FlowMaskMap, twice the paint size), a line-integral pattern along the flow in the
// settled paint's attribute map (DryAttribMap g, b), or ridges (FlowMaskMap b). TFlowMaskGenerator is
// the record the settings window sets (one instance, FlowMaskGenerator); TFlowMaskPasses renders
// through the module's texture operation and its FBOFlowMaskUpdate. Main thread only.
#include <cstdint>
#include <string_view>

#include <glm/vec4.hpp>

#include "uTexOpShaders.h"

namespace lw {

class TModPaintSim;
class TGLSLShader;
class TGLTexture;
class TSettingsModel;
class TFlowMaskPasses;

struct TFlowMaskGenerator {
    // ---- fields, in the order the rest of the program knows them
    int32_t Interval = 0; // frames between generations; 0 = never
    int32_t PassCount = 1;
    float VelocityMul0 = 0.25f, VelocityMul1 = 0.25f;
    bool Enabled = false;
    float Threshold = 0.0f;
    float PadValue = 0.0f;
    float NormalizedU = 0.5f;
    int32_t InputMode = 0;
    bool SecondOrder = true;
    // What the mask pass renders: 0 the flow, 1 noise into the density, 2 the density blurred. Other
    // than 0 only while RunStage runs.
    int32_t Stage = 0;
    // Stream rounds rendered since the start (the developer page's regeneration shows in it).
    int32_t StreamRounds = 0;

    // The passes that render the operations (bound by the composition root); none: they do nothing.
    TFlowMaskPasses* Passes = nullptr;

    // The interval list "1 Fr" .. "20 Fr": levels 0..5; any other level is 0 (off).
    static int32_t IntervalOfLevel(int32_t level);
    void SetIntervalLevel(int32_t level) { Interval = IntervalOfLevel(level); }
    // The first velocity weight v x v and the second (1 - v) x v of the panel's value v.
    void SetVelocityWeight(float v) {
        VelocityMul0 = v * v;
        VelocityMul1 = (1.0f - v) * v;
    }
    bool IsDue(int32_t frame) const { return Interval > 0 && frame % Interval == 0; }

    // Each full-mode frame: nothing unless enabled and due; LIC (1) the pattern, ridges (2) one
    // stream round, otherwise (backrun) the bump when its switch is on, then PassCount mask rounds.
    void Progress(int32_t patternType, int32_t frame);
    void Clear();
    void ClearDensity();
    void GenerateBump();
    void GenerateMask(int32_t count);
    void GenerateStreams(int32_t count);
    void GeneratePattern();
    void Pad(int32_t count);
    // One mask pass over the active layer's flow-mask map with the stage given (1 noise, 2 blur),
    // then the map flipped; the stage is back at 0 afterwards, also when the pass fails.
    void RunStage(int32_t stage);
};

extern TFlowMaskGenerator FlowMaskGenerator;

// The developer page's stream regeneration: unless forced, only the "Ridges" pattern (index 2 of the
// pattern list) is regenerated; then one stream round.
void RegenerateFlowStreams(const TSettingsModel& settings, bool force);

// The velocity texture the flow-mask velocity list selects, as library and material:
// "Map1" (0 and any unknown index) MLInput FlowVelMap2, "Map2" MLInput FlowVelMap1, "Bump" MLPaintMap2 FlowBump.
struct TFlowVelocitySource {
    std::string_view Library, Material;
};
TFlowVelocitySource FlowVelocitySource(int32_t velocityModeIndex);

class TFlowMaskPasses {
public:
    explicit TFlowMaskPasses(TModPaintSim& sim);
    ~TFlowMaskPasses();
    TFlowMaskPasses(const TFlowMaskPasses&) = delete;
    TFlowMaskPasses& operator=(const TFlowMaskPasses&) = delete;

    void Clear();
    void ClearDensity();
    void GenerateBump();
    void GenerateMask(int32_t count);
    void GenerateStreams(int32_t count);
    void GeneratePattern();
    void Pad(int32_t count);
    void RunStage();
    // The bump switch of the flow-mask panel.
    bool BumpEnabled() const;

private:
    void BindHandlers();
    void FlowCommonApply(TGLSLShader& s);
    void ShFlowMask1Apply(TGLSLShader& s);
    void ShFlowMask2Apply(TGLSLShader& s);
    void ShFlowPatternApply(TGLSLShader& s);
    void ShFlowStreamsApply(TGLSLShader& s);
    void ShFlowBumpApply(TGLSLShader& s);
    TModPaintSim& FSim;
    TTexSimpleParams FPlaneInput; // the update pass's paper plane: the flow mask it reads
};

} // namespace lw
