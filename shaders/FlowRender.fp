#version 330 core
// Floating ink (marbling) of the active layer: the ink floats in the water as thin rings, so its
// density is shown through the floating-ink palette when one is loaded (rings of the palette's
// colours by density), else as the ink's own colour; the settled ink lies below as a glaze.
// Target 0: the layer's film; target 1: the thumbnail over a checkerboard.
#include "DisplayOptics.glsl"
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uDist0Map;
uniform sampler2D uSuminagashiLUT;
uniform vec2 uLUTScale;
uniform int uLUTEnabled;
uniform vec4 uLayerBlend;
uniform vec2 uWetDarkening;
uniform vec4 uThumbFlags;
uniform float uCheckerScale;
layout(location = 0) out vec4 fragFilm;
layout(location = 1) out vec4 fragThumb;

void main() {
    vec4 film = kClearFilm;
    if (!(uThumbFlags.x > 0.5 && uThumbFlags.y > 0.5)) {
        float wet = clamp(max(texture(uMaskMap, vTexCoord).r, texture(uDist0Map, vTexCoord).r), 0.0, 1.0);
        float wd = WetDarkeningOf(uWetDarkening);
        vec4 ink = clamp(texture(uPaintMap, vTexCoord), 0.0, 1.0);
        if (uLUTEnabled == 1 && ink.a > 0.0)
            ink.rgb = texture(uSuminagashiLUT, vec2(fract(ink.a * uLUTScale.x), 0.5)).rgb;
        vec4 dry = clamp(texture(uDryPaintMap, vTexCoord), 0.0, 1.0);
        vec4 wetFilm = PaintFilm(ink, LayerBody(uLayerBlend.xyz, ink.rgb), wet, wd, 1.0);
        vec4 dryFilm = PaintFilm(dry, LayerBody(uLayerBlend.xyz, dry.rgb), 0.0, wd, 1.0);
        film = FilmCompose(WaterFilm(wet, wd), FilmCompose(wetFilm, dryFilm));
    }
    fragThumb = vec4(FilmOver(film, Checker(gl_FragCoord.xy, uCheckerScale)), 1.0);
    fragFilm = film;
}
