// Shared by the layer transfer programs (docs/layers.md): exact texel fetches between textures of
// different sizes, the standing-water test, the signed byte packing of the aggregate channels and the
// glaze composition.

// The texel of s under texture coordinate tc (no filtering).
vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    ivec2 p = clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1);
    return texelFetch(s, p, 0);
}

// Whether water stands in a lattice texel (depth and surface of its Dist0Map texel): with less than
// this the paper there has dried, while its wetness may still be fading.
bool WaterStands(vec4 dist0) { return dist0.r + dist0.b > 1.0e-3; }

// x in -scale..scale to a byte code 1..255 with 0 at 128, as a normalised value (the aggregate
// velocity channels: scale 0.25, one step 0.25 / 127).
float PackSigned(float x, float scale) { return clamp(128.0 + round(x / scale * 127.0), 1.0, 255.0) / 255.0; }
float UnpackSigned(float v, float scale) { return (round(v * 255.0) - 128.0) / 127.0 * scale; }

// Optical density of a straight colour c at amount a (Beer-Lambert, as the display).
vec3 Density(vec3 c, float a) { return -log(clamp(c, vec3(1.0 / 1024.0), vec3(1.0))) * a; }

// The share of light a layer's paint scatters back by itself, from the layer blend (overall blend,
// gouache, gouache transparency); as LayerBody of the display.
float BlendBody(vec3 blend, vec3 color) {
    float body = clamp(1.0 - blend.x, 0.0, 1.0) * clamp(0.5 + blend.y, 0.0, 1.0);
    float pale = smoothstep(0.6, 1.0, dot(color, vec3(0.2126, 0.7152, 0.0722)));
    return body * (1.0 - clamp(blend.z, 0.0, 1.0) * pale);
}

// Paint `top` (its amount already scaled) laid over `bottom` as one stored paint: the densities add,
// the lower one reduced by the light the top's body scatters back; the amounts unite.
vec4 ComposePaint(vec4 top, vec4 bottom, vec3 blend) {
    float a = 1.0 - (1.0 - top.a) * (1.0 - bottom.a);
    if (a <= 0.0) return bottom;
    float g = BlendBody(blend, top.rgb) * top.a;
    vec3 d = Density(top.rgb, top.a) + Density(bottom.rgb, bottom.a) * (1.0 - g);
    return vec4(exp(-d / a), a);
}
