#version 330 core
// Footprint deposit of oil paint (docs/simulation.md, "Deposition"): oil does not travel with the
// water, so the brush lays its body colour straight into PaintMap, where the oil display reads its
// colour and its height. Water and SupPaintMap are kept as the watercolour footprint keeps them, so
// that switching the oil mode off carries on from the same maps.
//   target 0 Dist0Map pong (r depth, g velocity x, b surface water, a velocity y), read from ping
//   target 1 SupPaintMap (rgb colour, a concentration), written in place and never read here
//   target 2 PaintMap pong (rgb straight colour, a amount), read from ping
in float vContact;
in vec4 vColor;
in vec3 vTexCoord;
in vec4 vAttrib;
in vec2 vScene;
uniform sampler2D uDist0Map;
uniform sampler2D uPaintMap;
uniform float uFootprintWater;
uniform vec4 uColor0;        // deposit colour while tip stripes are in use
uniform vec4 uColor1;        // smoothed loading colour
uniform float uStripeInUse;
uniform vec3 uPusher;        // (pusher on, motion x, motion z) scaled
layout(location = 0) out vec4 outDist0;
layout(location = 1) out vec4 outSupPaint;
layout(location = 2) out vec4 outPaint;

#include "BrushMarks.glsl"
#include "FootprintTarget.glsl"

const float kHold = 0.5;     // velocity damping under full contact
const float kPush = 0.1;     // velocity given by the pusher (lattice units per frame)
const float kLay = 0.3;      // amount laid per frame under full contact by a fully loaded brush
const float kMaxAmount = 1.0;

void main() {
    float s = clamp(vContact, 0.0, 1.0);
    if (s <= 0.0) discard;
    s *= BristleCover(FootprintTc(), vScene, vTexCoord, vAttrib);
    if (s <= 0.0) discard;
    vec4 d = TexelUnder(uDist0Map, FootprintTc());
    float w = uFootprintWater;
    if (w > 0.0) d.b = max(d.b, w * s - max(d.r, 0.0));
    d.ga *= 1.0 - kHold * s;
    if (uPusher.x > 0.5) d.ga = mix(d.ga, uPusher.yz * kPush, s);
    outDist0 = d;
    vec4 c = uStripeInUse > 0.5 ? uColor0 : uColor1;
    float load = clamp(c.a, 0.0, 1.0);
    outSupPaint = vec4(clamp(c.rgb, 0.0, 1.0), load * SupPaintThickness(w) / kSupPaintScale);
    // Opaque paint: what is laid covers what lies there in proportion to the amounts, and the
    // layer grows up to a full body.
    vec4 old = TexelUnder(uPaintMap, FootprintTc());
    float a0 = clamp(old.a, 0.0, kMaxAmount);
    float add = min(kLay * s * load, kMaxAmount - a0);
    float a1 = a0 + max(add, 0.0);
    vec3 rgb = a1 > 0.0 ? mix(old.rgb, clamp(c.rgb, 0.0, 1.0), max(add, 0.0) / a1) : old.rgb;
    // A full body still takes the new colour on top: the brush drags its paint over the old.
    if (add <= 0.0) rgb = mix(old.rgb, clamp(c.rgb, 0.0, 1.0), kLay * s * load);
    outPaint = vec4(rgb, a1);
}
