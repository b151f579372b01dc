#version 330 core
// Flattening of the settled paint before it is copied out (the clipboard): colour and coverage
// kept, clamped to 0..1; a texel without coverage carries no colour (0, 0, 0, 0), so a reader
// that ignores alpha sees no stray colour where nothing was painted.
in vec2 vTexCoord;
uniform sampler2D uDryPaintMap;
out vec4 outColor;

const float kNoCover = 0.5 / 255.0;

void main() {
    ivec2 size = textureSize(uDryPaintMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
    vec4 c = clamp(texelFetch(uDryPaintMap, p, 0), 0.0, 1.0);
    outColor = c.a < kNoCover ? vec4(0.0) : c;
}
