#version 330 core
// Velocity distributions after an undo or redo: target 0 "Dist1Map", target 1 "Dist2Map" at rest.
in vec2 vTexCoord;
uniform sampler2D uDist0Map;
layout(location = 0) out vec4 outDist1;
layout(location = 1) out vec4 outDist2;

void main() {
    outDist1 = vec4(0.0);
    outDist2 = vec4(0.0);
}
