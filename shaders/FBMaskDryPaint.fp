#version 330 core
// The settled-paint mask: DryPaintMap with the settled paint under the dry-brush marks taken away
// (its amount scaled by 1 - DryMaskMap g, in the settled maps' 8-bit steps); the colour stays.
in vec2 vTexCoord;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryMaskMap;
out vec4 outColor;

#include "PaintSettleLift.glsl"

void main() {
    ivec2 size = textureSize(uDryPaintMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
    vec4 dry = texelFetch(uDryPaintMap, p, 0);
    float marks = clamp(texelFetch(uDryMaskMap, p, 0).g, 0.0, 1.0);
    outColor = vec4(dry.rgb, Q8(Q8(dry.a) * (1.0 - marks)));
}
