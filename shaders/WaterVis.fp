#version 330 core
// The handle's wetness indicator: the handle is water-coloured from its far end down to the level
// (texture coordinate v above uLevel), dry grey below; lit from above.
in vec2 vTexCoord;
in vec3 vNormal;
uniform float uLevel;
uniform float uAlpha;
uniform int uFerruleTop;
uniform vec3 uDryColor;
uniform vec3 uWaterColor;
out vec4 fragColor;

void main() {
    bool wet = vTexCoord.y >= uLevel || uFerruleTop == 1;
    vec3 c = wet ? uWaterColor : uDryColor;
    float l = 0.45 + 0.55 * max(dot(normalize(vNormal), normalize(vec3(0.3, 1.0, 0.4))), 0.0);
    fragColor = vec4(c * l, clamp(uAlpha, 0.0, 1.0));
}
