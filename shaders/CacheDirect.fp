#version 330 core
// The active layer's cache buffer alone, over a checker board where it is clear (for looking at
// what the cache holds).
in vec2 vTexCoord;
uniform sampler2D uCache;
uniform vec2 uCacheSize;
out vec4 fragColor;

void main() {
    vec4 c = texture(uCache, vTexCoord);
    vec2 cell = floor(vTexCoord * uCacheSize / 16.0);
    float checker = mod(cell.x + cell.y, 2.0) < 1.0 ? 0.8 : 1.0;
    fragColor = vec4(mix(vec3(checker), c.rgb, clamp(c.a, 0.0, 1.0)), 1.0);
}
