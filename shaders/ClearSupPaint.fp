#version 330 core
// The supplementary paint map cleared except for its wet bits: the caller copies the map into
// PaintMapBar first; where the active layer still holds water (Dist0Map r + b) the copy's colour
// and concentration come back, every dry texel is cleared to 0.
in vec2 vTexCoord;
uniform sampler2D uPaintMapBar;
uniform sampler2D uDist0Map;
out vec4 fragColor;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    return texelFetch(s, clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1), 0);
}

void main() {
    vec4 d = Fetch(uDist0Map, vTexCoord);
    float water = max(d.r, 0.0) + max(d.b, 0.0);
    fragColor = water > 1e-4 ? clamp(Fetch(uPaintMapBar, vTexCoord), 0.0, 1.0) : vec4(0.0);
}
