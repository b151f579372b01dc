#version 330 core
// Debug display of the simulation maps, chosen by the debug visualisation mode:
//   1 paper streak texture coordinates (disorder map), 2 distance-field generator input (SDF map 0
//   as generated), 3 water: blocked (red), speed (green), depth rho (blue), 4 paint map (colour
//   over white by amount), 5 dry mask, 6 distance field (inside blue, outside red), 7 flow
//   velocity texture, 8 flow mask, 9 flow-mask streams (flow mask modulated by the velocity map).
// Values pass through the visualisation scale and bias. Target 0 is opaque.
#include "DisplayOptics.glsl"
in vec2 vTexCoord;
uniform sampler2D uDist0Map;
uniform sampler2D uAggreMap;
uniform sampler2D uMaskMap;
uniform sampler2D uSDF0;
uniform sampler2D uPaintMap;
uniform sampler2D uDryMaskMap;
uniform sampler2D uFlowMaskMap;
uniform sampler2D uDisorderMap;
uniform sampler2D uVelocityMap;
uniform int uDebugVisMode;
uniform vec2 uVelocityMode; // (choice, texture-coordinate scale)
uniform vec3 uVisBias;      // (scale, bias, 1 / DPI scale)
layout(location = 0) out vec4 fragColor;

void main() {
    vec3 c = vec3(1.0);
    int m = uDebugVisMode;
    if (m == 1) {
        c = vec3(texture(uDisorderMap, vTexCoord).rg, 0.0);
    } else if (m == 2) {
        c = texture(uSDF0, vTexCoord).rgb;
    } else if (m == 3) {
        vec4 d = texture(uDist0Map, vTexCoord);
        float hindrance = texture(uMaskMap, vTexCoord).b;
        c = vec3(clamp(hindrance, 0.0, 1.0), clamp(length(d.yw) * 8.0, 0.0, 1.0), clamp(d.r, 0.0, 1.0));
    } else if (m == 4) {
        vec4 p = clamp(texture(uPaintMap, vTexCoord), 0.0, 1.0);
        c = mix(vec3(1.0), p.rgb, p.a);
    } else if (m == 5) {
        c = texture(uDryMaskMap, vTexCoord).rgb;
    } else if (m == 6) {
        // r: distance into the wet area, g: out of it (SDFGen.fp).
        vec2 s = texture(uSDF0, vTexCoord).rg;
        c = s.r > 0.0 ? vec3(0.2, 0.4, 1.0) * (0.3 + 0.7 * s.r) : vec3(1.0, 0.3, 0.2) * s.g;
    } else if (m == 7) {
        c = vec3(texture(uVelocityMap, vTexCoord * max(uVelocityMode.y, 0.1) / 10.0).rg, 0.5);
    } else if (m == 8) {
        c = texture(uFlowMaskMap, vTexCoord).rgb;
    } else if (m == 9) {
        vec2 v = texture(uVelocityMap, vTexCoord * max(uVelocityMode.y, 0.1) / 10.0).rg - 0.5;
        c = texture(uFlowMaskMap, vTexCoord).rgb * (0.5 + length(v));
    } else {
        vec4 p = clamp(texture(uPaintMap, vTexCoord), 0.0, 1.0);
        c = mix(vec3(1.0), p.rgb, p.a);
    }
    c = c * uVisBias.x + uVisBias.y;
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
