#version 330 core
// Pickup: the settled paint under the 2-D stamp into the pickup map (one pickup texel per stamp
// coordinate). The new sample replaces the last pickup by the stamp's height there (x the pressure,
// 1 for a pickup); where the stamp does not reach the last pickup stays.
#include "PigmentBlendCommon.glsl"
in vec2 vTexCoord;
uniform sampler2D uSrcPaintMap;
uniform sampler2D uPickupMap;
uniform float uPressure;
out vec4 outColor;

void main() {
    vec2 uv = vTexCoord;
    ivec2 size = textureSize(uSrcPaintMap, 0);
    vec2 tc = PaperTC(uv);
    vec4 prev = texture(uPickupMap, uv);
    if (any(lessThan(tc, vec2(0.0))) || any(greaterThanEqual(tc, vec2(1.0)))) {
        outColor = prev; // off the paper
        return;
    }
    vec4 src = texelFetch(uSrcPaintMap, clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1), 0);
    float w = StampHeight(uv) * clamp(uPressure, 0.0, 1.0);
    outColor = FromQ(mix(ToQ(prev), ToQ(src), w), src.a > kNone ? src.rgb : prev.rgb);
}
