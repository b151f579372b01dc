#version 330 core
// 2-D stamp pass (Smudge).
// The state passes through unchanged until the model is written (docs/simulation.md).
uniform sampler2D uDryPaintMap;
out vec4 outColor;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

void main() {
    vec2 tc = gl_FragCoord.xy / vec2(textureSize(uDryPaintMap, 0));
    outColor = Fetch(uDryPaintMap, tc);
}
