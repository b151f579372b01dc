#version 330 core
// The wet area's measurement on the GPU: each target texel covers a block of kBlock x kBlock texels
// of the map and holds the bounds of the wet ones among them, (left, top, right + 1, bottom + 1)
// relative to the block, or zero when none is wet. Only the small target is read back.
//   mode 0: the wet mask, wet where r > 0
//   mode 1: the water (Dist0Map), wet where the depth r is not 0 or the surface water b > 0
// A NaN counts as wet.
uniform sampler2D uMap;
uniform int uMode;
out vec4 outBounds;

const int kBlock = 16;

void main() {
    ivec2 size = textureSize(uMap, 0);
    ivec2 origin = ivec2(gl_FragCoord.xy) * kBlock;
    ivec2 n = min(ivec2(kBlock), size - origin);
    ivec2 lo = ivec2(kBlock), hi = ivec2(-1);
    for (int y = 0; y < n.y; ++y) {
        for (int x = 0; x < n.x; ++x) {
            vec4 t = texelFetch(uMap, origin + ivec2(x, y), 0);
            bool wet = uMode == 0 ? !(t.r <= 0.0) : (t.r != 0.0 || !(t.b <= 0.0));
            if (wet) {
                lo = min(lo, ivec2(x, y));
                hi = max(hi, ivec2(x, y));
            }
        }
    }
    outBounds = hi.x < 0 ? vec4(0.0) : vec4(vec2(lo), vec2(hi + 1));
}
