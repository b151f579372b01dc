// Stains: water over settled paint takes some of it. The colour pass (ColorFlow2Main.glsl) adds
// what the water over paint texel p takes and StainTake.fp removes the same from the settled texel
// it came from, both with StainTake() over the same texels, so the stain moves pigment and makes
// none. The settled maps are 8-bit: the take is a whole number of 1/255 steps, rounded up or down
// at random (seeded by the texel and its water, which both passes read alike) so that its mean is
// rate x amount x (1 + source multiplier); it never exceeds the settled amount (shared between the
// paint texels that read one settled texel).
uniform vec3 uStain; // (rate, source multiplier, dry-mask threshold)

const float kStainWater = 0.0005;

// The texel of a map of size l that the paint texel q of a map of size g reads.
ivec2 CellIn(ivec2 q, ivec2 g, ivec2 l) {
    return clamp(ivec2(floor((vec2(q) + 0.5) / vec2(g) * vec2(l))), ivec2(0), l - 1);
}
// How many paint texels can read one settled texel (1 unless the settled map is the smaller).
float StainShare(ivec2 paintSize, ivec2 drySize) {
    return max(ceil(float(paintSize.x) / float(drySize.x)), 1.0) * max(ceil(float(paintSize.y) / float(drySize.y)), 1.0);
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
// The amount the water over paint texel p (Dist0Map dc, dry-mask r dryMaskR) takes from `dry`.
float StainTake(ivec2 p, vec4 dc, vec4 dry, float dryMaskR, float share) {
    if (uStain.x <= 0.0 || dc.r <= kStainWater || dryMaskR >= uStain.z) return 0.0;
    float a = clamp(dry.a, 0.0, 1.0);
    float want = uStain.x * a * (1.0 + uStain.y) * 255.0;
    float h = float(StainHash(uvec2(p), floatBitsToUint(dc.r)) & 0xffffu) / 65536.0;
    float cap = floor(floor(a * 255.0 + 0.001) / share);
    return min(floor(want + h), cap) / 255.0;
}
