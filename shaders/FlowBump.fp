#version 330 core
// Flow bump (into FlowBump, the "Bump" velocity source): a velocity field, x and y around 0.5 in r and
// g as the velocity maps keep them, b = its speed. A bulk flow (fixed angle and strength, or the
// water's own flow in bulk mode 0) plus swirls: in each cell of the bump grid (uBumpTC cells over the
// map) the flow turns round the cell's centre within the bump radius, strongest half-way out, its
// strength falling off with the attenuation over the squared distance; downstream of a swirl (along
// the bulk flow) it is weakened by the downstream factor.
in vec2 vTexCoord;
uniform sampler2D uDist0Map;
uniform float uBulkAngle;   // radians; -1: the bulk is the water's flow
uniform float uBumpRadius;  // in cells
uniform vec4 uBumpTC;       // (cells across x, y, 1, 1)
uniform vec3 uBulk;         // (x, y, angle) of the fixed bulk flow
uniform float uAttenuation;
uniform vec2 uDownstream;   // 1 - downstream multiplier
uniform float uBumpDelta;   // swirl strength
uniform vec2 uBumpVis;      // (arrow scale, vector scale) for the visualisation (handed)
uniform vec2 uUScale;       // velocity scale per double texel
uniform ivec2 uBumpDebug;   // (debug mode, visualisation on)
layout(location = 0) out vec4 outFlow;

void main() {
    vec2 tc = vTexCoord;
    vec2 bulk = uBulkAngle >= 0.0 ? uBulk.xy : vec2(texture(uDist0Map, tc).g, texture(uDist0Map, tc).a) * 4.0;
    vec2 cell = tc * uBumpTC.xy;
    vec2 off = fract(cell) - 0.5;
    float r = length(off);
    vec2 swirl = vec2(0.0);
    if (r < uBumpRadius && r > 1e-5) {
        float x = r / uBumpRadius;
        float strength = uBumpDelta * 4.0 * x * (1.0 - x) / (1.0 + uAttenuation * r * r / 40000.0);
        swirl = vec2(-off.y, off.x) / r * strength;
        if (dot(off, bulk) > 0.0) swirl *= 1.0 - uDownstream.x;
    }
    vec2 v = bulk + swirl;
    if (uBumpDebug.x == 1) v = swirl;
    else if (uBumpDebug.x == 2) v = bulk;
    vec2 enc = 0.5 + 0.5 * clamp(v, -1.0, 1.0);
    outFlow = vec4(enc, clamp(length(v), 0.0, 1.0), 1.0);
}
