// Shared by the blending, pickup and smudge programs. Paint is a straight colour C and an amount a;
// it mixes as optical density Q = (-ln(C) a, a), so mixing two paints composes them as the display's
// films do (docs/optics.md). The stamp is the square uStampRect (centre and side in paper texture
// coordinates); its height field weighs the paint it touches.
uniform vec4 uStampRect;
uniform sampler2D uHeightField;
uniform mat4 uStampMatrix; // the stamp plane's matrix, handed; the square above places the stamp
uniform vec2 uPaperSize;   // the paper plane's scene size

const float kMinC = 1.0 / 255.0;
const float kNone = 1e-6;

vec4 ToQ(vec4 c) {
    float a = max(c.a, 0.0);
    return vec4(-log(clamp(c.rgb, kMinC, 1.0)) * a, a);
}
vec4 FromQ(vec4 q, vec3 emptyRGB) {
    if (q.a <= kNone) return vec4(emptyRGB, 0.0);
    return vec4(exp(-max(q.rgb, vec3(0.0)) / q.a), q.a);
}
// The stamp's own coordinates of a paper position (0..1 inside the stamp).
vec2 StampUV(vec2 paperTC) { return (paperTC - uStampRect.xy) / max(uStampRect.zw, vec2(1e-6)) + 0.5; }
// The paper position of a stamp coordinate.
vec2 PaperTC(vec2 uv) { return uStampRect.xy + (uv - 0.5) * uStampRect.zw; }
// The height field at a stamp coordinate; 0 outside the stamp.
float StampHeight(vec2 uv) {
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return 0.0;
    return clamp(texture(uHeightField, uv).r, 0.0, 1.0);
}
