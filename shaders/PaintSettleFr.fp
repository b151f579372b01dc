#version 330 core
// Settling out of the wet maps, at the paint resolution.
//   target 0 PaintMap pong, 1 SupPaintMap (from PaintMapBar, the copy made before the pass).
// The wet mask and the aggregates do not change, so they are not targets.
// A wet texel loses what its r x r dry texels gained in the settle-to pass that ran just before:
// the settled amount now (DryPaintMap a) less the amount before it (DryAttribMap b), averaged
// over the texels. The colour of the wet paint stays.
in vec2 vTexCoord;
uniform sampler2D uPaintMapBar;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryAttribMap;
uniform float uSettleProportion;
uniform float uAutoRegional;
layout(location = 0) out vec4 outPaint;
layout(location = 1) out vec4 outSup;

void main() {
    ivec2 wsize = textureSize(uPaintMap, 0);
    ivec2 q = clamp(ivec2(gl_FragCoord.xy), ivec2(0), wsize - 1);
    ivec2 dsize = textureSize(uDryPaintMap, 0);
    ivec2 r = max(dsize / max(wsize, ivec2(1)), ivec2(1));
    float gained = 0.0;
    for (int j = 0; j < r.y; ++j)
        for (int i = 0; i < r.x; ++i) {
            ivec2 p = clamp(q * r + ivec2(i, j), ivec2(0), dsize - 1);
            gained += texelFetch(uDryPaintMap, p, 0).a - texelFetch(uDryAttribMap, p, 0).b;
        }
    gained /= float(r.x * r.y);
    vec4 wet = texelFetch(uPaintMap, q, 0);
    float a = max(wet.a - gained, 0.0);
    outPaint = a > 1e-6 ? vec4(wet.rgb, a) : vec4(wet.rgb, 0.0);
    outSup = texelFetch(uPaintMapBar, clamp(q, ivec2(0), textureSize(uPaintMapBar, 0) - 1), 0);
}
