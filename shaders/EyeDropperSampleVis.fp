#version 330 core
// The eye dropper's sampled colour.
uniform vec4 uCurrentColor;
out vec4 fragColor;

void main() { fragColor = vec4(uCurrentColor.rgb, 1.0); }
