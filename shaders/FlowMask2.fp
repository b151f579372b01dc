#version 330 core
// Flow mask, second pass (into FlowMaskMap pong). Channels: r = 1 where the paper held water at the
// last round, g = the backrun density, b = the ridges (FlowStreams; kept here), a = 1.
// The density is carried along the flow (first order, or the first pass's prediction corrected
// back and forth and clamped to the texels it came from), relaxes on wet paper toward the water's
// speed (full at 0.1 x the source threshold lattice texels per frame) by the source strength, and
// dissipates. A dry texel keeps its density: the mark stays where the water
// front stopped. With the pad flag a dry texel takes the largest density of its neighbours (the mask
// grows one texel past the wet area per round).
in vec2 vTexCoord;
uniform sampler2D uFlowMaskMap;
uniform sampler2D uFlowMaskSMap;
uniform vec4 uSource;       // (strength, threshold, dissipation, minimum)
uniform float uCorrection;  // MacCormack weight; 0: first order
uniform int uDebug;         // 0 vel.x, 1 vel.y (handed; the debug view draws the velocity map itself)
uniform float uBumpEnabled;
uniform float uAdvectScale;
uniform float uPad;
uniform int uStage;         // 0 flow, 1 noise, 2 blur
layout(location = 0) out vec4 outFlow;
#include "FlowCommon.glsl"

void main() {
    vec2 tc = vTexCoord;
    vec4 here = texture(uFlowMaskMap, tc);
    if (uStage == 1) {
        float n = fract(sin(dot(floor(tc / uDoublePitch), vec2(12.9898, 78.233))) * 43758.5453);
        outFlow = vec4(here.r, n, here.b, 1.0);
        return;
    }
    if (uStage == 2) {
        float sum = 0.0;
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) sum += texture(uFlowMaskMap, tc + vec2(x, y) * uDoublePitch).g;
        outFlow = vec4(here.r, sum / 9.0, here.b, 1.0);
        return;
    }
    float depth = Depth(tc);
    bool wet = depth > max(uThreshold, uSource.w);
    vec2 d = Displacement(tc) * (uBumpEnabled > 0.5 ? uAdvectScale : 1.0);
    vec2 from = tc - d * uDoublePitch;
    float g = texture(uFlowMaskMap, from).g;
    if (uCorrection > 0.0) {
        float predicted = texture(uFlowMaskSMap, tc).g;
        float back = texture(uFlowMaskSMap, tc + d * uDoublePitch).g;
        float corrected = predicted + 0.5 * uCorrection * (here.g - back);
        // Clamped to the texels the content came from: the correction makes no new extremes.
        vec2 t = from / uDoublePitch - 0.5;
        vec2 f = floor(t) + 0.5;
        float a = texture(uFlowMaskMap, f * uDoublePitch).g, b = texture(uFlowMaskMap, (f + vec2(1, 0)) * uDoublePitch).g,
              c = texture(uFlowMaskMap, (f + vec2(0, 1)) * uDoublePitch).g, e = texture(uFlowMaskMap, (f + 1.0) * uDoublePitch).g;
        g = clamp(corrected, min(min(a, b), min(c, e)), max(max(a, b), max(c, e)));
    }
    if (!wet) {
        g = here.g;
        if (uPad > 0.5) {
            for (int k = 0; k < 4; ++k) {
                vec2 o = k == 0 ? vec2(1, 0) : k == 1 ? vec2(0, 1) : k == 2 ? vec2(-1, 0) : vec2(0, -1);
                g = max(g, texture(uFlowMaskMap, tc + o * uDoublePitch).g);
            }
        }
    } else {
        // Fed toward the water's speed: moving water (the outward flow that feeds an evaporating
        // rim, a front running into a damp wash) marks the mask, still water lets it fade.
        vec4 w = texture(uDist0Map, tc);
        float target = clamp(length(vec2(w.g, w.a)) / max(uSource.y * 0.1, 1e-4), 0.0, 1.0);
        g += uSource.x * (target - g);
        g *= 1.0 - uSource.z;
    }
    if (uFlowCommon.z >= 0.0 && g < uFlowCommon.z) g = 0.0;
    outFlow = vec4(wet ? 1.0 : 0.0, clamp(g, 0.0, 1.0), here.b, 1.0);
}
