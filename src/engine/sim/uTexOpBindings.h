#pragma once
// The apply handlers of the texture-operation, layer-transfer, repair and conversion programs of the
// simulation module, and the module operations around them: the light box, the quarter pass over the
// active set, the footprint-scissoring test and the blur pass count. BindTexOpShaders binds every handler to the module's components (call it once the module
// and its paper exist, e.g. right after TModPaintSim::Init).
#include <array>
#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "uGLContext.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uQuarterModeMan.h"

namespace lw {

class TModPaintSim;
struct TLayerMergeValues;

// What the handlers read of the main window, the artwork information and other objects not built
// yet; the module holds it (TModPaintSim::TexOpHost), the composition and the main window fill it.
// Empty entries give the default noted.
struct TTexOpHost {
    std::function<glm::vec2()> GLPaperSize;            // the paper plane in scene units: (10, 10)
    std::function<float()> TextureHighlightModulation; // the artwork's: 1
    std::function<float()> MainCameraSceneScale;       // the main view camera's: 1
    std::function<TQuarterParam()> QuarterTransform;   // all zero: the pass copies
    std::function<int()> StepperFrameCount;            // 0
    std::function<bool()> LayersSnappedForAA;          // false
    std::function<void()> RepaintMainViewer;           // after a light-box operation
    std::function<TGLContext*()> MainRenderingContext; // the current context
};

// Binds every handler of this unit to the module's components and hands the module's layer programs
// to the paper's layer manager (when the paper exists).
void BindTexOpShaders(TModPaintSim& sim);

// The merge values the module hands (settings, artwork alpha mode, layer blend, paper).
TLayerMergeValues LayerMergeValues(TModPaintSim& sim, bool withAlpha);

// Input of ShOpLightBox: the texture it reads and the degree it lightens by (0 none, 1 white).
struct TLightBoxParams {
    TGLTexture* Source = nullptr;
    float Degree = 0.0f;
};

// Light box of an extra image: Target becomes Source lightened by the degree (0 none, 1 white), at
// Source's size and format, with its mipmaps; the main viewer is repainted. Source is left as it is.
void ApplyLightBoxing(TModPaintSim& sim, TGLTexture& Source, TGLTexture& Target, float LightBoxDegree);

// The quarter pass over the active set: the painted quarter reproduced into the other three.
void QuarterPassOverActiveSet(TModPaintSim& sim);

// The render callback around the brush-layer renders and the stepper: the GL scissor test goes off
// while footprint scissoring is on.
void FootprintScissorRenderCallback(const TModPaintSim& sim);
// SpinEdit_Blur_Pass_Count, read at stroke end.
int BlurPassCount(const TModPaintSim& sim);

// The two handlers no component uses: ShFlipApply hands the mirror mode and shift of the draw's
// simple-texture input; ShOilMaskApply does nothing.
void ShFlipApply(TGLSLShader& shader);
void ShOilMaskApply(TGLSLShader& shader);

} // namespace lw
