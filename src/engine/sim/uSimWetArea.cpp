#include "uSimWetArea.h"

#include <algorithm>

namespace lw {

namespace {
TMyRect Clip(const TMyRect& r, TDim2D dim) {
    TMyRect c{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, dim.Width),
              std::min(r.Bottom, dim.Height)};
    if (c.Right <= c.Left || c.Bottom <= c.Top) return {};
    return c;
}
TMyRect Union(const TMyRect& a, const TMyRect& b) {
    if (a.Right <= a.Left || a.Bottom <= a.Top) return b;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}
TMyRect Widen(const TMyRect& r, int32_t by, TDim2D dim) {
    return Clip({r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}, dim);
}
} // namespace

void TWetAreaBox::MarkWhole(TDim2D dim) {
    FBox = FWater = {0, 0, dim.Width, dim.Height};
}

void TWetAreaBox::Grow(const TMyRect& r, TDim2D dim) {
    const TMyRect c = Clip(r, dim);
    if (c.Right <= c.Left) return;
    FWater = Union(FWater, c);
    FBox = Union(FBox, c);
}

void TWetAreaBox::Spread(int32_t flow, int32_t edge, TDim2D dim) {
    if (Empty()) return;
    FWater = Widen(FWater, flow, dim);
    FBox = Widen(FWater, edge, dim);
}

void TWetAreaBox::Set(const TMyRect& r, TDim2D dim) {
    FBox = FWater = Clip(r, dim);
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
    return --FFramesToMeasure <= 0;
}

void TSimWetArea::Measured(bool largeBox) {
    FFramesToMeasure = std::max(1, MeasureInterval) * (largeBox ? 4 : 1);
}

} // namespace lw
