#version 330 core
// The supplementary paint map rebuilt from the paint still carried by the water: where the lattice
// holds water (Dist0Map r + b) the colour of the transported paint (PaintMapBar: Q = -ln(colour) x
// amount in rgb, the amount in a) and its amount per unit of water; dry texels are cleared to 0.
in vec2 vTexCoord;
uniform sampler2D uPaintMapBar;
uniform sampler2D uDist0Map;
out vec4 fragColor;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    return texelFetch(s, clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1), 0);
}

void main() {
    vec4 d = Fetch(uDist0Map, vTexCoord);
    float water = max(d.r, 0.0) + max(d.b, 0.0);
    vec4 q = Fetch(uPaintMapBar, vTexCoord);
    if (water <= 1e-4 || q.a <= 1e-6) {
        fragColor = vec4(0.0);
        return;
    }
    fragColor = vec4(exp(-max(q.rgb, vec3(0.0)) / q.a), clamp(q.a / water, 0.0, 1.0));
}
