#version 330 core
// The eye dropper's sample: the sampled colour (the material's colour) as a disc or ring with a soft
// outer rim; while the sample texture is bound (no source was accepted) its centre is laid over that
// colour by its own alpha.
in vec2 vTexCoord;
uniform sampler2D uSample;
uniform vec4 lwFrontDiffuse;
uniform vec2 uHasTextures;
uniform float uBrightness;
uniform float uEdge;
out vec4 fragColor;

void main() {
    vec3 c = lwFrontDiffuse.rgb;
    if (uHasTextures.x > 0.5) {
        vec4 s = texture(uSample, vec2(0.5));
        c = mix(c, s.rgb, clamp(s.a, 0.0, 1.0));
    }
    float r = length(vTexCoord - 0.5) * 2.0;
    fragColor = vec4(clamp(c * uBrightness, 0.0, 1.0), clamp((1.0 - r) * uEdge, 0.0, 1.0));
}
