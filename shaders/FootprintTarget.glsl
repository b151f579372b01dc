// Where a footprint fragment lies on the paper. The footprint programs write the lattice
// (Dist0Map) and paint-map-sized maps; with a lattice coarser than the paint map the handler draws
// the brush twice, once over each size, and hands the size drawn over: the fragment's place on the
// paper is its coordinate over that size, and each map is read at the texel under that place.
uniform vec2 uTargetSize;

vec2 FootprintTc() { return gl_FragCoord.xy / uTargetSize; }

vec4 TexelUnder(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    return texelFetch(s, clamp(ivec2(tc * vec2(size)), ivec2(0), size - 1), 0);
}
