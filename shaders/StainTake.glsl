// Stains: water over settled paint takes some of it. Every settled texel lies under exactly one
// paint texel (the one whose area holds its centre); the colour pass (ColorFlow2Main.glsl) adds to
// each paint texel what its water takes from the settled texels under it, and StainTake.fp removes
// the same from each settled texel, both with StainTake() over the same values, so the stain moves
// pigment and makes none. Amounts are per texel of their own map: what a settled texel gives counts
// in the paint map at the area ratio (1/16 with the default dry-mask ratio 4). The settled maps are
// 8-bit: the take is a whole number of 1/255 steps, rounded up or down at random (seeded by the
// settled texel and the water over it, which both passes read alike) so that its mean is rate x
// amount x (1 + source multiplier); it never exceeds the settled amount.
uniform vec3 uStain; // (rate, source multiplier, dry-mask threshold)

const float kStainWater = 0.0005;

// The texel of a map of size l that the paint texel q of a map of size g reads.
ivec2 CellIn(ivec2 q, ivec2 g, ivec2 l) {
    return clamp(ivec2(floor((vec2(q) + 0.5) / vec2(g) * vec2(l))), ivec2(0), l - 1);
}
// The paint texel (of a paint map of size g) over the settled texel q (of a settled map of size l):
// floor((q + 0.5) x g / l), in integers so that both passes agree exactly.
ivec2 PaintOver(ivec2 q, ivec2 g, ivec2 l) {
    return ivec2((2u * uvec2(q) + 1u) * uvec2(g) / (2u * uvec2(l)));
}
// The first settled texel under paint texel p: the least q with PaintOver(q) == p.
ivec2 FirstUnder(ivec2 p, ivec2 g, ivec2 l) {
    return ivec2((2u * uvec2(p) * uvec2(l) + uvec2(g) - 1u) / (2u * uvec2(g)));
}
uint StainHash(uvec2 p, uint s) {
    uint h = p.x * 0x8da6b343u ^ p.y * 0xd8163841u ^ s * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}
// The amount the water dc (Dist0Map over the paint texel above) takes from settled texel q, holding
// `dry` under a dry mask of r dryMaskR.
float StainTake(ivec2 q, vec4 dc, vec4 dry, float dryMaskR) {
    if (uStain.x <= 0.0 || dc.r <= kStainWater || dryMaskR >= uStain.z) return 0.0;
    float a = clamp(dry.a, 0.0, 1.0);
    float want = uStain.x * a * (1.0 + uStain.y) * 255.0;
    float h = float(StainHash(uvec2(q), floatBitsToUint(dc.r)) & 0xffffu) / 65536.0;
    float cap = floor(a * 255.0 + 0.001);
    return min(floor(want + h), cap) / 255.0;
}
