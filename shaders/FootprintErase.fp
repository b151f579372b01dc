#version 330 core
// Eraser footprint during a quick stroke (docs/simulation.md, "Deposition"): as FootprintEx, and in
// the view cache's new-stroke mode also the wet paint and the wetness under the brush (targets 1
// and 2; without them only target 0 is attached).
//   target 0 Dist0Map pong, 1 PaintMap pong, 2 MaskMap pong, each read from its ping
in float vContact;
uniform sampler2D uDist0Map;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform float uEraserStrength;
layout(location = 0) out vec4 outDist0;
layout(location = 1) out vec4 outPaint;
layout(location = 2) out vec4 outMask;

#include "FootprintTarget.glsl"

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    float k = s * clamp(uEraserStrength, 0.0, 1.0);
    vec2 tc = FootprintTc();
    outDist0 = TexelUnder(uDist0Map, tc) * (1.0 - k);
    vec4 p = TexelUnder(uPaintMap, tc);
    outPaint = vec4(p.rgb, p.a * (1.0 - k));
    vec4 m = TexelUnder(uMaskMap, tc);
    outMask = vec4(m.r * (1.0 - k), m.g, m.b, m.a);
}
