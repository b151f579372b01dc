// Colour advection, second pass (docs/simulation.md, "Pigment transport"), the body of ColorFlow2.fp
// and ColorFlow2Ex.fp (FLOW2_EX: mark mode, keep-active-paint flag) and of their NoStain twins
// (FLOW2_NO_STAIN: the stain's code left out while its rate is 0): antidiffusive correction
// of the first pass (PaintMapBar), then what the brush's water brings (SupPaintMap), seeping across
// the wet area's rim, stains from settled paint (StainTake.glsl, included first by the program),
// and edge-colour patching; writes PaintMap as
// straight colour and amount. Every exchange between two texels is computed from the same values on
// both sides, so pigment moves but is not made or lost.
in vec2 vTexCoord;
uniform sampler2D uDist0Map;
uniform sampler2D uAggreMap;
uniform sampler2D uPaintMapBar;
// What the first pass gathered at each paint texel from four maps (ColorFlow1Main.glsl): r the distance
// field (distance into the wet area, 0 at its edge .. 1 deep inside), g the paper's height (0 valley
// .. 1 crest), b the wet area's rim (SeepMap r), a 1 where the paper is wet (wet mask r >= 0.5).
uniform sampler2D uFlowAux;
uniform sampler2D uDryMaskMap;
uniform sampler2D uPaintMap;
uniform sampler2D uSupPaintMap;   // or the effects' source colours
uniform float uSupScale;          // pigment per water at SupPaintMap a = 1 (the brush's map: 8, source colours: 1)
uniform sampler2D uDryPaintMap;
uniform float uLockState;
uniform int uApplySrcColMap;
uniform vec3 uFlags;              // (dryer wets whole paper, alpha mode, brush carries no colour)
uniform int uRewetting;
uniform float uSeepDegree;        // -1: wet area locked
uniform vec2 uPixelPitch;
uniform float uFlowValue;
uniform float uBacktraceDry;      // minus the backtrace dry threshold
uniform vec2 uBlendParams;
uniform float uAlphaMode;
uniform vec4 uLatticePitch;
uniform vec2 uPatch;              // (patch edge colour 0/1, patch index / 1000)
#ifdef FLOW2_EX
uniform vec4 uMarkMode;
uniform float uKeepActivePaint;
#endif
uniform float uFlowMul;
uniform float uEdgeDrift;         // drift per face and unit of distance, from the rim evaporation
uniform float uGranulation;       // the paper's granulation 0 .. 1: pigment drifts into the valleys
out vec4 outPaint;

const float kMinRGB = 1.0 / 255.0;
const float kMaxCourant = 0.2;
const float kFlowWater = 0.0005;
const float kDrain = 0.25;        // as the flow pass: the share of surface water joining the flow
const float kConcentration = 2.5; // pigment amount per unit of water at full brush concentration
const float kSeepRate = 0.05;
// Below this amount a texel counts as empty and its pigment is dropped: far below anything visible,
// so that pigment thinning out over a wet page is not lost (at 1e-5 a wash spread over wetted paper
// lost 0.2 % of its pigment in 500 frames).
const float kEmpty = 1e-10;
const float kDiffusion = 0.04;  // pigment spreading within connected water, per face and frame
const float kMaxDrift = 0.01;   // keeps the four faces' outflow a convex combination
const float kRimDepth = 0.4;    // water at the front that feeds the rim at full strength and width
const float kGranRate = 1.0;    // granulation drift per face and unit of height difference

// Shallow water carries less pigment: the pigment settles into the fibres as the film thins.
float Mobility(float depth) { return smoothstep(0.0, 0.06, depth); }
// The share of a texel's pigment still suspended as its water drains (ColorFlow1Main.glsl).
const float kSuspendedAbove = 0.95, kSettledBelow = 0.7;
float Suspended(float depth, float peak) { return smoothstep(kSettledBelow, kSuspendedAbove, depth / max(peak, 1e-6)); }

vec2 gInv;
vec2 gScale;
ivec2 gP;
vec4 gQc, gDc, gAuxC;
float gMul;
bool gLocked;
float gSuspendedC;

