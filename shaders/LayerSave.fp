#version 330 core
// Packs the active layer's wet state into the compact layer form (docs/layers.md), both targets at
// the paint-map size: target 0 "Ly0PaintMap" = the paint map clamped to 0..1; target 1 "Ly0FlowMap" =
// the wet mask's strength and second channel of the paint texel, and the two aggregate velocity
// channels of the lattice texel under it, both packed in +-uFlowPackScale. The load turns the strength
// back into surface water, so it is kept only where water still stands in the lattice texel: paper
// that has dried (its wetness fading after the water went) comes back dry, and its paint stays put.
#include "LayerCommon.glsl"
in vec2 vTexCoord;
uniform sampler2D uAggreMap;
uniform sampler2D uDist0Map;
uniform sampler2D uMaskMap;
uniform sampler2D uPaintMap;
uniform float uFlowPackScale;
uniform float uAlphaMode;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;

void main() {
    out0 = clamp(Fetch(uPaintMap, vTexCoord), 0.0, 1.0);
    vec4 mask = clamp(Fetch(uMaskMap, vTexCoord), 0.0, 1.0);
    vec4 aggre = Fetch(uAggreMap, vTexCoord);
    float wet = WaterStands(Fetch(uDist0Map, vTexCoord)) ? mask.r : 0.0;
    out1 = vec4(wet, PackSigned(aggre.r, uFlowPackScale), PackSigned(aggre.g, uFlowPackScale), mask.g);
}
