// The active layer into a view cache: wet paint (PaintMap) in its water (MaskMap) over the settled
// paint (DryPaintMap) as one film at full opacity (the composite applies the layer's alpha). Target
// 1 (when bound) is the layer's thumbnail over a checkerboard.
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uPaperHeight;
uniform vec2 uPaperTexScale;
uniform vec4 uGranulation;
uniform vec4 uLayerBlend;
uniform vec2 uWetDarkening;
uniform vec2 uVisibility; // (active paint, settled paint)
uniform vec4 uThumbFlags;  // (thumbnail pass, hidden)
uniform float uCheckerScale;
layout(location = 0) out vec4 fragFilm;

// The dry-touch share comes from DryTouch.glsl, included by the program before this body.

layout(location = 1) out vec4 fragThumb;

float WetDarkening() { return uWetDarkening.x * 20.0 + max(0.0, 0.0005 - uWetDarkening.y) / 0.0005; }

void main() {
    vec4 film = kClearFilm;
    if (!(uThumbFlags.x > 0.5 && uThumbFlags.y > 0.5)) {
        TPaperSample p = SamplePaper(uPaperHeight, vTexCoord, uPaperTexScale);
        float wet = clamp(DisplaySample(uMaskMap, vTexCoord).r, 0.0, 1.0);
        vec4 wetPaint = clamp(PaintSample(uPaintMap, vTexCoord), 0.0, 1.0);
        wetPaint.a *= DryTouchShare(vTexCoord, p.h, wet);
        vec4 dryPaint = clamp(PaintSample(uDryPaintMap, vTexCoord), 0.0, 1.0);
        float wd = WetDarkening();
        vec4 dryFilm = PaintFilm(dryPaint, LayerBody(uLayerBlend.xyz, dryPaint.rgb), wet, wd,
                                 GranulationFactor(uGranulation, p.h, 0.0));
        vec4 wetFilm = PaintFilm(wetPaint, LayerBody(uLayerBlend.xyz, wetPaint.rgb), wet, wd,
                                 GranulationFactor(uGranulation, p.h, wet));
#ifdef SETTLED_ONLY
        wetFilm = kClearFilm;
#endif
        dryFilm = mix(kClearFilm, dryFilm, uVisibility.y);
        wetFilm = mix(kClearFilm, wetFilm, uVisibility.x);
        film = FilmCompose(WaterFilm(wet * uVisibility.x, wd), FilmCompose(wetFilm, dryFilm));
    }
    fragThumb = vec4(FilmOver(film, Checker(gl_FragCoord.xy, uCheckerScale)), 1.0);
    fragFilm = film;
}
