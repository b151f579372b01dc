#version 330 core
// Flow streams ("Ridges", into FlowMaskMap pong, then copied to ping): b = ridges, the contour
// crests of a height h: 1 - |2 fract(h x gradient scale) - 1|, optionally remapped (smoothstep of
// remap0 .. remap0 + remap1). The height, by mode: 0 "From F0" the water depth x F0 scale, 1 "From Tex"
// the prediction map's density, 2 "Generated" value noise of the given octaves from the two seeds x
// the noise amplitude; the water depth is averaged over EroItt texels each way first (erosion
// softens the crests). r, g and a are kept.
in vec2 vTexCoord;
uniform sampler2D uDist0Map;
uniform sampler2D uFlowMaskMap;
uniform sampler2D uFlowMaskSMap;
uniform vec2 uDoublePitch;
uniform vec4 uStreams;     // (erosion texels, mode, F0 scale, noise amplitude)
uniform vec4 uSeeds;       // (seed 0, seed 1, remap 0 or -1, remap 1)
uniform vec4 uGradient;    // (gradient scale, 0, 0, 0)
uniform vec4 uStreamDebug; // (show the height, show the remap input, 0, 0)
uniform int uOctaves;
layout(location = 0) out vec4 outFlow;

float Hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7)) + uSeeds.x * 43.0) * 43758.5453 + uSeeds.y);
}
float ValueNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 s = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), s.x), mix(Hash(i + vec2(0, 1)), Hash(i + 1.0), s.x), s.y);
}

void main() {
    vec2 tc = vTexCoord;
    vec4 here = texture(uFlowMaskMap, tc);
    int mode = int(uStreams.y + 0.5);
    float h;
    if (mode == 1) {
        h = texture(uFlowMaskSMap, tc).g;
    } else if (mode == 2) {
        h = 0.0;
        float amp = 0.5, freq = 8.0;
        for (int o = 0; o < max(uOctaves, 1); ++o) {
            h += amp * ValueNoise(tc * freq);
            amp *= 0.5;
            freq *= 2.0;
        }
        h *= uStreams.w;
    } else {
        int r = int(uStreams.x);
        vec2 px = 1.0 / vec2(textureSize(uDist0Map, 0));
        float sum = 0.0;
        int n = 0;
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i) {
                sum += texture(uDist0Map, tc + vec2(i, j) * px).r;
                ++n;
            }
        h = sum / float(n) * uStreams.z;
    }
    float ridge = 1.0 - abs(2.0 * fract(h * uGradient.x) - 1.0);
    if (uSeeds.z >= 0.0) ridge = smoothstep(uSeeds.z, uSeeds.z + max(uSeeds.w, 1e-3), ridge);
    if (uStreamDebug.x > 0.5) ridge = fract(h);
    outFlow = vec4(here.r, here.g, ridge, 1.0);
}
