#version 330 core
// Lite footprint (docs/simulation.md, "Lite mode" and "Deposition"): the lite wet mask carries the
// water itself; the brush raises it to its level (footprint water x contact), and the ink it carries
// to the ink's level (the calligraphy colour's CMY density x kInk x contact).
//   target 0 MaskMap pong (r water, g highest water seen, b 0, a pinning threshold), read from ping
//   target 1 PaintMap pong (rgb ink as CMY density, a its strongest channel), read from ping
in float vContact;
uniform sampler2D uMaskMap;
uniform sampler2D uPaintMap;
uniform float uFootprintWater;
uniform vec3 uCalliColorCMY;
layout(location = 0) out vec4 outMask;
layout(location = 1) out vec4 outPaint;

// Full contact lays this share of the ink's own density: the rim the drying water carries ink to,
// and strokes laid over one another, stay darker than one stroke.
const float kInk = 0.5;

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 m = texelFetch(uMaskMap, p, 0);
    vec4 ink = texelFetch(uPaintMap, p, 0);
    if (uFootprintWater > 0.0) {
        m.r = max(m.r, uFootprintWater * s);
        ink.rgb = max(ink.rgb, clamp(uCalliColorCMY, 0.0, 1.0) * (kInk * s));
        ink.a = max(ink.r, max(ink.g, ink.b));
    }
    m.g = max(m.g, m.r);
    outMask = m;
    outPaint = ink;
}
