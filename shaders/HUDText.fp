#version 330 core
// Bitmap-font text: the atlas's glyphs tinted by the diffuse colour, over an optional halo (the
// glyphs' shapes one pixel off diagonally in uHaloColor, drawn under the text in the same pass).
in vec2 vTexCoord;
uniform sampler2D lwMaterialTexture;
uniform vec4 lwFrontDiffuse;
uniform vec4 uHaloColor; // alpha 0: no halo
uniform vec2 uTexel;     // one atlas texel in texture coordinates
out vec4 fragColor;

void main() {
    vec4 t = texture(lwMaterialTexture, vTexCoord) * lwFrontDiffuse;
    if (uHaloColor.a <= 0.0) {
        fragColor = t;
        return;
    }
    float h = max(max(texture(lwMaterialTexture, vTexCoord + vec2(-uTexel.x, -uTexel.y)).a,
                      texture(lwMaterialTexture, vTexCoord + vec2(-uTexel.x, uTexel.y)).a),
                  max(texture(lwMaterialTexture, vTexCoord + vec2(uTexel.x, -uTexel.y)).a,
                      texture(lwMaterialTexture, vTexCoord + vec2(uTexel.x, uTexel.y)).a));
    float ha = uHaloColor.a * h;
    float a = t.a + ha * (1.0 - t.a);
    vec3 c = a > 0.0 ? (t.rgb * t.a + uHaloColor.rgb * ha * (1.0 - t.a)) / a : vec3(0.0);
    fragColor = vec4(c, a);
}
