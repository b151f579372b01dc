#pragma once
// Direct access to the wet maps for developer tools, tests and benchmarks: scripted deposits of
// water and pigment straight into the textures (a disc or ellipse, until brush footprints drive
// them) and read-back totals. Main thread only; every call reads or writes whole textures.
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace lw {

class TGLTexture;
struct TActiveLayerMLPPSet;

// SupPaintMap a is the pigment per unit of water over this scale (the deposit programs' encoding).
inline constexpr float kSupPaintScale = 8.0f;

struct TFlowDeposit {
    float CenterX = 0.0f; // paint-map texels
    float CenterY = 0.0f;
    float RadiusX = 8.0f;
    float RadiusY = 8.0f;
    float Water = 0.3f;           // surface water added per texel at the centre
    glm::vec3 Color{0.1f, 0.3f, 0.7f}; // straight colour of the pigment
    float Concentration = 0.5f;   // pigment per water, 0..1 (0: clear water)
    float Softness = 0.25f;       // share of the radius over which the deposit fades out
};

// A texel's water is Dist0Map r + AggreMap a / kFlowResidualScale (the remainder of the depth that a
// half float cannot hold; LBMFlowMain.glsl).
inline constexpr double kFlowResidualScale = 1024.0;

struct TFlowTotals {
    double FlowWater = 0.0;    // sum of the depths (Dist0Map r with the residual)
    double SurfaceWater = 0.0; // sum of Dist0Map b
    double Pigment = 0.0;      // sum of PaintMap a
    float MinPigment = 0.0f;   // smallest PaintMap a
    float MinWater = 0.0f;     // smallest Dist0Map r
    int NonFinite = 0;         // NaN or Inf texels in the LBM, wet-mask and paint maps
    double Water() const { return FlowWater + SurfaceWater; }
};

// Adds the deposit's water to the surface water of the active layer's Dist0Map (ping) and writes
// its colour and concentration into SupPaintMap where the deposit is (LBM ratio 1 assumed for the
// water: the deposit is scaled to the LBM size).
void FlowDeposit(const TActiveLayerMLPPSet& set, TGLTexture& supPaintMap, const TFlowDeposit& d);
TFlowTotals FlowTotals(const TActiveLayerMLPPSet& set);
// Whole texture as float RGBA, row 0 first.
std::vector<glm::vec4> FlowReadTexels(TGLTexture& t);

} // namespace lw
