#version 330 core
// Smudge (2-D stamp pass over the wet paint): the picked-up paint, carried along the 2-D stroke
// (uDelta in scene units, the stamp's side being uStampRect.zw of the paper), is laid into the wet
// paint by the stamp's height x pen pressure x the smudge rate (4 x the adjuster's second value).
#include "PigmentBlendCommon.glsl"
uniform sampler2D uPaintMap;
uniform sampler2D uPickupMap;
uniform vec2 uAdjuster;
uniform float uPressure;
uniform float uAlphaMode;
uniform vec2 uDelta;
out vec4 outColor;

void main() {
    ivec2 size = textureSize(uPaintMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
    vec4 old = texelFetch(uPaintMap, p, 0);
    vec2 tc = (vec2(p) + 0.5) / vec2(size);
    vec2 uv = StampUV(tc);
    // The stroke's delta in stamp coordinates (scene z runs against the paper's y).
    vec2 shift = vec2(uDelta.x, -uDelta.y) / max(uPaperSize, vec2(1e-6)) / max(uStampRect.zw, vec2(1e-6));
    vec2 from = uv - shift;
    float w = StampHeight(uv) * clamp(uPressure, 0.0, 1.0) * clamp(uAdjuster.y * 4.0, 0.0, 1.0);
    if (w <= 0.0 || StampHeight(from) <= 0.0) {
        outColor = old;
        return;
    }
    vec4 pick = texture(uPickupMap, from);
    vec3 emptyRGB = uAlphaMode < 0.5 ? vec3(1.0) : old.rgb;
    outColor = FromQ(mix(ToQ(old), ToQ(pick), w), old.a > kNone ? old.rgb : emptyRGB);
}
