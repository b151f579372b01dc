// The cached stacks composited onto the paper: top stack over the active layer (with its alpha)
// over the bottom stack, over the paper (tint, base colour, relief). A base colour of alpha 0 is
// transparent paper: white becomes transparent. Variants: COMPOSITE_EX (wet-area view, eraser
// residue, drying flash), COMPOSITE_THUMB (transparent parts over a checkerboard).
in vec2 vTexCoord;
uniform vec4 uPaperTint;
uniform float uAlphaMode;
uniform vec4 uBaseColor;
uniform float uCheckerScale;
uniform float uGenThumbnail;
uniform vec2 uStackFlags; // (top stack present, bottom stack present)
uniform sampler2D uTopStack;
uniform sampler2D uActive;
uniform sampler2D uBotStack;
uniform vec4 uLayerBlend; // w: the active layer's alpha
uniform vec2 uPaperTexScale;
uniform vec4 uGranulation;
uniform sampler2D uPaperHeight;
uniform vec4 uRenderMode; // (alpha mode, not exporting, gray mode, alpha-mask modulation)
// The underlay picture lies on the paper under every layer as a glaze; the overlay picture lies over
// everything. Mode x: the picture's alpha (0: none); overlay mode y: 1 to use the picture's own alpha.
// Scale and flips place the picture at its own aspect, centred.
uniform vec4 uUnderlayMode;
uniform sampler2D uUnderlay;
uniform vec2 uUnderlayFlips;
uniform vec2 uUnderlayScale;
uniform vec4 uOverlayMode;
uniform sampler2D uOverlay;
uniform vec2 uOverlayFlips;
uniform vec2 uOverlayScale;
#ifdef COMPOSITE_EX
uniform float uFlash;
uniform int uExMode; // 0 none, 1 wet-area view, 2 eraser residue
uniform sampler2D uWetMask;
uniform float uWetThreshold;
#endif
// The cached stacks show the part of the paper the camera sees: while one tile of an export renders
// that is uStackWindow (origin in paper texture coordinates, paper size in tiles); zero: the whole.
uniform vec4 uStackWindow;
vec2 StackUV(vec2 uv) { return uStackWindow.z > 0.0 ? (uv - uStackWindow.xy) * uStackWindow.zw : uv; }
out vec4 fragColor;

bool PictureCoord(vec2 scale, vec2 flips, out vec2 tc) {
    tc = (vTexCoord - 0.5) * scale + 0.5;
    tc = mix(tc, 1.0 - tc, flips);
    return all(greaterThanEqual(tc, vec2(0.0))) && all(lessThanEqual(tc, vec2(1.0)));
}

// A picture's texel at tc, kept half a texel inside its edges: the picture does not repeat, so its
// far edge never bleeds into the near one.
vec4 PictureTexel(sampler2D s, vec2 tc) {
    vec2 h = 0.5 / vec2(textureSize(s, 0));
    return texture(s, clamp(tc, h, 1.0 - h));
}

void main() {
    vec2 st = StackUV(vTexCoord);
    vec4 film = FilmWithAlpha(PictureSample(uActive, st), uLayerBlend.w);
    if (uStackFlags.y > 0.5) film = FilmCompose(film, PictureSample(uBotStack, st));
    if (uStackFlags.x > 0.5) film = FilmCompose(PictureSample(uTopStack, st), film);
    vec2 tc;
    if (uUnderlayMode.x > 0.0 && uUnderlayMode.x < 1.5 && PictureCoord(uUnderlayScale, uUnderlayFlips, tc)) {
        vec4 u = PictureTexel(uUnderlay, tc);
        film = FilmCompose(film, vec4(mix(vec3(1.0), u.rgb, clamp(u.a * uUnderlayMode.x, 0.0, 1.0)), 0.0));
    }
    TPaperSample p = SamplePaper(uPaperHeight, vTexCoord, uPaperTexScale);
    float painted = clamp(1.0 - dot(film.rgb, kLuma) + film.a, 0.0, 1.0);
    vec4 color;
    if (uBaseColor.a > 0.5) {
        color = vec4(FilmOver(film, PaperColor(uPaperTint, uBaseColor.rgb, p, painted)), 1.0);
    } else {
        color = WhiteToAlpha(FilmOver(film, vec3(1.0)), film.a);
#ifdef COMPOSITE_THUMB
        color = vec4(mix(Checker(gl_FragCoord.xy, uCheckerScale), color.rgb, color.a), 1.0);
#endif
    }
    if (uOverlayMode.x > 0.0 && PictureCoord(uOverlayScale, uOverlayFlips, tc)) {
        vec4 o = PictureTexel(uOverlay, tc);
        float oa = clamp((uOverlayMode.y > 0.5 ? o.a : 1.0) * uOverlayMode.x, 0.0, 1.0);
        float a = oa + color.a * (1.0 - oa);
        color = a > 0.0 ? vec4((o.rgb * oa + color.rgb * color.a * (1.0 - oa)) / a, a) : vec4(0.0);
    }
#ifdef COMPOSITE_EX
    if (uExMode == 1 || uExMode == 2) {
        float wet = texture(uWetMask, vTexCoord).r;
        if (wet > uWetThreshold) color.rgb = mix(color.rgb, vec3(0.25, 0.5, 1.0), 0.35);
    }
    color.rgb = mix(color.rgb, vec3(1.0), clamp(uFlash, 0.0, 1.0) * 0.5);
#endif
    if (uRenderMode.z > 0.0) color.rgb = vec3(dot(color.rgb, kLuma));
    fragColor = clamp(color, 0.0, 1.0);
}
