#version 330 core
// Distance map of a wet mask (docs/simulation.md, "Distance maps"). Two sweeps of this program:
//   sweep 0, target the row map (paint size, float): r = distance along the row to the nearest dry
//     texel (0 on a dry texel), g = to the nearest wet texel (0 on a wet texel), in texels, capped
//     at kSearch + 1;
//   sweep 1, target the layer's map (RGBA8): the Euclidean distance to the nearest texel of the other
//     kind, min over the column of sqrt(dy^2 + row distance^2), exact up to the search range.
// Output r = distance into the wet area (0 at the edge, 1 at uRange texels in), g = distance out of
// it over dry paper, b = 1 on wet texels, a = 1. The edge lies half-way between a wet and a dry
// texel. A texel is wet where the mask's r is at least 0.5: the live MaskMap's wetness, or the mean
// wetness a stored layer keeps per lattice texel (read at the texel under the paint texel).
in vec2 vTexCoord;
uniform sampler2D uSource;
uniform sampler2D uRowMap;
uniform int uSweep;
uniform int uSourceIsStored; // the source is a stored layer mask at the lattice size
uniform float uRange;        // texels at which the encoded distance reaches 1
uniform vec3 uSampleDelta;   // handed; the transform is exact and takes no sampling step
uniform vec4 uLatticePitch;
out vec4 outSDF;

ivec2 gMapSize;
ivec2 gSrcSize;

bool Wet(ivec2 p) {
    ivec2 q = clamp((p * gSrcSize) / gMapSize, ivec2(0), gSrcSize - 1);
    return texelFetch(uSource, q, 0).r >= 0.5;
}

void main() {
    int search = int(uRange) + 1;
    float far = float(search + 1);
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (uSweep == 0) {
        gMapSize = textureSize(uRowMap, 0);
        gSrcSize = textureSize(uSource, 0);
        bool wet = Wet(p);
        // Only the distance to the other kind needs a search: to the own kind it is 0.
        float d = far;
        for (int k = 1; k <= search; ++k) {
            ivec2 a = p + ivec2(k, 0), b = p - ivec2(k, 0);
            if ((a.x < gMapSize.x && Wet(a) != wet) || (b.x >= 0 && Wet(b) != wet)) {
                d = float(k);
                break;
            }
        }
        outSDF = wet ? vec4(d, 0.0, 0.0, 1.0) : vec4(0.0, d, 0.0, 1.0);
        return;
    }
    ivec2 size = textureSize(uRowMap, 0);
    vec2 c = texelFetch(uRowMap, p, 0).rg;
    bool wet = c.r > 0.0;
    // Distance to the nearest texel of the other kind: rows further than the best so far cannot win.
    float best = wet ? c.r : c.g;
    for (int k = 1; k <= search; ++k) {
        if (float(k) >= best) break;
        for (int s = -1; s <= 1; s += 2) {
            int y = p.y + s * k;
            if (y < 0 || y >= size.y) continue;
            vec2 r = texelFetch(uRowMap, ivec2(p.x, y), 0).rg;
            float h = wet ? r.r : r.g;
            best = min(best, sqrt(float(k * k) + h * h));
        }
    }
    float d = clamp((best - 0.5) / uRange, 0.0, 1.0);
    outSDF = wet ? vec4(d, 0.0, 1.0, 1.0) : vec4(0.0, d, 0.0, 1.0);
}
