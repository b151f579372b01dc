#version 330 core
// Merges the active layer's wet state into the compact form of the layer below (docs/layers.md).
// One pass at the paint-map size: target 0 pong "PaintMap" (= the merged Ly0PaintMap), 1 pong "MaskMap"
// (= the merged Ly0FlowMap, in its layout; the pong side is scratch space here).
// The active paint is laid over the lower paint as a glaze with the layer's alpha and body (layer
// blend); where the active layer holds dry-brush marks it reaches only the paper's crests (dry touch).
#include "LayerCommon.glsl"
#include "SmoothStep.glsl"
in vec2 vTexCoord;
uniform sampler2D uAggreMap;
uniform sampler2D uDist0Map;
uniform sampler2D uMaskMap;
uniform sampler2D uPaintMap;
uniform sampler2D uDryMaskMap;
uniform sampler2D uLyDryMaskMap;
uniform sampler2D uLyPaintMap;
uniform sampler2D uLyFlowMap;
uniform sampler2D uPaperHeight;
uniform int uHasPaperHeight;
uniform float uFlowPackScale;
uniform vec4 uMergeVector;
uniform float uAlphaMode;
uniform vec4 uDrySampling;
uniform vec4 uDrySamplingX;
uniform vec4 uLayerBlend;
uniform vec3 uImprint;
uniform vec3 uDryRemap;
uniform vec2 uPaperPlaneSize;
uniform vec4 uPaperTexScaling;
uniform vec3 uPaperTexSwapShift;
uniform vec4 uSettledAlphaFix;
uniform vec4 uMarkMode;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;

// The active layer's dry-brush marks under tc, sampled at the dry-sampling taps.
float Marks(vec2 tc) {
    if (all(equal(uDrySampling, vec4(0.0)))) return Fetch(uDryMaskMap, tc).g;
    vec4 w = max(uDrySamplingX, vec4(0.0));
    float sum = w.x * Fetch(uDryMaskMap, tc + uDrySampling.xy).g + w.y * Fetch(uDryMaskMap, tc - uDrySampling.xy).g +
                w.z * Fetch(uDryMaskMap, tc + uDrySampling.zw).g + w.w * Fetch(uDryMaskMap, tc - uDrySampling.zw).g;
    float n = w.x + w.y + w.z + w.w;
    return n > 0.0 ? sum / n : Fetch(uDryMaskMap, tc).g;
}

// The share of the active wet paint that touches the paper under tc.
float DryTouch(vec2 tc) {
    float m = clamp(Marks(tc), 0.0, 1.0);
    if (uDryRemap.y >= 0.0) m = SmoothStepOrStep(uDryRemap.y, uDryRemap.z, m);
    if (m <= 0.0) return 1.0;
    float h = 0.5;
    if (uHasPaperHeight == 1) {
        vec2 ptc = uPaperTexSwapShift.x > 0.5 ? tc.yx : tc;
        h = texture(uPaperHeight, ptc + uPaperTexSwapShift.yz).r;
    }
    float thr = m * uImprint.x;
    float cover = smoothstep(thr - max(uImprint.y, 1e-5), thr, h);
    return max(cover, 1.0 - uImprint.z);
}

void main() {
    vec4 flow = Fetch(uLyFlowMap, vTexCoord);
    vec4 top = clamp(Fetch(uPaintMap, vTexCoord), 0.0, 1.0);
    top.a *= clamp(uLayerBlend.w, 0.0, 1.0) * DryTouch(vTexCoord);
    out0 = ComposePaint(top, Fetch(uLyPaintMap, vTexCoord), uLayerBlend.xyz);
    vec4 mask = clamp(Fetch(uMaskMap, vTexCoord), 0.0, 1.0);
    vec4 aggre = Fetch(uAggreMap, vTexCoord);
    // The active layer's wetness counts only where its water still stands (the load turns it into water).
    float wet = WaterStands(Fetch(uDist0Map, vTexCoord)) ? mask.r : 0.0;
    float s = uFlowPackScale;
    out1 = vec4(max(wet, flow.r), PackSigned(UnpackSigned(flow.g, s) + aggre.r, s),
                PackSigned(UnpackSigned(flow.b, s) + aggre.g, s), max(mask.g, flow.a));
}
