#version 330 core
// Pigment adjuster (FBOStamp2D in the adjuster's mode; drawn over the whole paint map).
//   target 0 PaintMap pong.
// The stamp is found through the effector's model matrix: a texel's scene position on the paper
// (x to the right, z up the rows' reverse, as the brush's rectangles map them) taken into the stamp
// plane's own coordinates gives the stamp's height-field coordinates; outside the stamp the paint is
// copied unchanged. Under it the wet amount moves toward the captured source's amount x the adjuster
// factor (uAdjuster.x: below 1 lightens, above 1 darkens) by the rate uAdjuster.y x the height. The
// target is the source captured at the stroke's end, not the current amount, so holding the stamp on
// the paint approaches one value and never compounds. The colour stays; where there was no wet paint
// the source's colour comes in with the amount.
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uModMap;    // handed (the lattice aggregates); the step does not read them
uniform sampler2D uSourceMap; // the captured paint (SupPaintMap)
uniform sampler2D uStampHF;   // the stamp's height field over the stamp
uniform mat4 uEffectorMatrix;
uniform vec2 uPaperSize;      // scene units
uniform vec2 uAdjuster;       // (factor, rate)
uniform float uPenPressure;
uniform float uAlphaMode;
out vec4 outPaint;

void main() {
    ivec2 size = textureSize(uPaintMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
    vec4 q = texelFetch(uPaintMap, p, 0);
    vec2 tc = (vec2(p) + 0.5) / vec2(size);
    vec4 scene = vec4((tc.x - 0.5) * uPaperSize.x, 0.0, (0.5 - tc.y) * uPaperSize.y, 1.0);
    vec3 local = (inverse(uEffectorMatrix) * scene).xyz;
    vec2 stc = local.xy + 0.5;
    if (any(lessThan(stc, vec2(0.0))) || any(greaterThan(stc, vec2(1.0)))) {
        outPaint = q;
        return;
    }
    vec4 src = texelFetch(uSourceMap, clamp(p, ivec2(0), textureSize(uSourceMap, 0) - 1), 0);
    float s = clamp(texture(uStampHF, stc).r, 0.0, 1.0);
    float w = clamp(uAdjuster.y * s, 0.0, 1.0);
    float target = clamp(src.a * uAdjuster.x, 0.0, 1.0);
    vec3 colour = q.a > 1e-4 ? q.rgb : src.rgb;
    outPaint = vec4(colour, mix(q.a, target, w));
}
