/*
 * Puts scripted water and pigment straight into the wet maps and sums those maps up again, without
 * a draw pass. Both directions work on CPU copies of whole textures: a read, a change or a sum
 * over the texels and, for a deposit, a write back. The layer's maps are taken by their ping
 * textures and nothing is flipped.
 */
#include "uFlowProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "GLMatLibPingPong.h"
#include "uGLTexture.h"
#include "uSimLayers.h"
#include "uUtilsMath.h"

namespace lw {

std::vector<glm::vec4> FlowReadTexels(TGLTexture& t) {
    std::vector<glm::vec4> px(static_cast<size_t>(t.Width()) * t.Height());
    t.ReadImage(ttFloat, px.data(), px.size() * sizeof(glm::vec4));
    return px;
}

namespace {
void WriteAll(TGLTexture& t, const std::vector<glm::vec4>& px) {
    t.WriteRegion(0, 0, t.Width(), t.Height(), ttFloat, px.data());
}
// Deposit weight at (x, y) of a map of size w x h (deposit coordinates in paint texels of pw x ph).
float Weight(const TFlowDeposit& d, int x, int y, int w, int h, int pw, int ph) {
    // The half moves the position to the texel's centre: column 0 of a 512 wide map over 1024
    // paint texels lands at 1.0.
    const float px = (x + 0.5f) * pw / w, py = (y + 0.5f) * ph / h;
    // With radius 8 and softness 0.25, a texel 7 away along x has r = 0.875; 1 - r = 0.125 is half
    // the softness, so the weight is 0.5. The lower bounds keep a zero radius from dividing by
    // zero.
    const float dx = (px - d.CenterX) / std::max(d.RadiusX, 1e-3f), dy = (py - d.CenterY) / std::max(d.RadiusY, 1e-3f);
    const float r = std::sqrt(dx * dx + dy * dy);
    const float s = std::clamp(d.Softness, 1e-3f, 1.0f);
    return SmoothStep(0.0f, s, 1.0f - r);
}
} // namespace

void FlowDeposit(const TActiveLayerMLPPSet& set, TGLTexture& sup, const TFlowDeposit& d) {
    TGLTexture& d0 = *set.LBM->PingTex(set.LBM->IndexOf("Dist0Map"));
    const int pw = sup.Width(), ph = sup.Height();
    std::vector<glm::vec4> w = FlowReadTexels(d0);
    for (int y = 0; y < d0.Height(); ++y)
        for (int x = 0; x < d0.Width(); ++x)
            w[static_cast<size_t>(y) * d0.Width() + x].b += d.Water * Weight(d, x, y, d0.Width(), d0.Height(), pw, ph);
    WriteAll(d0, w);
    // Water adds up over repeated deposits and fades at the rim; colour and concentration replace
    // the old texel at full strength wherever the weight is above 0. A concentration of 0.5 is
    // stored as 0.0625.
    std::vector<glm::vec4> s = FlowReadTexels(sup);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            if (Weight(d, x, y, pw, ph, pw, ph) > 0.0f)
                s[static_cast<size_t>(y) * pw + x] = glm::vec4(d.Color, d.Concentration / kSupPaintScale);
    WriteAll(sup, s);
}

TFlowTotals FlowTotals(const TActiveLayerMLPPSet& set) {
    TFlowTotals t;
    // Counts channels, so a texel with four NaNs adds 4.
    auto count = [&t](const std::vector<glm::vec4>& px) {
        for (const glm::vec4& v : px)
            for (int k = 0; k < 4; ++k)
                if (!std::isfinite(v[k])) ++t.NonFinite;
    };
    TGLMatLibPingPong& lbm = *set.LBM;
    for (const char* n : {"Dist1Map", "Dist2Map"}) count(FlowReadTexels(*lbm.PingTex(lbm.IndexOf(n))));
    const std::vector<glm::vec4> aggre = FlowReadTexels(*lbm.PingTex(lbm.IndexOf("AggreMap")));
    count(aggre);
    const std::vector<glm::vec4> d0 = FlowReadTexels(*lbm.PingTex(lbm.IndexOf("Dist0Map")));
    count(d0);
    t.MinWater = d0.empty() ? 0.0f : d0[0].r;
    for (size_t i = 0; i < d0.size(); ++i) {
        const glm::vec4& v = d0[i];
        // The index of Dist0Map also reads AggreMap, so both must have the same size. A residual
        // of 512 adds 0.5.
        t.FlowWater += static_cast<double>(v.r) + static_cast<double>(aggre[i].a) / kFlowResidualScale;
        t.SurfaceWater += v.b;
        t.MinWater = std::min(t.MinWater, v.r);
    }
    count(FlowReadTexels(*set.WetMask->PingTex(set.WetMask->IndexOf("MaskMap"))));
    const std::vector<glm::vec4> pm = FlowReadTexels(*set.PaintMap->PingTex(set.PaintMap->IndexOf("PaintMap")));
    count(pm);
    t.MinPigment = pm.empty() ? 0.0f : pm[0].a;
    for (const glm::vec4& v : pm) {
        t.Pigment += v.a;
        t.MinPigment = std::min(t.MinPigment, v.a);
    }
    return t;
}

} // namespace lw
