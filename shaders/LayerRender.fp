#version 330 core
// One layer into a view cache: the layer's own stored textures (wet paint, settled paint, wetness)
// become a film over the paper (DisplayOptics.glsl), laid over the accumulation of the layers below
// it in this stack when the pass is handed one (uUnderlayMode.x = 2). Target 1 (when bound) is the
// layer's thumbnail: the layer alone over a checkerboard.
#include "DisplayOptics.glsl"
in vec2 vTexCoord;
uniform sampler2D uLyPaintMap;
uniform sampler2D uLyDryPaintMap;
uniform sampler2D uLyFlowMap;
uniform sampler2D uUnderlay;
uniform sampler2D uPaperHeight;
uniform vec4 uUnderlayMode;
uniform vec4 uGranulation;
uniform vec2 uPaperTexScale;
uniform vec4 uLayerBlend;
uniform vec2 uWetDarkening;
uniform vec2 uVisibility;
uniform vec4 uThumbFlags; // (thumbnail pass, hidden, lite, is a layer)
uniform float uLayerAlpha;
uniform float uCheckerScale;
layout(location = 0) out vec4 fragFilm;
layout(location = 1) out vec4 fragThumb;

float WetDarkening() { return uWetDarkening.x * 20.0 + max(0.0, 0.0005 - uWetDarkening.y) / 0.0005; }

void main() {
    vec4 film = kClearFilm;
    bool hidden = uThumbFlags.x > 0.5 && uThumbFlags.y > 0.5;
    if (uThumbFlags.w > 0.5 && !hidden) {
        TPaperSample p = SamplePaper(uPaperHeight, vTexCoord, uPaperTexScale);
        float wet = clamp(DisplaySample(uLyFlowMap, vTexCoord).r, 0.0, 1.0);
        vec4 wetPaint = clamp(PaintSample(uLyPaintMap, vTexCoord), 0.0, 1.0);
        vec4 dryPaint = clamp(PaintSample(uLyDryPaintMap, vTexCoord), 0.0, 1.0);
        float wd = WetDarkening();
        vec4 dryFilm = PaintFilm(dryPaint, LayerBody(uLayerBlend.xyz, dryPaint.rgb), wet, wd,
                                 GranulationFactor(uGranulation, p.h, 0.0));
        vec4 wetFilm = PaintFilm(wetPaint, LayerBody(uLayerBlend.xyz, wetPaint.rgb), wet, wd,
                                 GranulationFactor(uGranulation, p.h, wet));
        dryFilm = mix(kClearFilm, dryFilm, uVisibility.y);
        wetFilm = mix(kClearFilm, wetFilm, uVisibility.x);
        film = FilmCompose(WaterFilm(wet, wd), FilmCompose(wetFilm, dryFilm));
        film = FilmWithAlpha(film, uLayerAlpha);
    }
    fragThumb = vec4(FilmOver(film, Checker(gl_FragCoord.xy, uCheckerScale)), 1.0);
    if (uUnderlayMode.x > 1.5) film = FilmCompose(film, texture(uUnderlay, vTexCoord));
    fragFilm = film;
}
