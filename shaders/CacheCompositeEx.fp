#version 330 core
// Cache compositing with visual cues.
// Paint over white paper; the full display model is written with the display work (docs/simulation.md).
in vec2 vTexCoord;
uniform sampler2D uCache;
out vec4 fragColor;

void main() {
    vec4 p = clamp(texture(uCache, vTexCoord), 0.0, 1.0);
    vec3 c = mix(vec3(1.0), p.rgb, p.a);
    fragColor = vec4(c, 1.0);
}
