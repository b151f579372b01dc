// A disc or ring sector mesh.
#include "uGLDisk.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace lw {

void TGLDisk::BuildIfChanged() {
    const float now[5] = {InnerRadius, OuterRadius, StartAngle, SweepAngle, float(Slices)};
    // Compared exactly, value by value. FBuilt starts with -1 in all five places, so the default
    // values differ from it and the first draw builds the mesh.
    if (std::equal(std::begin(now), std::end(now), std::begin(FBuilt))) return;
    std::copy(std::begin(now), std::end(now), std::begin(FBuilt));
    const float sweep = std::clamp(SweepAngle, 0.0f, 360.0f);
    // Slices counts a full turn, so a sector gets its share: 48 slices over 90 degrees give 12
    // steps. The lower bound of one keeps the division in da valid when the sweep is 0.
    const int steps = std::max(1, int(std::ceil(float(std::max(Slices, 3)) * sweep / 360.0f)));
    const float a0 = StartAngle * std::numbers::pi_v<float> / 180.0f;
    const float da = sweep * std::numbers::pi_v<float> / 180.0f / float(steps);
    const float outer = std::max(OuterRadius, 1e-6f);
    const glm::vec3 n(0.0f, 0.0f, 1.0f);
    auto vertex = [&](float r, float a) {
        const glm::vec2 p(r * std::cos(a), r * std::sin(a));
        return TGLMeshVertex{glm::vec3(p, 0.0f), glm::vec2(0.5f) + 0.5f * p / outer, n, glm::vec4(1.0f)};
    };
    std::vector<TGLMeshVertex> v;
    v.reserve(size_t(steps) * 6);
    for (int i = 0; i < steps; ++i) {
        const float s = a0 + da * float(i), e = s + da;
        const TGLMeshVertex i0 = vertex(InnerRadius, s), i1 = vertex(InnerRadius, e);
        const TGLMeshVertex o0 = vertex(OuterRadius, s), o1 = vertex(OuterRadius, e);
        v.insert(v.end(), {i0, o0, o1});
        // With no inner radius i0 and i1 are the same point, so this triangle would have no area
        // and a disc needs only the first.
        if (InnerRadius > 0.0f) v.insert(v.end(), {i0, o1, i1});
    }
    SetVertices(std::move(v));
}

void TGLDisk::DrawGeometry(const TGLRenderInfo& ri) {
    BuildIfChanged();
    TGLMesh::DrawGeometry(ri);
}

} // namespace lw
