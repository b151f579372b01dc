#version 330 core
// Boundary template (BCMask): the paper's edge holds nothing (a closed boundary).
out vec4 fragColor;

void main() { fragColor = vec4(0.0); }
