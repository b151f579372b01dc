#version 330 core
// The wet area's measurement on the GPU, in two rounds so that each renders enough texels to keep
// every raster thread busy: each target texel covers a block of uBlock x uBlock texels of the source
// and holds the bounds of the wet texels under it, (left, top, right + 1, bottom + 1) in source
// texels relative to the block, or zero when none is wet. Only the last, small target is read back.
// The blocks tile the source's rectangle uArea (left, top, right, bottom in texels): a measurement
// can look at part of a map.
//   mode 0: the wet mask, wet where r > 0
//   mode 1: the water (Dist0Map), wet where the depth r is not 0 or the surface water b > 0
//   mode 2: the bounds of an earlier round, whose texels each cover uSubBlock x uSubBlock texels
// A NaN counts as wet.
uniform sampler2D uMap;
uniform int uMode;
uniform int uBlock;
uniform int uSubBlock;
uniform vec4 uArea;
out vec4 outBounds;

void main() {
    ivec2 size = textureSize(uMap, 0);
    ivec2 origin = ivec2(uArea.xy) + ivec2(gl_FragCoord.xy) * uBlock;
    ivec2 n = min(ivec2(uBlock), min(ivec2(uArea.zw), size) - origin);
    ivec2 lo = ivec2(1 << 20), hi = ivec2(0);
    for (int y = 0; y < n.y; ++y) {
        for (int x = 0; x < n.x; ++x) {
            vec4 t = texelFetch(uMap, origin + ivec2(x, y), 0);
            if (uMode == 2) {
                if (t.z > 0.0) {
                    ivec2 base = ivec2(x, y) * uSubBlock;
                    lo = min(lo, base + ivec2(t.xy));
                    hi = max(hi, base + ivec2(t.zw));
                }
            } else if (uMode == 0 ? !(t.r <= 0.0) : (t.r != 0.0 || !(t.b <= 0.0))) {
                lo = min(lo, ivec2(x, y));
                hi = max(hi, ivec2(x, y) + 1);
            }
        }
    }
    outBounds = hi.x <= 0 ? vec4(0.0) : vec4(vec2(lo), vec2(hi));
}
