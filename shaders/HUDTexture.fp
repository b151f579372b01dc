#version 330 core
// HUD sprites and bitmap-font text: the material's texture tinted by its diffuse colour.
in vec2 vTexCoord;
uniform sampler2D lwMaterialTexture;
uniform vec4 lwFrontDiffuse;
out vec4 fragColor;

void main() { fragColor = texture(lwMaterialTexture, vTexCoord) * lwFrontDiffuse; }
