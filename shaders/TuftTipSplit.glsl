// A split tip on the tuft display, as the deposit shows it (BrushMarks.glsl): the hairs part into
// uTipSplit.y strands with gaps of the split width between them; a count of 1 or less is no split.
// The tuft's texture coordinates run along the tuft in x (1 at the root, 0 at the tip) and around it
// in y (0 .. 1 .. 0); the gaps open from the last third of the tuft and are widest at the tip.
uniform vec2 uTipSplit; // (split width, split count)

float TuftTipSplitCover(vec2 tc) {
    if (uTipSplit.y <= 1.01) return 1.0;
    float gap = 0.012 * max(uTipSplit.x, 0.0) * (1.0 - smoothstep(0.0, 0.35, tc.x));
    if (gap <= 0.0) return 1.0;
    float f = fract(tc.y * uTipSplit.y * 0.5);
    float d = min(f, 1.0 - f);
    return smoothstep(gap * 0.5, gap, d);
}
