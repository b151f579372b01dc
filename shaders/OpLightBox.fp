#version 330 core
// Light box: the image seen on a lit table, its colours lightened toward white by uDegree (0 none,
// 1 white); alpha is kept.
in vec2 vTexCoord;
uniform sampler2D uSrcTex;
uniform float uDegree;
out vec4 fragColor;

void main() {
    ivec2 size = textureSize(uSrcTex, 0);
    vec4 c = texelFetch(uSrcTex, clamp(ivec2(floor(vTexCoord * vec2(size))), ivec2(0), size - 1), 0);
    fragColor = vec4(mix(c.rgb, vec3(1.0), clamp(uDegree, 0.0, 1.0)), c.a);
}
