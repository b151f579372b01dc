#version 330 core
// Format conversion of dry masks (docs/layers.md):
//   mode 1: the packed form from a dry mask (source 0: r, g) and dry attributes (source 1: r, g);
//   mode 2: the default apart value: r equal to the old default uParam.y becomes uParam.x;
//   mode 3: wet settled paint merged into the dry-brush channel: g = max(g, b), b = 0;
//   other modes copy source 0.
in vec2 vTexCoord;
uniform sampler2D uSource0;
uniform sampler2D uSource1;
uniform int uHasSource1;
uniform float uMode;
uniform vec4 uParam;
out vec4 fragColor;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    return texelFetch(s, clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1), 0);
}

void main() {
    vec4 s = Fetch(uSource0, vTexCoord);
    int mode = int(round(uMode));
    if (mode == 1 && uHasSource1 == 1) {
        vec4 a = Fetch(uSource1, vTexCoord);
        fragColor = vec4(s.r, s.g, a.r, a.g);
    } else if (mode == 2) {
        fragColor = abs(s.r - uParam.y) < 0.5 / 255.0 ? vec4(uParam.x, s.gba) : s;
    } else if (mode == 3) {
        fragColor = vec4(s.r, max(s.g, s.b), 0.0, s.a);
    } else {
        fragColor = s;
    }
}
