// The pigment blender: a small pickup map of the settled paint found under the 2-D stamp (sampled
// on request), the 2-D smudge stroke whose nodes the smudge program reads, and the filter size of
// the blending pass. It also binds the apply handlers of the three 2-D stamp programs of blending:
// ShPigmentBlend (the blender-mode stamp passes over the wet or the settled paint), ShPickup and
// ShSmudge. Made once by the simulation module's support-object step; reached as PigmentBlender.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "uTypes.h"

namespace lw {

class TModPaintSim;
class TGLMaterialLibrary;
class TGLMatLibPingPong;
class TGLSLShader;
class TGLTexture;

struct TStroke2DNode {
    glm::vec2 Pos{0.0f}; // scene x and z
    float Pressure = 0.0f;
    void AssignPosPressure(const glm::vec3& aPos, float aPressure) {
        Pos = {aPos.x, aPos.z};
        Pressure = aPressure;
    }
};

struct TStroke2D {
    TStroke2DNode FrNode, ToNode;
    int32_t FStepSizeInTexel = 0;
    float FStepInSceneSpace = 0.0f;
    // The texture size the step refers to (the settled maps' size).
    TDim2D FCurrentPaperDim{};
    std::function<void(void* sender)> FOnStamping;

    glm::vec2 vDelta() const { return ToNode.Pos - FrNode.Pos; }
    float Length() const;
    void PerformStroke() {
        if (FOnStamping) FOnStamping(nullptr);
    }
    // A new step stores it and, with a known paper height, the step in scene units
    // (step / height x 10), shown on the console in debug mode; the same step again does nothing.
    void SetStepSizeInTexel(int32_t aStep);
};

class TPigmentBlender {
public:
    // The pair over aMatLib ("PickupMap"); aPickupShader renders a pickup.
    TPigmentBlender(TModPaintSim& sim, TGLMaterialLibrary& aMatLib, TGLSLShader& aPickupShader);
    ~TPigmentBlender();
    TPigmentBlender(const TPigmentBlender&) = delete;
    TPigmentBlender& operator=(const TPigmentBlender&) = delete;

    // Binds the apply handlers of ShPigmentBlend, ShPickup and ShSmudge.
    void Init();
    // Both sides of "PickupMap" to aWidth x aHeight, 8 bits per channel.
    void SetDimensions(int32_t aWidth, int32_t aHeight);
    void SetDimensions(TDim2D aDim) { SetDimensions(aDim.Width, aDim.Height); }
    TDim2D PickupDim() const;
    TGLTexture& GetPickupMap(bool aForWrite);
    // The active layer's ping PaintMap (aFlowPaint) or DryPaintMap.
    TGLTexture& SrcPaintMap(bool aFlowPaint);
    // The settled paint under the 2-D stamp into the pickup map, sized to the stamp's cover.
    void PickupPaint();
    // Every texture of the pickup pair to (0, 0, 0, 0).
    void ClearPickup();
    void SmudgeStart(const glm::vec3& aStartPos, float aPressure) {
        Stroke2D.FrNode.AssignPosPressure(aStartPos, aPressure);
    }
    void SmudgeTo(const glm::vec3& aToPos, float aPressure) {
        Stroke2D.ToNode.AssignPosPressure(aToPos, aPressure);
    }
    void SmudgeEnd(const glm::vec3& aToPos, float aPressure) { SmudgeTo(aToPos, aPressure); }

    TStroke2D Stroke2D;
    float FilterSize = 0.0009f;

private:
    void ShPigmentBlendApply(TGLSLShader& s);
    void ShPickupApply(TGLSLShader& s);
    void ShSmudgeApply(TGLSLShader& s);
    // The stamp's matrix, the paper size and its height field; false without a 2-D stamp.
    bool ApplyStamp(TGLSLShader& s);
    glm::vec2 AdjusterVector(bool aFiveTimes) const;

    TModPaintSim& FSim;
    TGLSLShader& FPickupShader;
    std::unique_ptr<TGLMatLibPingPong> MLPPPickup;
};

extern TPigmentBlender* PigmentBlender;

} // namespace lw
