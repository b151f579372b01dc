#version 330 core
// Dry-mask pass (DryMask): writes the settled-paint maps under the brush.
// The state passes through unchanged until the model is written (docs/simulation.md).
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryMaskMap;
uniform sampler2D uDryAttribMap;
layout(location = 0) out vec4 outDryPaint;
layout(location = 1) out vec4 outDryMask;
layout(location = 2) out vec4 outDryAttrib;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

void main() {
    vec2 tc = gl_FragCoord.xy / vec2(textureSize(uDryPaintMap, 0));
    outDryPaint = Fetch(uDryPaintMap, tc);
    outDryMask = Fetch(uDryMaskMap, tc);
    outDryAttrib = Fetch(uDryAttribMap, tc);
}
