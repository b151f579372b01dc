#version 330 core
// How much the paint moved since it was last kept, reduced on the GPU: each target texel covers a
// block of uBlock x uBlock texels of the source rectangle uArea (left, top, right, bottom in texels)
// and holds the largest change under it, per channel.
//   mode 0: pigment, PaintMap now (uMap) against then (uThen): premultiplied colour and coverage
//   mode 1: water, Dist0Map now against then: depth (r) and surface water (b), in r and g
//   mode 2: the largest of an earlier round's texels
// A NaN counts as a change of 1.
uniform sampler2D uMap;
uniform sampler2D uThen;
uniform int uMode;
uniform int uBlock;
uniform vec4 uArea;
out vec4 outChange;

vec4 Amount(vec4 t) {
    return uMode == 0 ? vec4(t.rgb * t.a, t.a) : vec4(t.r, t.b, 0.0, 0.0);
}

void main() {
    ivec2 size = textureSize(uMap, 0);
    ivec2 origin = ivec2(uArea.xy) + ivec2(gl_FragCoord.xy) * uBlock;
    ivec2 n = min(ivec2(uBlock), min(ivec2(uArea.zw), size) - origin);
    vec4 m = vec4(0.0);
    for (int y = 0; y < n.y; ++y) {
        for (int x = 0; x < n.x; ++x) {
            ivec2 p = origin + ivec2(x, y);
            vec4 d = uMode == 2 ? texelFetch(uMap, p, 0)
                                : abs(Amount(texelFetch(uMap, p, 0)) - Amount(texelFetch(uThen, p, 0)));
            m = max(m, mix(d, vec4(1.0), bvec4(!(d.x <= 1e30), !(d.y <= 1e30), !(d.z <= 1e30), !(d.w <= 1e30))));
        }
    }
    outChange = m;
}
