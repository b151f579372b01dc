// Colour advection, first of two passes (docs/simulation.md, "Pigment transport"), the body of
// ColorFlow1.fp and ColorFlow1Ex.fp (the handler hands the latter the flow-vector multiplier): donor-cell
// transport of the wet pigment with the water's velocity, written to PaintMapBar as transported
// quantities Q = (absorbance x amount, amount), absorbance K = -ln(rgb). The second pass corrects
// it with antidiffusive velocities (a two-pass positive-definite scheme) and turns Q back into colour.
// It also gathers, into the map FlowAux, the four single values of other maps that the second
// pass reads at every neighbour: the distance field, the paper's height, the wet-area rim and whether
// the paper is wet (r distance, g height, b rim, a 1 wet / 0 dry). FlowAux has 8 bits a channel like
// the maps it copies (32-bit floats when one has more; the wet flag is a 0/1 test of the wet mask),
// so the second pass reads exactly what it read from the four maps, in one read in place of four.
//
// Written for software rasterisers as much as for GPUs: the four faces are spelled out (a loop over
// them is not unrolled by every compiler), every value is computed as if all texels took every
// branch, since a SIMD rasteriser runs both sides of a branch anyway, and texels are read through
// texture() at their centres with nearest filtering (the handler binds the maps so), which
// software rasterisers serve faster than texelFetch.
in vec2 vTexCoord;
uniform sampler2D uDist0Map;
uniform sampler2D uAggreMap;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uSDFMap;
uniform sampler2D uFlowGrain;    // a: the paper's height over each texel (FlowGrain.fp)
uniform sampler2D uSeepMap;
uniform vec4 uLatticePitch;
uniform float uFlowMul;
layout(location = 0) out vec4 outBar;
layout(location = 1) out vec4 outFlowAux;

const float kMinRGB = 1.0 / 255.0;
const float kMaxCourant = 0.2;
const float kFlowWater = 0.0005;

// Shallow water carries less pigment: the pigment settles into the fibres as the film thins.
float Mobility(float depth) { return smoothstep(0.0, 0.06, depth); }
// The share of a texel's pigment still suspended: all of it while the water stands at least at
// kSuspendedAbove of the highest depth it reached; as the water drains away (to an evaporating rim,
// or into the paper) the pigment settles onto the fibres, all of it by kSettledBelow. The flow
// raises that highest depth a little every frame the water stands without the brush adding any
// (LBMFlowMain.glsl), so pigment also settles with time in water that drains slowly. The same
// function in ColorFlow2Main.glsl.
const float kSuspendedAbove = 0.95, kSettledBelow = 0.7;
float Suspended(float depth, float peak) { return smoothstep(kSettledBelow, kSuspendedAbove, depth / max(peak, 1e-6)); }

ivec2 gLSize;  // the lattice's
vec2 gInv, gLInv;
vec2 gScale;   // paint texels per lattice texel
ivec2 gP;
vec4 gQc, gDc;
float gSuspendedC;
float gMul;

// The lattice texel over paint texel q; its water (Dist0Map) and the highest depth it reached while
// wet (AggreMap b).
ivec2 LatticeOf(ivec2 q) {
    return clamp(ivec2(floor((vec2(q) + 0.5) / vec2(gSize) * vec2(gLSize))), ivec2(0), gLSize - 1);
}
vec4 D0(ivec2 q) { return texture(uDist0Map, (vec2(LatticeOf(q)) + 0.5) * gLInv); }
float PeakDepth(ivec2 q) { return texture(uAggreMap, (vec2(LatticeOf(q)) + 0.5) * gLInv).b; }
vec4 Paint(ivec2 q) { return texture(uPaintMap, (vec2(q) + 0.5) * gInv); }
vec4 ToQ(vec4 c) {
    float a = max(c.a, 0.0);
    return vec4(-log(clamp(c.rgb, kMinRGB, 1.0)) * a, a);
}

// Donor cell across the face towards gP + o: what flows out leaves with the centre's Q, what flows
// in arrives with the neighbour's. No exchange across the map's edge or unless both sides hold water.
vec4 Face(ivec2 o, vec4 q) {
    ivec2 n = gP + o;
    bool inside = all(greaterThanEqual(n, ivec2(0))) && all(lessThan(n, gSize));
    n = clamp(n, ivec2(0), gSize - 1);
    vec4 dn = D0(n);
    float depth = min(gDc.r, dn.r);
    vec2 uf = 0.5 * (gDc.ga + dn.ga) * gScale * gMul;
    // Only what is suspended on both sides moves (both sides compute the same share).
    float suspended = min(gSuspendedC, Suspended(dn.r, PeakDepth(n)));
    float un = clamp(dot(uf, vec2(o)) * Mobility(depth) * suspended, -kMaxCourant, kMaxCourant);
    un = inside && depth > kFlowWater ? un : 0.0;
    vec4 qn = ToQ(Paint(n));
    return q - (un > 0.0 ? un * gQc : un * qn);
}

void main() {
    gSize = textureSize(uPaintMap, 0);
    gLSize = textureSize(uDist0Map, 0);
    gInv = 1.0 / vec2(gSize);
    gLInv = 1.0 / vec2(gLSize);
    gScale = vec2(gSize) * uLatticePitch.xy;
    gP = clamp(ivec2(gl_FragCoord.xy), ivec2(0), gSize - 1); // the target has the paint map's size
    gQc = ToQ(Paint(gP));
    gDc = D0(gP);
    gSuspendedC = Suspended(gDc.r, PeakDepth(gP));
    gMul = uFlowMul > 0.0 ? uFlowMul : 1.0;
    vec4 q = gQc;
    q = Face(ivec2(1, 0), q);
    q = Face(ivec2(0, 1), q);
    q = Face(ivec2(-1, 0), q);
    q = Face(ivec2(0, -1), q);
    outBar = max(q, vec4(0.0));
    outFlowAux = vec4(At(uSDFMap, GridOf(uSDFMap), gP).r, texture(uFlowGrain, (vec2(gP) + 0.5) * gInv).a,
                      At(uSeepMap, GridOf(uSeepMap), gP).r, At(uMaskMap, GridOf(uMaskMap), gP).r >= 0.5 ? 1.0 : 0.0);
}
