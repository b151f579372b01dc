#version 330 core
// Paper display of the active layer (three or more layers).
// Paint over white paper; the full display model is written with the display work (docs/simulation.md).
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform vec2 uWetDarkening;
out vec4 fragColor;

void main() {
    vec4 p = clamp(texture(uPaintMap, vTexCoord), 0.0, 1.0);
    vec3 c = mix(vec3(1.0), p.rgb, p.a);
    c *= 1.0 - uWetDarkening.x * clamp(texture(uMaskMap, vTexCoord).r, 0.0, 1.0);
    fragColor = vec4(c, 1.0);
}
