#version 330 core
// Brush tufts in one colour.
uniform vec4 uColor;
out vec4 fragColor;

void main() { fragColor = uColor; }
