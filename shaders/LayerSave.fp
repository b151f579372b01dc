#version 330 core
// Packs the active layer's wet state into the compact layer form (docs/layers.md). Part 0 (paint-map
// size): target "Ly0PaintMap" = the paint map clamped to 0..1. Part 1 (lattice size): target
// "Ly0FlowMap" = the wet mask's strength and second channel (each the mean over the paint texels of
// one lattice texel) and the two aggregate velocity channels, both packed in +-uFlowPackScale. The
// load turns the strength back into surface water, so it is kept only where water still stands: paper
// that has dried (its wetness fading after the water went) comes back dry, and its paint stays put.
#include "LayerCommon.glsl"
in vec2 vTexCoord;
uniform sampler2D uAggreMap;
uniform sampler2D uDist0Map;
uniform sampler2D uMaskMap;
uniform sampler2D uPaintMap;
uniform float uFlowPackScale;
uniform float uAlphaMode;
uniform int uPart;
out vec4 fragColor;

// Less water than this in a lattice texel (depth and surface) is dry paper.
const float kStandingWater = 1.0e-3;

void main() {
    if (uPart == 0) {
        fragColor = clamp(Fetch(uPaintMap, vTexCoord), 0.0, 1.0);
        return;
    }
    ivec2 lattice = textureSize(uAggreMap, 0);
    vec4 mask = clamp(FetchBlockMean(uMaskMap, vTexCoord, lattice), 0.0, 1.0);
    vec4 aggre = Fetch(uAggreMap, vTexCoord);
    vec4 dist = Fetch(uDist0Map, vTexCoord);
    float wet = dist.r + dist.b > kStandingWater ? mask.r : 0.0;
    fragColor = vec4(wet, PackSigned(aggre.r, uFlowPackScale), PackSigned(aggre.g, uFlowPackScale), mask.g);
}
