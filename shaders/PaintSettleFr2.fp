#version 330 core
// The dry-mask step of settling: DryMaskMap from its ping, at the dry-mask resolution. Where wet
// paint above the threshold settles over dry-brush marks, the marks (g) are cleared; regional
// settling clears them only where the paper has dried. A threshold of 0 (the option off) keeps
// the marks.
in vec2 vTexCoord;
uniform sampler2D uDryMaskMap;
uniform sampler2D uAggreMap;
uniform sampler2D uMaskMap;
uniform sampler2D uPaintMap;
uniform vec2 uFr2; // (regional 0/1, clear threshold or 0)
out vec4 outDryMask;

void main() {
    ivec2 dsize = textureSize(uDryMaskMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), dsize - 1);
    vec4 dm = texelFetch(uDryMaskMap, p, 0);
    if (uFr2.y > 0.0) {
        ivec2 wsize = textureSize(uMaskMap, 0);
        ivec2 r = max(dsize / max(wsize, ivec2(1)), ivec2(1));
        ivec2 q = clamp(p / r, ivec2(0), wsize - 1);
        float wetPaint = texelFetch(uPaintMap, clamp(q, ivec2(0), textureSize(uPaintMap, 0) - 1), 0).a;
        bool dried = uFr2.x < 0.5 || texelFetch(uMaskMap, q, 0).r < 0.5;
        if (wetPaint >= uFr2.y && dried) dm.g = 0.0;
    }
    outDryMask = dm;
}
