#version 330 core
// A layer's "Ly0FlowMap" kept per lattice texel (the form of artworks saved while the layer form held
// the wet mask per lattice texel) brought to the paint-map size of the layer form (docs/layers.md):
// the wet mask's channels (r, a) interpolated bilinearly between the lattice texels' centres, so the
// wet edge comes back smooth rather than in blocks; the aggregate codes (g, b) of the lattice texel
// under the paint texel, so that the load's block mean gives each lattice texel its own code back.
#include "LayerCommon.glsl"
in vec2 vTexCoord;
uniform sampler2D uLatticeFlow;
out vec4 fragColor;

void main() {
    ivec2 size = textureSize(uLatticeFlow, 0);
    vec2 p = vTexCoord * vec2(size) - 0.5;
    ivec2 i0 = ivec2(floor(p));
    vec2 f = p - vec2(i0);
    ivec2 hi = size - 1;
    vec4 a = texelFetch(uLatticeFlow, clamp(i0, ivec2(0), hi), 0);
    vec4 b = texelFetch(uLatticeFlow, clamp(i0 + ivec2(1, 0), ivec2(0), hi), 0);
    vec4 c = texelFetch(uLatticeFlow, clamp(i0 + ivec2(0, 1), ivec2(0), hi), 0);
    vec4 d = texelFetch(uLatticeFlow, clamp(i0 + ivec2(1, 1), ivec2(0), hi), 0);
    vec2 mask = mix(mix(a.ra, b.ra, f.x), mix(c.ra, d.ra, f.x), f.y);
    vec4 under = Fetch(uLatticeFlow, vTexCoord);
    fragColor = vec4(mask.x, under.g, under.b, mask.y);
}
