#version 330 core
// A Gaussian spot centred on the texture: exp(-uFallOff.x * r^2) raised to uFallOff.y (r = 1 at
// the edge's middle); 1 where the fall-off is unset.
in vec2 vTexCoord;
uniform vec2 uFallOff;
out vec4 fragColor;

void main() {
    vec2 d = (vTexCoord - 0.5) * 2.0;
    float k = uFallOff.x > 0.0 ? uFallOff.x : 4.0;
    float e = uFallOff.y > 0.0 ? uFallOff.y : 1.0;
    float g = pow(exp(-k * dot(d, d)), e);
    fragColor = vec4(g, g, g, g);
}
