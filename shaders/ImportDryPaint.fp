#version 330 core
// Image import into the settled paint of the active layer, one stage per pass, ping maps in, pong
// maps out. Drawn on the picture plane, which lies over the paper at one picture pixel per
// dry-mask texel (the base plane under it has copied the maps): vTexCoord runs over the picture,
// gl_FragCoord is the target texel. The picture's first (top) row goes to the rectangle's top
// texel row, so that the paper shows the picture upright.
//   stage 0: the picture's colour and coverage become settled paint inside its rectangle:
//            replace mode takes the picture as it is (its transparent pixels clear the paint
//            there), over mode lays it over what is there (straight colours, "over" by coverage).
//   stage 1: edge clean-up: an uncovered texel takes the mean colour of its covered neighbours
//            (its coverage stays 0), so filtered reads at the picture's edges do not darken;
//            premultiplied paint keeps no colour where it has no coverage and is left as it is.
// A premultiplied artwork's paint is straight after stage 0 (the caller multiplies alpha in).
//   stage 2: mask clean-up: where the picture put paint, replace mode clears the dry-brush marks
//            (g) under it; every covered texel counts as touched (b).
//   stages 3, 4: the maps are kept (clamped to 0..1).
// Outside the picture's rectangle (not drawn by this plane) the maps are kept.
in vec2 vTexCoord;
uniform sampler2D uDryPaintMap;
uniform sampler2D uDryMaskMap;
uniform sampler2D uDryAttribMap;
uniform sampler2D uPicture;
uniform vec2 uPictureSize;
uniform float uPremultiplied; // 1: the artwork keeps settled paint premultiplied
uniform float uImportMode; // 0 over, 1 replace
uniform float uStage;
layout(location = 0) out vec4 outDryPaint;
layout(location = 1) out vec4 outDryMask;
layout(location = 2) out vec4 outDryAttrib;

const float kNoCover = 0.5 / 255.0;

vec4 At(sampler2D s, ivec2 p) {
    ivec2 size = textureSize(s, 0);
    return texelFetch(s, clamp(p, ivec2(0), size - 1), 0);
}

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 paint = At(uDryPaintMap, p);
    vec4 mask = At(uDryMaskMap, p);
    vec4 attrib = At(uDryAttribMap, p);
    ivec2 q = ivec2(floor(vTexCoord * uPictureSize));
    // The picture's first row is its top row; the paper shows texel row 0 at its bottom.
    q.y = int(uPictureSize.y + 0.5) - 1 - q.y;
    bool inside = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, ivec2(uPictureSize + 0.5)));
    int stage = int(uStage + 0.5);
    bool replace = uImportMode > 0.5;

    bool premultiplied = uPremultiplied > 0.5;
    // In a premultiplied artwork stage 0 reads the settled paint made straight; the whole map is
    // multiplied by its alpha once after it.

    if (inside) {
        if (stage == 0) {
            vec4 c = clamp(texelFetch(uPicture, q, 0), 0.0, 1.0);
            if (replace) {
                paint = c;
            } else {
                float a = c.a + paint.a * (1.0 - c.a);
                vec3 rgb = a > 0.0 ? (c.rgb * c.a + paint.rgb * paint.a * (1.0 - c.a)) / a : vec3(0.0);
                paint = vec4(rgb, a);
            }
        } else if (stage == 1) {
            if (paint.a < kNoCover && !premultiplied) {
                vec3 sum = vec3(0.0);
                float n = 0.0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        vec4 o = At(uDryPaintMap, p + ivec2(dx, dy));
                        if (o.a >= kNoCover) {
                            sum += o.rgb;
                            n += 1.0;
                        }
                    }
                if (n > 0.0) paint.rgb = sum / n;
            }
        } else if (stage == 2) {
            if (paint.a >= kNoCover) {
                if (replace) mask.g = 0.0;
                mask.b = 1.0;
            }
        }
    }
    outDryPaint = clamp(paint, 0.0, 1.0);
    outDryMask = clamp(mask, 0.0, 1.0);
    outDryAttrib = clamp(attrib, 0.0, 1.0);
}
