#version 330 core
// Brush tufts in one flat colour: the carried colour (or the calligraphy ink in lite mode, grey for
// the pusher), a darker outline form, and a checker along the tuft (scaled by length / width) so
// bending shows.
in vec2 vTexCoord;
in vec4 vColor;
uniform sampler2D uTuftVisRGBA;
uniform vec2 uHasTextures;
uniform float uOpacity;
uniform vec3 uCalliColor;
uniform int uTuftMode;
uniform vec2 uStripeTone;
uniform float uOutline;
uniform float uLengthRatio;
uniform int uChecker;
#include "TuftTipSplit.glsl"
out vec4 fragColor;

void main() {
    vec3 c = uHasTextures.x > 0.5 ? texture(uTuftVisRGBA, vTexCoord).rgb : vColor.rgb;
    if (uTuftMode == 3) c = uCalliColor;
    else if (uTuftMode == 4) c = vec3(0.62);
    else if (uTuftMode == 1 || uTuftMode == 2) c = vec3(0.95, 0.72, 0.74);
    // Stripes along the hair in the stripe tone (brightness, strength).
    c = mix(c, c * uStripeTone.x, uStripeTone.y * step(0.5, fract(vTexCoord.x * 6.0)));
    if (uChecker == 1) {
        float k = mod(floor(vTexCoord.y * 8.0 * max(uLengthRatio, 0.1)) + floor(vTexCoord.x * 2.0), 2.0);
        c *= 0.85 + 0.15 * k;
    }
    if (uOutline > 0.5) c *= 0.5;
    float alpha = uOpacity;
    alpha *= TuftTipSplitCover(vTexCoord);
    fragColor = vec4(clamp(c, 0.0, 1.0), alpha);
}
