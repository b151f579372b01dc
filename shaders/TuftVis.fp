#version 330 core
// Brush tufts on screen: the vertex colour lit from above.
in vec2 vTexCoord;
in vec3 vNormal;
in vec4 vColor;
out vec4 fragColor;

void main() {
    float l = 0.35 + 0.65 * max(0.0, dot(normalize(vNormal), vec3(0.0, 1.0, 0.0)));
    fragColor = vec4(vColor.rgb * l, vColor.a);
}
