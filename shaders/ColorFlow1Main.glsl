// Colour advection, first of two passes (docs/simulation.md, "Pigment transport"), the body of
// ColorFlow1.fp and ColorFlow1Ex.fp (the handler hands the latter the flow-vector multiplier): donor-cell
// transport of the wet pigment with the water's velocity, written to PaintMapBar as transported
// quantities Q = (absorbance x amount, amount), absorbance K = -ln(rgb). The second pass corrects
// it with antidiffusive velocities (a two-pass positive-definite scheme) and turns Q back into colour.
in vec2 vTexCoord;
uniform sampler2D uDist0Map;
uniform sampler2D uPaintMap;
uniform vec4 uLatticePitch;
uniform float uFlowMul;
out vec4 outBar;

const float kMinRGB = 1.0 / 255.0;
const float kMaxCourant = 0.2;
const float kFlowWater = 0.0005;

// Shallow water carries less pigment: the pigment settles into the fibres as the film thins.
float Mobility(float depth) { return smoothstep(0.0, 0.06, depth); }

ivec2 gSize;
vec2 gScale; // paint texels per lattice texel

bool Inside(ivec2 q) { return all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, gSize)); }
vec4 D0(ivec2 q) {
    ivec2 l = textureSize(uDist0Map, 0);
    ivec2 lq = clamp(ivec2(floor((vec2(q) + 0.5) / vec2(gSize) * vec2(l))), ivec2(0), l - 1);
    return texelFetch(uDist0Map, lq, 0);
}
vec4 ToQ(vec4 c) {
    float a = max(c.a, 0.0);
    return vec4(-log(clamp(c.rgb, kMinRGB, 1.0)) * a, a);
}

void main() {
    gSize = textureSize(uPaintMap, 0);
    gScale = vec2(gSize) * uLatticePitch.xy;
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), gSize - 1); // the target has the paint map's size
    vec4 qc = ToQ(texelFetch(uPaintMap, p, 0));
    vec4 dc = D0(p);
    float mul = uFlowMul > 0.0 ? uFlowMul : 1.0;
    vec4 q = qc;
    for (int k = 0; k < 4; ++k) {
        ivec2 o = k == 0 ? ivec2(1, 0) : k == 1 ? ivec2(0, 1) : k == 2 ? ivec2(-1, 0) : ivec2(0, -1);
        ivec2 n = p + o;
        if (!Inside(n)) continue;
        vec4 dn = D0(n);
        if (min(dc.r, dn.r) <= kFlowWater) continue;
        vec2 uf = 0.5 * (dc.ga + dn.ga) * gScale * mul;
        float un = clamp(dot(uf, vec2(o)) * Mobility(min(dc.r, dn.r)), -kMaxCourant, kMaxCourant);
        vec4 qn = ToQ(texelFetch(uPaintMap, n, 0));
        q -= un > 0.0 ? un * qc : un * qn;
    }
    outBar = max(q, vec4(0.0));
}
