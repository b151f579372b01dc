#include "uSimWetArea.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "GLMatLibPingPong.h"
#include "uSimLayers.h"

namespace lw {

namespace {
TMyRect Clip(const TMyRect& r, TDim2D dim) {
    TMyRect c{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, dim.Width),
              std::min(r.Bottom, dim.Height)};
    if (c.Right <= c.Left || c.Bottom <= c.Top) return {};
    return c;
}
} // namespace

void TWetAreaBox::MarkWhole(TDim2D dim) {
    FBox = {0, 0, dim.Width, dim.Height};
}

void TWetAreaBox::Grow(const TMyRect& r, TDim2D dim) {
    const TMyRect c = Clip(r, dim);
    if (c.Right <= c.Left) return;
    if (Empty()) {
        FBox = c;
        return;
    }
    FBox = {std::min(FBox.Left, c.Left), std::min(FBox.Top, c.Top), std::max(FBox.Right, c.Right),
            std::max(FBox.Bottom, c.Bottom)};
}

void TWetAreaBox::Spread(int32_t reach, TDim2D dim) {
    if (Empty()) return;
    FBox = Clip({FBox.Left - reach, FBox.Top - reach, FBox.Right + reach, FBox.Bottom + reach}, dim);
}

void TWetAreaBox::Set(const TMyRect& r, TDim2D dim) {
    FBox = Clip(r, dim);
}

TWetAreaBox& TSimWetArea::For(const void* key, TDim2D dim) {
    auto [it, added] = FBoxes.try_emplace(key);
    if (added) it->second.MarkWhole(dim);
    return it->second;
}

void TSimWetArea::MarkAllWhole(TDim2D dim) {
    for (auto& [key, box] : FBoxes)
        box.MarkWhole(dim);
}

bool TSimWetArea::MeasureDue() {
    if (--FFramesToMeasure > 0) return false;
    FFramesToMeasure = std::max(1, MeasureInterval);
    return true;
}

namespace {
// Half-float tests on the bits: +-0 is zero; NaN counts as wet.
bool NonZero(uint16_t h) {
    return (h & 0x7fffu) != 0;
}
bool Positive(uint16_t h) {
    return NonZero(h) && (h & 0x8000u) == 0;
}

// Grows box (paint texels) by the texels of tex (any size) for which wet(texel) holds.
template <class F> void AddWet(TGLTexture& tex, TDim2D paint, TMyRect& box, bool& any, F wet) {
    const int w = tex.Width(), h = tex.Height();
    if (w <= 0 || h <= 0) return;
    // Read as half floats (the maps' own format): only signs and zeros are looked at.
    std::vector<uint16_t> t(static_cast<size_t>(w) * h * 4);
    tex.ReadImage(ttHalfFloat, t.data(), t.size() * sizeof(uint16_t));
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint16_t* row = t.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x)
            if (wet(row + x * 4)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = y;
            }
    }
    if (x1 < 0) return;
    // Texels of a smaller map cover several paint texels.
    const double sx = static_cast<double>(paint.Width) / w, sy = static_cast<double>(paint.Height) / h;
    const TMyRect r{static_cast<int32_t>(x0 * sx), static_cast<int32_t>(y0 * sy),
                    static_cast<int32_t>((x1 + 1) * sx + 0.999), static_cast<int32_t>((y1 + 1) * sy + 0.999)};
    if (!any) {
        box = r;
        any = true;
    } else {
        box = {std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
               std::max(box.Bottom, r.Bottom)};
    }
}
} // namespace

TMyRect MeasureWetArea(const TActiveLayerMLPPSet& set, TDim2D paintDim) {
    TMyRect box;
    bool any = false;
    if (set.WetMask) {
        const int i = set.WetMask->IndexOf("MaskMap");
        if (i >= 0)
            AddWet(*set.WetMask->PingTex(i), paintDim, box, any,
                   [](const uint16_t* m) { return Positive(m[0]); });
    }
    if (set.LBM) {
        const int i = set.LBM->IndexOf("Dist0Map");
        if (i >= 0)
            AddWet(*set.LBM->PingTex(i), paintDim, box, any,
                   [](const uint16_t* d) { return NonZero(d[0]) || Positive(d[2]); });
    }
    return any ? box : TMyRect{};
}

} // namespace lw
