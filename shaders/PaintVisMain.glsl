// The painting drawn straight onto the paper plane (no view cache): the active layer from the
// simulation set (water over wet paint over settled paint), the first inactive layer and, with
// PAINTVIS_LAYER2, the next one, each a film with its alpha, stacked by layer index (0 on top), over
// the paper (tint, base colour, relief) and the underlay. Target 0 gets the finished picture as an
// opaque film, so the program also serves as an active-layer cache program.
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDist0Map;
uniform sampler2D uLy1PaintMap;
uniform sampler2D uLy1FlowMap;
uniform sampler2D uLy1DryPaintMap;
#ifdef PAINTVIS_LAYER2
uniform sampler2D uLy2PaintMap;
uniform sampler2D uLy2FlowMap;
uniform sampler2D uLy2DryPaintMap;
#endif
uniform sampler2D uPaperHeight;
uniform sampler2D uUnderlay;
uniform vec2 uPaperTexScale;
uniform vec3 uLayerOrder; // (active, first inactive, second inactive) indices; -1 none
uniform vec2 uLayerAlphas;
uniform vec4 uLayerBlend; // w: the active layer's alpha
uniform vec2 uWetDarkening;
uniform vec4 uGranulation;
uniform vec4 uPaperTint;
uniform vec4 uBaseColor;
uniform vec4 uRenderMode;
uniform vec4 uUnderlayMode;
uniform vec2 uUnderlayFlips;
uniform vec2 uUnderlayScale;
uniform float uFlash;
layout(location = 0) out vec4 fragColor;

// The dry-touch share comes from DryTouch.glsl, included by the program before this body.


float WetDarkening() { return uWetDarkening.x * 20.0 + max(0.0, 0.0005 - uWetDarkening.y) / 0.0005; }

vec4 LayerFilm(vec4 wetPaint, vec4 dryPaint, float wet, float h) {
    float wd = WetDarkening();
    vec4 dryFilm = PaintFilm(dryPaint, LayerBody(uLayerBlend.xyz, dryPaint.rgb), wet, wd,
                             GranulationFactor(uGranulation, h, 0.0));
    vec4 wetFilm = PaintFilm(wetPaint, LayerBody(uLayerBlend.xyz, wetPaint.rgb), wet, wd,
                             GranulationFactor(uGranulation, h, wet));
    return FilmCompose(WaterFilm(wet, wd), FilmCompose(wetFilm, dryFilm));
}

vec4 Sample01(sampler2D s) { return clamp(DisplaySample(s, vTexCoord), 0.0, 1.0); }
vec4 Paint01(sampler2D s) { return clamp(PaintSample(s, vTexCoord), 0.0, 1.0); }

void main() {
    TPaperSample p = SamplePaper(uPaperHeight, vTexCoord, uPaperTexScale);
    float wet = clamp(max(DisplaySample(uMaskMap, vTexCoord).r, DisplaySample(uDist0Map, vTexCoord).r), 0.0, 1.0);
    vec4 films[3];
    float order[3];
    vec4 activeWet = Paint01(uPaintMap);
    activeWet.a *= DryTouchShare(vTexCoord, p.h, wet);
    films[0] = FilmWithAlpha(LayerFilm(activeWet, Paint01(uDryPaintMap), wet, p.h), uLayerBlend.w);
    order[0] = uLayerOrder.x;
    films[1] = kClearFilm;
    order[1] = uLayerOrder.y;
    if (uLayerOrder.y >= 0.0)
        films[1] = FilmWithAlpha(LayerFilm(Paint01(uLy1PaintMap), Paint01(uLy1DryPaintMap),
                                           Sample01(uLy1FlowMap).r, p.h), uLayerAlphas.x);
    films[2] = kClearFilm;
    order[2] = -1.0;
#ifdef PAINTVIS_LAYER2
    order[2] = uLayerOrder.z;
    if (uLayerOrder.z >= 0.0)
        films[2] = FilmWithAlpha(LayerFilm(Paint01(uLy2PaintMap), Paint01(uLy2DryPaintMap),
                                           Sample01(uLy2FlowMap).r, p.h), uLayerAlphas.y);
#endif
    // Lay the films bottom-up: the highest index first.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2 - i; ++j)
            if (order[j] < order[j + 1]) {
                vec4 f = films[j];
                films[j] = films[j + 1];
                films[j + 1] = f;
                float o = order[j];
                order[j] = order[j + 1];
                order[j + 1] = o;
            }
    vec4 stack = kClearFilm;
    for (int i = 0; i < 3; ++i)
        if (order[i] >= 0.0) stack = FilmCompose(films[i], stack);
    float painted = clamp(1.0 - dot(stack.rgb, kLuma) + stack.a, 0.0, 1.0);
    vec3 paper = PaperColor(uPaperTint, uBaseColor.a > 0.0 ? uBaseColor.rgb : vec3(1.0), p, painted);
    if (uUnderlayMode.x > 0.0 && uUnderlayMode.x < 1.5) {
        vec2 tc = (vTexCoord - 0.5) * uUnderlayScale + 0.5;
        tc = mix(tc, 1.0 - tc, uUnderlayFlips);
        if (all(greaterThanEqual(tc, vec2(0.0))) && all(lessThanEqual(tc, vec2(1.0))))
            paper *= mix(vec3(1.0), texture(uUnderlay, tc).rgb, clamp(uUnderlayMode.x, 0.0, 1.0));
    }
    vec3 color = FilmOver(stack, paper);
    color = mix(color, vec3(1.0), clamp(uFlash, 0.0, 1.0) * 0.5 * wet);
    if (uRenderMode.z > 0.0) color = vec3(dot(color, kLuma));
    fragColor = vec4(clamp(color, 0.0, 1.0), 1.0);
}
