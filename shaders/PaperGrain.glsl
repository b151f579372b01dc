// The paper's relief and disorder as the wet mask reads them (FlowGrain.fp works them out once per
// paper for MaskEvolveMain.glsl). The program declares uDisorderMap and uPaperHeight first.
vec4 GrainTexel(sampler2D s, ivec2 q, vec2 inv) { return texture(s, (vec2(q) + 0.5) * inv); }
float Disorder(vec2 tc) { return texture(uDisorderMap, fract(tc)).r; }

// The paper's height over paint texel p of a map of size uMaskSize: the mean of the height field's
// texels under it. The height field comes at any size (the paper panel loads pictures of up to 2048
// texels a side over the whole paper): a read at the texel's centre alone would pick one grain of
// several and the flow would follow noise rather than the relief seen on the paper. Up to 8 x 8
// samples spread over the texel; a height field of the paint map's size is read at the texel itself.
float PaperHeightAt(ivec2 p) {
    ivec2 hSize = textureSize(uPaperHeight, 0);
    vec2 ratio = vec2(hSize) / uMaskSize;
    ivec2 n = clamp(ivec2(ceil(ratio - 1e-3)), ivec2(1), ivec2(8));
    vec2 inv = 1.0 / vec2(hSize);
    float s = 0.0;
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            if (i >= n.x || j >= n.y) continue;
            // The sample's place inside the paint texel, then the height texel under it.
            vec2 at = (vec2(p) + (vec2(i, j) + 0.5) / vec2(n)) * ratio;
            ivec2 q = clamp(ivec2(floor(at)), ivec2(0), hSize - 1);
            s += GrainTexel(uPaperHeight, q, inv).r;
        }
    }
    return s / float(n.x * n.y);
}

// The paper's relief at paint texel p against its neighbourhood two texels away (two of the height
// field's texels where it is coarser than the paint map): -1 deepest valley .. 1 highest crest, and
// how much relief there is (0 on flat paper).
vec2 Grain(ivec2 p) {
    ivec2 pMax = ivec2(uMaskSize) - 1;
    ivec2 d = ivec2(max(vec2(2.0), round(2.0 * uMaskSize / vec2(textureSize(uPaperHeight, 0)))));
    float h = PaperHeightAt(p);
    float s = 0.0, amp = 0.0;
    float n[4];
    n[0] = PaperHeightAt(min(p + ivec2(d.x, 0), pMax));
    n[1] = PaperHeightAt(max(p - ivec2(d.x, 0), ivec2(0)));
    n[2] = PaperHeightAt(min(p + ivec2(0, d.y), pMax));
    n[3] = PaperHeightAt(max(p - ivec2(0, d.y), ivec2(0)));
    for (int i = 0; i < 4; ++i) s += n[i];
    float mean = (s + h) / 5.0;
    for (int i = 0; i < 4; ++i) amp = max(amp, abs(n[i] - mean));
    amp = max(amp, abs(h - mean));
    return vec2(clamp((h - mean) / max(amp, 1e-4), -1.0, 1.0), smoothstep(0.004, 0.02, amp));
}
