// The active layer in lite mode: ink (CMY density in the paint map) in its water; in lite-plus mode
// the first inactive layer's ink below it with its alpha. Target 0: the layer's film; target 1: the
// film over a checkerboard (layer thumbnails). A hidden layer of a thumbnail pass is clear.
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uLy1PaintMap;
uniform int uLitePlus;
uniform float uLayer1Alpha;
uniform vec3 uMonoColor;
uniform vec4 uLayerBlend; // w: the active layer's alpha
uniform vec2 uWetDarkening;
uniform vec4 uThumbFlags; // (thumbnail pass, hidden)
uniform float uCheckerScale;
layout(location = 0) out vec4 fragFilm;
layout(location = 1) out vec4 fragThumb;

void main() {
    vec4 film = kClearFilm;
    if (!(uThumbFlags.x > 0.5 && uThumbFlags.y > 0.5)) {
        float wet = clamp(texture(uMaskMap, vTexCoord).r, 0.0, 1.0);
        float wd = WetDarkeningOf(uWetDarkening);
        film = FilmCompose(WaterFilm(wet, wd), LiteInkFilm(texture(uPaintMap, vTexCoord).rgb, wet, wd));
#ifdef LITE_DISPLAY
        film = FilmWithAlpha(film, uLayerBlend.w);
        if (uLitePlus == 1) {
            vec3 ink = texture(uLy1PaintMap, vTexCoord).rgb;
            // A layer with a mono colour shows its ink in that colour.
            if (dot(uMonoColor, vec3(1.0)) > 0.0) ink = max(ink.r, max(ink.g, ink.b)) * (vec3(1.0) - uMonoColor);
            film = FilmCompose(film, FilmWithAlpha(LiteInkFilm(ink, 0.0, wd), uLayer1Alpha));
        }
#endif
    }
    fragThumb = vec4(FilmOver(film, Checker(gl_FragCoord.xy, uCheckerScale)), 1.0);
    fragFilm = film;
}
