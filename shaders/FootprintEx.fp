#version 330 core
// Eraser and pigment-adjuster footprint (docs/simulation.md, "Deposition"): the brush takes up the
// water it touches, in proportion to contact x eraser strength.
//   target 0 Dist0Map pong, read from ping
in float vContact;
uniform sampler2D uDist0Map;
uniform float uEraserStrength;
layout(location = 0) out vec4 outDist0;

#include "FootprintTarget.glsl"

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    float k = s * clamp(uEraserStrength, 0.0, 1.0);
    outDist0 = TexelUnder(uDist0Map, FootprintTc()) * (1.0 - k);
}
