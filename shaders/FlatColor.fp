#version 330 core
// One flat colour: the material's diffuse colour with its alpha.
uniform vec4 lwFrontDiffuse;
out vec4 fragColor;

void main() { fragColor = lwFrontDiffuse; }
