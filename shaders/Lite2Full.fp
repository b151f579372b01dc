#version 330 core
// Lite to full: lite content holds ink as CMY density in rgb; full content holds straight colour and
// coverage. Density d = the strongest CMY channel. With one colour the ink takes the calligraphy
// colour (1 - uCalliColorCMY); otherwise the ink's own colour at full strength (1 - cmy / d).
in vec2 vTexCoord;
uniform sampler2D uMaskMap;
uniform sampler2D uPaintMap;
uniform vec3 uCalliColorCMY;
uniform int uSingleColor;
out vec4 fragColor;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

void main() {
    vec3 cmy = clamp(Fetch(uPaintMap, vTexCoord).rgb, 0.0, 1.0);
    float d = max(cmy.r, max(cmy.g, cmy.b));
    if (d <= 0.0) {
        fragColor = vec4(0.0);
        return;
    }
    vec3 rgb = uSingleColor != 0 ? vec3(1.0) - uCalliColorCMY : vec3(1.0) - cmy / d;
    fragColor = vec4(rgb, d);
}
