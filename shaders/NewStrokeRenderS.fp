#version 330 core
// Lite-mode stroke being laid: the brush colour where the paper became wet, full where the brush
// carries water, only on the paper's crests where it is dry (the new-stroke wetness: (dry brush,
// wetness ramp, wetness ramp)).
#include "DisplayOptics.glsl"
in vec2 vTexCoord;
uniform sampler2D uMaskMap;
uniform sampler2D uPaperHeight;
uniform vec2 uPaperTexScale;
uniform vec4 uBrushColor;
uniform vec3 uImprint;
uniform vec3 uNewStrokeWet;
out vec4 fragFilm;

void main() {
    float wet = clamp(texture(uMaskMap, vTexCoord).r, 0.0, 1.0);
    float h = SamplePaper(uPaperHeight, vTexCoord, uPaperTexScale).h;
    float crest = smoothstep(uImprint.x - uImprint.y, uImprint.x + uImprint.y, h / max(uImprint.z, 0.05));
    float amount = wet * mix(crest, 1.0, uNewStrokeWet.y);
    if (uNewStrokeWet.x > 0.5) amount *= crest;
    fragFilm = PaintFilm(vec4(uBrushColor.rgb, clamp(amount, 0.0, 1.0)), 0.0, wet, 0.0, 1.0);
}
