#version 330 core
// Multiplies the source's colour by its alpha (uMode 0), or divides it by alpha (uMode 1; colour 0
// where alpha is 0).
in vec2 vTexCoord;
uniform sampler2D uSourceTex;
uniform float uMode;
out vec4 fragColor;

vec4 SampleExact(sampler2D s, vec2 tc) {
    vec2 size = vec2(textureSize(s, 0));
    vec2 p = tc * size - 0.5;
    vec2 r = floor(p + 0.5);
    if (all(lessThan(abs(p - r), vec2(1.0 / 512.0))) && all(greaterThanEqual(r, vec2(0.0))) &&
        all(lessThan(r, size)))
        return texelFetch(s, ivec2(r), 0);
    return texture(s, tc);
}

void main() {
    vec4 s = SampleExact(uSourceTex, vTexCoord);
    if (uMode < 0.5)
        s.rgb *= s.a;
    else
        s.rgb = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
    fragColor = s;
}
