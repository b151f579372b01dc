#version 330 core
// Velocity distributions after an undo or redo, rebuilt from the restored Dist0Map (rho in r, velocity
// in g and a): target 0 "Dist1Map" (f1..f4), target 1 "Dist2Map" (f5..f8). The populations are the
// D2Q9 equilibrium of rho at the velocity scaled by uParams.x (advect modifier), times uParams.y
// (the share of the water put back in motion; the rest stays in f0 = rho - sum, docs/simulation.md).
in vec2 vTexCoord;
uniform sampler2D uDist0Map;
uniform vec2 uParams;
layout(location = 0) out vec4 outDist1;
layout(location = 1) out vec4 outDist2;

float Feq(float w, vec2 e, float rho, vec2 u) {
    float eu = dot(e, u);
    return w * rho * (1.0 + 3.0 * eu + 4.5 * eu * eu - 1.5 * dot(u, u));
}

void main() {
    ivec2 size = textureSize(uDist0Map, 0);
    vec4 d = texelFetch(uDist0Map, clamp(ivec2(floor(vTexCoord * vec2(size))), ivec2(0), size - 1), 0);
    float rho = max(d.r, 0.0);
    vec2 u = vec2(d.g, d.a) * uParams.x;
    float k = clamp(uParams.y, 0.0, 1.0);
    const float ws = 1.0 / 9.0, wd = 1.0 / 36.0;
    outDist1 = k * vec4(Feq(ws, vec2(1, 0), rho, u), Feq(ws, vec2(0, 1), rho, u), Feq(ws, vec2(-1, 0), rho, u),
                        Feq(ws, vec2(0, -1), rho, u));
    outDist2 = k * vec4(Feq(wd, vec2(1, 1), rho, u), Feq(wd, vec2(-1, 1), rho, u), Feq(wd, vec2(-1, -1), rho, u),
                        Feq(wd, vec2(1, -1), rho, u));
}
