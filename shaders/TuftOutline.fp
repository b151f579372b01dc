#version 330 core
// The outline shell: a dark form of the colour the hair carries.
in vec4 vColor;
uniform float uOpacity;
uniform float uDarkness;
out vec4 fragColor;

void main() { fragColor = vec4(vColor.rgb * uDarkness, uOpacity); }
