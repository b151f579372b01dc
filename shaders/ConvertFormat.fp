#version 330 core
// Format conversion of stored textures (docs/layers.md):
//   mode 1, one source:  swap the y and w channels (dry-mask channel order);
//   mode 1, two sources: the compact flow-map form from a wet mask (source 0: r, g) and aggregates
//                        (source 1: r, g, packed in +-uParam.x; 0: the layer form's
//                        +-uFlowPackScale, as the layer save packs them);
//   mode 4:              RGB to RGBA: a = (1 - the darkest channel's lightness) x uParam.x, the
//                        colour un-mixed from white so that it looks the same over white paper;
//   mode 5:              RGBA back to RGB: the colour over white, a = 1 where any paint was;
//   other modes copy source 0.
in vec2 vTexCoord;
uniform sampler2D uSource0;
uniform sampler2D uSource1;
uniform int uHasSource1;
uniform float uMode;
uniform vec4 uParam;
uniform float uFlowPackScale;
out vec4 fragColor;

vec4 Fetch(sampler2D s, vec2 tc) {
    ivec2 size = textureSize(s, 0);
    return texelFetch(s, clamp(ivec2(floor(tc * vec2(size))), ivec2(0), size - 1), 0);
}
float PackSigned(float x, float scale) { return clamp(128.0 + round(x / scale * 127.0), 1.0, 255.0) / 255.0; }

void main() {
    vec4 s = Fetch(uSource0, vTexCoord);
    int mode = int(round(uMode));
    if (mode == 1 && uHasSource1 == 1) {
        vec4 a = Fetch(uSource1, vTexCoord);
        float k = uParam.x > 0.0 ? uParam.x : uFlowPackScale;
        fragColor = vec4(clamp(s.r, 0.0, 1.0), PackSigned(a.r, k), PackSigned(a.g, k), clamp(s.g, 0.0, 1.0));
    } else if (mode == 1) {
        fragColor = s.xwzy;
    } else if (mode == 4) {
        float a = clamp((1.0 - min(s.r, min(s.g, s.b))) * uParam.x, 0.0, 1.0);
        vec3 c = a > 0.0 ? clamp(vec3(1.0) - (vec3(1.0) - s.rgb) / a, 0.0, 1.0) : vec3(1.0);
        fragColor = vec4(c, a);
    } else if (mode == 5) {
        fragColor = vec4(mix(vec3(1.0), s.rgb, clamp(s.a, 0.0, 1.0)), s.a > 0.0 ? 1.0 : 0.0);
    } else {
        fragColor = s;
    }
}
