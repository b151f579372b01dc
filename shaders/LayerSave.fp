#version 330 core
// Packs the active layer's wet state into the compact layer form (docs/layers.md):
// target 0 "Ly0PaintMap" = the paint map clamped to 0..1; target 1 "Ly0FlowMap" = wet mask strength,
// the two aggregate channels centred on 128/255, the wet mask's second channel.
in vec2 vTexCoord;
uniform sampler2D uAggreMap;
uniform sampler2D uMaskMap;
uniform sampler2D uPaintMap;
uniform vec2 uPackScales;
uniform float uAlphaMode;
layout(location = 0) out vec4 outPaint;
layout(location = 1) out vec4 outFlow;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

// x in -scale..scale to a byte code 1..255 with 0 at 128, as a normalised value.
float PackSigned(float x, float scale) {
    return clamp(128.0 + round(x / scale * 127.0), 1.0, 255.0) / 255.0;
}

void main() {
    vec4 mask = Fetch(uMaskMap, vTexCoord);
    vec4 aggre = Fetch(uAggreMap, vTexCoord);
    outPaint = clamp(Fetch(uPaintMap, vTexCoord), 0.0, 1.0);
    outFlow = vec4(clamp(mask.r, 0.0, 1.0), PackSigned(aggre.r, uPackScales.x), PackSigned(aggre.g, uPackScales.y),
                   clamp(mask.g, 0.0, 1.0));
}
