#version 330 core
// Merges the active layer's settled paint into the lower layer's (docs/layers.md): target 0
// "DryMaskMap" in the lower layer's stored form (packed when uPacked is 1), target 1 "DryPaintMap".
// The settled paint composes as the wet paint of the merge; the dry mask takes the upper layer's
// values where it holds settled paint (patch remap of the merge vector), and the dry-brush marks of
// both, each reduced by its multiplier.
#include "LayerCommon.glsl"
in vec2 vTexCoord;
uniform sampler2D uDryMaskMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryAttribMap;
uniform sampler2D uLyDryMaskMap;
uniform sampler2D uLyDryPaintMap;
uniform sampler2D uPaperHeight;
uniform int uHasPaperHeight;
uniform int uPacked;
uniform int uPart;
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
uniform vec4 uMarkMode;
layout(location = 0) out vec4 outDryMask;
layout(location = 1) out vec4 outDryPaint;

void main() {
    vec4 top = Fetch(uDryPaintMap, vTexCoord);
    top.a *= clamp(uLayerBlend.w, 0.0, 1.0);
    outDryPaint = ComposePaint(top, Fetch(uLyDryPaintMap, vTexCoord), uLayerBlend.xyz);

    vec4 lower = Fetch(uLyDryMaskMap, vTexCoord);
    vec4 upper = Fetch(uDryMaskMap, vTexCoord);
    if (uPacked == 1) {
        vec4 attr = Fetch(uDryAttribMap, vTexCoord);
        upper = vec4(upper.r, upper.g, attr.r, attr.g);
    }
    float w = uMergeVector.w > uMergeVector.z ? smoothstep(uMergeVector.z, uMergeVector.w, top.a)
                                              : (top.a > uMergeVector.z ? 1.0 : 0.0);
    vec4 merged = mix(lower, upper, w);
    merged.g = max(lower.g * uMergeVector.x, upper.g * uMergeVector.y);
    if (uPacked != 1) merged.b = max(lower.b, upper.b);
    outDryMask = merged;
}
