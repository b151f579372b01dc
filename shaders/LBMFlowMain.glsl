// Water flow: D2Q9 lattice Boltzmann on the thin water film over the paper (docs/simulation.md,
// "Water flow"), the body of LBMFlow.fp and LBMFlowEx.fp (LBM_EX) and of their twins for a lattice of
// the wet mask's size: LBMFlowS.fp and LBMFlowExS.fp (LBM_SAME_SIZE) read the mask at the lattice
// texel, LBMFlowN.fp and LBMFlowExN.fp (LBM_NBR) the neighbours' depth and wet mask from FlowNbr.
// One step per frame: streaming
// with partial bounce-back at the wet-area front, evaporation and the surface-water drain, then BGK
// collision towards a damped equilibrium.
//   Dist0Map  r water depth rho (the texel's whole mass), g velocity x, b surface water waiting to
//             join the flow, a velocity y
//   Dist1Map  post-collision populations f1..f4 (east, north, west, south)
//   Dist2Map  f5..f8 (north-east, north-west, south-west, south-east); f0 = rho - sum(f1..f8)
//   AggreMap  rg velocity averaged over aggregate updates, b highest depth seen (rising slowly
//             while the water stands, see kAdsorb), a the part of the
//             water that Dist0Map r cannot hold as a half float, x kResidualScale
//   FlowNbr   (LBM_NBR) r Dist0Map r, g wet mask r, b wet mask a: what the streaming reads of each
//             neighbour, gathered by this frame's wet-mask pass (MaskEvolveMain.glsl) in one texel; the
//             lattice and the mask are then of one size
#extension GL_ARB_shading_language_packing : enable
#if defined(LBM_NBR) && !defined(LBM_SAME_SIZE)
#define LBM_SAME_SIZE
#endif
in vec2 vTexCoord;
uniform sampler2D uAggreMap;
uniform sampler2D uDist0Map;
uniform sampler2D uDist1Map;
uniform sampler2D uDist2Map;
uniform sampler2D uMaskMap;
#ifdef LBM_NBR
uniform sampler2D uFlowNbr;
#endif
uniform vec2 uEvaporation;   // (surface, boundary) water lost per frame; negative surface adds water
uniform vec2 uAdvectOmega;   // (advection modifier, relaxation slider)
uniform vec2 uFlowLayer;     // (flow-layer capacity, colour seep)
uniform vec4 uSourceSink;    // effects source/sink channels, w = any active
uniform vec3 uGravity;       // (x, y, strength) in texture axes
uniform vec4 uLatticePitch;  // (1 / LBM w, 1 / LBM h, 1 / dry-mask w, 1 / dry-mask h)
#ifdef LBM_EX
uniform int uRestoreWater;
#endif
uniform vec3 uMoisture;      // (moisture delta, pusher degree, 0)
uniform vec3 uAggreUpdate;   // (update aggregate 0/1, 0, 0)
uniform vec2 uPixelPitch;
uniform vec4 uSettler;
uniform float uWetDarkening;
layout(location = 0) out vec4 outAggre;
layout(location = 1) out vec4 outDist0;
layout(location = 2) out vec4 outDist1;
layout(location = 3) out vec4 outDist2;

const float kDrain = 0.25;     // share of the surface water that joins the flow per frame
const float kMaxSpeed = 0.25;  // lattice units per frame
const float kFrontWidth = 0.004;
const float kGravityScale = 0.02;
const float kAdsorb = 0.002;   // see the highest depth seen (AggreMap b) below
const float kSourceScale = 0.01;
// The texel's water is Dist0Map r + AggreMap a / kResidualScale: a half float keeps 11 bits, and
// rounding the depth alone every frame made water (a deep texel that gives a little to a thin
// neighbour rounds back to its old depth while the neighbour keeps the gift). The scale keeps the
// remainder of a subnormal depth representable.
const float kResidualScale = 1024.0;

const ivec2 E[9] = ivec2[9](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(-1, 0), ivec2(0, -1), ivec2(1, 1),
                            ivec2(-1, 1), ivec2(-1, -1), ivec2(1, -1));
const int OPP[9] = int[9](0, 3, 4, 1, 2, 7, 8, 5, 6);
const float W[9] = float[9](4.0 / 9.0, 1.0 / 9.0, 1.0 / 9.0, 1.0 / 9.0, 1.0 / 9.0, 1.0 / 36.0, 1.0 / 36.0,
                            1.0 / 36.0, 1.0 / 36.0);


