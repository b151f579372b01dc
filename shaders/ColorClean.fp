#version 330 core
// Wet colour hidden under dry-brush marks is removed: where the paper is wet (MaskMap r above the
// wet threshold) and the marks of the dry mask pass the ramp T0..T1, the paint goes to its clear
// value. Negative amounts are clamped as well.
// The marks (DryMaskMap g, read at the level of detail) are taken as the display takes them: at
// the paper's dry-sampling taps when it has any (uDrySampling: two tap offsets in texture units,
// sampled on both sides and weighted by uDrySamplingX), then through the dry-sample remap when it
// is on (uDryRemap.x >= 0), and scaled by the apart value (how far the paint stands apart from
// the paper over the marks; 1 takes them as they are).
// uParams: (wet threshold, T0, T1, debug 0/1); debug paints the removed colour red instead.
#include "SmoothStep.glsl"
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uDryMaskMap;
uniform vec4 uParams;
uniform float uLOD;
uniform float uApart;
uniform vec4 uDrySampling;
uniform vec4 uDrySamplingX;
uniform vec2 uDryRemap;   // (remap0 or -1: off, remap1)
uniform vec4 uClear;
out vec4 outPaint;

float MarksAt(vec2 tc) { return textureLod(uDryMaskMap, tc, uLOD).g; }

float Marks(vec2 tc) {
    if (all(equal(uDrySampling, vec4(0.0)))) return MarksAt(tc);
    vec4 w = max(uDrySamplingX, vec4(0.0));
    float n = w.x + w.y + w.z + w.w;
    if (n <= 0.0) return MarksAt(tc);
    return (w.x * MarksAt(tc + uDrySampling.xy) + w.y * MarksAt(tc - uDrySampling.xy) +
            w.z * MarksAt(tc + uDrySampling.zw) + w.w * MarksAt(tc - uDrySampling.zw)) / n;
}

void main() {
    ivec2 size = textureSize(uPaintMap, 0);
    ivec2 p = clamp(ivec2(floor(vTexCoord * vec2(size))), ivec2(0), size - 1);
    vec2 tc = (vec2(p) + 0.5) / vec2(size);
    vec4 paint = max(texelFetch(uPaintMap, p, 0), vec4(0.0));
    float wet = step(uParams.x, texture(uMaskMap, tc).r);
    float marks = clamp(Marks(tc), 0.0, 1.0);
    if (uDryRemap.x >= 0.0)
        marks = SmoothStepOrStep(uDryRemap.x, uDryRemap.y, marks);
    marks = clamp(marks * max(uApart, 0.0), 0.0, 1.0);
    float hidden = SmoothStepOrStep(uParams.y, uParams.z, marks);
    float k = wet * hidden;
    if (uParams.w > 0.5 && k > 0.0)
        outPaint = vec4(1.0, 0.0, 0.0, 1.0);
    else
        outPaint = mix(paint, uClear, k);
}
