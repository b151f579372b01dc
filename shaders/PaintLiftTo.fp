#version 330 core
// Lifting into the wet maps, at the paint resolution.
//   target 0 PaintMap pong. The wet mask and the aggregates do not change (the lift-from pass
//   reads the same wetness after this pass), so they are not targets.
// A wet texel takes what its r x r settled texels give up (LiftAmount, the same function the
// lift-from pass runs over the same texels), averaged over them; densities add, so the lifted
// colour mixes into the wet paint as pigment.
in vec2 vTexCoord;
uniform sampler2D uDryPaintMap;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uSDFMap;
uniform float uLiftProportion;
uniform vec4 uLiftCommon; // (unused, regional 0/1, unused, unused)
uniform vec4 uLiftThres;
layout(location = 0) out vec4 outPaint;

#include "PaintSettleLift.glsl"

void main() {
    ivec2 wsize = textureSize(uPaintMap, 0);
    ivec2 q = clamp(ivec2(gl_FragCoord.xy), ivec2(0), wsize - 1);
    ivec2 dsize = textureSize(uDryPaintMap, 0);
    ivec2 r = max(dsize / max(wsize, ivec2(1)), ivec2(1));
    vec4 mask = texelFetch(uMaskMap, q, 0);
    float sdf = texelFetch(uSDFMap, clamp(q, ivec2(0), textureSize(uSDFMap, 0) - 1), 0).r;
    vec4 wet = texelFetch(uPaintMap, q, 0);
    vec3 d = Density(wet.rgb, max(wet.a, 0.0));
    float a = max(wet.a, 0.0);
    float n = float(r.x * r.y);
    for (int j = 0; j < r.y; ++j)
        for (int i = 0; i < r.x; ++i) {
            ivec2 p = clamp(q * r + ivec2(i, j), ivec2(0), dsize - 1);
            vec4 dry = texelFetch(uDryPaintMap, p, 0);
            float l = LiftAmount(Q8(dry.a), uLiftProportion, mask.r, sdf, uLiftCommon.y, uLiftThres);
            d += Density(dry.rgb, l / n);
            a += l / n;
        }
    outPaint = vec4(ColourOf(d, a, wet.rgb), a);
}
