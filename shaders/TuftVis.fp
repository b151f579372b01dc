#version 330 core
// Brush tufts on screen: the paint they carry (TuftVisRGBA along the tuft, else the vertex colour)
// lit from above; wet hair is darker and glossy, dry hair (DryMap) paler. The tuft mode tints the
// hair: 1 eraser, 2 rubbing eraser, 3 lite mode (the calligraphy ink), 4 pusher. Stripes along the
// hair take the stripe tone (brightness, strength), darkest for the pigment adjuster; a split tip opens a gap.
in vec2 vTexCoord;
in vec3 vNormal;
in vec4 vColor;
uniform sampler2D uTuftVisRGBA;
uniform sampler2D uTuftDryMap;
uniform vec2 uHasTextures; // (TuftVisRGBA, DryMap)
uniform float uOpacity;
uniform float uVisualWetness;
uniform int uTuftMode;
uniform float uRootTurn;
uniform vec3 uCalliColor;
uniform float uNoTex;
uniform vec2 uStripeTone;
#include "TuftTipSplit.glsl"
out vec4 fragColor;

void main() {
    vec4 base = (uHasTextures.x > 0.5 && uNoTex < 0.5) ? texture(uTuftVisRGBA, vTexCoord) : vColor;
    vec3 c = base.rgb;
    if (uTuftMode == 1) c = vec3(0.95, 0.72, 0.74);
    else if (uTuftMode == 2) c = vec3(0.86, 0.8, 0.68);
    else if (uTuftMode == 3) c = mix(vec3(0.93, 0.9, 0.84), uCalliColor, clamp(base.a, 0.0, 1.0));
    else if (uTuftMode == 4) c = vec3(0.62);
    // Stripes along the hair in the stripe tone (brightness, strength).
    c = mix(c, c * uStripeTone.x, uStripeTone.y * step(0.5, fract(vTexCoord.x * 6.0)));
    if (uHasTextures.y > 0.5) {
        float dry = clamp(texture(uTuftDryMap, vTexCoord).r, 0.0, 1.0);
        c = mix(c, vec3(dot(c, vec3(0.2126, 0.7152, 0.0722))) * 1.1, 0.5 * dry);
    }
    // A faint band turns with the tuft, so the brush's turn can be seen.
    c *= 0.94 + 0.06 * step(0.5, fract(vTexCoord.x + uRootTurn));
    vec3 n = normalize(vNormal);
    vec3 l = normalize(vec3(0.3, 1.0, 0.4));
    float lambert = 0.35 + 0.65 * max(dot(n, l), 0.0);
    c *= lambert * (1.0 - 0.3 * uVisualWetness);
    float gloss = pow(max(dot(n, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0), 24.0);
    c += vec3(0.45 * uVisualWetness * gloss);
    float alpha = uOpacity * vColor.a;
    alpha *= TuftTipSplitCover(vTexCoord);
    fragColor = vec4(clamp(c, 0.0, 1.0), alpha);
}
