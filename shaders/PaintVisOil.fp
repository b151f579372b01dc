#version 330 core
// Oil paint: opaque body colour lying on the paper in relief. The paint's height is its amount (wet
// paint over settled paint); its slope turns the normal, lit by the oil panel's light (diffuse and
// Blinn-Phong specular towards the eye). Target 0: the layer's film (body share = coverage).
#include "DisplayOptics.glsl"
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uDryPaintMap;
uniform vec4 uOilMaterial; // (diffuse, specular, shininess, normal z)
uniform vec3 uLightDir;
uniform vec3 uEyeDir;
uniform vec4 uBumpDelta; // (paint x, paint y, dry x, dry y) steps in texture units
uniform float uSmoothDelta;
uniform vec4 uTexelPitch;
uniform vec3 uOilMode; // (mode, debug mode, centre weight)
layout(location = 0) out vec4 fragFilm;
layout(location = 1) out vec4 fragThumb;

float Height(vec2 tc) {
    return clamp(texture(uPaintMap, tc).a, 0.0, 1.0) + clamp(texture(uDryPaintMap, tc).a, 0.0, 1.0);
}

void main() {
    vec4 wet = clamp(texture(uPaintMap, vTexCoord), 0.0, 1.0);
    vec4 dry = clamp(texture(uDryPaintMap, vTexCoord), 0.0, 1.0);
    float cover = clamp(wet.a + dry.a * (1.0 - wet.a), 0.0, 1.0);
    vec3 color = cover > 0.0 ? (wet.rgb * wet.a + dry.rgb * dry.a * (1.0 - wet.a)) / cover : vec3(1.0);
    vec2 d = max(uBumpDelta.xy, vec2(1e-6)) * max(uSmoothDelta, 0.25);
    float hx = Height(vTexCoord + vec2(d.x, 0.0)) - Height(vTexCoord - vec2(d.x, 0.0));
    float hy = Height(vTexCoord + vec2(0.0, d.y)) - Height(vTexCoord - vec2(0.0, d.y));
    // Paint is thick: one unit of amount stands several texels high.
    vec3 n = normalize(vec3(-hx * 6.0, -hy * 6.0, max(uOilMaterial.w, 0.05)));
    vec3 l = normalize(uLightDir);
    vec3 e = normalize(uEyeDir);
    float diffuse = mix(1.0, max(dot(n, l), 0.0) / max(l.z, 0.05), clamp(uOilMaterial.x, 0.0, 1.0));
    float spec = uOilMaterial.y * pow(max(dot(n, normalize(l + e)), 0.0), max(uOilMaterial.z, 1.0));
    vec3 lit = clamp(color * diffuse + vec3(spec) * cover, 0.0, 1.0);
    if (uOilMode.y > 0.5) lit = n * 0.5 + 0.5; // debug: the normals
    vec4 film = vec4(mix(vec3(1.0), lit, cover), cover);
    fragThumb = vec4(FilmOver(film, vec3(1.0)), 1.0);
    fragFilm = film;
}
