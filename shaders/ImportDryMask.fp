#version 330 core
// The wet mask after a dry stroke map was loaded into DryMaskMap: paper under the loaded strokes
// (any dry-mask texel of the paint texel's block touched, b > 0) is dry paper that has seen no
// water (MaskMap r and g 0), so a later dry-mask fill from the wet mask keeps the loaded marks.
// Hindrance and pinning (b, a) and the rest of the wet mask are kept. Rendered in place over the
// MaskMap (paint size); the dry mask is the dry-mask ratio larger.
in vec2 vTexCoord;
uniform sampler2D uDryMaskMap;
uniform sampler2D uMaskMap;
out vec4 outMask;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 maskSize = textureSize(uMaskMap, 0);
    ivec2 drySize = textureSize(uDryMaskMap, 0);
    ivec2 ratio = max(drySize / max(maskSize, ivec2(1)), ivec2(1));
    vec4 mask = texelFetch(uMaskMap, clamp(p, ivec2(0), maskSize - 1), 0);
    float touched = 0.0;
    for (int y = 0; y < ratio.y; ++y)
        for (int x = 0; x < ratio.x; ++x)
            touched = max(touched, texelFetch(uDryMaskMap, clamp(p * ratio + ivec2(x, y), ivec2(0), drySize - 1), 0).b);
    if (touched > 0.5 / 255.0) mask.rg = vec2(0.0);
    outMask = mask;
}
