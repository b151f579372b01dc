#version 330 core
// Settling out of the wet maps, at the paint resolution.
//   target 0 PaintMap pong, 1 SupPaintMap (from PaintMapBar, the copy made before the pass).
// The wet mask and the aggregates do not change, so they are not targets.
// A wet texel loses what the settle-to pass that ran just before took from it: each settled texel
// around it gained its settled amount now (DryPaintMap a) less the amount before (DryAttribMap b),
// out of the offers of its four source texels; this texel's part of that gain is its weighted offer
// over the sum of the offers. The parts are summed over the settled texels this texel reaches
// (two paint texels' width on each axis) and divided by the settled texels a paint texel covers.
// The colour of the wet paint stays.
in vec2 vTexCoord;
uniform sampler2D uPaintMapBar;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryAttribMap;
uniform float uSettleProportion;
uniform float uAutoRegional;
uniform vec4 uSettle; // (degree, wet threshold, wet range, unused)
layout(location = 0) out vec4 outPaint;
layout(location = 1) out vec4 outSup;

#include "PaintSettleLift.glsl"

void main() {
    ivec2 wsize = textureSize(uPaintMap, 0);
    ivec2 q = clamp(ivec2(gl_FragCoord.xy), ivec2(0), wsize - 1);
    ivec2 dsize = textureSize(uDryPaintMap, 0);
    ivec2 r = max(dsize / max(wsize, ivec2(1)), ivec2(1));
    bool regional = uAutoRegional > 0.5 && uSettle.x < 1.0;

    // The settling amounts of the 3 x 3 paint texels around q (the settle-to pass's offers).
    float take[9];
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            ivec2 k = clamp(q + ivec2(i, j), ivec2(0), wsize - 1);
            take[(j + 1) * 3 + i + 1] =
                max(texelFetch(uPaintMap, k, 0).a, 0.0) *
                SettleShare(uSettleProportion, regional, texelFetch(uMaskMap, k, 0).r, uSettle.yz);
        }
    float own = take[4];
    float gained = 0.0;
    if (own > 0.0) {
        ivec2 lo = max(q * r - r / 2, ivec2(0));
        ivec2 hi = min(q * r + r + r / 2 - 1, dsize - 1);
        for (int y = lo.y; y <= hi.y; ++y)
            for (int x = lo.x; x <= hi.x; ++x) {
                ivec2 p = ivec2(x, y);
                SettleSources s = SettleSourcesOf(p, r, wsize);
                ivec2 i0 = s.k0 - q + 1, i1 = s.k1 - q + 1;
                float w00 = (1.0 - s.t.y) * (1.0 - s.t.x), w10 = (1.0 - s.t.y) * s.t.x;
                float w01 = s.t.y * (1.0 - s.t.x), w11 = s.t.y * s.t.x;
                float offer = w00 * take[i0.y * 3 + i0.x] + w10 * take[i0.y * 3 + i1.x] +
                              w01 * take[i1.y * 3 + i0.x] + w11 * take[i1.y * 3 + i1.x];
                float mine = (s.k0 == q ? w00 : 0.0) + (s.k1.x == q.x && s.k0.y == q.y ? w10 : 0.0) +
                             (s.k0.x == q.x && s.k1.y == q.y ? w01 : 0.0) + (s.k1 == q ? w11 : 0.0);
                float got = texelFetch(uDryPaintMap, p, 0).a - texelFetch(uDryAttribMap, p, 0).b;
                if (offer > 0.0 && mine > 0.0) gained += got * mine * own / offer;
            }
        gained /= float(r.x * r.y);
    }
    vec4 wet = texelFetch(uPaintMap, q, 0);
    float a = max(wet.a - gained, 0.0);
    outPaint = a > 1e-6 ? vec4(wet.rgb, a) : vec4(wet.rgb, 0.0);
    outSup = texelFetch(uPaintMapBar, clamp(q, ivec2(0), textureSize(uPaintMapBar, 0) - 1), 0);
}
