#version 330 core
// Lite footprint (docs/simulation.md, "Lite mode" and "Deposition"): the lite wet mask carries the
// water itself; the brush raises it to its level (footprint water x contact).
//   target 0 MaskMap pong (r water, g highest water seen, b 0, a pinning threshold), read from ping
in float vContact;
uniform sampler2D uMaskMap;
uniform float uFootprintWater;
layout(location = 0) out vec4 outMask;

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    vec4 m = texelFetch(uMaskMap, ivec2(gl_FragCoord.xy), 0);
    if (uFootprintWater > 0.0) m.r = max(m.r, uFootprintWater * s);
    m.g = max(m.g, m.r);
    outMask = m;
}
