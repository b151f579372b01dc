#version 330 core
// The stroke being laid, as a film over the picture taken when it began ("NewStroke"): the colour
// the brush laid (SupPaintMap: colour, pigment per unit of water) carried by the water it laid
// (Dist0Map: depth in r, surface water in b). Where the brush is nearly dry the paint catches only
// the paper's crests (imprint: graininess, softness, fill).
#include "DisplayOptics.glsl"
in vec2 vTexCoord;
uniform sampler2D uSupPaintMap;
uniform sampler2D uDist0Map;
uniform sampler2D uPaperHeight;
uniform vec2 uPaperTexScale;
uniform vec3 uImprint;  // (graininess, softness, 1 - fill / 4)
uniform vec3 uDryRemap; // (focus, remap low or -1, remap high)
out vec4 fragFilm;

void main() {
    vec4 sup = texture(uSupPaintMap, vTexCoord);
    vec4 d = texture(uDist0Map, vTexCoord);
    float water = clamp(d.r + d.b, 0.0, 1.0);
    float amount = clamp(sup.a * 8.0 * (0.35 + 0.65 * water), 0.0, 1.0); // SupPaintMap a: pigment per water / 8
    float h = SamplePaper(uPaperHeight, vTexCoord, uPaperTexScale).h;
    float crest = smoothstep(uImprint.x - uImprint.y, uImprint.x + uImprint.y, h / max(uImprint.z, 0.05));
    float dryness = 1.0 - smoothstep(0.0, 0.3, water);
    amount *= mix(1.0, crest, dryness);
    if (uDryRemap.y >= 0.0) amount = smoothstep(uDryRemap.y, max(uDryRemap.z, uDryRemap.y + 1e-3), amount) * amount;
    fragFilm = PaintFilm(vec4(sup.rgb, amount), 0.0, water, 0.0, 1.0);
}
