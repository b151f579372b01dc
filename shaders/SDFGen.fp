#version 330 core
// Distance map of a wet mask (docs/simulation.md, "Distance maps"). Five passes of this text, picked
// by a define; only the texels within the search range of an edge do any searching:
//   SDF_MASK  (paint size, RGBA8): r = 1 on wet texels. A texel is wet where the source's r is at
//             least 0.5: the live MaskMap's wetness, or the wetness a stored layer keeps per paint
//             texel (read at the texel under the paint texel, whatever the source's size).
//   SDF_BLOCK (one texel per kBlock x kBlock block): r = 1 when the block holds a wet texel, g = 1
//             when it holds a dry one.
//   SDF_NEAR  (block size): r = 1 when the blocks within the search range of the block hold both
//             kinds, i.e. when some texel of the block may lie within the range of an edge;
//             otherwise g = 1 when they are all wet. Texels of a block that is not near take the
//             far value of their kind without reading anything else.
//   SDF_ROW   (paint size, RGBA8): r = distance along the row to the nearest texel of the other kind,
//             in texels / 255, capped at search + 1; b = 1 on wet texels.
//   otherwise (ShSDFGen, the layer's map, RGBA8): the Euclidean distance to the nearest texel of the
//             other kind, least sqrt(dy^2 + row distance^2) over the column, exact up to the range.
// Output r = distance into the wet area (0 at the edge, 1 at uRange texels in), g = distance out of
// it over dry paper, b = 1 on wet texels, a = 1. The edge lies half-way between a wet and a dry texel.
in vec2 vTexCoord;
uniform sampler2D uSource;   // SDF_MASK
uniform sampler2D uMask;     // SDF_BLOCK, SDF_ROW
uniform sampler2D uBlockMap; // SDF_NEAR
uniform sampler2D uNearMap;  // SDF_ROW, the map
uniform sampler2D uRowMap;   // the map
uniform vec2 uMapSize;       // SDF_MASK: the paint size
uniform int uSourceIsStored; // the source is a stored layer mask (Ly0FlowMap)
uniform float uRange;        // texels at which the encoded distance reaches 1
uniform vec3 uSampleDelta;   // handed; the transform is exact and takes no sampling step
uniform vec4 uLatticePitch;
out vec4 outSDF;

const int kBlock = 8;

// Texels searched each way. A texel of the other kind further along a row or column than this is at
// least uRange + 0.5 away, where the encoding is 1 whatever the distance.
int Search() { return int(ceil(uRange)); }

// The near map's texel of p's block (see SDF_NEAR).
vec4 Block(ivec2 p) { return texelFetch(uNearMap, p / kBlock, 0); }

#if !defined(SDF_MASK) && !defined(SDF_BLOCK) && !defined(SDF_NEAR) && !defined(SDF_ROW)
// Distance along row q.y from q to the nearest texel of the other kind than a texel that is wet or
// not: 0 when q itself is of that kind; beyond the map, past the search.
float RowDistance(ivec2 q, ivec2 size, bool wet) {
    if (q.y < 0 || q.y >= size.y) return float(Search() + 1);
    vec4 r = texelFetch(uRowMap, q, 0);
    return (r.b > 0.5) != wet ? 0.0 : floor(r.r * 255.0 + 0.5);
}
#endif

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int search = Search();
    float far = float(search + 1);
#if defined(SDF_MASK)
    // The paint texel's source texel (the lattice texel under it for a stored mask).
    // q = p * src / map rounded down, without an integer division (slow where there is no vector
    // instruction for it): a float quotient within one of it, then set right.
    ivec2 src = textureSize(uSource, 0), map = ivec2(uMapSize), a = p * src;
    ivec2 q = ivec2(vec2(a) / uMapSize);
    q -= ivec2(greaterThan(q * map, a));
    q += ivec2(lessThanEqual((q + 1) * map, a));
    q = clamp(q, ivec2(0), src - 1);
    outSDF = vec4(texelFetch(uSource, q, 0).r >= 0.5 ? 1.0 : 0.0, 0.0, 0.0, 1.0);
#elif defined(SDF_BLOCK)
    ivec2 size = textureSize(uMask, 0);
    ivec2 lo = p * kBlock, hi = min(lo + kBlock, size);
    float wet = 0.0, dry = 0.0;
    for (int y = lo.y; y < hi.y; ++y)
        for (int x = lo.x; x < hi.x; ++x) {
            float m = texelFetch(uMask, ivec2(x, y), 0).r;
            wet = max(wet, m);
            dry = max(dry, 1.0 - m);
        }
    outSDF = vec4(wet, dry, 0.0, 1.0);
#elif defined(SDF_NEAR)
    ivec2 blocks = textureSize(uBlockMap, 0);
    // The blocks a search from any texel of this block can reach.
    int reach = (search + kBlock - 1) / kBlock;
    ivec2 lo = max(p - reach, ivec2(0)), hi = min(p + reach, blocks - 1);
    vec2 kinds = vec2(0.0);
    for (int y = lo.y; y <= hi.y; ++y)
        for (int x = lo.x; x <= hi.x; ++x) kinds = max(kinds, texelFetch(uBlockMap, ivec2(x, y), 0).rg);
    outSDF = vec4(min(kinds.x, kinds.y), kinds.y < 0.5 ? 1.0 : 0.0, 0.0, 1.0);
#elif defined(SDF_ROW)
    // Far from every edge nothing of the other kind lies within the search: the cap, no search.
    vec4 block = Block(p);
    if (block.r < 0.5) {
        outSDF = vec4(far / 255.0, 0.0, block.g, 1.0);
        return;
    }
    ivec2 size = textureSize(uMask, 0);
    bool wet = texelFetch(uMask, p, 0).r > 0.5;
    float d = far;
    for (int k = 1; k <= search; ++k) {
        bool a = p.x + k < size.x && (texelFetch(uMask, ivec2(min(p.x + k, size.x - 1), p.y), 0).r > 0.5) != wet;
        bool b = p.x - k >= 0 && (texelFetch(uMask, ivec2(max(p.x - k, 0), p.y), 0).r > 0.5) != wet;
        if (a || b) {
            d = float(k);
            break;
        }
    }
    outSDF = vec4(d / 255.0, 0.0, wet ? 1.0 : 0.0, 1.0);
#else
    vec4 block = Block(p);
    if (block.r < 0.5) {
        outSDF = block.g > 0.5 ? vec4(1.0, 0.0, 1.0, 1.0) : vec4(0.0, 1.0, 0.0, 1.0);
        return;
    }
    ivec2 size = textureSize(uRowMap, 0);
    vec4 c = texelFetch(uRowMap, p, 0);
    bool wet = c.b > 0.5;
    float best = floor(c.r * 255.0 + 0.5);
    // Rows further than the best so far cannot win.
    for (int k = 1; k <= search && float(k) < best; ++k) {
        float h = min(RowDistance(ivec2(p.x, p.y + k), size, wet), RowDistance(ivec2(p.x, p.y - k), size, wet));
        best = min(best, sqrt(float(k * k) + h * h));
    }
    float d = clamp((best - 0.5) / uRange, 0.0, 1.0);
    outSDF = wet ? vec4(d, 0.0, 1.0, 1.0) : vec4(0.0, d, 0.0, 1.0);
#endif
}
