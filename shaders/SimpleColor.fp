#version 330 core
// Outputs one colour.
uniform vec4 uColor;
out vec4 fragColor;

void main() { fragColor = uColor; }
