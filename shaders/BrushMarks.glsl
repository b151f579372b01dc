// How much of the brush's contact reaches the paper at this fragment: the bristle coverage of the
// footprint and dry-mask programs (docs/simulation.md, "Brush marks"). 1 is full contact; a wet brush
// always gives 1 (apart from a split tip), a drying brush breaks into streaks that run along the
// stroke, into single hairs and, on rough paper, skips the paper's valleys.
//
// Coordinates. The hulls of the link mesh carry the lateral colour index across the footprint in
// Attrib.x (0 one side, 1 the other) and a link's blend between the last footprint (0) and the
// current one (1) in TexCoord.z; a streak is a function of the lateral index, so the swept links
// draw it along the stroke.
uniform vec3 uFeibaiNow;     // (bulk variation, side streakiness, aperture) of this frame
uniform vec3 uFeibaiLast;    // the same of the last frame
uniform vec4 uFeibaiRange;   // (edge low, edge high, scale across, scale along)
uniform vec4 uFeibaiRoot;    // (first tuft's root x, minus its root z, footprint mode, footprint scale)
uniform vec2 uFeibaiTexMul;  // multipliers of the two scales
uniform sampler2D uSmoothNoise;
uniform vec2 uTipSplit;      // (split width, split count)
uniform vec2 uSideStroke;    // (side-stroke degree, tip spread x 0.8 + 0.2)
uniform float uHairScale;    // hair-map scale: larger, coarser hairs
uniform float uFineSplit;    // fine split of the footprint's edges
uniform float uDryness;      // 1 - the feibai modulation: 0 for a wet brush
uniform sampler2D uBrushPaper;
uniform int uHasBrushPaper;  // 0: flat paper

// SupPaintMap a holds pigment per unit of water / kSupPaintScale, so that the thick paint of a drying
// brush fits: the brush's pigment stays while its water falls below kThickWater, up to kSupPaintScale
// times the concentration of a wet brush.
const float kSupPaintScale = 8.0;
const float kThickWater = 0.3;
float SupPaintThickness(float water) { return clamp(kThickWater / max(water, 1e-3), 1.0, kSupPaintScale); }

float BrushNoise(vec2 q) { return texture(uSmoothNoise, fract(q)).r; }

// 1 on the paper's crests, falling to 0 in its valleys below the level thr (0 .. 1 of the local
// relief): the height against the mean of its neighbourhood, so a flat paper has no valleys.
float PaperCrest(vec2 tc, float thr) {
    vec2 px = 1.0 / vec2(textureSize(uBrushPaper, 0));
    float h = texture(uBrushPaper, tc).r;
    float n[4];
    n[0] = texture(uBrushPaper, tc + vec2(3.0, 0.0) * px).r;
    n[1] = texture(uBrushPaper, tc - vec2(3.0, 0.0) * px).r;
    n[2] = texture(uBrushPaper, tc + vec2(0.0, 3.0) * px).r;
    n[3] = texture(uBrushPaper, tc - vec2(0.0, 3.0) * px).r;
    float mean = (h + n[0] + n[1] + n[2] + n[3]) / 5.0;
    float amp = 0.0;
    for (int i = 0; i < 4; ++i) amp = max(amp, abs(n[i] - mean));
    amp = max(amp, abs(h - mean));
    float rel = clamp((h - mean) / max(amp, 1e-4) * 0.5 + 0.5, 0.0, 1.0);
    float crest = smoothstep(thr - 0.15, thr + 0.15, rel);
    return mix(1.0, crest, smoothstep(0.004, 0.02, amp));
}

// paperTc: the fragment's paper coordinates 0..1; scenePos: its scene x-z position;
// tex, attrib: the mesh vertex's interpolated TexCoord and Attrib.
float BristleCover(vec2 paperTc, vec2 scenePos, vec3 tex, vec4 attrib) {
    float cover = 1.0;
    float lateral = clamp(attrib.x, 0.0, 1.0);
    // A split tip: the hairs part into uTipSplit.y strands with gaps of the split width between them.
    if (uTipSplit.y > 1.01) {
        float f = fract(lateral * uTipSplit.y);
        float gap = 0.012 * max(uTipSplit.x, 0.0);
        float d = min(f, 1.0 - f);
        if (lateral > 0.02 && lateral < 0.98) cover *= smoothstep(gap * 0.5, gap, d);
    }
    float w = clamp(tex.z, 0.0, 1.0);
    vec3 fb = mix(uFeibaiLast, uFeibaiNow, w);
    float aperture = clamp(fb.z, 0.1, 1.5);
    // How far the brush has run dry, raised by the bulk variation, by side streakiness when the brush
    // lies on its side, and by open hairs (aperture).
    float side = clamp(uSideStroke.x, 0.0, 1.0);
    float g = uDryness * max(1.0 + fb.x + fb.y * side * uSideStroke.y, 0.0) * (0.5 + 0.5 * aperture);
    g = clamp(g, 0.0, 1.0);
    if (g <= 0.0) return cover;

    vec2 scale = uFeibaiRange.zw * uFeibaiTexMul * max(uFeibaiRoot.w, 0.01);
    int mode = int(uFeibaiRoot.z + 0.5);
    vec2 q;
    if (mode == 1) {
        // Projected on the paper: a texture fixed to the paper around the brush's root.
        q = (scenePos - vec2(uFeibaiRoot.x, -uFeibaiRoot.y)) * scale * 0.5;
    } else {
        // Brush space: across the hairs, slowly drifting with the brush's travel.
        q = vec2(lateral * scale.x * 0.2 / aperture, dot(uFeibaiRoot.xy, vec2(0.7, 0.3)) * scale.y * 0.05);
    }
    float n = BrushNoise(q);
    // Hair texture: fine lines across the footprint.
    float hs = max(uHairScale, 0.01);
    float hair = mode == 1 ? BrushNoise(q * (3.0 / hs) + vec2(0.31, 0.17))
                           : BrushNoise(vec2(lateral * 0.15 * scale.x / hs, q.y * 4.0 + 0.53));
    n = mix(n, hair, 0.4);
    // Fine split: the footprint's edges break into single hairs first.
    float edge = abs(lateral - 0.5) * 2.0;
    float fine = max(uFineSplit, 0.0) * smoothstep(0.55, 1.0, edge) * 0.35;
    if (mode == 2) return n;
    if (mode == 3) return lateral;
    float s = n + 1.0 - 1.6 * g - fine * g;
    float lo = uFeibaiRange.x, hi = max(uFeibaiRange.y, uFeibaiRange.x + 0.01);
    float streak = smoothstep(lo, hi, s);
    // A drier brush (and one on its side) reaches only the paper's crests.
    if (uHasBrushPaper == 1) streak *= PaperCrest(paperTc, g * (0.45 + 0.3 * side));
    return cover * mix(1.0, streak, smoothstep(0.0, 0.1, g));
}
