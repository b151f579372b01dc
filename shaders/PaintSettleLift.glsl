// Shared by the settle and lift programs. Each settle pair and each lift pair must move exactly the
// same pigment: the settled maps are 8-bit, so every amount that enters or leaves them is a whole
// number of 1/255 steps, and both programs of a lift pair compute it with LiftAmount from the same
// texels.

// An amount rounded to the settled maps' 8-bit steps.
float Q8(float a) {
    return floor(clamp(a, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
}

// Share of the wet (settle) or settled (lift) pigment one pass moves, from the proportion of the
// degree curve (0 .. 10.01): the top of the curve moves everything.
float MoveShare(float proportion) {
    if (proportion >= 10.0) return 1.0;
    return 1.0 - exp(-0.7 * max(proportion, 0.0));
}

// Optical density of a straight colour at an amount (Beer-Lambert, as the display shows it).
vec3 Density(vec3 c, float amount) {
    return -log(max(c, vec3(1.0 / 255.0))) * amount;
}

// Straight colour of a density spread over an amount.
vec3 ColourOf(vec3 density, float amount, vec3 fallback) {
    return amount > 1e-6 ? exp(-density / amount) : fallback;
}

// Settled pigment one dry texel gives up to the water. uLiftCommon: x unused (the distance map is a
// texture), y = 1 for a regional lift, zw unused; uLiftThres = (wetness 0, wetness 1, distance 0,
// distance 1). A regional lift acts inside the wet area only, ramped by the paper's wetness and the
// distance into the wet area; a global lift takes the same share everywhere.
float LiftAmount(float dryAmount, float proportion, float wetness, float sdf, float regional,
                 vec4 thres) {
    float share = MoveShare(proportion);
    if (regional > 0.5) {
        float w = smoothstep(thres.x, max(thres.y, thres.x + 1e-4), wetness);
        // Distance thresholds that are not set (s1 <= s0) leave the distance out.
        float d = thres.w > thres.z ? smoothstep(thres.z, thres.w, sdf) : 1.0;
        share *= w * d;
    }
    return min(dryAmount, Q8(dryAmount * share));
}

// Where a settled texel takes its wet paint from. The settled maps may be finer than the paint map
// (r settled texels a paint texel); a settled texel takes from the two paint texels on each axis
// around its centre, weighted as a bilinear read would (x = (p + 0.5) / r - 0.5): a settled edge
// then follows the wet paint's outline instead of the paint texels' squares. The weights of one
// paint texel over all settled texels sum to r x r, so each paint texel gives out exactly its own
// share. Sources beyond the map's edge are the edge texel.
struct SettleSources {
    ivec2 k0, k1; // the lower and upper paint texel on each axis
    vec2 t;       // the upper texel's weight on each axis
};

SettleSources SettleSourcesOf(ivec2 p, ivec2 r, ivec2 wsize) {
    vec2 x = (vec2(p) + 0.5) / vec2(r) - 0.5;
    vec2 f = floor(x);
    SettleSources s;
    s.t = x - f;
    s.k0 = clamp(ivec2(f), ivec2(0), wsize - 1);
    s.k1 = clamp(ivec2(f) + 1, ivec2(0), wsize - 1);
    return s;
}

// Share of a paint texel's wet pigment that settles: the degree's share, with regional settling
// ramped down where the paper is still wet.
float SettleShare(float proportion, bool regional, float wetness, vec2 thres) {
    float share = MoveShare(proportion);
    if (regional) share *= 1.0 - smoothstep(thres.x, thres.x + max(thres.y, 1e-4), wetness);
    return share;
}
