#version 330 core
// Colour clean-up: PaintMap without negative amounts.
// The state passes through unchanged until the model is written (docs/simulation.md).
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
out vec4 outPaint;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

void main() {
    vec2 tc = vTexCoord;
    outPaint = max(Fetch(uPaintMap, tc), vec4(0.0));
}
