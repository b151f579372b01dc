#version 330 core
// Damp-paint exchange: PaintMap from PaintMap.
// The state passes through unchanged until the model is written (docs/simulation.md).
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uDampPaintMap; // handed when the paint maps have it
uniform sampler2D uDist0Map;
uniform vec2 uDampExchange;      // (degree, wetness threshold), handed
out vec4 outPaint;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

void main() {
    vec2 tc = vTexCoord;
    outPaint = Fetch(uPaintMap, tc);
}
