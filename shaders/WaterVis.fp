#version 330 core
// Water display (WaterVis): blue by the wetness in 0..1.
in vec4 vColor;
uniform float uWetness;
out vec4 fragColor;

void main() { fragColor = vec4(mix(vColor.rgb, vec3(0.2, 0.45, 0.9), clamp(uWetness, 0.0, 1.0)), 1.0); }
