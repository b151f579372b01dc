#version 330 core
// The simple-texture program: source 0 mirrored (uMirror 1 left-right, 2 top-bottom) and shifted by
// uShift (texture coordinates); what the shift uncovers shows uFillColor. uNegate inverts the
// colour; uApplyAlpha multiplies the colour by alpha. Sources 1 and 2, when set, are copied as they
// are into the second and third targets (a pass over three maps at once, e.g. the image import's
// base plane).
in vec2 vTexCoord;
uniform sampler2D uSource0;
uniform sampler2D uSource1;
uniform sampler2D uSource2;
uniform int uHasSource1;
uniform int uHasSource2;
uniform vec4 uFillColor;
uniform float uNegate;
uniform int uApplyAlpha;
uniform int uMirror;
uniform vec2 uShift;
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 fragColor1;
layout(location = 2) out vec4 fragColor2;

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
    vec2 tc = vTexCoord;
    if (uMirror == 1) tc.x = 1.0 - tc.x;
    if (uMirror == 2) tc.y = 1.0 - tc.y;
    tc -= uShift;
    vec4 c;
    if (any(lessThan(tc, vec2(0.0))) || any(greaterThan(tc, vec2(1.0))))
        c = uFillColor;
    else
        c = SampleExact(uSource0, tc);
    if (uNegate > 0.5) c.rgb = vec3(1.0) - c.rgb;
    if (uApplyAlpha != 0) c.rgb *= c.a;
    fragColor = c;
    fragColor1 = uHasSource1 != 0 ? SampleExact(uSource1, vTexCoord) : vec4(0.0);
    fragColor2 = uHasSource2 != 0 ? SampleExact(uSource2, vTexCoord) : vec4(0.0);
}
