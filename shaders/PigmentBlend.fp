#version 330 core
// 2-D stamp pass of the blender: the wet paint (PaintMap, tag 0) or the settled paint (DryPaintMap,
// tag 1) under the stamp mixes with the paint around it. Each texel exchanges density with four
// partners at the filter distance (along the axes on even frames, diagonally on odd ones); the
// exchange between two texels is k x (Q_other - Q_self) with k = 0.2 x min(W_self, W_other), the
// same on both sides, so the pass moves pigment and neither makes nor loses it. W is the stamp's
// height field x pen pressure x the blend rate (4 x the adjuster's second value, at most 1); it is
// 0 outside the stamp, so nothing crosses the stamp's edge.
#include "PigmentBlendCommon.glsl"
uniform sampler2D uSrcMap;
uniform vec2 uAdjuster;   // (factor, rate)
uniform float uPressure;
uniform float uParity;    // frame count mod 2
uniform vec2 uBrushSize;  // (cover size in texels, filter size in texture heights)
out vec4 outColor;

ivec2 gSize;

float Weight(ivec2 q) {
    if (any(lessThan(q, ivec2(0))) || any(greaterThanEqual(q, gSize))) return 0.0;
    vec2 tc = (vec2(q) + 0.5) / vec2(gSize);
    float rate = clamp(uAdjuster.y * 4.0, 0.0, 1.0);
    return StampHeight(StampUV(tc)) * clamp(uPressure, 0.0, 1.0) * rate;
}

void main() {
    gSize = textureSize(uSrcMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), gSize - 1);
    vec4 old = texelFetch(uSrcMap, p, 0);
    float wp = Weight(p);
    if (wp <= 0.0) {
        outColor = old;
        return;
    }
    int d = clamp(int(round(uBrushSize.y * float(gSize.y))), 1, 8);
    vec4 q = ToQ(old);
    vec4 sum = q;
    for (int k = 0; k < 4; ++k) {
        ivec2 o = uParity < 0.5 ? (k == 0 ? ivec2(1, 0) : k == 1 ? ivec2(0, 1) : k == 2 ? ivec2(-1, 0) : ivec2(0, -1))
                                : (k == 0 ? ivec2(1, 1) : k == 1 ? ivec2(-1, 1) : k == 2 ? ivec2(-1, -1) : ivec2(1, -1));
        ivec2 n = p + o * d;
        float wn = Weight(n);
        if (wn <= 0.0) continue;
        sum += 0.2 * min(wp, wn) * (ToQ(texelFetch(uSrcMap, n, 0)) - q);
    }
    outColor = FromQ(max(sum, vec4(0.0)), old.rgb);
}
