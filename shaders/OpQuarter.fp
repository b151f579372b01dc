#version 330 core
// Quarter pass: each quarter of the target reads the input through its own texture-coordinate
// transform (shift xy, scale zw; transposed when its flag is set), then through uShiftScale.
in vec2 vTexCoord;
uniform sampler2D uSrcTex;
uniform vec4 uShiftScale;
uniform vec4 uQuarterTL;
uniform vec4 uQuarterTR;
uniform vec4 uQuarterBL;
uniform vec4 uQuarterBR;
uniform vec4 uLayoutScale;
uniform vec4 uTranspose;
out vec4 fragColor;

void main() {
    bool right = vTexCoord.x >= 0.5, bottom = vTexCoord.y >= 0.5;
    int q = (bottom ? 2 : 0) + (right ? 1 : 0);
    vec4 t = q == 0 ? uQuarterTL : q == 1 ? uQuarterTR : q == 2 ? uQuarterBL : uQuarterBR;
    vec2 tc = vTexCoord;
    if (uTranspose[q] > 0.5) tc = tc.yx;
    tc = tc * t.zw * uLayoutScale.xy + t.xy;
    fragColor = texture(uSrcTex, tc * uShiftScale.zw + uShiftScale.xy);
}