TGrid gDist0G;
vec4 Texel(sampler2D s, ivec2 q) { return texture(s, (vec2(q) + 0.5) * gInv); } // a map of the paint map's size
vec3 Absorbance(vec3 rgb) { return -log(clamp(rgb, kMinRGB, 1.0)); }

// What the face towards gP + o exchanges. The four faces are spelled out rather than looped over (a
// loop is not unrolled by every compiler) and every term is computed for every texel, weighted by
// whether it applies: a SIMD rasteriser runs both sides of a branch anyway.
vec4 Face(ivec2 o, vec4 q) {
    ivec2 n = gP + o;
    bool inside = all(greaterThanEqual(n, ivec2(0))) && all(lessThan(n, gSize));
    n = clamp(n, ivec2(0), gSize - 1);
    vec4 qc = gQc, dc = gDc;
    vec4 qn = max(Texel(uPaintMapBar, n), vec4(0.0));
    vec4 dn = At(uDist0Map, gDist0G, n);
    vec4 an = Texel(uFlowAux, n);
    bool centreWet = gAuxC.a >= 0.5;
    bool crossesRim = inside && centreWet != (an.a >= 0.5);
    float depth = min(dc.r, dn.r);
    // Pigment moves with the water only between two texels that hold some, and only what is still
    // suspended on both sides: pigment left behind by draining water has settled onto the fibres.
    float flows = inside && depth > kFlowWater && !(gLocked && crossesRim) ? 1.0 : 0.0;
    float mob = Mobility(depth) * flows * min(gSuspendedC, Suspended(dn.r, At(uAggreMap, gDist0G, n).b));
    // Antidiffusive velocity of the face: undoes the first pass's numerical diffusion.
    vec2 uf = 0.5 * (dc.ga + dn.ga) * gScale * gMul;
    float un = clamp(dot(uf, vec2(o)) * mob, -kMaxCourant, kMaxCourant);
    float ua = (abs(un) - un * un) * (qn.a - qc.a) / (qn.a + qc.a + 1e-8);
    q -= ua > 0.0 ? ua * qc : ua * qn;
    q += kDiffusion * mob * (qn - qc);
    // Edge drift: the water that replaces what evaporates at the pinned rim flows outwards and
    // carries pigment down the distance field towards the edge (darkened edges).
    // The flow scales with the water left at the front: a thin stroke gathers a faint, narrow rim
    // (a band of 16 x depth / kRimDepth texels), a deep puddle a dark, wide one.
    float sdfC = gAuxC.r, sdfN = an.r;
    float sdfDrop = sdfC - sdfN;
    float front = clamp(depth * (1.0 / kRimDepth), 0.0, 1.0);
    float band = 1.0 - smoothstep(0.5 * front, front + 1e-4, min(sdfC, sdfN));
    float drift = clamp(uEdgeDrift * sdfDrop, -kMaxDrift, kMaxDrift) * mob * front * band;
    q -= drift > 0.0 ? drift * qc : drift * qn;
    // Granulation: pigment particles sink from the paper's crests into its valleys while they are
    // still suspended (donor cell down the height difference); settled pigment stays where it lies.
    float fall = gAuxC.g - an.g;
    float gran = clamp(uGranulation * kGranRate * fall, -kMaxDrift, kMaxDrift) * smoothstep(kFlowWater, 0.02, depth) * mob;
    gran = uGranulation > 0.0 ? gran : 0.0;
    q -= gran > 0.0 ? gran * qc : gran * qn;
    // Seeping: pigment creeps from the wet rim into the paper beyond it, carried by the rim's water:
    // only what is still suspended there moves. Once the water has left, the wet mask drying past
    // the rim texel by texel moves no settled pigment outwards.
    vec4 qw = centreWet ? qc : qn;
    vec4 qd = centreWet ? qn : qc;
    float rim = centreWet ? gAuxC.b : an.b;
    float wetDepth = centreWet ? dc.r : dn.r;
    float carried = Mobility(wetDepth) * (centreWet ? gSuspendedC : Suspended(dn.r, At(uAggreMap, gDist0G, n).b));
    bool seeps = uSeepDegree > 0.0 && crossesRim && rim > 0.0 && qw.a > qd.a && wetDepth > kFlowWater;
    float share = seeps ? uSeepDegree * kSeepRate * carried * (qw.a - qd.a) / qw.a : 0.0;
    vec4 moved = share * qw;
    return q + (centreWet ? -moved : moved);
}