// Rounds to a 16-bit float with the hardware's conversion: what is stored is then exactly the value
// the residual below is taken against, whatever rounding the render target's store would apply.
#if defined(GL_ARB_shading_language_packing) || __VERSION__ >= 420
vec2 Half(vec2 v) { return unpackHalf2x16(packHalf2x16(v)); }
#else
// Without the packing functions: round to nearest even by hand.
float Half(float x) {
    float a = abs(x);
    if (a < 6.103515625e-05) return sign(x) * roundEven(a * 16777216.0) / 16777216.0; // subnormal grid 2^-24
    float e = floor(log2(a));
    if (exp2(e) > a) e -= 1.0;
    if (exp2(e + 1.0) <= a) e += 1.0;
    float ulp = exp2(e - 10.0);
    return sign(x) * roundEven(a / ulp) * ulp;
}
vec2 Half(vec2 v) { return vec2(Half(v.x), Half(v.y)); }
#endif

// Sums over the eight moving populations in pairs of opposite directions, so that a mirrored or
// transposed state gives bit for bit the mirrored result (the residual below keeps float rounding
// differences that the half floats used to hide, and a wet front amplifies them).
float SumMoving(float f[9]) { return ((f[1] + f[3]) + (f[2] + f[4])) + ((f[5] + f[7]) + (f[6] + f[8])); }
vec2 Momentum(float f[9]) {
    return vec2((f[1] - f[3]) + ((f[5] + f[8]) - (f[6] + f[7])), (f[2] - f[4]) + ((f[5] + f[6]) - (f[7] + f[8])));
}

// Share of the water moving between two texels that the texel `to` turns back (wet mask r and
// pinning threshold a of `to`; the deeper side pushes). Computed from the same values by both
// texels, so what one side keeps the other does not receive. The smoothstep is written out with
// the front's slope as a constant: the library's form divides by the edge difference.
float Blocked(vec2 toMask, float push) {
    float t = clamp((push - toMask.y) * (1.0 / kFrontWidth), 0.0, 1.0);
    return toMask.x >= 0.5 ? 0.0 : 1.0 - t * t * (3.0 - 2.0 * t);
}

