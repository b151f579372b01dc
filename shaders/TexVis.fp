#version 330 core
// Debug display of a simulation texture: the material's texture, scaled and biased.
in vec2 vTexCoord;
uniform sampler2D lwMaterialTexture;
uniform vec2 uScaleBias;
out vec4 fragColor;

void main() {
    vec2 sb = uScaleBias.x != 0.0 ? uScaleBias : vec2(1.0, 0.0);
    fragColor = vec4(texture(lwMaterialTexture, vTexCoord).rgb * sb.x + sb.y, 1.0);
}
