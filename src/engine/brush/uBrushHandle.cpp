/*
 * Fits a ferrule's profile to the brush radius and sweeps a profile about the y axis into a plain
 * triangle list. ScaleFerrule writes into a TLatheProfile between BeginUpdate and EndUpdate, so
 * its Revision tells a mesh's holder to call BuildLatheMesh again; BuildLatheMesh itself just
 * reads the profile.
 */
#include "uBrushHandle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lw {

TBrushHandle BrushHandle;

void TBrushHandle::ScaleFerrule(float radius, TLatheProfile& ferrule, const TLatheProfile& templ,
                                bool keepTemplate) {
    if (templ.Nodes.empty()) return;
    float r = radius;
    if (radius < 0.1f) r += 0.01f;
    const float r0 = templ.Nodes[0].x;
    float s = 1;
    // With r0 = 0.02, a radius of 0.06 becomes r = 0.07 and s = 0.05 / 0.08 = 0.625, while a
    // radius of 0.2 gives 2.25, cut to 1.2. The template's r0 must not be 0.1, which would divide
    // by zero.
    if (!keepTemplate) s = std::min((r - r0) / (0.1f - r0), 1.2f);
    ferrule.BeginUpdate();
    const size_t n = std::min({ferrule.Nodes.size(), templ.Nodes.size(), size_t(4)});
    for (size_t i = 1; i < n; ++i)
        ferrule.Nodes[i].x = r0 + (templ.Nodes[i].x - r0) * s;
    ferrule.EndUpdate();
}

std::vector<TLatheVertex> BuildLatheMesh(const TLatheProfile& P) {
    std::vector<TLatheVertex> out;
    const int slices = std::max(P.Slices, 3);
    if (P.Nodes.size() < 2) return out;
    out.reserve((P.Nodes.size() - 1) * size_t(slices) * 6);
    const float step = 2 * std::numbers::pi_v<float> / float(slices);
    auto vertex = [&](size_t k, int j) {
        const float a = step * float(j);
        const float c = std::cos(a), s = std::sin(a);
        const TVector2f p = P.Nodes[k];
        // Profile tangent (dr, dy) -> outward normal (dy, -dr) in the (radial, y) plane.
        const TVector2f prev = P.Nodes[k > 0 ? k - 1 : k];
        // An end node has one neighbour, so its tangent comes from that single segment.
        const TVector2f next = P.Nodes[k + 1 < P.Nodes.size() ? k + 1 : k];
        TVector2f t = next - prev;
        const float len = std::sqrt(t.x * t.x + t.y * t.y);
        if (len > 0) t /= len;
        TLatheVertex v;
        v.Position = TVector3f(p.x * c, p.y, p.x * s);
        v.Normal = TVector3f(t.y * c, -t.x, t.y * s);
        v.TexCoord = TVector2f(float(j) / float(slices), float(k) / float(P.Nodes.size() - 1));
        return v;
    };
    for (size_t k = 0; k + 1 < P.Nodes.size(); ++k)
        for (int j = 0; j < slices; ++j) {
            const TLatheVertex a = vertex(k, j), b = vertex(k, j + 1), c = vertex(k + 1, j),
                               d = vertex(k + 1, j + 1);
            out.insert(out.end(), {a, c, b, b, c, d});
        }
    return out;
}

} // namespace lw
