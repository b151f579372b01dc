// Dry touch in the paint display (docs/simulation.md, "Brush marks"): under the active layer's
// dry-brush marks (DryMaskMap g) the wet paint reaches only the paper's crests (imprint: graininess,
// softness, fill); on wet paper it soaks into the gaps past the wet-dry transition, all of it, or,
// with the wet trim on, down to the wet modulation. The program includes SmoothStep.glsl before this.
uniform sampler2D uDryMaskMap;
uniform vec3 uImprint;  // (graininess, softness, 1 - fill / 4)
uniform vec3 uDryRemap; // (focus, remap low or -1, remap high)
uniform vec3 uWetTrim;  // (wet-dry transition, mark threshold, wet modulation)
uniform int uTrimWet;

// The share of the wet paint at tc that shows; h the paper's height, wet the paper's wetness.
float DryTouchShare(vec2 tc, float h, float wet) {
    float m = clamp(texture(uDryMaskMap, tc).g, 0.0, 1.0);
    if (uDryRemap.y >= 0.0)
        m = SmoothStepOrStep(uDryRemap.y, uDryRemap.z, m);
    if (m <= uWetTrim.y) return 1.0;
    float soak = smoothstep(uWetTrim.x, min(uWetTrim.x + 0.3, 1.0), wet);
    m *= 1.0 - soak * (uTrimWet == 1 ? 1.0 - clamp(uWetTrim.z, 0.0, 1.0) : 1.0);
    float thr = m * uImprint.x;
    float cover = smoothstep(thr - max(uImprint.y, 1e-5), thr, h);
    return max(cover, 1.0 - uImprint.z);
}
