#version 330 core
// The settled side of the stain (StainTake.glsl): each settled texel loses what the water over it
// took in this frame's colour pass. Colour is kept; amounts only fall.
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
    ivec2 p = PaintOver(q, psize, dsize);
    vec4 dc = texelFetch(uDist0Map, CellIn(p, psize, textureSize(uDist0Map, 0)), 0);
    float dmr = texelFetch(uDryMaskMap, CellIn(q, dsize, textureSize(uDryMaskMap, 0)), 0).r;
    outDryPaint = vec4(dry.rgb, max(dry.a - StainTake(q, dc, dry, dmr), 0.0));
}
