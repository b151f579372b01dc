#version 330 core
// Oil paint: opaque body colour lying on the paper in relief. The paint's height is its amount (wet
// paint over settled paint), shaped by the ridge mode and, in the oil ridge modes, furrowed where the
// bristles left gaps (the dry mask's marks); its slope turns the normal, lit by the oil panel's light
// (diffuse and Blinn-Phong specular towards the eye). Target 0: the layer's film (body share =
// coverage).
//   mode (uOilMode.x): 0 shaded, 1 the raw height field, 2 the raw colours, 3 colour streaks (shaded,
//   the bristle marks darkening the colour)
//   sampling (uOilMode.y): 0 one central difference, 1 and 2 Gauss quadrature over four and five
//   points, 3 a 3 x 3 Sobel kernel whose middle row weighs uOilMode.z
#include "DisplayOptics.glsl"
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryMaskMap;
uniform vec4 uOilMaterial; // (diffuse, specular, shininess, normal z)
uniform vec3 uLightDir;
uniform vec3 uEyeDir;
uniform vec4 uBumpDelta; // (paint x, paint y, dry x, dry y) steps in texture units
uniform float uSmoothDelta;
uniform float uDiag;
uniform vec3 uRidge; // (ridge mode, ridge remap, remap 2)
uniform vec4 uTexelPitch;
uniform vec3 uOilMode; // (mode, sampling, centre weight)
layout(location = 0) out vec4 fragFilm;
layout(location = 1) out vec4 fragThumb;

float Marks(vec2 tc) { return clamp(texture(uDryMaskMap, tc).g, 0.0, 1.0); }

float Height(vec2 tc) {
    float h = clamp(clamp(texture(uPaintMap, tc).a, 0.0, 1.0) + clamp(texture(uDryPaintMap, tc).a, 0.0, 1.0), 0.0, 2.0);
    int ridge = int(uRidge.x + 0.5);
    if (ridge == 0) return h; // watercolour: the amount as it lies
    // Oil: the bristles comb the body, lower where they left gaps.
    h *= 1.0 - 0.5 * Marks(tc);
    if (ridge >= 2) h = pow(h * 0.5, max(uRidge.y, 0.01)) * 2.0;
    if (ridge == 3) h = 2.0 * (1.0 - pow(1.0 - clamp(h * 0.5, 0.0, 1.0), max(uRidge.z, 0.01)));
    return h;
}

// The height's slope at tc over the step d (texture units), as the sampling mode asks.
vec2 Slope(vec2 tc, vec2 d) {
    int sampling = int(uOilMode.y + 0.5);
    vec2 g;
    if (sampling == 1 || sampling == 2) {
        // Gauss-Legendre points on [-1, 1]; the centre point of the five carries no slope.
        vec2 a = sampling == 1 ? vec2(0.339981, 0.861136) : vec2(0.538469, 0.906180);
        vec2 w = sampling == 1 ? vec2(0.652145, 0.347855) : vec2(0.478629, 0.236927);
        g = vec2(0.0);
        for (int i = 0; i < 2; ++i) {
            vec2 s = a[i] * d;
            g.x += w[i] * (Height(tc + vec2(s.x, 0.0)) - Height(tc - vec2(s.x, 0.0))) / (2.0 * a[i]);
            g.y += w[i] * (Height(tc + vec2(0.0, s.y)) - Height(tc - vec2(0.0, s.y))) / (2.0 * a[i]);
        }
        g /= (w.x + w.y);
    } else if (sampling == 3) {
        float c = max(uOilMode.z, 0.0);
        float tl = Height(tc + vec2(-d.x, d.y)), t = Height(tc + vec2(0.0, d.y)), tr = Height(tc + d);
        float l = Height(tc - vec2(d.x, 0.0)), r = Height(tc + vec2(d.x, 0.0));
        float bl = Height(tc - d), b = Height(tc - vec2(0.0, d.y)), br = Height(tc + vec2(d.x, -d.y));
        g = vec2(tr + c * r + br - tl - c * l - bl, tl + c * t + tr - bl - c * b - br) / (2.0 * (c + 2.0));
        return g;
    } else {
        g = vec2(Height(tc + vec2(d.x, 0.0)) - Height(tc - vec2(d.x, 0.0)),
                 Height(tc + vec2(0.0, d.y)) - Height(tc - vec2(0.0, d.y))) * 0.5;
    }
    if (uDiag != 0.0) {
        // The two diagonals, each seen along both axes.
        float p = Height(tc + d) - Height(tc - d);
        float q = Height(tc + vec2(d.x, -d.y)) - Height(tc + vec2(-d.x, d.y));
        g = (g + uDiag * 0.25 * vec2(p + q, p - q)) / (1.0 + abs(uDiag));
    }
    return g;
}

void main() {
    vec4 wet = clamp(texture(uPaintMap, vTexCoord), 0.0, 1.0);
    vec4 dry = clamp(texture(uDryPaintMap, vTexCoord), 0.0, 1.0);
    float cover = clamp(wet.a + dry.a * (1.0 - wet.a), 0.0, 1.0);
    vec3 color = cover > 0.0 ? (wet.rgb * wet.a + dry.rgb * dry.a * (1.0 - wet.a)) / cover : vec3(1.0);
    int mode = int(uOilMode.x + 0.5);
    vec3 lit;
    if (mode == 1) {
        lit = vec3(clamp(Height(vTexCoord) * 0.5, 0.0, 1.0));
        cover = 1.0;
    } else if (mode == 2) {
        lit = color;
    } else {
        if (mode == 3) color *= 1.0 - 0.6 * Marks(vTexCoord);
        vec2 d = max(uBumpDelta.xy, vec2(1e-6)) * max(uSmoothDelta, 0.25);
        // Paint is thick: one unit of amount stands several texels high.
        vec2 g = Slope(vTexCoord, d);
        vec3 n = normalize(vec3(-g.x * 12.0, -g.y * 12.0, max(uOilMaterial.w, 0.05)));
        vec3 l = normalize(uLightDir);
        vec3 e = normalize(uEyeDir);
        float diffuse = mix(1.0, max(dot(n, l), 0.0) / max(l.z, 0.05), clamp(uOilMaterial.x, 0.0, 1.0));
        float spec = uOilMaterial.y * pow(max(dot(n, normalize(l + e)), 0.0), max(uOilMaterial.z, 1.0));
        lit = clamp(color * diffuse + vec3(spec) * cover, 0.0, 1.0);
    }
    vec4 film = vec4(mix(vec3(1.0), lit, cover), cover);
    fragThumb = vec4(FilmOver(film, vec3(1.0)), 1.0);
    fragFilm = film;
}
