#version 330 core
// Copies uSrcTex, sampled at (texture coordinate x scale + shift). Where the sample falls on a texel
// centre inside the source, the texel is fetched exactly; elsewhere it is filtered (and outside the
// source the texture's wrap mode and border colour apply). uNegate: 0 none, 1 RGB, 2 RGBA.
in vec2 vTexCoord;
uniform sampler2D uSrcTex;
uniform vec4 uShiftScale;
uniform float uNegate;
// Set while the source clamps to its border: texel centres outside it take the border colour.
uniform int uBorderMode;
uniform vec4 uBorderColor;
out vec4 fragColor;

vec4 SampleExact(sampler2D s, vec2 tc) {
    vec2 size = vec2(textureSize(s, 0));
    vec2 p = tc * size - 0.5;
    vec2 r = floor(p + 0.5);
    if (all(lessThan(abs(p - r), vec2(1.0 / 512.0)))) {
        if (all(greaterThanEqual(r, vec2(0.0))) && all(lessThan(r, size))) return texelFetch(s, ivec2(r), 0);
        if (uBorderMode != 0) return uBorderColor;
    }
    return texture(s, tc);
}

void main() {
    vec2 tc = vTexCoord * uShiftScale.zw + uShiftScale.xy;
    vec4 c = SampleExact(uSrcTex, tc);
    if (uNegate > 1.5)
        c = vec4(1.0) - c;
    else if (uNegate > 0.5)
        c.rgb = vec3(1.0) - c.rgb;
    fragColor = c;
}
