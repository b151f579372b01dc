// The paint map's texel grid, shared by the two colour passes (each program includes this before
// its body, which sets gSize first thing). A map of another size is read at the texel under paint
// texel q: floor((q + 0.5) x its size / the paint map's size), its grid worked out once per texel
// rather than per read. Texels are read through texture() at their centres with nearest filtering
// (the handlers bind the maps so), which software rasterisers serve faster than texelFetch.
ivec2 gSize; // the paint map's (and the target's) size

struct TGrid { vec2 Scale; vec2 Inv; ivec2 Last; };
TGrid GridOf(sampler2D s) {
    ivec2 l = textureSize(s, 0);
    return TGrid(vec2(l) / vec2(gSize), 1.0 / vec2(l), l - 1);
}
vec4 At(sampler2D s, TGrid g, ivec2 q) {
    ivec2 c = clamp(ivec2((vec2(q) + 0.5) * g.Scale), ivec2(0), g.Last);
    return texture(s, (vec2(c) + 0.5) * g.Inv);
}
