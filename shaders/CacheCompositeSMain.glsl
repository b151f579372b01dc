// Lite-mode composite: the cached top layer (buffer 0) with the active layer's alpha, over buffer 1
// in the two-layer form, over the paper (tint, base colour, relief).
in vec2 vTexCoord;
uniform sampler2D uCache0;
uniform sampler2D uCache1;
uniform int uTwoLayers;
uniform vec4 uLayerBlend;
uniform vec4 uPaperTint;
uniform vec4 uBaseColor;
uniform sampler2D uPaperHeight;
uniform vec2 uPaperTexScale;
// The cached stacks show the part of the paper the camera sees: while one tile of an export renders
// that is uStackWindow (origin in paper texture coordinates, paper size in tiles); zero: the whole.
uniform vec4 uStackWindow;
vec2 StackUV(vec2 uv) { return uStackWindow.z > 0.0 ? (uv - uStackWindow.xy) * uStackWindow.zw : uv; }
out vec4 fragColor;

void main() {
    vec4 film = PictureSample(uCache0, StackUV(vTexCoord));
#ifdef COMPOSITE_S2
    if (uTwoLayers == 1)
        film = FilmCompose(FilmWithAlpha(film, uLayerBlend.w), PictureSample(uCache1, StackUV(vTexCoord)));
#endif
    TPaperSample p = SamplePaper(uPaperHeight, vTexCoord, uPaperTexScale);
    float painted = clamp(1.0 - dot(film.rgb, kLuma) + film.a, 0.0, 1.0);
    vec3 base = uBaseColor.a > 0.0 ? uBaseColor.rgb : vec3(1.0);
    fragColor = vec4(clamp(FilmOver(film, PaperColor(uPaperTint, base, p, painted)), 0.0, 1.0), 1.0);
}
