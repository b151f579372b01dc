#version 330 core
// Quarter pass: the input texture at (texture coordinate x scale + shift).
in vec2 vTexCoord;
uniform sampler2D uSrcTex;
uniform vec4 uShiftScale;
out vec4 fragColor;

void main() { fragColor = texture(uSrcTex, vTexCoord * uShiftScale.zw + uShiftScale.xy); }
