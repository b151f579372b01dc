#version 330 core
// Apart generation: DryAttribMap r (the apart value) rebuilt from the settled paint; g, b and a are
// kept. The settled amount s (DryPaintMap a) gives an edge measure E (by the edge mode, each
// scaled so that a full step from 0 to 1 measures 1) and a mask m = smoothstep(range0, range1, s):
// outside the settled paint (m = 0) the apart value stays as it was.
//   pass 1, 6: r = smoothstep(thres0, thres1, E)
//   pass 2, 7: r spread inwards over the blur disc (the largest sample, weighted down linearly
//              out to the blur size in texels), divided by the blur clamp (at the clamp: 1)
//   pass 3:    r = max(r, smoothstep(thres0, thres1, E)) (sharp edges back over the blur)
//   pass 4:    with the option and remap1 > remap0: r = smoothstep(remap0, remap1, r); else kept
//   pass 5:    passes 1 and 2 in one: the edge ramp spread
// The result is mixed into the old value by m.
in vec2 vTexCoord;
uniform sampler2D uDryAttribMap;
uniform sampler2D uDryPaintMap;
uniform vec4 uThres;   // (thres0, thres1, laplace multiplier, edge mode)
uniform vec4 uMask;    // (range0, range1, blur size in texels, blur quality)
uniform vec4 uBlur;    // (direction count, clamp, remap0, remap1 or 0)
uniform vec2 uPass;    // (pass number, pass-4 option 0/1)
uniform vec4 uPitch;   // (1 / width, 1 / height) twice
out vec4 outDryAttrib;

ivec2 gSize;

vec4 At(sampler2D s, ivec2 q) { return texelFetch(s, clamp(q, ivec2(0), textureSize(s, 0) - 1), 0); }
float Amount(ivec2 q) { return clamp(At(uDryPaintMap, q).a, 0.0, 1.0); }

float Edge(ivec2 p) {
    int mode = int(uThres.w + 0.5);
    float c = Amount(p);
    float l = Amount(p + ivec2(-1, 0)), r = Amount(p + ivec2(1, 0));
    float d = Amount(p + ivec2(0, -1)), u = Amount(p + ivec2(0, 1));
    float ld = Amount(p + ivec2(-1, -1)), rd = Amount(p + ivec2(1, -1));
    float lu = Amount(p + ivec2(-1, 1)), ru = Amount(p + ivec2(1, 1));
    if (mode == 0 || mode == 1) {
        // Sobel (centre weight 2) or Prewitt (1), normalised to a unit step.
        float w = mode == 0 ? 2.0 : 1.0;
        float gx = (ru + w * r + rd) - (lu + w * l + ld);
        float gy = (lu + w * u + ru) - (ld + w * d + rd);
        return length(vec2(gx, gy)) / (w + 2.0);
    }
    if (mode == 2) return abs(l + r + u + d - 4.0 * c) * max(uThres.z, 0.0) * 5.0;
    if (mode == 3) {
        // The amount missing from the blurred neighbourhood: high at a wash's rim.
        float mean = (l + r + u + d + ld + rd + lu + ru + c) / 9.0;
        return clamp(2.0 * abs(c - mean) * 1.8, 0.0, 1.0);
    }
    if (mode == 4) return c;
    return 0.5 * length(vec2(r - l, u - d));
}

float EdgeRamp(ivec2 p) {
    float t0 = uThres.x, t1 = max(uThres.y, uThres.x + 1e-4);
    return smoothstep(t0, t1, Edge(p));
}

// The edge spread inwards over the blur disc: the largest of f at the samples (direction count x
// quality, out to the blur size in texels), each weighted down linearly with its distance; f is the
// old apart value or the edge ramp.
float Spread(ivec2 p, bool ofEdge) {
    int dirs = max(int(uBlur.x + 0.5), 1);
    int qual = max(int(uMask.w + 0.5), 1);
    float radius = max(uMask.z, 0.0);
    float best = ofEdge ? EdgeRamp(p) : At(uDryAttribMap, p).r;
    for (int i = 0; i < dirs; ++i) {
        float a = 6.2831853 * (float(i) + 0.5) / float(dirs);
        vec2 dir = vec2(cos(a), sin(a));
        for (int k = 1; k <= qual; ++k) {
            float t = float(k) / float(qual);
            ivec2 q = p + ivec2(round(dir * radius * t));
            float f = ofEdge ? EdgeRamp(q) : At(uDryAttribMap, q).r;
            best = max(best, f * (1.0 - t * float(qual) / float(qual + 1)));
        }
    }
    return best;
}

float Clamped(float spread) { return clamp(spread / max(uBlur.y, 1e-3), 0.0, 1.0); }

void main() {
    gSize = textureSize(uDryAttribMap, 0);
    ivec2 p = clamp(ivec2(floor(vTexCoord * vec2(gSize))), ivec2(0), gSize - 1);
    vec4 old = At(uDryAttribMap, p);
    float m = smoothstep(uMask.x, max(uMask.y, uMask.x + 1e-4), Amount(p));
    float r = old.r;
    int pass = int(uPass.x + 0.5);
    if (pass == 1 || pass == 6) r = EdgeRamp(p);
    else if (pass == 2 || pass == 7) r = Clamped(Spread(p, false));
    else if (pass == 3) r = max(old.r, EdgeRamp(p));
    else if (pass == 4) r = uPass.y > 0.5 && uBlur.w > uBlur.z ? smoothstep(uBlur.z, uBlur.w, old.r) : old.r;
    else if (pass == 5) r = Clamped(Spread(p, true));
    outDryAttrib = vec4(mix(old.r, r, m), old.gba);
}
