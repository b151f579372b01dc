#version 330 core
// Rebuilds the wet state of the shared set from a layer's compact form (docs/layers.md):
// target 0 "MaskMap", 1 "PaintMap", 2 "AggreMap", 3 "Dist0Map".
in vec2 vTexCoord;
uniform sampler2D uLyPaintMap;
uniform sampler2D uLyFlowMap;
uniform int uConvertFormat;
uniform vec2 uPackScales;
uniform float uAlphaMode;
layout(location = 0) out vec4 outMask;
layout(location = 1) out vec4 outPaint;
layout(location = 2) out vec4 outAggre;
layout(location = 3) out vec4 outDist0;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

float UnpackSigned(float v, float scale) {
    return (round(v * 255.0) - 128.0) / 127.0 * scale;
}

void main() {
    vec4 flow = Fetch(uLyFlowMap, vTexCoord);
    outPaint = Fetch(uLyPaintMap, vTexCoord);
    outMask = vec4(flow.r, flow.a, 0.0, 0.0);
    outAggre = vec4(UnpackSigned(flow.g, uPackScales.x), UnpackSigned(flow.b, uPackScales.y), 0.0, 0.0);
    // Surface water comes back with the wet mask's strength.
    outDist0 = vec4(0.0, 0.0, flow.r, 0.0);
}
