#version 330 core
// Colour blur (docs/simulation.md, "Colour blur"): one diffusion step of the wet paint.
//   target 0 PaintMap pong, target 1 MaskMap pong (the wet mask passes through).
// Pigment moves only across faces between two wet texels (MaskMap r >= 0.5), by the same share
// from either side, so the total over the map is kept and dry paper stays as it is. The paint's
// four channels move together, as the colour-advection pass moves them.
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform vec4 uLatticePitch; // handed with the lattice pitch group; the step works in paint texels
layout(location = 0) out vec4 outPaint;
layout(location = 1) out vec4 outMask;

const float kShare = 0.125; // per face and pass; below 0.25 the step cannot overshoot

void main() {
    ivec2 size = textureSize(uPaintMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
    vec4 q = texelFetch(uPaintMap, p, 0);
    vec4 m = texelFetch(uMaskMap, p, 0);
    outMask = m;
    if (m.r < 0.5) {
        outPaint = q;
        return;
    }
    vec4 sum = vec4(0.0);
    for (int k = 0; k < 4; ++k) {
        ivec2 o = k == 0 ? ivec2(1, 0) : k == 1 ? ivec2(0, 1) : k == 2 ? ivec2(-1, 0) : ivec2(0, -1);
        ivec2 n = p + o;
        if (n.x < 0 || n.y < 0 || n.x >= size.x || n.y >= size.y) continue;
        if (texelFetch(uMaskMap, n, 0).r < 0.5) continue;
        sum += texelFetch(uPaintMap, n, 0) - q;
    }
    outPaint = q + kShare * sum;
}
