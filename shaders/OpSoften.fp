#version 330 core
// Softens the aggregate velocities where little water stood: where the highest depth seen (b) is
// below uThreshold, the two velocity channels become the mean of the 3 x 3 neighbourhood (steps of
// uPitch); deeper water keeps its own. b and a are kept.
in vec2 vTexCoord;
uniform sampler2D uAggreMap;
uniform float uThreshold;
uniform vec2 uPitch;
out vec4 fragColor;

vec4 At(vec2 tc) {
    ivec2 size = textureSize(uAggreMap, 0);
    return texelFetch(uAggreMap, clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1), 0);
}

void main() {
    vec4 c = At(vTexCoord);
    if (c.b >= uThreshold) {
        fragColor = c;
        return;
    }
    vec2 sum = vec2(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sum += At(vTexCoord + vec2(x, y) * uPitch).rg;
    fragColor = vec4(sum / 9.0, c.b, c.a);
}
