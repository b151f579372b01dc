// The optical model of the paint display (docs/optics.md), shared by the display programs.
//
// A film is what a layer (or a stack of layers) does to the light on its way to the paper and back:
// rgb = F, the film's colour seen over white paper; a = g, the share of light the film scatters
// back by itself (body colour, 0 for a clear glaze, 1 for opaque paint). Over a background B the
// film gives F * mix(B, 1, g). The clear film (1, 1, 1, 0) changes nothing.
const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);
const vec4 kClearFilm = vec4(1.0, 1.0, 1.0, 0.0);

vec3 FilmOver(vec4 film, vec3 background) { return film.rgb * mix(background, vec3(1.0), film.a); }

// The film of `top` laid over `bottom`: exact over white and over black; the body share is kept as
// one grey fraction (exact for glazes and for opaque tops).
vec4 FilmCompose(vec4 top, vec4 bottom) {
    vec3 onWhite = top.rgb * mix(bottom.rgb, vec3(1.0), top.a);
    vec3 onBlack = top.rgb * (vec3(top.a) + (1.0 - top.a) * bottom.a * bottom.rgb);
    float lw = dot(onWhite, kLuma);
    float g = lw > 1e-4 ? clamp(dot(onBlack, kLuma) / lw, 0.0, 1.0) : max(top.a, bottom.a);
    return vec4(onWhite, g);
}

// A film seen with opacity alpha (layer opacity): alpha 0 is the clear film.
vec4 FilmWithAlpha(vec4 film, float alpha) { return vec4(mix(vec3(1.0), film.rgb, alpha), film.a * alpha); }

// The mean of a map over a screen pixel's footprint: n x n bilinear reads spread across it (n the
// texels per pixel rounded up, 2 to 4; read at level 0 through the magnification filter, whatever
// the map's minification filter), so that an edge seen at more than one texel per pixel shows the
// share of the pixel it covers rather than the texel nearest the pixel's centre. A bilinear read
// already spans a texel each way, so the reads spread over the footprint less that texel: at one
// texel per pixel they meet in one read at tc, and the picture does not jump as the zoom crosses
// it. It reaches at most 2.5 texels around tc.
vec4 FootprintSample(sampler2D s, vec2 tc, float texelsPerPixel) {
    float spread = max(0.0, 1.0 - 1.0 / max(texelsPerPixel, 1.0));
    vec2 dx = dFdx(tc) * spread, dy = dFdy(tc) * spread;
    int n = int(clamp(ceil(texelsPerPixel), 2.0, 4.0));
    vec4 sum = vec4(0.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            vec2 o = (vec2(i, j) + 0.5) / float(n) - 0.5;
            sum += textureLod(s, tc + o.x * dx + o.y * dy, 0.0);
        }
    return sum / float(n * n);
}

// A cached picture as the screen shows it: the filtered texel when magnified, the footprint's mean
// when minified.
vec4 PictureSample(sampler2D s, vec2 tc) {
    vec2 perPixel = fwidth(tc * vec2(textureSize(s, 0)));
    float m = max(perPixel.x, perPixel.y);
    return m >= 0.999 ? FootprintSample(s, tc, m) : texture(s, tc);
}

// A paint map as the display shows it at tc. Seen at one screen pixel per texel or less it is the
// mean over the pixel's footprint; magnified, a cubic B-spline through the texels (four bilinear
// reads), so that an edge where the paint ends within one texel shows as a smooth curve rather than
// a staircase of texel steps.
vec4 DisplaySample(sampler2D s, vec2 tc) {
    vec2 size = vec2(textureSize(s, 0));
    vec2 texelsPerPixel = fwidth(tc * size);
    float minified = max(texelsPerPixel.x, texelsPerPixel.y);
    if (minified >= 0.999) return FootprintSample(s, tc, minified);
    vec2 t = tc * size - 0.5;
    vec2 i = floor(t);
    vec2 f = t - i;
    vec2 f2 = f * f, f3 = f2 * f;
    vec2 w0 = (1.0 - 3.0 * f + 3.0 * f2 - f3) / 6.0;
    vec2 w1 = (4.0 - 6.0 * f2 + 3.0 * f3) / 6.0;
    vec2 w2 = (1.0 + 3.0 * f + 3.0 * f2 - 3.0 * f3) / 6.0;
    vec2 w3 = f3 / 6.0;
    vec2 g0 = w0 + w1, g1 = w2 + w3;
    vec2 c0 = (i - 0.5 + w1 / g0) / size;
    vec2 c1 = (i + 1.5 + w3 / g1) / size;
    return g0.y * (g0.x * texture(s, vec2(c0.x, c0.y)) + g1.x * texture(s, vec2(c1.x, c0.y))) +
           g1.y * (g0.x * texture(s, vec2(c0.x, c1.y)) + g1.x * texture(s, vec2(c1.x, c1.y)));
}


