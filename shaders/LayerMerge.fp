#version 330 core
// Merges the active layer's wet state over the compact form of the layer below. The results are
// written in the compact layout (docs/layers.md) into the shared set's pong side, from where they are
// copied into the lower layer: target 0 "PaintMap" (= Ly0PaintMap), 1 "AggreMap" (= Ly0FlowMap),
// 2 "MaskMap" (the merged wet mask, unpacked).
in vec2 vTexCoord;
uniform sampler2D uAggreMap;
uniform sampler2D uMaskMap;
uniform sampler2D uPaintMap;
uniform sampler2D uDryMaskMap;
uniform sampler2D uLyDryMaskMap;
uniform sampler2D uLyPaintMap;
uniform sampler2D uLyFlowMap;
uniform vec2 uPackScales;
uniform float uAlphaMode;
layout(location = 0) out vec4 outPaint;
layout(location = 1) out vec4 outFlow;
layout(location = 2) out vec4 outMask;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}
float PackSigned(float x, float scale) {
    return clamp(128.0 + round(x / scale * 127.0), 1.0, 255.0) / 255.0;
}
float UnpackSigned(float v, float scale) {
    return (round(v * 255.0) - 128.0) / 127.0 * scale;
}

// Straight-alpha "over".
vec4 Over(vec4 top, vec4 bottom) {
    float a = top.a + bottom.a * (1.0 - top.a);
    if (a <= 0.0) return bottom;
    vec3 rgb = (top.rgb * top.a + bottom.rgb * bottom.a * (1.0 - top.a)) / a;
    return vec4(rgb, a);
}

void main() {
    vec4 top = clamp(Fetch(uPaintMap, vTexCoord), 0.0, 1.0);
    vec4 bottom = Fetch(uLyPaintMap, vTexCoord);
    outPaint = Over(top, bottom);

    vec4 mask = Fetch(uMaskMap, vTexCoord);
    vec4 aggre = Fetch(uAggreMap, vTexCoord);
    vec4 flow = Fetch(uLyFlowMap, vTexCoord);
    float wet = max(clamp(mask.r, 0.0, 1.0), flow.r);
    float wet2 = max(clamp(mask.g, 0.0, 1.0), flow.a);
    float g = UnpackSigned(flow.g, uPackScales.x) + aggre.r;
    float b = UnpackSigned(flow.b, uPackScales.y) + aggre.g;
    outFlow = vec4(wet, PackSigned(g, uPackScales.x), PackSigned(b, uPackScales.y), wet2);
    outMask = vec4(wet, wet2, 0.0, 0.0);
}
