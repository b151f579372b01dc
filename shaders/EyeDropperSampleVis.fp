#version 330 core
// The eye dropper's sample: the sampled colour as a disc or ring with a soft outer rim: the sample
// texture's centre while it is bound (nothing accepted: the paper as sampled), else the material's
// colour (the accepted paint).
in vec2 vTexCoord;
uniform sampler2D uSample;
uniform vec4 lwFrontDiffuse;
uniform vec2 uHasTextures;
uniform float uBrightness;
uniform float uEdge;
out vec4 fragColor;

void main() {
    vec3 c = uHasTextures.x > 0.5 ? texture(uSample, vec2(0.5)).rgb : lwFrontDiffuse.rgb;
    float r = length(vTexCoord - 0.5) * 2.0;
    fragColor = vec4(clamp(c * uBrightness, 0.0, 1.0), clamp((1.0 - r) * uEdge, 0.0, 1.0));
}
