#version 330 core
// Quarter pass: every quarter of the target reads the painted quarter of the input through its own
// transform (s, o, t, p): (u, v) -> (s u + o, t v + p). "Top" is v >= 0.5. uTranspose holds per
// quarter (top-left, top-right, bottom-left, bottom-right) 0, 1 (first reflect across the quarter's
// diagonal through the paper's centre, which makes the transform a turn by 90 degrees) or 2 (that,
// then uLS applied to the result folded onto the top-right quarter, a mirror inside the painted
// quarter). A zero transform (no painted quarter) copies the input.
in vec2 vTexCoord;
uniform sampler2D uSrcTex;
uniform vec4 uShiftScale;
uniform vec4 uQuarterTL;
uniform vec4 uQuarterTR;
uniform vec4 uQuarterBL;
uniform vec4 uQuarterBR;
uniform vec4 uLS;
uniform vec4 uTranspose;
out vec4 fragColor;

vec2 Apply(vec4 t, vec2 c) { return vec2(t.x * c.x + t.y, t.z * c.y + t.w); }

void main() {
    vec2 tc = vTexCoord;
    bool right = tc.x >= 0.5, top = tc.y >= 0.5;
    int q = (top ? 0 : 2) + (right ? 1 : 0);
    vec4 t = q == 0 ? uQuarterTL : q == 1 ? uQuarterTR : q == 2 ? uQuarterBL : uQuarterBR;
    if (t.x != 0.0 || t.z != 0.0) {
        float flag = uTranspose[q];
        if (flag > 0.5) tc = (q == 1 || q == 2) ? tc.yx : vec2(1.0 - tc.y, 1.0 - tc.x);
        tc = Apply(t, tc);
        if (flag > 1.5) {
            vec2 side = vec2(tc.x >= 0.5 ? 1.0 : -1.0, tc.y >= 0.5 ? 1.0 : -1.0);
            vec2 folded = (tc - 0.5) * side + 0.5;
            tc = (Apply(uLS, folded) - 0.5) * side + 0.5;
        }
    }
    fragColor = texture(uSrcTex, tc * uShiftScale.zw + uShiftScale.xy);
}
