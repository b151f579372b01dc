#version 330 core
// Boundary of the wet-mask pass (bcBlock): the outermost ring of texels is paper that never wets;
// its pinning threshold keeps every wet front out. Fragments inside the ring are left alone.
in vec2 vTexCoord;
uniform float uBlock;
layout(location = 0) out vec4 outMask;
layout(location = 1) out vec4 outSeep;

void main() {
    vec2 d = fwidth(vTexCoord);
    if (all(greaterThan(vTexCoord, d)) && all(lessThan(vTexCoord, vec2(1.0) - d))) discard;
    outMask = vec4(0.0, 0.0, 0.0, 1000.0 * uBlock);
    outSeep = vec4(0.0, 0.0, 0.0, 1.0);
}
