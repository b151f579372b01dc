#version 330 core
// The loading indicator: the brush's loading colours (tip to root across the sprite, from the
// loading texture, else the brush colour) inside the indicator's shape (TuftLoadingUI's alpha);
// while erasing, a grey checker of the given band count instead.
in vec2 vTexCoord;
uniform sampler2D uLoadingUI;
uniform sampler2D uLoadingTexture;
uniform vec2 uHasTextures; // (TuftLoadingUI, loading texture)
uniform vec4 uBrushColor;
uniform float uAlpha;
uniform float uAspect;
uniform float uBands;
uniform int uErasing;
out vec4 fragColor;

void main() {
    vec3 c = uHasTextures.y > 0.5 ? texture(uLoadingTexture, vec2(vTexCoord.x, 0.5)).rgb : uBrushColor.rgb;
    if (uErasing == 1) {
        vec2 cell = floor(vTexCoord * vec2(uBands * max(uAspect, 0.1), uBands));
        c = mod(cell.x + cell.y, 2.0) < 1.0 ? vec3(0.9) : vec3(0.7);
    }
    float shape = uHasTextures.x > 0.5 ? texture(uLoadingUI, vTexCoord).a : 1.0;
    fragColor = vec4(c, clamp(uAlpha, 0.0, 1.0) * shape);
}
