#version 330 core
// HUD quads from one atlas: the atlas tinted by the quad's colour (as HUDTexture.fp draws a sprite).
// Built with HALO defined, the halo colour goes under the quad's shape, one atlas texel off
// diagonally (as HUDText.fp draws a label).
in vec2 vTexCoord;
flat in vec4 vColor;
uniform sampler2D lwMaterialTexture;
#ifdef HALO
uniform vec4 uHaloColor; // alpha 0: no halo
uniform vec2 uTexel;     // one atlas texel in texture coordinates
#endif
out vec4 fragColor;

void main() {
    vec4 t = texture(lwMaterialTexture, vTexCoord) * vColor;
#ifdef HALO
    float h = max(max(texture(lwMaterialTexture, vTexCoord + vec2(-uTexel.x, -uTexel.y)).a,
                      texture(lwMaterialTexture, vTexCoord + vec2(-uTexel.x, uTexel.y)).a),
                  max(texture(lwMaterialTexture, vTexCoord + vec2(uTexel.x, -uTexel.y)).a,
                      texture(lwMaterialTexture, vTexCoord + vec2(uTexel.x, uTexel.y)).a));
    float ha = uHaloColor.a * h;
    float a = t.a + ha * (1.0 - t.a);
    vec3 c = a > 0.0 ? (t.rgb * t.a + uHaloColor.rgb * ha * (1.0 - t.a)) / a : vec3(0.0);
    t = vec4(c, a);
#endif
    fragColor = t;
}
