#version 330 core
// The tufts' shadow on the paper: the shadow plane's colour, through the tuft texture's coverage.
in vec2 vTexCoord;
uniform sampler2D uTuftVisRGBA;
uniform vec2 uHasTextures;
uniform vec4 uShadowColor;
uniform vec2 uTipSplit;
out vec4 fragColor;

void main() {
    float cover = uHasTextures.x > 0.5 ? texture(uTuftVisRGBA, vTexCoord).a : 1.0;
    if (uTipSplit.x > 0.0 && vTexCoord.y < uTipSplit.y && abs(vTexCoord.x - 0.5) < 0.5 * uTipSplit.x) cover = 0.0;
    fragColor = vec4(uShadowColor.rgb, uShadowColor.a * cover);
}
