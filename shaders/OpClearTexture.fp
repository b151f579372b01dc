#version 330 core
// Fills the target with uClearColor. In masked mode, channels whose mask is 0 keep the source's
// value instead.
in vec2 vTexCoord;
uniform vec4 uClearColor;
uniform vec4 uClearMask;
uniform int uMasked;
uniform sampler2D uSourceTex;
out vec4 fragColor;

void main() {
    vec4 c = uClearColor;
    if (uMasked != 0) {
        vec4 s = texture(uSourceTex, vTexCoord);
        c = mix(s, uClearColor, uClearMask);
    }
    fragColor = c;
}
