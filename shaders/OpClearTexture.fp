#version 330 core
// Fills the target with uClearColor. In masked mode, channels whose mask is 0 keep the source's
// value instead (the source texel under the target texel, unfiltered: source and target have one
// size wherever a mask is used). A second target, when there is one, takes the same.
in vec2 vTexCoord;
uniform vec4 uClearColor;
uniform vec4 uClearMask;
uniform int uMasked;
uniform sampler2D uSourceTex;
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 fragColor1;

void main() {
    vec4 c = uClearColor;
    if (uMasked != 0) {
        ivec2 size = textureSize(uSourceTex, 0);
        vec4 s = texelFetch(uSourceTex, clamp(ivec2(floor(vTexCoord * vec2(size))), ivec2(0), size - 1), 0);
        c = mix(s, uClearColor, uClearMask);
    }
    fragColor = c;
    fragColor1 = c;
}
