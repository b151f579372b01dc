#version 330 core
// Moisture thumbnail: how wet the paper is. Dry paper is dark slate; damp paper (the wet mask) turns
// blue and standing water (the flow layer's depth) bright, so wetter is brighter.
in vec2 vTexCoord;
uniform sampler2D uDist0Map;
uniform sampler2D uMaskMap;
out vec4 fragColor;

void main() {
    float damp = clamp(texture(uMaskMap, vTexCoord).r, 0.0, 1.0);
    float water = clamp(texture(uDist0Map, vTexCoord).r, 0.0, 1.0);
    vec3 c = mix(vec3(0.12, 0.13, 0.16), vec3(0.25, 0.5, 0.85), damp);
    c = mix(c, vec3(0.75, 0.9, 1.0), water);
    fragColor = vec4(c, 1.0);
}
