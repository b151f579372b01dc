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

vec4 At(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    return texelFetch(s, clamp(ivec2(tc * vec2(size)), ivec2(0), size - 1), 0);
}

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    float k = s * clamp(uEraserStrength, 0.0, 1.0);
    vec2 tc = gl_FragCoord.xy / vec2(textureSize(uDist0Map, 0));
    outDist0 = texelFetch(uDist0Map, ivec2(gl_FragCoord.xy), 0) * (1.0 - k);
    vec4 p = At(uPaintMap, tc);
    outPaint = vec4(p.rgb, p.a * (1.0 - k));
    vec4 m = At(uMaskMap, tc);
    outMask = vec4(m.r * (1.0 - k), m.g, m.b, m.a);
}
