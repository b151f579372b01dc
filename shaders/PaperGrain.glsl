// The paper's relief and disorder as the wet mask reads them (FlowGrain.fp works them out once per
// paper for MaskEvolveMain.glsl). The program declares uDisorderMap and uPaperHeight first.
vec4 GrainTexel(sampler2D s, ivec2 q, vec2 inv) { return texture(s, (vec2(q) + 0.5) * inv); }
float Disorder(vec2 tc) { return texture(uDisorderMap, fract(tc)).r; }

// The paper's relief at tc against its neighbourhood: -1 deepest valley .. 1 highest crest, and how
// much relief there is (0 on flat paper). The height field is the paint map's size: its texels are
// read as they are (a filtered read of a texel's centre gives the texel, at several times the cost).
vec2 Grain(vec2 tc) {
    ivec2 hMax = textureSize(uPaperHeight, 0) - 1;
    ivec2 q = clamp(ivec2(tc * vec2(hMax + 1)), ivec2(0), hMax);
    vec2 inv = 1.0 / vec2(hMax + 1);
    float h = GrainTexel(uPaperHeight, q, inv).r;
    float s = 0.0, amp = 0.0;
    float n[4];
    n[0] = GrainTexel(uPaperHeight, min(q + ivec2(2, 0), hMax), inv).r;
    n[1] = GrainTexel(uPaperHeight, max(q - ivec2(2, 0), ivec2(0)), inv).r;
    n[2] = GrainTexel(uPaperHeight, min(q + ivec2(0, 2), hMax), inv).r;
    n[3] = GrainTexel(uPaperHeight, max(q - ivec2(0, 2), ivec2(0)), inv).r;
    for (int i = 0; i < 4; ++i) s += n[i];
    float mean = (s + h) / 5.0;
    for (int i = 0; i < 4; ++i) amp = max(amp, abs(n[i] - mean));
    amp = max(amp, abs(h - mean));
    return vec2(clamp((h - mean) / max(amp, 1e-4), -1.0, 1.0), smoothstep(0.004, 0.02, amp));
}
