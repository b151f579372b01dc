#version 330 core
// The paper's picture kept in paper space, shown as it is on the paper plane (while the view moves).
in vec2 vTexCoord;
uniform sampler2D uPicture;
out vec4 fragColor;

void main() {
    fragColor = texture(uPicture, vTexCoord);
}
