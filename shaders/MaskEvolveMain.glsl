// Wet-mask evolution (docs/simulation.md, "Wet mask"), the body of MaskEvolve.fp and MaskEvolveEx.fp
// (MASK_EX: lock, fixed mask values, effects map, pure-water removal, mask recovery). Reads the flow-layer water of the last
// lattice-Boltzmann step and moves the paper's wetness towards it: wet where water stands, drying
// where it has gone, plus the pinning threshold and hindrance the flow pass reads from this texel.
//   MaskMap  r wetness m (0 dry .. 1 saturated), g highest water seen since wetted,
//            b flow hindrance, a pinning threshold (0 inside the wet area)
//   SeepMap  r wet-area rim (share of dry neighbours), g wetted this frame, b wetness, a 1
//   FlowNbr  r water depth (Dist0Map r as read here), g wetness, b pinning threshold, a 0: what the
//            water flow of the same frame reads of each neighbour (LBMFlowMain.glsl, LBM_NBR), in
//            MaskMap's format so that g and b round as MaskMap's r and a do. Bound only when the
//            lattice is the mask's size and the pass covers what the flow pass reads.
in vec2 vTexCoord;
uniform sampler2D uMaskMap;
uniform sampler2D uDist0Map;
uniform sampler2D uPaintMap;
uniform sampler2D uSupPaintMap;
// The paper's fixed part at each texel (FlowGrain.fp, from the height field and the disorder map):
// r the relief before the roughness weight, g the disorder at the alum scale, b at the pinning scale.
uniform sampler2D uFlowGrain;
uniform vec2 uPixelPitch;
uniform vec2 uPinning;         // (base, disorder)
uniform vec2 uEvaporation;     // (surface, boundary) water lost per frame
uniform vec3 uFlowLayer;       // (flow-layer capacity, colour seep, brush carries no colour)
uniform vec4 uBlur;            // (0, passes, wetness threshold, enabled)
uniform vec3 uMaxRhoRemap;     // (on, low, high)
uniform float uExpression;
uniform vec2 uSlowFrame;       // (sync threshold, f0 multiplier); threshold 10 = no sync this frame
uniform int uEraser;
uniform vec4 uHindrance;       // (base, disorder, upper limit, pigment)
uniform float uGrain;          // how strongly the paper's relief holds the front (edge roughness)
uniform float uBlock;          // the paper's outer ring is unwettable (1); 0 on a paper without edges
// The ring's width in mask texels: one lattice texel, ceil(mask size / lattice size) and at least 1
// (whole numbers; worked out by the handler, a division per texel costs a software rasteriser).
uniform vec2 uRingWidth;
#ifdef MASK_EX
uniform float uFixMask;
uniform vec2 uFixMaxRho;       // (threshold, maximum)
uniform sampler2D uDryMaskMap;
uniform sampler2D uSFXMap;
uniform vec4 uSFXChannel;
uniform vec4 uSFXSourceSink;
uniform float uDepositWetThres2; // the brush panel's wetting threshold; 0.01 wets at kWetWater
uniform float uPureWaterRemoval;
uniform float uAlphaMode;
uniform float uLockState;
uniform float uRecoverMask;    // 1: rebuild the mask from the water present alone
#endif
layout(location = 0) out vec4 outMask;
layout(location = 1) out vec4 outSeep;
layout(location = 2) out vec4 outFlowNbr;

const float kWetWater = 0.002;   // water depth that wets paper
const float kWetRate = 0.5;      // share of the missing wetness gained per frame
const float kDryRate = 0.0015;   // wetness lost per frame once the water has gone
// Pinning threshold per unit of the pinning base: dry sized fibres hold a front back until the water
// behind it is about as deep as a loaded brush lays it (the factory base 0.2 gives 0.4 on average,
// a brush lays 0.1 .. 0.6), so a stroke on dry paper stays where it was laid and its edge creeps
// only into the paper's valleys and weaker fibres. At 0.1 the front ran over dry paper until the
// stroke's water was 0.02 deep, three times the stroke's width for a loaded brush.
const float kPinScale = 2.0;

ivec2 TexelOf(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    return clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
}
// The maps are bound with nearest filtering and clamped to their edges (the handler binds them so):
// a read at tc is the texel under it, and a read at a texel's centre is that texel, cheaper than
// texelFetch on software rasterisers.
vec4 Fetch(sampler2D s, vec2 tc) { return texture(s, tc); }
vec4 Texel(sampler2D s, ivec2 q, vec2 inv) { return texture(s, (vec2(q) + 0.5) * inv); }

void main() {
    // The target is the mask itself: its texel is the fragment's (the paint map's too).
    ivec2 size = textureSize(uMaskMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
    vec2 tc = (vec2(p) + 0.5) / vec2(size);
    vec2 inv = 1.0 / vec2(size);
    vec4 mask = Texel(uMaskMap, p, inv);
    vec4 d0 = Fetch(uDist0Map, tc);
    float water = max(d0.r, 0.0) + max(d0.b, 0.0);
    float m = clamp(mask.r, 0.0, 1.0);
    float mx = max(mask.g, 0.0);

    // Rim: the share of the four neighbours that are dry paper.
    float dryN = 0.0;
    for (int k = 0; k < 4; ++k) {
        ivec2 o = k == 0 ? ivec2(1, 0) : k == 1 ? ivec2(0, 1) : k == 2 ? ivec2(-1, 0) : ivec2(0, -1);
        ivec2 q = p + o;
        bool inside = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, size));
        if (!inside || Texel(uMaskMap, q, inv).r < 0.5) dryN += 0.25;
    }
    float rim = m >= 0.5 ? dryN : 0.0;

    float lockState = 0.0;
    float wetWater = kWetWater;
