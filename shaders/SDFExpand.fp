#version 330 core
// Expansion of a distance map (read and written in place): the wet area grows by the sample delta
// (x, in texels; x sqrt 2 with the diagonal flag z): distances inside rise by it, dry texels
// within it of the edge join the wet area, and distances outside fall by it. Encoding as SDFGen.fp.
in vec2 vTexCoord;
uniform sampler2D uSDFMap;
uniform float uRange;
uniform vec3 uSampleDelta;
uniform vec4 uLatticePitch;
out vec4 outSDF;

void main() {
    ivec2 size = textureSize(uSDFMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
    vec4 m = texelFetch(uSDFMap, p, 0);
    float grow = max(uSampleDelta.x, 0.0) * (uSampleDelta.z > 0.5 ? 1.41421356 : 1.0) / uRange;
    if (m.b > 0.5) {
        outSDF = vec4(min(m.r + grow, 1.0), 0.0, 1.0, 1.0);
        return;
    }
    // A dry texel at distance g outside: inside by grow - g once the edge has moved out by grow.
    // A g of 1 is "at least the range away" and stays outside.
    float inside = m.g < 1.0 ? grow - m.g : -1.0;
    if (inside > 0.0) outSDF = vec4(inside, 0.0, 1.0, 1.0);
    else outSDF = vec4(0.0, clamp(m.g - grow, 0.0, 1.0), 0.0, 1.0);
}
