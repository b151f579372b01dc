#version 330 core
// High-resolution apart, first pass: DryAttribMap.
// The state passes through unchanged until the model is written (docs/simulation.md).
in vec2 vTexCoord;
uniform sampler2D uDryAttribMap;
uniform sampler2D uSource; // the settled paint, handed
uniform vec4 uSizes;       // (input width, height, output width, height), handed
out vec4 outDryAttrib;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

void main() {
    vec2 tc = vTexCoord;
    outDryAttrib = Fetch(uDryAttribMap, tc);
}
