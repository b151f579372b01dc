#version 330 core
// The water indicator: a drop (TuftLoadingWaterDrop's alpha) filled from the bottom up to the brush's
// water level.
in vec2 vTexCoord;
uniform sampler2D uWaterDrop;
uniform vec2 uHasTextures;
uniform float uWaterLevel;
uniform float uAlpha;
out vec4 fragColor;

void main() {
    float shape = uHasTextures.x > 0.5 ? texture(uWaterDrop, vTexCoord).a : 1.0;
    bool filled = vTexCoord.y <= clamp(uWaterLevel, 0.0, 1.0);
    vec3 c = filled ? vec3(0.2, 0.5, 0.95) : vec3(0.85, 0.9, 0.95);
    fragColor = vec4(c, shape * clamp(uAlpha, 0.0, 1.0) * (filled ? 1.0 : 0.5));
}
