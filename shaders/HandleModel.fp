#version 330 core
// The brush handle's models (wood, bamboo, thread and the coloured ring) in their material's
// diffuse colour, lit from above.
in vec3 vNormal;
uniform vec4 lwFrontDiffuse;
out vec4 fragColor;

void main() {
    float l = 0.45 + 0.55 * max(dot(normalize(vNormal), normalize(vec3(0.3, 1.0, 0.4))), 0.0);
    fragColor = vec4(lwFrontDiffuse.rgb * l, lwFrontDiffuse.a);
}
