#version 330 core
// Colour advection in one pass (docs/simulation.md, "Pigment transport"): first-order donor-cell
// transport of the wet pigment with the water's velocity, then what the brush's water brings.
// PaintMap holds straight colour and amount; transport and mixing work on Q = (K x amount, amount)
// with absorbance K = -ln(rgb), so colours that meet mix like layered glazes.
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uSupPaintMap;   // or the effects' source colours
uniform float uSupScale;          // pigment per water at SupPaintMap a = 1 (the brush's map: 8, source colours: 1)
uniform sampler2D uDist0Map;
uniform sampler2D uMaskMap;
uniform sampler2D uSeepMap;
uniform int uApplySrcColMap;
uniform vec3 uFlags;              // (dryer wets whole paper, alpha mode, brush carries no colour)
uniform int uRewetting;
uniform vec2 uPixelPitch;
uniform float uFlowMul;
uniform float uFlowValue;
uniform vec4 uLatticePitch;
out vec4 outPaint;

const float kMinRGB = 1.0 / 255.0;
const float kMaxCourant = 0.2;
const float kFlowWater = 0.0005;
const float kDrain = 0.25;
const float kConcentration = 2.5;
// Below this amount a texel counts as empty and its pigment is dropped: far below anything visible,
// so that pigment thinning out over a wet page is not lost (at 1e-5 a wash spread over wetted paper
// lost 0.2 % of its pigment in 500 frames).
const float kEmpty = 1e-10;
const float kDiffusion = 0.04;  // pigment spreading within connected water, per face and frame

// Shallow water carries less pigment: the pigment settles into the fibres as the film thins.
float Mobility(float depth) { return smoothstep(0.0, 0.06, depth); }

ivec2 gSize;
vec2 gInv;
vec2 gScale;
ivec2 gP;
vec4 gQc, gDc;
float gMul;

// Texels are read through texture() at their centres with nearest filtering (the handler binds the
// maps so), which software rasterisers serve faster than texelFetch.
vec4 At(sampler2D s, ivec2 q) {
    ivec2 l = textureSize(s, 0);
    ivec2 c = clamp(ivec2(floor((vec2(q) + 0.5) / vec2(gSize) * vec2(l))), ivec2(0), l - 1);
    return texture(s, (vec2(c) + 0.5) / vec2(l));
}
vec4 Paint(ivec2 q) { return texture(uPaintMap, (vec2(q) + 0.5) * gInv); }
vec4 ToQ(vec4 c) {
    float a = max(c.a, 0.0);
    return vec4(-log(clamp(c.rgb, kMinRGB, 1.0)) * a, a);
}

// Donor cell and diffusion across the face towards gP + o, between two texels that hold water. The
// faces are spelled out rather than looped over and every term is weighted by whether it applies
// (see ColorFlow1Main.glsl).
vec4 Face(ivec2 o, vec4 q) {
    ivec2 n = gP + o;
    bool inside = all(greaterThanEqual(n, ivec2(0))) && all(lessThan(n, gSize));
    n = clamp(n, ivec2(0), gSize - 1);
    vec4 dn = At(uDist0Map, n);
    float depth = min(gDc.r, dn.r);
    float mob = inside && depth > kFlowWater ? Mobility(depth) : 0.0;
    vec2 uf = 0.5 * (gDc.ga + dn.ga) * gScale * gMul;
    float un = clamp(dot(uf, vec2(o)) * mob, -kMaxCourant, kMaxCourant);
    vec4 qn = ToQ(Paint(n));
    q -= un > 0.0 ? un * gQc : un * qn;
    return q + kDiffusion * mob * (qn - gQc);
}

void main() {
    gSize = textureSize(uPaintMap, 0);
    gInv = 1.0 / vec2(gSize);
    gScale = vec2(gSize) * uLatticePitch.xy;
    gP = clamp(ivec2(gl_FragCoord.xy), ivec2(0), gSize - 1); // the target has the paint map's size
    vec4 old = Paint(gP);
    gQc = ToQ(old);
    gDc = At(uDist0Map, gP);
    gMul = uFlowMul > 0.0 ? uFlowMul : 1.0;
    vec4 q = gQc;
    q = Face(ivec2(1, 0), q);
    q = Face(ivec2(0, 1), q);
    q = Face(ivec2(-1, 0), q);
    q = Face(ivec2(0, -1), q);
    q = max(q, vec4(0.0));
    vec4 dc = gDc;
    float noColor = max(uFlags.x, uFlags.z);
    vec4 sup = At(uSupPaintMap, gP);
    float s = max(dc.b, 0.0);
    float arrive = (s < 1e-4 ? s : kDrain * s) * clamp(sup.a, 0.0, 1.0) * uSupScale * kConcentration * (1.0 - clamp(noColor, 0.0, 1.0));
    q += arrive * vec4(-log(clamp(sup.rgb, kMinRGB, 1.0)), 1.0);
    vec3 clearRGB = uFlags.y < 0.5 ? vec3(1.0) : vec3(0.0);
    outPaint = q.a > kEmpty ? vec4(exp(-q.rgb / q.a), q.a) : vec4(old.a > kEmpty ? old.rgb : clearRGB, 0.0);
}
