// The flow-mask programs' shared inputs (docs/simulation.md, "Flow masks"): the velocity that moves
// the mask, in texels of the double-size mask per round.
uniform sampler2D uVelocityMap; // the chosen velocity texture, x and y around 0.5 in r and g
uniform sampler2D uDist0Map;    // the water: depth r, velocity g (x) and a (y), lattice texels per frame
uniform vec2 uVelMul;           // (weight of the velocity map, weight of the water's flow x 0.0025)
uniform vec4 uFlowCommon;       // (map coordinate scale x, y, min cut or -1, directed preset or -1)
uniform vec4 uVelRemap;         // (shift x, shift y, scale x, scale y); zero: the map is used as it is
uniform float uThreshold;       // water depth below which a texel counts as dry
uniform vec2 uDoublePitch;      // one texel of the double-size mask in texture coordinates

vec2 MapVelocity(vec2 tc) {
    vec2 v = texture(uVelocityMap, tc * uFlowCommon.xy).rg;
    if (uVelRemap.z > 0.0 || uVelRemap.w > 0.0) return (v - uVelRemap.xy) * uVelRemap.zw;
    return v - 0.5;
}

// Displacement in mask texels of one round: the velocity map's field and the water's own flow (a
// lattice texel per frame is 2 x LBMRatio mask texels; 400 x 0.0025 = 1 makes the weight 1 per 1).
vec2 Displacement(vec2 tc) {
    vec4 w = texture(uDist0Map, tc);
    vec2 dLattice = vec2(w.g, w.a);
    vec2 ratio = vec2(1.0) / (vec2(textureSize(uDist0Map, 0)) * uDoublePitch);
    return uVelMul.x * 8.0 * MapVelocity(tc) + uVelMul.y * 400.0 * dLattice * ratio;
}

float Depth(vec2 tc) {
    return texture(uDist0Map, tc).r;
}
