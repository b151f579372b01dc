#version 330 core
// The settled side of the stain (StainTake.glsl): each settled texel loses what the water over the
// paint texels that read it took in this frame's colour pass. Colour is kept; amounts only fall.
#include "StainTake.glsl"
in vec2 vTexCoord;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryMaskMap;
uniform sampler2D uDist0Map;
uniform vec2 uPaintSize;
out vec4 outDryPaint;

void main() {
    ivec2 dsize = textureSize(uDryPaintMap, 0);
    ivec2 psize = ivec2(uPaintSize + 0.5);
    ivec2 q = clamp(ivec2(floor(vTexCoord * vec2(dsize))), ivec2(0), dsize - 1);
    vec4 dry = texelFetch(uDryPaintMap, q, 0);
    float share = StainShare(psize, dsize);
    ivec2 lo = ivec2(floor(vec2(q) * vec2(psize) / vec2(dsize))) - 1;
    float taken = 0.0;
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 6; ++i) {
            ivec2 p = lo + ivec2(i, j);
            if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, psize))) continue;
            if (CellIn(p, psize, dsize) != q) continue;
            vec4 dc = texelFetch(uDist0Map, CellIn(p, psize, textureSize(uDist0Map, 0)), 0);
            float dmr = texelFetch(uDryMaskMap, CellIn(p, psize, textureSize(uDryMaskMap, 0)), 0).r;
            taken += StainTake(p, dc, dry, dmr, share);
        }
    }
    outDryPaint = vec4(dry.rgb, max(dry.a - taken, 0.0));
}