void main() {
    gSize = textureSize(uPaintMapBar, 0);
    gInv = 1.0 / vec2(gSize);
    gScale = vec2(gSize) * uLatticePitch.xy;
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), gSize - 1); // the target has the paint map's size
    gP = p;
    vec4 old = Texel(uPaintMap, p);
    gQc = max(Texel(uPaintMapBar, p), vec4(0.0));
    gDist0G = GridOf(uDist0Map);
    gDc = At(uDist0Map, gDist0G, p);
    gAuxC = Texel(uFlowAux, p);
    gSuspendedC = Suspended(gDc.r, At(uAggreMap, gDist0G, p).b);
    // A locked wet area keeps its pigment inside the rim unless Ctrl is held (lock state 1); it
    // never seeps (seep degree -1 while locked).
    gLocked = uLockState > 1.5;
    gMul = uFlowMul > 0.0 ? uFlowMul : 1.0;
    vec4 q = gQc;
    q = Face(ivec2(1, 0), q);
    q = Face(ivec2(0, 1), q);
    q = Face(ivec2(-1, 0), q);
    q = Face(ivec2(0, -1), q);
    q = max(q, vec4(0.0));
    vec4 dc = gDc;

    // Pigment arrives with the brush's water as it joins the flow.
    float noColor = max(uFlags.x, uFlags.z);
    vec4 sup = At(uSupPaintMap, GridOf(uSupPaintMap), p);
    float s = max(dc.b, 0.0);
    float arrive = (s < 1e-4 ? s : kDrain * s) * clamp(sup.a, 0.0, 1.0) * uSupScale * kConcentration * (1.0 - clamp(noColor, 0.0, 1.0));
    q += arrive * vec4(Absorbance(sup.rgb), 1.0);

#ifndef FLOW2_NO_STAIN
    // Stains: water over settled paint takes some of it; StainTake.fp removes the same from the
    // settled paint after this pass (StainTake.glsl).
    if (uStain.x > 0.0) {
        // From every settled texel under this one (up to 4 x 4: the dry-mask ratio is 1 to 4).
        ivec2 drySize = textureSize(uDryPaintMap, 0);
        ivec2 maskSize = textureSize(uDryMaskMap, 0);
        float area = float(gSize.x) * float(gSize.y) / (float(drySize.x) * float(drySize.y));
        ivec2 first = FirstUnder(p, gSize, drySize);
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) {
                ivec2 c = first + ivec2(i, j);
                bool under = all(lessThan(c, drySize)) && PaintOver(c, gSize, drySize) == p;
                c = min(c, drySize - 1);
                vec4 dry = texelFetch(uDryPaintMap, c, 0);
                float dmr = texelFetch(uDryMaskMap, CellIn(c, drySize, maskSize), 0).r;
                float take = under ? StainTake(c, dc, dry, dmr) * area : 0.0;
                q += take * vec4(Absorbance(dry.rgb), 1.0);
            }
        }
    }
#endif

    vec3 clearRGB = uAlphaMode < 0.5 ? vec3(1.0) : vec3(0.0);
    vec4 outC;
    if (q.a > kEmpty) {
        outC = vec4(exp(-q.rgb / q.a), q.a);
    } else {
        // An empty texel keeps a neighbour's colour so that filtering at the paint's edge does not
        // pull in the clear colour; the neighbour cycles with the patch index over the eight
        // directions east, north-east, north, ..., south-east.
        outC = vec4(old.a > kEmpty ? old.rgb : clearRGB, 0.0);
        if (uPatch.x > 0.5) {
            int i = clamp(int(round(uPatch.y * 1000.0)) - 1, 0, 7);
            ivec2 d = ivec2(i <= 1 || i == 7 ? 1 : (i >= 3 && i <= 5 ? -1 : 0), i >= 1 && i <= 3 ? 1 : (i >= 5 ? -1 : 0));
            ivec2 n = p + d;
            if (all(greaterThanEqual(n, ivec2(0))) && all(lessThan(n, gSize))) {
                vec4 c = Texel(uPaintMap, n);
                if (c.a > kEmpty) outC.rgb = c.rgb;
            }
        }
    }
    outPaint = outC;
}