// Optical density of a straight colour at full strength (Beer-Lambert: transmittance = exp(-D)).
vec3 PigmentDensity(vec3 color) { return -log(clamp(color, vec3(1.0 / 255.0), vec3(1.0))); }

// A paint map (straight colour, amount) read as DisplaySample reads it, but mixed as pigment: the
// texels' densities (colour density x amount) and amounts are weighted and summed, and the colour
// is the summed density over the summed amount. A straight-colour read would mix a painted texel's
// colour with that of its empty neighbours (black where the map was cleared to zero): along a
// dried edge and around an unpainted texel inside the paint, the mixed colour darkens faster than
// the amount thins, and the edge shows dark specks.
void AddPaintTexel(inout vec4 acc, sampler2D s, ivec2 p, ivec2 last, float w) {
    vec4 t = texelFetch(s, clamp(p, ivec2(0), last), 0);
    float a = clamp(t.a, 0.0, 1.0) * w;
    acc += vec4(PigmentDensity(t.rgb) * a, a);
}

// Density (rgb) and amount (a) of a bilinear read at tc, texel by texel.
vec4 PaintBilinear(sampler2D s, vec2 tc, vec2 size, ivec2 last) {
    vec2 t = tc * size - 0.5;
    vec2 i = floor(t);
    vec2 f = t - i;
    ivec2 p = ivec2(i);
    vec4 acc = vec4(0.0);
    AddPaintTexel(acc, s, p, last, (1.0 - f.x) * (1.0 - f.y));
    AddPaintTexel(acc, s, p + ivec2(1, 0), last, f.x * (1.0 - f.y));
    AddPaintTexel(acc, s, p + ivec2(0, 1), last, (1.0 - f.x) * f.y);
    AddPaintTexel(acc, s, p + ivec2(1, 1), last, f.x * f.y);
    return acc;
}

vec4 PaintOf(vec4 acc) {
    return acc.a > 1e-6 ? vec4(exp(-acc.rgb / acc.a), acc.a) : vec4(1.0, 1.0, 1.0, 0.0);
}

vec4 PaintSample(sampler2D s, vec2 tc) {
    vec2 size = vec2(textureSize(s, 0));
    ivec2 last = textureSize(s, 0) - 1;
    vec2 texelsPerPixel = fwidth(tc * size);
    float minified = max(texelsPerPixel.x, texelsPerPixel.y);
    vec4 acc = vec4(0.0);
    if (minified >= 0.999) {
        // The footprint's mean, as FootprintSample spreads its reads.
        float spread = max(0.0, 1.0 - 1.0 / max(minified, 1.0));
        vec2 dx = dFdx(tc) * spread, dy = dFdy(tc) * spread;
        int n = int(clamp(ceil(minified), 2.0, 4.0));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                vec2 o = (vec2(i, j) + 0.5) / float(n) - 0.5;
                acc += PaintBilinear(s, tc + o.x * dx + o.y * dy, size, last);
            }
        acc /= float(n * n);
        return PaintOf(acc);
    }
    // Magnified: the cubic B-spline of DisplaySample over the 4 x 4 texels around tc.
    vec2 t = tc * size - 0.5;
    vec2 i = floor(t);
    vec2 f = t - i;
    vec2 f2 = f * f, f3 = f2 * f;
    vec2 w[4];
    w[0] = (1.0 - 3.0 * f + 3.0 * f2 - f3) / 6.0;
    w[1] = (4.0 - 6.0 * f2 + 3.0 * f3) / 6.0;
    w[2] = (1.0 + 3.0 * f + 3.0 * f2 - 3.0 * f3) / 6.0;
    w[3] = f3 / 6.0;
    ivec2 p = ivec2(i) - 1;
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            AddPaintTexel(acc, s, p + ivec2(k, j), last, w[k].x * w[j].y);
    return PaintOf(acc);
}

