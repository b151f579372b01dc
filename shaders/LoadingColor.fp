#version 330 core
// The loading colour along the tuft (the gradient texture, tip to root along v).
in vec2 vTexCoord;
uniform sampler2D uLoadingTexture;
out vec4 fragColor;

void main() { fragColor = texture(uLoadingTexture, vec2(vTexCoord.y, 0.5)); }
