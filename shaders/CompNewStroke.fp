#version 330 core
// The quick-stroke display: the new stroke's film ("NewStroke") over the picture taken when the
// mode began ("NewStrokeBG"), with the active layer's alpha.
#include "DisplayOptics.glsl"
in vec2 vTexCoord;
uniform sampler2D uNewStrokeBG;
uniform sampler2D uNewStroke;
uniform vec4 uLayerBlend;
out vec4 fragColor;

void main() {
    vec4 bg = texture(uNewStrokeBG, vTexCoord);
    vec4 film = FilmWithAlpha(texture(uNewStroke, vTexCoord), uLayerBlend.w);
    fragColor = vec4(FilmOver(film, bg.rgb), max(bg.a, film.a));
}