#ifdef MASK_EX
    lockState = uLockState;
    wetWater = max(uDepositWetThres2, 1e-4) * (kWetWater / 0.01);
#endif
    float mNew = m;
    if (lockState > 1.5) {
        // The wet area is locked: wet paper stays wet, dry paper stays dry.
        mNew = m;
    } else if (uEvaporation.x < 0.0) {
        mNew = 1.0; // the dryer wets the whole paper
    } else if (water > wetWater) {
        mNew = m + (1.0 - m) * kWetRate * smoothstep(wetWater, 10.0 * wetWater, water);
    } else {
        float dry = kDryRate + 2.0 * uEvaporation.x + 0.2 * uEvaporation.y * rim;
        if (uEraser != 0) dry = 1.0;
        mNew = max(m - dry, 0.0);
    }
    // Sync frames: water above the threshold makes the paper fully wet at once.
    if (water > uSlowFrame.x) mNew = max(mNew, smoothstep(0.0, max(uSlowFrame.y, 1e-4), water));
#ifdef MASK_EX
    // Recovery: the wetness and the highest water seen follow the water present alone.
    if (uRecoverMask > 0.5) {
        mNew = water > wetWater ? 1.0 : 0.0;
        mx = 0.0;
    }
#endif

    float rhoSeen = uMaxRhoRemap.x > 0.5 ? smoothstep(uMaxRhoRemap.y, uMaxRhoRemap.z, water) : water;
    float mxNew = mNew > 0.0 ? max(mx, rhoSeen) : 0.0;

    vec4 paper = Texel(uFlowGrain, p, inv);
    float n1 = paper.g;
    float n2 = paper.b;
    vec4 paint = Texel(uPaintMap, p, inv);
    float hb = uHindrance.x;
    // The paper's grain: crests resist the water, valleys lead it (a wet front follows the fibres).
    float relief = paper.r * clamp(uGrain, 0.0, 1.0);
    float hindrance = clamp(hb + hb * uHindrance.y * (n1 - 0.5) + uHindrance.w * 30.0 * max(paint.a, 0.0) +
                                hb * uHindrance.y * 0.5 * relief, 0.0, uHindrance.z);
    // Dry paper holds the wet front back until the water behind it is deeper than this; damp paper
    // lets it in more easily.
    float theta = 0.0;
    if (mNew < 0.5) {
        theta = uPinning.x * kPinScale * (0.6 + 0.8 * n2) + uPinning.y * (n1 - 0.5) * 2.0;
        theta *= 1.0 + 1.5 * relief;
        theta = max(theta, 0.0) * (1.0 - 1.6 * mNew);
        if (lockState > 1.5) theta = 1000.0;
    }
#ifdef MASK_EX
    if (uFixMask > 0.0) mxNew = mxNew < uFixMaxRho.x ? 0.0 : min(mxNew, uFixMaxRho.y);
    // Effects map: a block channel keeps water out, a source channel wets.
    vec4 sfx = texture(uSFXMap, tc);
    // The map's colour channels only: the fourth lane of the two vectors is the input's weight.
    float block = dot(sfx.rgb, uSFXChannel.rgb);
    if (block > 0.5 && mNew < 0.5) theta = 1000.0;
    float source = dot(sfx.rgb, max(uSFXSourceSink.rgb, 0.0));
    if (source > 0.0) mNew = max(mNew, clamp(source, 0.0, 1.0));
    // Clear water laid without pigment dries at once when asked (pure-water removal).
    if (uPureWaterRemoval > 0.0 && paint.a < 1e-3 && Fetch(uSupPaintMap, tc).a < 1e-3) mNew = 0.0;
#endif
    // The paper's outermost ring never wets: a dry texel there keeps every wet front out (the flow
    // pass turns back whatever would enter it) and never becomes wetter, though it goes on drying.
    // The ring is one lattice texel wide, so that the lattice's edge texels read it whatever the
    // lattice's size against the mask.
    ivec2 ringWidth = ivec2(uRingWidth);
    bool ring = any(lessThan(p, ringWidth)) || any(greaterThanEqual(p, size - ringWidth));
    if (uBlock > 0.0 && ring && m < 0.5) {
        mNew = min(mNew, m);
        theta = 1000.0 * uBlock;
    }
    bool wetted = m < 0.5 && mNew >= 0.5;
    outMask = vec4(mNew, mxNew, hindrance, theta);
    outSeep = vec4(rim, wetted ? 1.0 : 0.0, mNew, 1.0);
    outFlowNbr = vec4(d0.r, mNew, theta, 0.0);
}
