#version 330 core
// The eye dropper's sample: the sampled colour (the material's colour) as a disc or ring with a soft
// outer rim. While the sample texture is bound no source was accepted: the ring shows that sample as
// it is, by its own alpha, so over bare paper (an empty paint map's clear colour has alpha 0) the
// paper shows through and the ring is not painted in the clear colour's black.
in vec2 vTexCoord;
uniform sampler2D uSample;
uniform vec4 lwFrontDiffuse;
uniform vec2 uHasTextures;
uniform float uBrightness;
uniform float uEdge;
out vec4 fragColor;

void main() {
    vec3 c = lwFrontDiffuse.rgb;
    float a = 1.0;
    if (uHasTextures.x > 0.5) {
        vec4 s = texture(uSample, vec2(0.5));
        c = s.rgb;
        a = clamp(s.a, 0.0, 1.0);
    }
    float r = length(vTexCoord - 0.5) * 2.0;
    fragColor = vec4(clamp(c * uBrightness, 0.0, 1.0), a * clamp((1.0 - r) * uEdge, 0.0, 1.0));
}
