#version 330 core
// Format conversion of stored textures. uMode 1 swaps the y and w channels of source 0 (the dry-mask
// channel swap); other modes copy source 0 until their conversions are written (docs/simulation.md).
in vec2 vTexCoord;
uniform sampler2D uSource0;
uniform int uMode;
out vec4 fragColor;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

void main() {
    vec4 s = Fetch(uSource0, vTexCoord);
    fragColor = uMode == 1 ? s.xwzy : s;
}
