#version 330 core
// The disorder map with the pinning texture folded in: r, g, a of the disorder map are kept and b
// becomes the pinning strength (the pinning map's red, repeated over the paper).
in vec2 vTexCoord;
uniform sampler2D uDisorderMap;
uniform sampler2D uPinningMap;
out vec4 fragColor;

void main() {
    ivec2 size = textureSize(uDisorderMap, 0);
    vec4 d = texelFetch(uDisorderMap, clamp(ivec2(floor(vTexCoord * vec2(size))), ivec2(0), size - 1), 0);
    ivec2 ps = textureSize(uPinningMap, 0);
    float pin = texelFetch(uPinningMap, ivec2(floor(fract(vTexCoord) * vec2(ps))) % ps, 0).r;
    fragColor = vec4(d.r, d.g, pin, d.a);
}
