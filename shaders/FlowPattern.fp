#version 330 core
// Flow pattern ("LIC", into DryAttribMap pong): the noise map smeared along the water's flow by a
// line integral, so the settled paint's attribute map carries streaks that follow the flow.
// Channels: r (the apart value) is kept; g = the line integral of the noise (0..1), b = the flow's
// speed (lattice texels per frame x 4, clamped), a kept. Where the water does not move the pattern
// stays as it was. uPattern.x (0..1) sets the streak length: 4 + 28 x u noise texels each way.
in vec2 vTexCoord;
uniform sampler2D uNoiseMap;
uniform sampler2D uDist0Map;
uniform sampler2D uDryAttribMap;
uniform vec2 uPattern;
layout(location = 0) out vec4 outAttrib;

float Noise(vec2 p) {
    ivec2 n = textureSize(uNoiseMap, 0);
    ivec2 q = ivec2(floor(p));
    return texelFetch(uNoiseMap, ((q % n) + n) % n, 0).r;
}

void main() {
    ivec2 size = textureSize(uDryAttribMap, 0);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
    vec4 attrib = texelFetch(uDryAttribMap, p, 0);
    vec2 tc = (vec2(p) + 0.5) / vec2(size);
    vec4 w = texture(uDist0Map, tc);
    vec2 v = vec2(w.g, w.a);
    float speed = length(v);
    if (w.r <= 0.0 || speed < 1e-5) {
        outAttrib = attrib;
        return;
    }
    vec2 dir = v / speed;
    int steps = 4 + int(28.0 * clamp(uPattern.x, 0.0, 1.0));
    vec2 start = vec2(p) + 0.5;
    float sum = Noise(start);
    for (int i = 1; i <= steps; ++i) {
        sum += Noise(start + dir * float(i));
        sum += Noise(start - dir * float(i));
    }
    float lic = sum / float(2 * steps + 1);
    // The mean of n uniform values gathers about 0.5; spread it back over 0..1.
    lic = clamp(0.5 + (lic - 0.5) * sqrt(float(2 * steps + 1)) * 0.5, 0.0, 1.0);
    outAttrib = vec4(attrib.r, lic, clamp(speed * 4.0, 0.0, 1.0), attrib.a);
}
