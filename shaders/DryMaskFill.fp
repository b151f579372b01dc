#version 330 core
// Whole-texture repairs of a dry mask (DryMaskMap: r apart value, g dry-brush marks, b touched).
//   uMode 0: fill the marks where the water reached (MaskMap g, the highest water seen)
//   uMode 1: fill the marks where the brush touched (b)
//   uMode 2: smooth the marks of the touched texels over their touched neighbours
//   uMode 3: rectify any map: a non-finite channel takes the clear value, the rest is held in 0..1
// uThres: the ramp (low, high) the source value passes through before it fills.
in vec2 vTexCoord;
uniform sampler2D uSrcTex;
uniform sampler2D uMaskMap;
uniform float uMode;
uniform vec2 uThres;
uniform vec4 uClear;
out vec4 outColor;

float Ramp(float v) {
    if (uThres.y <= uThres.x) return step(uThres.x, v);
    return smoothstep(uThres.x, uThres.y, v);
}

void main() {
    ivec2 size = textureSize(uSrcTex, 0);
    ivec2 p = clamp(ivec2(floor(vTexCoord * vec2(size))), ivec2(0), size - 1);
    vec4 m = texelFetch(uSrcTex, p, 0);
    int mode = int(uMode + 0.5);
    if (mode == 0) {
        // The wet mask is coarser than the dry mask: sample it at this texel's centre.
        vec2 tc = (vec2(p) + 0.5) / vec2(size);
        float water = texture(uMaskMap, tc).g;
        m.g = max(m.g, Ramp(water));
    } else if (mode == 1) {
        m.g = max(m.g, Ramp(m.b));
    } else if (mode == 2) {
        if (m.b > 0.0) {
            float sum = 0.0;
            float n = 0.0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    vec4 q = texelFetch(uSrcTex, clamp(p + ivec2(dx, dy), ivec2(0), size - 1), 0);
                    if (q.b > 0.0) {
                        sum += q.g;
                        n += 1.0;
                    }
                }
            m.g = sum / n;
        }
    } else {
        for (int i = 0; i < 4; ++i)
            if (isnan(m[i]) || isinf(m[i])) m[i] = uClear[i];
        m = clamp(m, 0.0, 1.0);
    }
    outColor = m;
}
