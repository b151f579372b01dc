#version 330 core
// Dry-mask update (docs/simulation.md, "Brush marks"): where the brush touches, the dry-brush marks
// follow what its hairs reach. A first touch marks the gaps the bristles leave (1 - coverage); every
// later touch that reaches the paper fills them in at the accumulation rate (wetness, pressure,
// motion) x contact x coverage. In the oil ridge modes the bristles comb the body instead: every
// touch draws the marks towards the gaps of this touch at the same rate, so the last pass of the hairs
// leaves its furrows. The touch is kept.
//   target 0 DryMaskMap pong (r apart value, g dry-brush marks, b touched, a 0), read from ping
in float vContact;
in vec3 vTexCoord;
in vec4 vAttrib;
in vec2 vScene;
uniform sampler2D uDryMaskMap;
uniform float uAccumRate;
uniform float uStrokePhase;  // 0 link mesh, 1 stroke, 2 first frame of a stroke
uniform int uRidgeMode;      // the oil panel's ridge mode while the paint is oil, else 0
// The most of a gap one frame may fill (the developer's uMax): the frame-rate compensation can ask
// for more than the whole gap at a low frame rate. 0: no bound.
uniform float uMax;
layout(location = 0) out vec4 outDryMask;

#include "BrushMarks.glsl"

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    vec4 m = texelFetch(uDryMaskMap, ivec2(gl_FragCoord.xy), 0);
    float cover = BristleCover(gl_FragCoord.xy / vec2(textureSize(uDryMaskMap, 0)), vScene, vTexCoord, vAttrib);
    float rate = min(uStrokePhase < 0.5 ? 0.5 * uAccumRate : uAccumRate, uMax > 0.0 ? uMax : 1e9);
    if (m.b <= 0.0) {
        m.g = max(m.g, 1.0 - cover);
    } else if (uRidgeMode > 0) {
        m.g = mix(m.g, 1.0 - cover, clamp(rate * s, 0.0, 1.0));
    } else {
        m.g = clamp(m.g - rate * s * cover, 0.0, 1.0);
    }
    m.b = max(m.b, s);
    outDryMask = m;
}