// Paper relief: height (0 valley .. 1 crest) and its slope in texels.
struct TPaperSample {
    float h;
    vec2 slope;
};
TPaperSample SamplePaper(sampler2D heightField, vec2 tc, vec2 texScale) {
    vec2 uv = tc * texScale;
    vec2 d = 1.0 / vec2(textureSize(heightField, 0));
    TPaperSample p;
    p.h = texture(heightField, uv).r;
    float hx = texture(heightField, uv + vec2(d.x, 0.0)).r - texture(heightField, uv - vec2(d.x, 0.0)).r;
    float hy = texture(heightField, uv + vec2(0.0, d.y)).r - texture(heightField, uv - vec2(0.0, d.y)).r;
    p.slope = 0.5 * vec2(hx, hy);
    return p;
}

// Granulation: pigment settles into the paper's valleys as the water leaves. granulation = (amount,
// bias, pale modifier, blank modifier); the factor multiplies the pigment's density.
float GranulationFactor(vec4 granulation, float h, float wetness) {
    float amount = granulation.x * (1.0 - 0.5 * clamp(wetness, 0.0, 1.0));
    float valley = (granulation.y - h) * 2.0;
    return max(0.0, 1.0 + 1.6 * amount * valley);
}

// The film of paint of straight colour `paint.rgb` and amount `paint.a` (0..1) lying on the paper.
// body: the body-colour share of full-strength paint; wetDark: extra density of wet paint (0..1).
vec4 PaintFilm(vec4 paint, float body, float wetness, float wetDark, float granul) {
    float amount = clamp(paint.a, 0.0, 1.0);
    vec3 d = PigmentDensity(paint.rgb) * amount * granul;
    d *= 1.0 + wetDark * clamp(wetness, 0.0, 1.0);
    return vec4(exp(-d), clamp(body * amount, 0.0, 1.0));
}

// The film of water standing on the paper: it darkens a little (less scattering at the surface).
vec4 WaterFilm(float wetness, float wetDark) {
    return vec4(vec3(1.0 - 0.12 * wetDark * clamp(wetness, 0.0, 1.0)), 0.0);
}

// The body share of a layer's paint from the layer blend (overall blend, gouache body, pale-colour
// transparency): overall 1 is a pure glaze; pale colours keep less body when paleFade is set.
float LayerBody(vec3 blend, vec3 color) {
    float body = clamp(1.0 - blend.x, 0.0, 1.0) * clamp(0.5 + blend.y, 0.0, 1.0);
    float pale = smoothstep(0.6, 1.0, dot(color, kLuma));
    return body * (1.0 - clamp(blend.z, 0.0, 1.0) * pale);
}

// The paper as an opaque film: tint x base colour, lit from the upper left across its relief.
// tint = (r, g, b, t), t the texture degree (negative: the relief shows only under paint).
vec3 PaperColor(vec4 tint, vec3 base, TPaperSample p, float painted) {
    float t = tint.w < 0.0 ? -tint.w * painted : tint.w;
    vec3 n = normalize(vec3(-p.slope * 6.0, 1.0));
    vec3 l = normalize(vec3(-0.45, -0.55, 1.0));
    float shade = dot(n, l) / l.z;
    shade = mix(1.0, shade, clamp(t * 2.5, 0.0, 1.0)) - 0.06 * t * (1.0 - p.h);
    return clamp(tint.rgb * base * shade, 0.0, 1.0);
}

// A picture over transparent paper: white becomes transparent (straight colour and alpha).
vec4 WhiteToAlpha(vec3 rgb, float body) {
    vec3 a3 = vec3(1.0) - rgb;
    float a = clamp(max(body, max(a3.r, max(a3.g, a3.b))), 0.0, 1.0);
    if (a <= 0.0) return vec4(1.0, 1.0, 1.0, 0.0);
    return vec4(clamp(vec3(1.0) - a3 / a, 0.0, 1.0), a);
}

// The light-grey checkerboard shown under transparent parts of thumbnails.
vec3 Checker(vec2 fragCoord, float scale) {
    vec2 c = floor(fragCoord / max(scale * 2.0, 1.0));
    return mod(c.x + c.y, 2.0) < 1.0 ? vec3(1.0) : vec3(0.82);
}

// Lite-mode ink: CMY density d = max(c, m, y) of the colour 1 - cmy / d, the same paint the
// conversion to full mode makes of it, so a converted painting looks the same.
vec4 LiteInkFilm(vec3 cmy, float wetness, float wetDark) {
    cmy = clamp(cmy, 0.0, 1.0);
    float d = max(cmy.r, max(cmy.g, cmy.b));
    if (d <= 0.0) return kClearFilm;
    return PaintFilm(vec4(vec3(1.0) - cmy / d, d), 0.0, wetness, wetDark, 1.0);
}

float WetDarkeningOf(vec2 pair) { return pair.x * 20.0 + max(0.0, 0.0005 - pair.y) / 0.0005; }
