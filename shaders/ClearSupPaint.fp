#version 330 core
// Clears the supplementary paint map to uClearColor.
uniform vec4 uClearColor;
out vec4 fragColor;

void main() { fragColor = uClearColor; }
