// Whether the paint has come to rest: the decision and its measurement on the GPU.
#include "uSimStillness.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "GLMatLibPingPong.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimBase.h"
#include "uSimLayers.h"

namespace lw {

void TPaintStillness::Looked(double time, const TPaintChange& change) {
    const double dt = FLastLook < 0.0 ? 0.0 : time - FLastLook;
    FLastLook = time;
    ++FLooks;
    const bool keepOnly = FKeepOnly;
    FKeepOnly = false;
    if (keepOnly || !change.Valid || dt <= 0.0) {
        FQuiet = 0;
        return;
    }
    FPigmentRate = static_cast<float>(change.Pigment / dt);
    FWaterRate = static_cast<float>(change.Water / dt);
    const bool quiet = FPigmentRate < PigmentPerSecond && FWaterRate < WaterPerSecond;
    FQuiet = quiet ? FQuiet + 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// The measurement

namespace {
// Two rounds at most: 8 x 8 texels, then 8 x 8 of those; a first round of at most kReadBack texels is
// read back as it is.
constexpr int kBlock = 8;
constexpr int kReadBack = 64 * 64;
} // namespace

// A kept copy of one map: the texture it was taken from (a ping-pong pair flips between two), its
// size and format; comparable only while the map is the same size and format.
struct TSimPaintChange::TKept {
    TGLTexture Tex;
    bool Taken = false;
};

TSimPaintChange::TSimPaintChange(TModPaintSim& sim) : FSim(sim) {
    FSim.SetApplyHandler("ShStillnessReduceApply", [this](TGLSLShader& s) { ShStillnessReduceApply(s); });
}

TSimPaintChange::~TSimPaintChange() = default;

void TSimPaintChange::Forget() {
    FPaint.reset();
    FWater.reset();
}

void TSimPaintChange::ShStillnessReduceApply(TGLSLShader& s) {
    if (FMap) s.SetTextureNearest("uMap", *FMap);
    if (FThen) s.SetTextureNearest("uThen", *FThen);
    s.SetUniform("uMode", FMode);
    s.SetUniform("uBlock", kBlock);
    s.SetUniform("uArea", glm::vec4(static_cast<float>(FArea.Left), static_cast<float>(FArea.Top),
                                    static_cast<float>(FArea.Right), static_cast<float>(FArea.Bottom)));
}

bool TSimPaintChange::Reduce(TGLTexture& map, TKept& kept, int mode, const TMyRect& area, float out[4]) {
    std::fill(out, out + 4, 0.0f);
    const bool comparable = kept.Taken && kept.Tex.Width() == map.Width() &&
                            kept.Tex.Height() == map.Height() && kept.Tex.Format() == map.Format();
    if (!comparable) {
        // A whole copy: every later rectangle finds the map's texels of now.
        kept.Tex.SetFormat(map.Format());
        kept.Tex.SetMinFilter(miNearest);
        kept.Tex.SetMagFilter(maNearest);
        kept.Tex.SetBlankSize(map.Width(), map.Height());
        TexOp->CopyTexture(kept.Tex, map, false);
        kept.Taken = true;
        return false;
    }
    if (area.Right <= area.Left || area.Bottom <= area.Top) return true;
    for (auto& t : FTarget)
        if (!t) {
            t = std::make_unique<TGLTexture>();
            t->SetFormat(tfRGBAFloat32);
        }
    auto round = [this](TGLTexture& dst, TGLTexture& src, TGLTexture* then, int m,
                        const TMyRect& r) -> TGLTexture& {
        dst.SetBlankSize((r.Width() + kBlock - 1) / kBlock, (r.Height() + kBlock - 1) / kBlock);
        FMap = &src;
        FThen = then ? then : &src;
        FMode = m;
        FArea = r;
        TexOp->ProcessTexture(dst, FSim.Sh("ShStillnessReduce"), false);
        FMap = FThen = nullptr;
        return dst;
    };
    TGLTexture* last = &round(*FTarget[0], map, &kept.Tex, mode, area);
    if (last->Width() * last->Height() > kReadBack)
        last = &round(*FTarget[1], *last, nullptr, 2, {0, 0, last->Width(), last->Height()});
    std::vector<float> t(static_cast<size_t>(last->Width()) * last->Height() * 4);
    last->ReadImage(ttFloat, t.data(), t.size() * sizeof(float));
    for (size_t i = 0; i < t.size(); ++i)
        out[i % 4] = std::max(out[i % 4], std::isnan(t[i]) ? 1.0f : t[i]);
    // What is compared next time: the map's texels of now, in the rectangle.
    TexOp->CopyTexture(kept.Tex, map, area);
    return true;
}

TPaintChange TSimPaintChange::Measure(const TMyRect& within) {
    TPaintChange c;
    if (!Paper || !Paper->LayerManager->Initialized() || !TexOp) return c;
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    if (!set.PaintMap || !set.LBM) return c;
    const TDim2D paint = Paper->PaintSimDimensons.GetPaintMapDim();
    if (paint.Width <= 0 || paint.Height <= 0) return c;
    TGLTexture& pigment = *set.PaintMap->PingTex(set.PaintMap->IndexOf("PaintMap"));
    TGLTexture& water = *set.LBM->PingTex(set.LBM->IndexOf("Dist0Map"));
    // Paint texels to a map's texels (the lattice can be smaller): every texel the rectangle touches.
    auto areaOf = [&](const TGLTexture& map) {
        const double sx = static_cast<double>(paint.Width) / std::max(map.Width(), 1);
        const double sy = static_cast<double>(paint.Height) / std::max(map.Height(), 1);
        return TMyRect{std::max(0, static_cast<int32_t>(std::floor(within.Left / sx))),
                       std::max(0, static_cast<int32_t>(std::floor(within.Top / sy))),
                       std::min(map.Width(), static_cast<int32_t>(std::ceil(within.Right / sx))),
                       std::min(map.Height(), static_cast<int32_t>(std::ceil(within.Bottom / sy)))};
    };
    if (!FPaint) FPaint = std::make_unique<TKept>();
    if (!FWater) FWater = std::make_unique<TKept>();
    float p[4], w[4];
    const bool pv = Reduce(pigment, *FPaint, 0, areaOf(pigment), p);
    const bool wv = Reduce(water, *FWater, 1, areaOf(water), w);
    c.Valid = pv && wv;
    c.Pigment = std::max({p[0], p[1], p[2], p[3]});
    c.Water = std::max(w[0], w[1]);
    return c;
}

} // namespace lw
