#version 330 core
// Texture inspector: one texture's values, one channel or all, through the visualisation scale and
// bias. Channels: 0 RGB, 1..4 R, G, B, A as grey, 5 RGB or, where RGB is black, A; 6 (eye closed)
// RGB. Special values: negative values show red (negated first when asked), values above 1 blue.
// A colour ramp (TexVisMap), when bound, colours a single channel.
in vec2 vTexCoord;
uniform sampler2D uTex;
uniform sampler2D uTexVisMap;
uniform int uHasTex;
uniform int uHasRamp;
uniform int uChannel;
uniform int uSpecialVis;
uniform int uNegate;
uniform vec3 uVisBias; // (scale, bias, 1 / DPI scale)
out vec4 fragColor;

void main() {
    vec4 t = uHasTex == 1 ? texture(uTex, vTexCoord) : vec4(0.0);
    if (uSpecialVis == 1 && uNegate == 1) t = -t;
    vec3 c;
    bool single = uChannel >= 1 && uChannel <= 4;
    if (single) c = vec3(t[uChannel - 1]);
    else if (uChannel == 5) c = dot(abs(t.rgb), vec3(1.0)) > 0.0 ? t.rgb : vec3(t.a);
    else c = t.rgb;
    c = c * uVisBias.x + uVisBias.y;
    if (single && uHasRamp == 1) c = texture(uTexVisMap, vec2(clamp(c.r, 0.0, 1.0), 0.5)).rgb;
    if (uSpecialVis == 1) {
        if (any(lessThan(c, vec3(0.0)))) c = vec3(clamp(-min(c.r, min(c.g, c.b)), 0.2, 1.0), 0.0, 0.0);
        else if (any(greaterThan(c, vec3(1.0)))) c = vec3(0.0, 0.0, 1.0);
    }
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
