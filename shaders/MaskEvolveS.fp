#version 330 core
// Lite wet mask (docs/simulation.md, "Lite mode"): no lattice-Boltzmann flow; the wet mask itself
// carries the water. MaskMap r = water, spread by diffusion between texels whose shared edge is
// open (the front is pinned by the paper's fibres as in the full model) and lost by evaporation;
// g = highest water seen, b 0, a = pinning threshold. The ink (PaintMap: CMY density in rgb, a its
// strongest channel) rides on the water that crosses each edge, at the giving texel's concentration
// and kInkMobility of the water's pace: where the rim dries first, water runs out to it and leaves
// part of its ink there (the darker edge of a dried stroke); once dry, the ink stays.
in vec2 vTexCoord;
uniform sampler2D uMaskMap;
uniform sampler2D uPaintMap;
uniform sampler2D uDisorderMap;
uniform vec2 uPixelPitch;
uniform vec2 uDisorderTexel;
uniform vec2 uPinningTexel;
uniform vec2 uPinning;     // (base, disorder)
uniform vec2 uEvaporation; // (surface, boundary)
uniform float uBlock;      // the paper's outer ring is unwettable (1); 0 on a paper without edges
layout(location = 0) out vec4 outMask;
layout(location = 1) out vec4 outPaint;

const float kDiffusion = 0.2;
// Most of the ink is held by the fibres where it was laid; the rest moves with the water.
const float kInkMobility = 0.05;
const float kInked = 1e-3;
const float kPinScale = 0.1;

// Rounds to the nearest 16-bit float: some drivers truncate when they store half floats, which
// would drain a little water every frame; a value that is already a half float is stored exactly.
float Half(float x) {
    float a = abs(x);
    if (a < 6.103515625e-05) return sign(x) * roundEven(a * 16777216.0) / 16777216.0; // subnormal grid 2^-24
    float e = floor(log2(a));
    if (exp2(e) > a) e -= 1.0;
    if (exp2(e + 1.0) <= a) e += 1.0;
    float ulp = exp2(e - 10.0);
    return sign(x) * roundEven(a / ulp) * ulp;
}
vec4 Half(vec4 v) { return vec4(Half(v.x), Half(v.y), Half(v.z), Half(v.w)); }

float Disorder(vec2 tc) { return texture(uDisorderMap, fract(tc)).r; }

bool Ring(ivec2 q, ivec2 size) {
    return uBlock > 0.0 && (any(lessThan(q, ivec2(1))) || any(greaterThanEqual(q, size - 1)));
}

float Theta(ivec2 q, vec2 size) {
    vec2 tc = (vec2(q) + 0.5) / size;
    float n1 = Disorder(tc * uDisorderTexel);
    float n2 = Disorder(tc * uPinningTexel + vec2(0.37, 0.61));
    return max(uPinning.x * kPinScale * (0.6 + 0.8 * n2) + uPinning.y * (n1 - 0.5) * 2.0, 0.0);
}

void main() {
    ivec2 size = textureSize(uMaskMap, 0);
    vec2 fs = vec2(size);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1); // the target is the mask itself
    vec4 mask = texelFetch(uMaskMap, p, 0);
    float w = max(mask.r, 0.0);
    float thetaP = Theta(p, fs);
    bool ringP = Ring(p, size);
    float flux = 0.0;
    float dryN = 0.0;
    vec3 ink = texelFetch(uPaintMap, p, 0).rgb;
    vec3 inkFlux = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        ivec2 o = k == 0 ? ivec2(1, 0) : k == 1 ? ivec2(0, 1) : k == 2 ? ivec2(-1, 0) : ivec2(0, -1);
        ivec2 q = p + o;
        if (any(lessThan(q, ivec2(0))) || any(greaterThanEqual(q, size))) {
            dryN += 0.25;
            continue;
        }
        float wq = max(texelFetch(uMaskMap, q, 0).r, 0.0);
        if (wq <= 0.0) dryN += 0.25;
        // The edge opens when the wetter side is deeper than the drier side's threshold; both sides
        // compute the same test, so what one loses the other gains.
        float thetaQ = Theta(q, fs);
        float thDry = w < wq ? thetaP : thetaQ;
        float open = max(w, wq) > thDry || min(w, wq) > 0.0 ? 1.0 : 0.0;
        // The paper's outermost ring never wets: water laid on it may run off it inwards; none runs
        // into it or along it.
        bool ringQ = Ring(q, size);
        if ((ringP || ringQ) && !(ringP != ringQ && (ringP ? w > wq : wq > w))) open = 0.0;
        float f = open * kDiffusion * (wq - w);
        flux += f;
        // Upwind: the ink leaves the texel the water leaves, at that texel's concentration. It stays
        // among the inked texels (the fibres hold it back from clean paper), so the water that runs
        // on to the drying edge leaves its ink at the stroke's edge.
        vec3 inkQ = texelFetch(uPaintMap, q, 0).rgb;
        bool inked = max(ink.r, max(ink.g, ink.b)) > kInked && max(inkQ.r, max(inkQ.g, inkQ.b)) > kInked;
        if (!inked) continue;
        if (f > 0.0) inkFlux += f / wq * inkQ;
        else if (f < 0.0) inkFlux += f / w * ink;
    }
    ink = max(ink + kInkMobility * inkFlux, vec3(0.0));
    outPaint = vec4(ink, max(ink.r, max(ink.g, ink.b)));
    float wNew = w + flux;
    float evap = uEvaporation.x + uEvaporation.y * (w > 0.0 ? dryN : 0.0);
    // Wetting the whole paper leaves the ring dry.
    wNew = evap < 0.0 ? (ringP ? wNew : max(wNew, -evap)) : max(wNew - evap, 0.0);
    float mx = wNew > 0.0 ? max(mask.g, wNew) : 0.0;
    float theta = ringP ? 1000.0 * uBlock : thetaP;
    outMask = Half(vec4(wNew, mx, 0.0, wNew > 0.0 ? 0.0 : theta));
}
