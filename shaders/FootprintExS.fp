#version 330 core
// Lite eraser footprint (docs/simulation.md, "Deposition"): takes up the water under the brush.
//   target 0 MaskMap pong, read from ping
in float vContact;
uniform sampler2D uMaskMap;
uniform float uEraserStrength;
layout(location = 0) out vec4 outMask;

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    float k = s * clamp(uEraserStrength, 0.0, 1.0);
    vec4 m = texelFetch(uMaskMap, ivec2(gl_FragCoord.xy), 0);
    outMask = vec4(m.r * (1.0 - k), m.g * (1.0 - k), m.b, m.a);
}
