#version 330 core
// Packs the dry mask and the dry attributes into one texture: (mask.r, mask.g, attrib.r, attrib.g).
in vec2 vTexCoord;
uniform sampler2D uDryMaskMap;
uniform sampler2D uDryAttribMap;
out vec4 fragColor;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

void main() {
    vec4 m = Fetch(uDryMaskMap, vTexCoord);
    vec4 a = Fetch(uDryAttribMap, vTexCoord);
    fragColor = vec4(m.r, m.g, a.r, a.g);
}
