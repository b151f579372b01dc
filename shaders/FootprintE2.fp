#version 330 core
// Footprint deposit during a quick stroke (docs/simulation.md, "Deposition"), as Footprint: under the brush the surface water of
// Dist0Map is raised to the brush's level (footprint water x contact) or, for a brush without water,
// absorbed; the brush holds the water it touches (velocity damped, or pushed in pusher mode); the
// brush's paint colour is written into SupPaintMap, which the colour passes draw from.
//   target 0 Dist0Map pong (r depth, g velocity x, b surface water, a velocity y), read from ping
//   target 1 SupPaintMap (rgb colour, a concentration), written in place and never read here
in float vContact;
in vec4 vColor;
in vec3 vTexCoord;
in vec4 vAttrib;
in vec2 vScene;
uniform sampler2D uDist0Map;
uniform float uFootprintWater;
uniform vec4 uColor0;        // deposit colour while tip stripes are in use
uniform vec4 uColor1;        // smoothed loading colour
uniform float uStripeInUse;
uniform vec3 uPusher;        // (pusher on, motion x, motion z) scaled
layout(location = 0) out vec4 outDist0;
layout(location = 1) out vec4 outSupPaint;

#include "BrushMarks.glsl"
#include "FootprintTarget.glsl"

const float kAbsorb = 10.0;  // share absorbed per unit of negative footprint water
const float kHold = 0.5;     // velocity damping under full contact
const float kPush = 0.1;     // velocity given by the pusher (lattice units per frame)

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    // Only the hairs that reach the paper lay water and paint (dry-brush streaks, split tip).
    s *= BristleCover(FootprintTc(), vScene, vTexCoord, vAttrib);
    if (s <= 0.0) discard;
    vec4 d = TexelUnder(uDist0Map, FootprintTc());
    float w = uFootprintWater;
    if (w > 0.0) {
        // The brush tops the texel's water up to its own level: a brush resting or moving slowly
        // wets the paper to that level and no deeper, however many frames it stays.
        d.b = max(d.b, w * s - max(d.r, 0.0));
    } else {
        float k = clamp(-w * kAbsorb, 0.0, 1.0) * s;
        d.b *= 1.0 - k;
        d.r *= 1.0 - 0.5 * k;
    }
    d.ga *= 1.0 - kHold * s;
    if (uPusher.x > 0.5) d.ga = mix(d.ga, uPusher.yz * kPush, s);
    outDist0 = d;
    vec4 c = uStripeInUse > 0.5 ? uColor0 : uColor1;
    // A drying brush carries thicker paint: less water, the same pigment (SupPaintThickness).
    outSupPaint = vec4(clamp(c.rgb, 0.0, 1.0), clamp(c.a, 0.0, 1.0) * SupPaintThickness(w) / kSupPaintScale);
}
