#version 330 core
// Dry-mask update of the eraser and the pigment adjuster (docs/simulation.md, "Deposition"): the
// eraser removes dry-brush marks and, applied to settled paint, the settled pigment; the adjuster
// scales the settled pigment by its lighten/darken factor. DryAttribMap passes through.
//   target 0 DryMaskMap pong, 1 DryPaintMap pong, 2 DryAttribMap pong, each read from its ping
//   (targets 1 and 2 are attached only when applied to settled paint)
in float vContact;
uniform sampler2D uDryMaskMap;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryAttribMap;
uniform float uEraserStrength;
uniform vec2 uApply;     // (active paint, settled paint)
uniform vec3 uAdjuster;  // (adjuster on, pigment factor, lerp)
layout(location = 0) out vec4 outDryMask;
layout(location = 1) out vec4 outDryPaint;
layout(location = 2) out vec4 outDryAttrib;

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 m = texelFetch(uDryMaskMap, p, 0);
    vec4 paint = texelFetch(uDryPaintMap, p, 0);
    if (uAdjuster.x > 0.5) {
        paint.a = clamp(paint.a * mix(1.0, max(uAdjuster.y, 0.0), s * uApply.y), 0.0, 1.0);
    } else {
        float k = s * clamp(uEraserStrength, 0.0, 1.0);
        m.g *= 1.0 - k;
        paint.a *= 1.0 - k * uApply.y;
    }
    outDryMask = m;
    outDryPaint = paint;
    outDryAttrib = texelFetch(uDryAttribMap, p, 0);
}
