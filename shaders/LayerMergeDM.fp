#version 330 core
// Merges the active layer's settled paint over the lower layer's: target 0 "DryMaskMap" in the lower
// layer's stored form (packed when uPacked is 1), target 1 "DryPaintMap".
in vec2 vTexCoord;
uniform sampler2D uDryMaskMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryAttribMap;
uniform sampler2D uLyDryMaskMap;
uniform sampler2D uLyDryPaintMap;
uniform int uPacked;
uniform float uAlphaMode;
layout(location = 0) out vec4 outDryMask;
layout(location = 1) out vec4 outDryPaint;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

vec4 Over(vec4 top, vec4 bottom) {
    float a = top.a + bottom.a * (1.0 - top.a);
    if (a <= 0.0) return bottom;
    vec3 rgb = (top.rgb * top.a + bottom.rgb * bottom.a * (1.0 - top.a)) / a;
    return vec4(rgb, a);
}

void main() {
    vec4 top = Fetch(uDryPaintMap, vTexCoord);
    vec4 bottom = Fetch(uLyDryPaintMap, vTexCoord);
    outDryPaint = Over(top, bottom);
    // Where the upper layer holds settled paint its dry mask wins, elsewhere the lower one stays.
    vec4 lower = Fetch(uLyDryMaskMap, vTexCoord);
    vec4 upper = Fetch(uDryMaskMap, vTexCoord);
    if (uPacked == 1) {
        vec4 attr = Fetch(uDryAttribMap, vTexCoord);
        upper = vec4(upper.r, upper.g, attr.r, attr.g);
    }
    outDryMask = top.a > 0.0 ? upper : lower;
}
