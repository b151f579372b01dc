#version 330 core
// Lifting out of the settled maps, at the dry-mask resolution.
//   target 0 DryPaintMap pong, 1 DryAttribMap pong; each read from its ping.
// A settled texel gives up LiftAmount of its pigment (the lift-to pass added the same to the
// water); its colour stays.
in vec2 vTexCoord;
uniform sampler2D uSDFMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryAttribMap;
uniform sampler2D uMaskMap;
uniform sampler2D uPaintMap;
uniform float uLiftProportion;
uniform vec4 uLiftCommon;
uniform vec4 uLiftThres;
layout(location = 0) out vec4 outDryPaint;
layout(location = 1) out vec4 outDryAttrib;

#include "PaintSettleLift.glsl"

void main() {
    ivec2 dsize = textureSize(uDryPaintMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), dsize - 1);
    ivec2 wsize = textureSize(uMaskMap, 0);
    ivec2 r = max(dsize / max(wsize, ivec2(1)), ivec2(1));
    ivec2 q = clamp(p / r, ivec2(0), wsize - 1);
    float wetness = texelFetch(uMaskMap, q, 0).r;
    float sdf = texelFetch(uSDFMap, clamp(q, ivec2(0), textureSize(uSDFMap, 0) - 1), 0).r;
    vec4 dry = texelFetch(uDryPaintMap, p, 0);
    float a = Q8(dry.a);
    float l = LiftAmount(a, uLiftProportion, wetness, sdf, uLiftCommon.y, uLiftThres);
    outDryPaint = vec4(dry.rgb, a - l);
    outDryAttrib = texelFetch(uDryAttribMap, p, 0);
}
