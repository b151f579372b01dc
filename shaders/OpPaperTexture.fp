#version 330 core
// Paper-texture preparation, in place over "PaperHeightField". The height (r) and a are kept; the
// prepared channels are g: the crest highlight (1 where the height passes the highlight threshold,
// over a band of uHighlight.y on either side) and b: the fibre mask (1 where the height reaches the
// boundary threshold uBoundary.x, softened by uBoundary.y / 10, and at least the fibrous minimum cut
// uBoundary.w; 1 everywhere when both are 0). Mode 1 writes the height alone (g = b = r).
in vec2 vTexCoord;
uniform sampler2D uPaperHeightField;
uniform vec2 uHighlight;
uniform vec4 uBoundary;
uniform float uPrepMode;
out vec4 fragColor;

void main() {
    ivec2 size = textureSize(uPaperHeightField, 0);
    vec4 p = texelFetch(uPaperHeightField, clamp(ivec2(floor(vTexCoord * vec2(size))), ivec2(0), size - 1), 0);
    float h = p.r;
    if (uPrepMode > 0.5) {
        fragColor = vec4(h, h, h, p.a);
        return;
    }
    float band = max(uHighlight.y, 1e-4);
    float highlight = smoothstep(uHighlight.x - band, uHighlight.x + band, h);
    float soft = max(uBoundary.y * 0.1, 1e-4);
    float fibre = uBoundary.x > 0.0 ? smoothstep(uBoundary.x - soft, uBoundary.x + soft, h) : 1.0;
    if (uBoundary.w > 0.0) fibre = min(fibre, step(uBoundary.w, h));
    fragColor = vec4(h, highlight, fibre, p.a);
}