// Written for software rasterisers as much as for GPUs: a branch costs both its sides there, so the
// streaming selects rather than branches, and every texel reads the same 29 texels (21 with FlowNbr).
void main() {
    ivec2 size = textureSize(uDist0Map, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1); // the target is the LBM map itself
    // Lattice texel q reads the wet mask at floor((q + 0.5) x mask size / lattice size): q itself
    // when the sizes agree, which the LBM_SAME_SIZE programs read without that arithmetic (it was a
    // sixth of the pass on a software rasteriser).
    ivec2 maskMax = textureSize(uMaskMap, 0) - 1;
    vec2 maskScale = vec2(maskMax + 1) / vec2(size);
    vec2 maskBias = 0.5 * maskScale;
    // Texels are read through texture() at their centres with nearest filtering (the handler binds
    // the maps so): exact, and cheaper than texelFetch on software rasterisers.
    vec2 inv = 1.0 / vec2(size);
    vec2 maskInv = 1.0 / vec2(maskMax + 1);
    vec4 d0 = texture(uDist0Map, (vec2(p) + 0.5) * inv);
#ifdef LBM_SAME_SIZE
    vec4 mask = texture(uMaskMap, (vec2(p) + 0.5) * inv); // the mask is the lattice's size
#else
    vec4 mask = texture(uMaskMap, (vec2(clamp(ivec2(vec2(p) * maskScale + maskBias), ivec2(0), maskMax)) + 0.5) * maskInv);
#endif
    vec4 own1 = texture(uDist1Map, (vec2(p) + 0.5) * inv);
    vec4 own2 = texture(uDist2Map, (vec2(p) + 0.5) * inv);
    float depthOwn = max(d0.r, 0.0);
    // Which sides have a neighbour: west, south, east, north.
    bvec4 side = bvec4(p.x > 0, p.y > 0, p.x < size.x - 1, p.y < size.y - 1);

    // Streaming: population i arrives from p - e_i, or comes back from our own move towards p - e_i.
    // Each neighbour is read once: its depth, its mask and the one population that moves towards p.
    float f[9];
    float own[9] = float[9](0.0, own1.x, own1.y, own1.z, own1.w, own2.x, own2.y, own2.z, own2.w);
    vec4 aggre = texture(uAggreMap, (vec2(p) + 0.5) * inv);
    float rhoOwn = d0.r + aggre.a / kResidualScale; // not clamped: a texel may hold a trace below zero
    for (int i = 1; i < 9; ++i) f[i] = own[i];
    f[0] = rhoOwn - SumMoving(f);
    float dryN = 0.0;
    for (int i = 1; i < 9; ++i) {
        ivec2 e = E[i];
        ivec2 src = p - e;
        int o = OPP[i];
        bool inside = (e.x > 0 ? side.x : e.x < 0 ? side.z : true) && (e.y > 0 ? side.y : e.y < 0 ? side.w : true);
        // Outside the map the reads below are of no texel; their values are not used.
        vec2 at = (vec2(src) + 0.5) * inv;
        float pop = i <= 4 ? texture(uDist1Map, at)[i - 1] : texture(uDist2Map, at)[i - 5];
#ifdef LBM_NBR
        vec4 nbr = texture(uFlowNbr, at);
        vec2 m = nbr.gb;
        float depthN = nbr.r;
#elif defined(LBM_SAME_SIZE)
        vec2 m = texture(uMaskMap, at).ra;
        float depthN = texture(uDist0Map, at).r;
#else
        vec2 m = texture(uMaskMap, (vec2(clamp(ivec2(vec2(src) * maskScale + maskBias), ivec2(0), maskMax)) + 0.5) * maskInv).ra;
        float depthN = texture(uDist0Map, at).r;
#endif
        float push = max(max(depthN, 0.0), depthOwn);
        float arrived = (1.0 - Blocked(mask.ra, push)) * pop + Blocked(m, push) * own[o];
        f[i] = inside ? arrived : own[o]; // the map's edge turns everything back
        dryN += (!inside || m.x < 0.5) ? 0.125 : 0.0;
    }
    float rho = f[0] + SumMoving(f);

    // Sources and sinks of water: evaporation (stronger on the wet area's rim), the surface water
    // the brush laid, the dryer's moisture, effects.
    float rim = mask.r >= 0.5 ? dryN : 0.0;
    float gain = -(uEvaporation.x + uEvaporation.y * rim);
    gain += uMoisture.x * step(0.001, mask.r);
    if (uSourceSink.w > 0.0) gain += kSourceScale * (uSourceSink.x + uSourceSink.y + uSourceSink.z) * mask.r;
#ifdef LBM_EX
    if (uRestoreWater != 0 && mask.r >= 0.5) gain = max(gain, 0.02 * mask.r - rho);
#endif
    if (rho <= 0.0 && gain < 0.0) gain = 0.0;
    // A loss takes the same share from every population; a gain arrives at rest.
    if (gain < 0.0) {
        float keep = max(rho + gain, 0.0) / rho;
        for (int i = 0; i < 9; ++i) f[i] *= keep;
        rho *= keep;
    } else if (gain > 0.0) {
        for (int i = 0; i < 9; ++i) f[i] += W[i] * gain;
        rho += gain;
    }
    float surface = max(d0.b, 0.0);
    // A last trace drains whole (a share of it would round back to itself).
    float drain = surface < 1e-4 ? surface : kDrain * surface;
    for (int i = 0; i < 9; ++i) f[i] += W[i] * drain;
    rho += drain;
    surface -= drain;

    // Collision towards an equilibrium whose velocity is damped by the paper's hindrance and pushed
    // by gravity; the advection modifier weighs the velocity terms (a film, not a free fluid).
    vec2 u = vec2(0.0);
    if (rho > 1e-6) {
        u = Momentum(f) / rho;
    }
    u *= 1.0 - clamp(mask.b, 0.0, 1.0);
    u += uGravity.xy * uGravity.z * kGravityScale * step(1e-6, rho);
    float speed = length(u);
    if (speed > kMaxSpeed) u *= kMaxSpeed / speed;
    float omega = 0.4 + 1.2 * clamp(uAdvectOmega.y, 0.0, 1.0);
    float psi = clamp(uAdvectOmega.x, 0.0, 1.0);
    float uu = dot(u, u);
    for (int i = 0; i < 9; ++i) {
        float eu = dot(vec2(E[i]), u);
        float feq = W[i] * rho * (1.0 + psi * (3.0 * eu + 4.5 * eu * eu - 1.5 * uu));
        f[i] += omega * (feq - f[i]);
    }
    if (rho <= 1e-6) u = vec2(0.0);

    if (uAggreUpdate.x > 0.5) aggre.rg = mix(aggre.rg, u, 0.5);
    // The highest depth seen, against which the colour passes weigh how much pigment is still
    // suspended (ColorFlow1Main.glsl), rises by kAdsorb a frame while the water stands and the brush
    // adds none: pigment adsorbs onto the fibres over time, so a wash that takes long to dry keeps
    // its pigment where it was laid rather than giving it all to the evaporating rim.
    float peak = d0.b > 0.0 ? aggre.b : aggre.b * (1.0 + kAdsorb);
    aggre.b = max(peak * step(1e-6, rho), rho);
    // What the stored depth and surface water lose to rounding is kept in the residual, itself
    // rounded to nearest (a store that truncates would bias it). The other values are left to the
    // target's store: f0 = rho - (f1 + .. + f8) takes up whatever the populations round to.
    vec2 stored = Half(vec2(rho, surface));
    float residual = (rho - stored.x) + (surface - stored.y);
    outAggre = vec4(aggre.rgb, Half(vec2(residual * kResidualScale, 0.0)).x);
    outDist0 = vec4(stored.x, u.x, stored.y, u.y);
    outDist1 = vec4(f[1], f[2], f[3], f[4]);
    outDist2 = vec4(f[5], f[6], f[7], f[8]);
}
