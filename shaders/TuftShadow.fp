#version 330 core
// The tufts' shadow on the paper.
out vec4 fragColor;

void main() { fragColor = vec4(0.0, 0.0, 0.0, 0.3); }
