#version 330 core
// Dry-mask update (docs/simulation.md, "Deposition"): where the brush touches, the dry-brush marks
// accumulate at the accumulation rate (wetness, pressure, motion) x contact, and the touch is kept.
//   target 0 DryMaskMap pong (r apart value, g dry-brush marks, b touched, a 0), read from ping
in float vContact;
uniform sampler2D uDryMaskMap;
uniform float uAccumRate;
uniform float uStrokePhase;  // 0 link mesh, 1 stroke, 2 first frame of a stroke
layout(location = 0) out vec4 outDryMask;

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    vec4 m = texelFetch(uDryMaskMap, ivec2(gl_FragCoord.xy), 0);
    float rate = uStrokePhase < 0.5 ? 0.5 * uAccumRate : uAccumRate;
    m.g = clamp(m.g + rate * s, 0.0, 1.0);
    m.b = max(m.b, s);
    outDryMask = m;
}
