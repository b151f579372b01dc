#version 330 core
// Unpacks a layer's packed dry mask: target 0 "DryMaskMap", target 1 "DryAttribMap".
in vec2 vTexCoord;
uniform sampler2D uLyDryMaskMap;
layout(location = 0) out vec4 outDryMask;
layout(location = 1) out vec4 outDryAttrib;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

void main() {
    vec4 p = Fetch(uLyDryMaskMap, vTexCoord);
    outDryMask = vec4(p.r, p.g, 0.0, 0.0);
    outDryAttrib = vec4(p.b, p.a, 0.0, 0.0);
}
