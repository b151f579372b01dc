#version 330 core
// Footprint pass (FootprintS): writes the LBM maps under the brush.
// The state passes through unchanged until the model is written (docs/simulation.md).
uniform sampler2D uAggreMap;
uniform sampler2D uDist0Map;
uniform sampler2D uDist1Map;
uniform sampler2D uDist2Map;
layout(location = 0) out vec4 outAggre;
layout(location = 1) out vec4 outDist0;
layout(location = 2) out vec4 outDist1;
layout(location = 3) out vec4 outDist2;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

void main() {
    vec2 tc = gl_FragCoord.xy / vec2(textureSize(uAggreMap, 0));
    outAggre = Fetch(uAggreMap, tc);
    outDist0 = Fetch(uDist0Map, tc);
    outDist1 = Fetch(uDist1Map, tc);
    outDist2 = Fetch(uDist2Map, tc);
}
