#version 330 core
// Settling into the settled maps, at the dry-mask resolution (ratio r texels per paint texel).
//   target 0 DryPaintMap pong, 1 DryAttribMap pong; each read from its ping.
// A dry texel takes the share of the wet paint around it that the degree asks for, at most what
// still fits (amount 1). The wet paint is read between the four paint texels around the dry
// texel's centre (SettleSourcesOf), so a settled stroke keeps the shape it had wet. Densities add:
// the new settled colour is the old film with the new pigment laid into it, the way the display
// composes glazes. DryAttribMap b keeps the settled amount from before this pass, so the
// settle-from pass takes from the water exactly what was laid down here. Regional settling takes
// only where the paper has dried (wetness below the wet threshold, ramped over the wet range).
// With the masking flag set no wet paint settles; settled paint under the dry-brush marks
// (DryMaskMap g) is taken away instead.
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uDryMaskMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryAttribMap;
uniform float uSettleProportion;
uniform float uAutoRegional;
uniform vec4 uSettle; // (degree, wet threshold, wet range, mask settled paint only)
layout(location = 0) out vec4 outDryPaint;
layout(location = 1) out vec4 outDryAttrib;

#include "PaintSettleLift.glsl"

// What one source texel offers: its settling amount (x) and that amount's density (yzw).
vec4 Offer(ivec2 k, bool regional) {
    vec4 wet = texelFetch(uPaintMap, k, 0);
    float take = max(wet.a, 0.0) *
                 SettleShare(uSettleProportion, regional, texelFetch(uMaskMap, k, 0).r, uSettle.yz);
    return vec4(take, Density(wet.rgb, take));
}

void main() {
    ivec2 dsize = textureSize(uDryPaintMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), dsize - 1);
    ivec2 wsize = textureSize(uPaintMap, 0);
    ivec2 r = max(dsize / max(wsize, ivec2(1)), ivec2(1));

    vec4 dry = texelFetch(uDryPaintMap, p, 0);
    vec4 attrib = texelFetch(uDryAttribMap, p, 0);
    float oldA = Q8(dry.a);
    vec4 outP = vec4(dry.rgb, oldA);

    if (uSettle.w > 0.5) {
        float marks = texelFetch(uDryMaskMap, p, 0).g;
        outP.a = Q8(oldA * (1.0 - clamp(marks, 0.0, 1.0)));
    } else {
        bool regional = uAutoRegional > 0.5 && uSettle.x < 1.0;
        SettleSources s = SettleSourcesOf(p, r, wsize);
        vec4 offer = (1.0 - s.t.y) * ((1.0 - s.t.x) * Offer(s.k0, regional) +
                                      s.t.x * Offer(ivec2(s.k1.x, s.k0.y), regional)) +
                     s.t.y * ((1.0 - s.t.x) * Offer(ivec2(s.k0.x, s.k1.y), regional) +
                              s.t.x * Offer(s.k1, regional));
        float newA = min(1.0, Q8(oldA + offer.x));
        float moved = newA - oldA;
        if (moved > 0.0 && offer.x > 0.0) {
            vec3 d = Density(dry.rgb, oldA) + offer.yzw * (moved / offer.x);
            outP = vec4(ColourOf(d, newA, dry.rgb), newA);
        }
    }
    outDryPaint = outP;
    outDryAttrib = vec4(attrib.rg, oldA, attrib.a);
}
