#version 330 core
// The tufts' shadow on the paper: the shadow plane's colour, through the tuft texture's coverage.
in vec2 vTexCoord;
uniform sampler2D uTuftVisRGBA;
uniform vec2 uHasTextures;
uniform vec4 uShadowColor;
#include "TuftTipSplit.glsl"
out vec4 fragColor;

void main() {
    float cover = uHasTextures.x > 0.5 ? texture(uTuftVisRGBA, vTexCoord).a : 1.0;
    cover *= TuftTipSplitCover(vTexCoord);
    fragColor = vec4(uShadowColor.rgb, uShadowColor.a * cover);
}
